#include "platform/AtomicFile.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {
bool Fail(std::string& error, const char* step) {
    error = std::string(step) + ": " + std::strerror(errno);
    return false;
}
} // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    // mkstemp picks a name no other copy of the game picks at the same time.
    std::vector<char> temp(path.begin(), path.end());
    for (char c : std::string(".XXXXXX"))
        temp.push_back(c);
    temp.push_back('\0');
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return Fail(error, "cannot create a temporary file");
    auto abandon = [&](const char* step) {
        Fail(error, step);
        close(fd);
        unlink(temp.data());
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
        unlink(temp.data());
        return false;
    }
    if (std::rename(temp.data(), path.c_str()) != 0) {
        Fail(error, "cannot rename the temporary file");
        unlink(temp.data());
        return false;
    }
    // The rename itself lives in the folder.
    std::string folder = path.substr(0, path.find_last_of('/') + 1);
    int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}
