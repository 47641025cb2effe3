#include "platform/AtomicFile.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// `bytes` in a fresh file beside `path`, flushed to the disk; its name in
// `temp`. False (nothing left behind) when any step fails.
bool WriteTemporary(const std::string& path, const std::string& bytes, std::string& temp) {
    temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    fchmod(fd, 0644); // mkstemp makes it private; these are ordinary files
    const char* data = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (ok && left > 0) {
        ssize_t written = write(fd, data, left);
        ok = written > 0;
        if (ok) {
            data += written;
            left -= static_cast<size_t>(written);
        }
    }
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (!ok)
        unlink(temp.c_str());
    return ok;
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

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
    std::string temp;
    if (!WriteTemporary(path, bytes, temp))
        return false;
    bool ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

bool WriteNewFileAtomically(const std::string& path, const std::string& bytes, bool& taken) {
    taken = false;
    std::string temp;
    if (!WriteTemporary(path, bytes, temp))
        return false;
    // A link fails when the name exists, where a rename would replace it.
    bool ok = LinkWhenFree(temp, path, taken);
    unlink(temp.c_str()); // after a rename there is nothing left to remove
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
