// The cross-built Windows programs run from the Linux test program under Wine:
// the Windows test program (its tests in this folder, the coroutine hosts' on
// fibers) with and without a sound device, and the replay tool, which must
// give every shipped replay the outcome it has on Linux, to the transform hash.
#ifndef _WIN32
#include "platform/UserFolder.h"
#include "support/ProgramRun.h"
#include "support/WineRun.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace {
namespace fs = std::filesystem;

std::string WithoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

ProgramRun TestProgram(const std::string& sound, const std::string& filter, bool device) {
    const std::string home = MakeTempFolder("wine-tests-" + sound);
    return RunProgram(WineRun::Command(WineRun::Game(), home, "../tests/test_windows.exe --gtest_filter='" + filter + "'",
                                       device, "VARNHOLD_TEST_SOUND=" + sound));
}

TEST(WineRunTest, TheWindowsTestProgramPassesWithASoundDevice) {
    SKIP_WITHOUT_WINDOWS_BUILD();
    ProgramRun run = TestProgram("device", "*", true);
    EXPECT_EQ(run.status, 0) << WithoutCarriageReturns(run.output);
}

TEST(WineRunTest, TheWindowsTestProgramPassesWithoutASoundDevice) {
    SKIP_WITHOUT_WINDOWS_BUILD();
    ProgramRun run = TestProgram("none", "XAudio2Test.*", false);
    EXPECT_EQ(run.status, 0) << WithoutCarriageReturns(run.output);
}

// What a replay run says, less the line with its timings.
std::string Outcome(const std::string& output) {
    std::istringstream lines(WithoutCarriageReturns(output));
    std::string line, kept;
    while (std::getline(lines, line))
        if (line.rfind("frames ", 0) != 0)
            kept += line + "\n";
    return kept;
}

// Every shipped replay, and a longer one with jumps, a clone and a swap, where
// float maths shows first: one test each, so they spread over the processors.
std::vector<std::string> ReplaysToCompare() {
    std::vector<std::string> replays;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(std::string(VARNHOLD_SOURCE_DIR) + "/Assets/Replays", error))
        if (entry.path().extension() == ".replay")
            replays.push_back(entry.path().string());
    replays.push_back(std::string(VARNHOLD_SOURCE_DIR) + "/tests/gameplay/fixtures/TimedRun.replay");
    std::sort(replays.begin(), replays.end());
    return replays;
}

class WineReplayTest : public ::testing::TestWithParam<std::string> {};

TEST_P(WineReplayTest, HasItsLinuxOutcomeUnderWine) {
    SKIP_WITHOUT_WINDOWS_BUILD();
    const std::string& replay = GetParam();
    const std::string linuxTool = std::string(VARNHOLD_GAME_DIR) + "/../tools-bin/replay";
    ProgramRun onLinux = RunProgram("'" + linuxTool + "' play '" + replay + "'");
    ProgramRun underWine = RunProgram(WineRun::Command(WineRun::Game(), MakeTempFolder("wine-replay"),
                                                       "../tools-bin/replay.exe play '" +
                                                           WineRun::WindowsPath(replay) + "' --game ."));
    EXPECT_EQ(underWine.status, onLinux.status) << WithoutCarriageReturns(underWine.output);
    EXPECT_EQ(Outcome(underWine.output), Outcome(onLinux.output));
    EXPECT_NE(Outcome(onLinux.output).find("transforms "), std::string::npos) << onLinux.output;
}

INSTANTIATE_TEST_SUITE_P(Shipped, WineReplayTest, ::testing::ValuesIn(ReplaysToCompare()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = fs::path(info.param).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
} // namespace
#endif
