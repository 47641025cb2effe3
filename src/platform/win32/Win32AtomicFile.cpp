// Files the game writes, on Windows: a temporary file of a unique name beside
// the target, flushed, then moved over the target (or, for a file that must
// not replace another, moved only to a free name). Names are in the system's
// code page, as the game opens files by narrow names.
#include "platform/AtomicFile.h"
#include <windows.h>
#include <algorithm>
#include <atomic>
#include <string>

namespace {
bool Fail(std::string* error, const char* step) {
    if (error)
        *error = std::string(step) + ": system error " + std::to_string(GetLastError());
    return false;
}

// A name beside `path` that no other copy of the game picks.
std::string TemporaryName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) + ".tmp";
}

bool WriteTemporary(const std::string& path, const std::string& bytes, std::string& temp, std::string* error) {
    temp = TemporaryName(path);
    HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail(error, "cannot create a temporary file");
    bool ok = true;
    const char* step = nullptr;
    for (size_t done = 0; ok && done < bytes.size();) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30)), written = 0;
        ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) && written > 0;
        done += written;
        step = "cannot write the temporary file";
    }
    // On the disk before the move: after a power cut the new name never points
    // at data that was not written.
    if (ok && !FlushFileBuffers(file)) {
        ok = false;
        step = "cannot flush the temporary file";
    }
    if (!ok)
        Fail(error, step);
    CloseHandle(file);
    if (!ok)
        DeleteFileA(temp.c_str());
    return ok;
}
} // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
    std::string temp;
    if (!WriteTemporary(path, bytes, temp, error))
        return false;
    if (!MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Fail(error, "cannot rename the temporary file");
        DeleteFileA(temp.c_str());
        return false;
    }
    return true;
}

bool WriteNewFileAtomically(const std::string& path, const std::string& bytes, bool& taken) {
    taken = false;
    std::string temp;
    if (!WriteTemporary(path, bytes, temp, nullptr))
        return false;
    // Without the replace flag the move fails when the name exists.
    if (MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    DWORD reason = GetLastError();
    taken = reason == ERROR_ALREADY_EXISTS || reason == ERROR_FILE_EXISTS;
    DeleteFileA(temp.c_str());
    return false;
}

bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool FolderWritable(const std::string& folder) {
    std::string probe = TemporaryName(folder + ".probe");
    HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    DeleteFileA(probe.c_str());
    return true;
}
