#include "platform/AtomicFile.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool Fail(std::string* error, const char* step) {
    if (error)
        *error = std::string(step) + ": " + std::strerror(errno);
    return false;
}

// `bytes` in a fresh file beside `path`, flushed to the disk; its name in
// `temp`. False (nothing left behind) when any step fails.
bool WriteTemporary(const std::string& path, const std::string& bytes, std::string& temp, std::string* error) {
    temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return Fail(error, "cannot create a temporary file");
    fchmod(fd, 0644); // mkstemp makes it private; these are ordinary files
    auto abandon = [&](const char* step) {
        Fail(error, step);
        close(fd);
        unlink(temp.c_str());
        return false;
    };
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return abandon("cannot write the temporary file");
        done += static_cast<size_t>(n);
    }
    // On the disk before the rename: after a power cut the new name never points
    // at data that was not written.
    if (fsync(fd) != 0)
        return abandon("cannot flush the temporary file");
    if (close(fd) != 0) {
        Fail(error, "cannot close the temporary file");
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// The rename itself lives in the folder.
void FlushFolderOf(const std::string& path) {
    std::string folder = path.substr(0, path.find_last_of('/') + 1);
    int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

// Links `to` to `from` when `to` is free. A file system without hard links
// (FAT, some network shares) gets a rename after a look at the name instead.
bool LinkWhenFree(const std::string& from, const std::string& to, bool& taken) {
    taken = false;
    if (link(from.c_str(), to.c_str()) == 0)
        return true;
    taken = errno == EEXIST;
    if (errno != EPERM && errno != EOPNOTSUPP)
        return false;
    struct stat there;
    taken = stat(to.c_str(), &there) == 0;
    if (taken)
        return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}
} // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
    std::string temp;
    if (!WriteTemporary(path, bytes, temp, error))
        return false;
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        Fail(error, "cannot rename the temporary file");
        unlink(temp.c_str());
        return false;
    }
    FlushFolderOf(path);
    return true;
}

bool WriteNewFileAtomically(const std::string& path, const std::string& bytes, bool& taken) {
    taken = false;
    std::string temp;
    if (!WriteTemporary(path, bytes, temp, nullptr))
        return false;
    // A link fails when the name exists, where a rename would replace it.
    bool ok = LinkWhenFree(temp, path, taken);
    unlink(temp.c_str()); // after a rename there is nothing left to remove
    if (ok)
        FlushFolderOf(path);
    return ok;
}

bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
    bool taken = false;
    if (!LinkWhenFree(from, to, taken))
        return false;
    struct stat still;
    if (stat(from.c_str(), &still) != 0)
        return true; // renamed
    if (unlink(from.c_str()) != 0) {
        unlink(to.c_str()); // both names would point at it; keep the old one only
        return false;
    }
    return true;
}

bool FolderWritable(const std::string& folder) {
    std::string probe = folder + ".probe.XXXXXX";
    int fd = mkstemp(probe.data());
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}
