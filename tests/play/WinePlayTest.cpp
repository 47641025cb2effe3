// The Windows build as it ships, under Wine on a machine without a sound
// card: it says so in one line and plays on silent, shows the logo and the
// main menu (Direct3D 11 through Wine's), asks before it closes and quits
// cleanly. The frames go to windows-*.png in the test's home folder.
#include "platform/UserFolder.h"
#include "support/GameProcess.h"
#include "support/MenuScreens.h"
#include "support/WineRun.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>

namespace {
using namespace menu_screens;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The number after `key` and its colon, replaced.
void ReplaceNumber(std::string& json, const std::string& key, const std::string& value) {
    size_t at = json.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    size_t start = json.find_first_of("-0123456789", json.find(':', at));
    size_t end = json.find_first_not_of("0123456789.", start + 1);
    json.replace(start, end - start, value);
}

int Count(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

TEST(WinePlayTest, UnderWineWithoutASoundCardToTheMainMenuAndOut) {
    SKIP_WITHOUT_WINDOWS_BUILD();
    const std::string home = MakeTempFolder("windows-play");
    // The shipped settings, as on a first start, in the smallest window: with
    // its frame around it, Wine's window must fit on the test's screen to be read.
    std::error_code error;
    std::filesystem::remove_all(WineRun::UserFolder(), error);
    std::filesystem::create_directories(WineRun::UserFolder(), error);
    std::string settings = ReadText(WineRun::Game() + "/Assets/Json/Settings.json");
    ReplaceNumber(settings, "\"ScreenWidth\"", "1024");
    ReplaceNumber(settings, "\"ScreenHeight\"", "576");
    std::ofstream(WineRun::UserFolder() + "Settings.json", std::ios::binary) << settings;
    GameProcess game(home, {"/bin/sh", "-c", WineRun::Command(WineRun::Game(), home, "./varnhold.exe", false)});
    ASSERT_TRUE(game.WaitForWindow(" Varnhold ", 90)) << game.Output();
    ASSERT_TRUE(WaitForScreen(game, Logo, home + "windows-1-logo.png", 30)) << "no logo; see " << home;
    ASSERT_TRUE(game.TapKey("space"));
    ASSERT_TRUE(WaitForScreen(game, MainMenu, home + "windows-2-menu.png", 60)) << "no main menu; see " << home;

    ASSERT_TRUE(game.RequestClose());
    ASSERT_TRUE(WaitForScreen(game, Dialog, home + "windows-3-quit.png", 30)) << "the game did not ask; see " << home;
    game.TapKey("Return"); // Yes
    EXPECT_EQ(game.WaitForExit(30), 0) << "the way out failed; see " << home;
    std::string output = game.Output();
    EXPECT_NE(output.find("Engine: Shutdown"), std::string::npos) << output;
    EXPECT_EQ(Count(output, "Audio: no sound device; the game runs silent"), 1) << output;
    EXPECT_EQ(output.find("shader "), std::string::npos) << "a program did not compile:\n" << output;
}
} // namespace
