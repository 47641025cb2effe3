#include "platform/UserFolder.h"
#include "platform/SystemFolders.h"
#include <cstdio>
#include <string>

namespace fs = std::filesystem;

namespace {
// With the system's separator at the end, in its narrow encoding, as the game
// opens files by narrow names.
std::string FolderName(const fs::path& folder) { return (folder / "").string(); }
} // namespace

std::string FindUserFolder() {
    fs::path documents = DocumentsFolder();
    if (documents.empty())
        return ""; // the working directory
    fs::path folder = documents / "Kestrow" / "Varnhold";
    std::error_code error;
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error)) {
        std::printf("cannot create the user folder %s; using the game folder\n", folder.string().c_str());
        return "";
    }
    return FolderName(folder);
}

std::string MakeTempFolder(const std::string& tag) {
    fs::path path = fs::temp_directory_path() / ("varnhold-" + tag + "-" + std::to_string(ProcessNumber()));
    std::error_code error;
    fs::remove_all(path, error);
    fs::create_directories(path, error);
    return FolderName(path);
}
