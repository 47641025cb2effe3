#include "platform/UserFolder.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

std::string FindUserFolder() {
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return "";
    std::string documents = XdgDocuments(home);
    if (documents.empty())
        documents = (fs::path(home) / "Documents").string();
    fs::path folder = fs::path(documents) / "Kestrow" / "Varnhold";
    std::error_code error;
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error)) {
        std::printf("cannot create the user folder %s; using the game folder\n", folder.c_str());
        return "";
    }
    return folder.string() + "/";
}

std::string MakeTempFolder(const std::string& tag) {
    fs::path path = fs::temp_directory_path() / ("varnhold-" + tag + "-" + std::to_string(getpid()));
    std::error_code error;
    fs::remove_all(path, error);
    fs::create_directories(path, error);
    return path.string() + "/";
}
