#pragma once
// The cross-built Windows game (scripts/build-windows) run under Wine from a
// Linux test, in a Wine prefix of its own beside that build (made once, under
// a lock, by the first test that needs it). Wine's crash dialog is switched
// off, so a crash ends the process.
#include <string>

struct WineRun {
    // Empty when the Windows build, Wine and a display are there; else what is
    // missing, for the test to skip with (to fail with when
    // VARNHOLD_REQUIRE_WINDOWS is set, as scripts/test sets it).
    static std::string Missing();
    static std::string Build();       // the cross build's folder
    static std::string Game();        // its game folder
    static std::string UserFolder();  // where the game's documents folder leads in the prefix

    // A shell command line that runs `command` under Wine in `folder`, with
    // HOME `home` and the `environment` given ("NAME=value ..."); that home gets
    // ALSA's null device as its default output, or one that cannot open when
    // `soundDevice` is false.
    static std::string Command(const std::string& folder, const std::string& home, const std::string& command,
                               bool soundDevice = true, const std::string& environment = "");
    // A Linux path as the Windows program sees it (drive Z: is the root).
    static std::string WindowsPath(const std::string& path) { return "Z:" + path; }
};

// Skips the test (or fails it) when the Windows build cannot be run here.
#define SKIP_WITHOUT_WINDOWS_BUILD()                                                    \
    do {                                                                                \
        std::string missing = WineRun::Missing();                                       \
        if (!missing.empty()) {                                                         \
            if (std::getenv("VARNHOLD_REQUIRE_WINDOWS"))                                \
                FAIL() << missing;                                                      \
            GTEST_SKIP() << missing;                                                    \
        }                                                                               \
    } while (0)
