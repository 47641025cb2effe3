// The user folder from the documents known folder, and the switches a tool or
// a test sets before the engine starts.
#include "platform/RunEnvironment.h"
#include "platform/UserFolder.h"
#include "platform/win32/RunFlags.h"
#include <windows.h>
#include <shlobj.h>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

RunFlags& GetRunFlags() {
    static RunFlags flags;
    return flags;
}

void UseDummyVideo() { GetRunFlags().hiddenWindows = true; }

void UseNullSoundOutput(bool) { GetRunFlags().nullSound = true; }

void UseHomeFolder(const std::string& home) { GetRunFlags().home = home; }

void DropPendingEvents() {
    // Input only: a pending paint message cannot be removed without painting.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}

namespace {
fs::path DocumentsFolder() {
    if (!GetRunFlags().home.empty())
        return fs::path(GetRunFlags().home) / "Documents";
    PWSTR path = nullptr;
    fs::path documents;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &path)))
        documents = path;
    CoTaskMemFree(path);
    return documents;
}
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
    // In the system's code page, as the game opens files by narrow names.
    return folder.string() + "\\";
}

std::string MakeTempFolder(const std::string& tag) {
    fs::path path = fs::temp_directory_path() / ("varnhold-" + tag + "-" + std::to_string(GetCurrentProcessId()));
    std::error_code error;
    fs::remove_all(path, error);
    fs::create_directories(path, error);
    return path.string() + "\\";
}
