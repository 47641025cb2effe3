// The settings file, as the user folder holds it. Whatever it says, what the
// game writes back must read back silently and be written again unchanged, and
// a file the game cannot read must be left as it is.
#include "FuzzSupport.h"
#include "settings/SettingsLoader.h"
#include <fstream>
#include <sstream>

namespace {
std::string ReadBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void UseFolder(SettingsLoader& s, const std::string& folder) {
    s.m_userFolderOverride = folder;
    s.m_defaultsPath = folder + "no-defaults.json";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = FuzzFolder() + "user/";
    const std::string file = WriteFuzzFile("user/Settings.json", data, size);
    const std::string original(reinterpret_cast<const char*>(data), size);

    SettingsLoader first;
    UseFolder(first, folder);
    first.Load();
    bool saved = first.Save();
    std::string written = ReadBack(file);
    if (!saved) {
        if (written != original)
            FuzzFail("a settings file the game did not save over was changed");
        return 0;
    }
    SettingsLoader second;
    UseFolder(second, folder);
    if (!second.Load())
        FuzzFail("the settings the game wrote do not read back");
    second.Save();
    if (ReadBack(file) != written)
        FuzzFail("the settings read back are not the ones written");
    return 0;
}
