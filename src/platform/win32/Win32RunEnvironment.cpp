// The documents known folder for the user folder, and the switches a tool or
// a test sets before the engine starts.
#include "platform/RunEnvironment.h"
#include "platform/SystemFolders.h"
#include "platform/win32/RunFlags.h"
#include <windows.h>
#include <shlobj.h>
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

unsigned long ProcessNumber() { return GetCurrentProcessId(); }
