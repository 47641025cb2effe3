#include "support/WineRun.h"
#include "support/ProgramRun.h"
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string Prefix() { return WineRun::Build() + "/wine-prefix"; }
// The home the prefix was made with: Wine leads the documents folder there.
std::string PrefixHome() { return WineRun::Build() + "/wine-home"; }

std::string Environment(const std::string& home) {
    return "env WINEPREFIX='" + Prefix() + "' WINEDEBUG=-all WINEDLLOVERRIDES='winedbg.exe=d;mscoree=d;mshtml=d' HOME='" +
           home + "' ";
}

// The first boot of a prefix takes some ten seconds; tests running side by
// side wait for the one that makes it.
bool EnsurePrefix() {
    std::error_code error;
    fs::create_directories(PrefixHome(), error);
    int lock = open((Prefix() + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
    if (lock < 0)
        return false;
    flock(lock, LOCK_EX);
    bool ready = fs::exists(Prefix() + "/system.reg", error);
    if (!ready)
        ready = RunProgram(Environment(PrefixHome()) + "wineboot -i").status == 0 &&
                fs::exists(Prefix() + "/system.reg", error);
    flock(lock, LOCK_UN);
    close(lock);
    return ready;
}
} // namespace

std::string WineRun::Build() { return VARNHOLD_WINDOWS_BUILD; }
std::string WineRun::Game() { return Build() + "/game"; }
std::string WineRun::UserFolder() { return PrefixHome() + "/Kestrow/Varnhold/"; }

std::string WineRun::Missing() {
    std::error_code error;
    for (const char* file : {"/game/varnhold.exe", "/tools-bin/replay.exe", "/tests/test_windows.exe"})
        if (!fs::exists(Build() + file, error))
            return "no Windows build at " + Build() + " (scripts/build-windows makes it)";
    if (RunProgram("command -v wine").status != 0)
        return "Wine is not installed (scripts/setup installs it)";
    if (!std::getenv("DISPLAY"))
        return "Wine's windows and Direct3D need an X display (scripts/test starts Xvfb)";
    if (!EnsurePrefix())
        return "cannot make the Wine prefix " + Prefix();
    return "";
}

std::string WineRun::Command(const std::string& folder, const std::string& home, const std::string& command,
                             bool soundDevice, const std::string& environment) {
    std::error_code error;
    fs::create_directories(home, error);
    // ALSA's null device plays to nowhere; a card that is not there cannot open.
    std::ofstream(home + "/.asoundrc") << (soundDevice ? "pcm.!default { type null }\n"
                                                       : "pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n");
    return "cd '" + folder + "' && exec " + Environment(home) + environment + " wine " + command;
}
