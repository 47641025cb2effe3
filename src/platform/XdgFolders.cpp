// Where a Linux desktop keeps the user's documents: the XDG user directory,
// else ~/Documents.
#include "platform/SystemFolders.h"
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// XDG_DOCUMENTS_DIR from ~/.config/user-dirs.dirs, with $HOME expanded.
std::string XdgDocuments(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path dirs = (config && *config) ? fs::path(config) : fs::path(home) / ".config";
    std::ifstream file(dirs / "user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        // A documents folder equal to home itself means "unset" to xdg-user-dirs.
        if (!value.empty() && value.front() == '/' && fs::path(value) != fs::path(home))
            return value;
    }
    return "";
}
} // namespace

fs::path DocumentsFolder() {
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    std::string documents = XdgDocuments(home);
    return documents.empty() ? fs::path(home) / "Documents" : fs::path(documents);
}

unsigned long ProcessNumber() { return static_cast<unsigned long>(getpid()); }

