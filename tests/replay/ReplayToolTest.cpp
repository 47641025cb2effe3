// The replay tool as an engineer runs it: a few lines and exit 0 for a replay
// that meets its expectation, 1 for one that does not, and for a file it
// cannot use exactly one line and exit 2. (Recording in a real window is
// tested with the other programs driven through the X server, in tests/play.)
#include "support/GameProcess.h"
#include "support/ProgramRun.h"
#include "platform/UserFolder.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

const std::string Tool = std::string(VARNHOLD_GAME_DIR) + "/../tools-bin/replay";

// The quotes keep a tool path with spaces in one piece. The arguments go through as they are, so a
// caller quotes its own paths.
ProgramRun RunTool(const std::string& arguments) { return RunProgram("\"" + Tool + "\" " + arguments); }

// The folder has to end in a separator, since the name is appended directly. The stream is a
// temporary, closed at the end of its statement, so the file is complete before the tool opens it;
// binary mode keeps each "\n" a single byte. The path comes back quoted, ready for RunTool.
std::string Write(const std::string& folder, const std::string& name, const std::string& text) {
    std::ofstream(folder + name, std::ios::binary) << text;
    return "\"" + folder + name + "\"";
}

TEST(ReplayToolTest, PlayTellsWhatTheReplayDidAndWhetherItMetItsExpectation) {
    std::string folder = MakeTempFolder("replay-tool");
    ProgramRun met = RunTool("play \"" + std::string(VARNHOLD_SOURCE_DIR) + "/Assets/Replays/Level01-ShiftN.replay\"");
    EXPECT_EQ(met.status, 0) << met.output;
    // rfind from position 0 matches only at the very start. The text stops before the time taken,
    // which differs from run to run.
    EXPECT_EQ(met.output.rfind("frames 61 in ", 0), 0u) << met.output;
    EXPECT_NE(met.output.find("\nroom Level 02 (Level 02 reached at frame 41)\n"), std::string::npos) << met.output;
    EXPECT_NE(met.output.find("\nplayer "), std::string::npos) << met.output;
    EXPECT_NE(met.output.find("\ntransforms "), std::string::npos) << met.output;
    EXPECT_NE(met.output.find("\nexpectation met\n"), std::string::npos) << met.output;
    // Frames, room, player, transforms and the verdict make the five.
    EXPECT_EQ(met.Lines(), 5) << "the game's own lines are held back:\n" << met.output;

    ProgramRun unmet = RunTool("play " + Write(folder, "stays.replay",
                                            "varnhold-replay 1\nroom Level 01\nexpect reaches Level 02\n30 D\n"));
    EXPECT_EQ(unmet.status, 1) << unmet.output;
    EXPECT_NE(unmet.output.find("NOT MET: never reached Level 02 (the run ended in Level 01 after 30 frames)"),
              std::string::npos)
        << unmet.output;
    // Reached after failed checks too, as EXPECT_ does not leave the test.
    std::filesystem::remove_all(folder);
}

TEST(ReplayToolTest, AFileItCannotUseGivesOneLineAndExitCode2) {
    std::string folder = MakeTempFolder("replay-tool-bad");
    struct Case {
        const char* what;
        std::string arguments;
        const char* says;
    };
    // Building the table writes the files, so they are all there before the first run; only
    // "missing.replay" is deliberately left unwritten. The damaged one breaks off inside a word:
    // "40 D Spa" is its third line, and D is accepted before "Spa" is refused.
    const Case cases[] = {
        {"damaged", "play " + Write(folder, "damaged.replay", "varnhold-replay 1\nroom Level 01\n40 D Spa"),
         "damaged.replay: line 3: unknown input \"Spa\""},
        {"another version", "play " + Write(folder, "v9.replay", "varnhold-replay 9\nroom Level 01\n"),
         "v9.replay: format version 9; this game reads versions 1 to 3"},
        {"a room that does not exist", "play " + Write(folder, "nowhere.replay", "varnhold-replay 1\nroom Level 99\n5\n"),
         "nowhere.replay: no room \"Level 99\" in the level list"},
        {"missing", "play \"" + folder + "missing.replay\"", "missing.replay: cannot open the file"},
        {"not a replay at all", "play icon.ico", "not a replay"},
    };
    for (const Case& c : cases) {
        ProgramRun run = RunTool(c.arguments);
        EXPECT_EQ(run.status, 2) << c.what << ":\n" << run.output;
        EXPECT_EQ(run.Lines(), 1) << c.what << ":\n" << run.output;
        EXPECT_EQ(run.output.rfind("replay: ", 0), 0u) << c.what << ":\n" << run.output;
        // Only part of the line is compared, because the temporary folder's path may stand before
        // it.
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.what << ":\n" << run.output;
    }
    // A wrong call shares exit code 2 with an unusable file, but its output starts with the usage
    // instead of "replay: ", and its line count is left open.
    ProgramRun usage = RunTool("record \"" + folder + "x.replay\""); // no room
    EXPECT_EQ(usage.status, 2) << usage.output;
    EXPECT_EQ(usage.output.rfind("usage: replay", 0), 0u) << usage.output;
    std::filesystem::remove_all(folder);
}

} // namespace
