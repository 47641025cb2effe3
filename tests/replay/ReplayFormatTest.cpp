// The replay file: what a recording writes reads back the same, what an
// engineer writes by hand reads as meant, and a damaged file is refused with
// one line that says where.
#include "core/Replay.h"
#include "platform/UserFolder.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

namespace {

// Builds a frame with the given keys held and everything else at its default, apart from the
// pointer. The tests compare whole frames with ==, so the pointer has to sit where the parser puts
// it when a replay never moves it: a 1280 x 720 window gives 640,360.
DeviceFrame Keys(std::initializer_list<Key> keys) {
    DeviceFrame f;
    for (Key k : keys)
        f.keys.down.set(size_t(k));
    f.mouse.x = 640, f.mouse.y = 360; // the middle of the default window
    return f;
}

// A replay holding one of every kind of thing a frame can hold.
Replay EveryKind() {
    Replay r;
    r.room = "Level 02";
    r.levels = "rooms/Test Rooms.json";
    // Written as the fraction 1/120, so the very same double comes back and the exact comparison
    // in ExpectSameReplay holds.
    r.frameTime = 1.0 / 120;
    r.width = 640, r.height = 360;
    r.gravity = -1234.5f;
    r.friction = 25;
    r.corruption = 3;
    r.controller = false;
    r.telemetric = true;
    r.expect.room = "Level 03";
    r.expect.within = 900;
    r.expect.cloneOut = 1;
    r.expect.corruption = 4;
    DeviceFrame a;
    a.keys.down.set(size_t(Key::D));
    a.keys.down.set(size_t(Key::Space));
    // N is tapped without being held, and the right button below likewise, so the text must keep
    // "tap:N" apart from the held "D" and "Space".
    a.tappedKeys.set(size_t(Key::N));
    a.mouse.x = 10, a.mouse.y = 700;
    a.mouse.buttons.set(size_t(MouseButton::Left));
    a.clickedButtons.set(size_t(MouseButton::Right));
    a.mouse.scrollWheelValue = -2;
    // Copying a keeps its keys, taps, pointer and wheel, so this segment mixes them with pad input
    // on one line.
    DeviceFrame b = a;
    b.pad.connected = true;
    b.pad.leftX = 0.8125f;
    // Unlike 0.8125, -0.3 has no exact binary form; it reads back equal only if enough digits are
    // written.
    b.pad.rightY = -0.3f;
    b.pad.rightTrigger = 0.75f;
    // The parser sets this button itself for a trigger past half way. With the trigger at 0.75 the
    // frame must hold it too, or it would differ from the one read back.
    b.pad.buttons.set(size_t(PadButton::RightTrigger));
    b.pad.buttons.set(size_t(PadButton::A));
    b.pad.buttons.set(size_t(PadButton::DPadLeft));
    DeviceFrame c; // nothing held, the pointer moved back to the middle
    c.mouse.x = 320, c.mouse.y = 180;
    DeviceFrame d = c;
    // With the sticks and triggers at rest there is no value to write that would imply a pad, so
    // this frame needs the bare word "pad" to keep the connection.
    d.pad.connected = true; // a pad plugged in, nothing on it
    // Neighbouring states differ, and the pointer moves only between b and c. The order matters:
    // the text checked in the round trip test leaves out a pointer that has not moved since the
    // segment before.
    r.segments = {{90, a}, {1, b}, {3, c}, {2, d}};
    return r;
}

// Compares field by field so that a failure names the field. It does not look at the await of a
// segment, the includes or the folder; a test that depends on those has to check them itself.
void ExpectSameReplay(const Replay& a, const Replay& b) {
    EXPECT_EQ(a.room, b.room);
    EXPECT_EQ(a.levels, b.levels);
    EXPECT_EQ(a.frameTime, b.frameTime);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.gravity, b.gravity);
    EXPECT_EQ(a.friction, b.friction);
    EXPECT_EQ(a.corruption, b.corruption);
    EXPECT_EQ(a.controller, b.controller);
    EXPECT_EQ(a.telemetric, b.telemetric);
    EXPECT_EQ(a.expect.room, b.expect.room);
    EXPECT_EQ(a.expect.within, b.expect.within);
    EXPECT_EQ(a.expect.cloneOut, b.expect.cloneOut);
    EXPECT_EQ(a.expect.corruption, b.expect.corruption);
    // Must stop here when the counts differ, since the loop indexes both lists by the size of a.
    // ASSERT leaves this helper only; the calling test carries on.
    ASSERT_EQ(a.segments.size(), b.segments.size());
    for (size_t i = 0; i < a.segments.size(); ++i) {
        EXPECT_EQ(a.segments[i].frames, b.segments[i].frames) << "segment " << i;
        EXPECT_TRUE(a.segments[i].state == b.segments[i].state) << "segment " << i;
    }
}

// Goes from replay to text to replay to text. Comparing the replays shows that nothing was lost,
// and comparing the texts also covers what ExpectSameReplay leaves out.
TEST(ReplayFormatTest, WhatIsWrittenReadsBackTheSameAndWritesTheSameText) {
    Replay original = EveryKind();
    std::string text = FormatReplay(original);
    Replay read;
    std::string error;
    ASSERT_TRUE(ParseReplay(text, read, error)) << error << "\n" << text;
    ExpectSameReplay(original, read);
    EXPECT_EQ(FormatReplay(read), text);
    // One line a segment: a diff of two recordings shows what changed where.
    EXPECT_NE(text.find("\n90 D Space MouseLeft tap:N tap:MouseRight @10,700 wheel=-2\n"), std::string::npos) << text;
    // The third segment holds nothing, yet names the pointer because it moved from 10,700 to
    // 320,180.
    EXPECT_NE(text.find("\n3 @320,180\n"), std::string::npos) << text;
    // The pointer is still at 320,180, so the line is down to the count and the word for the idle
    // pad.
    EXPECT_NE(text.find("\n2 pad\n"), std::string::npos) << text;
    EXPECT_NE(text.find("frame-time 1/120\n"), std::string::npos) << text;
    // rfind with position 0 can match only at the start of the text, so this checks the first
    // three lines and their order. The level list is what makes the version 2 here.
    EXPECT_EQ(text.rfind("varnhold-replay 2\nroom Level 02\nlevels rooms/Test Rooms.json\n", 0), 0u) << text;
}

// Version 2 only added the level list: a replay without one is still written,
// and read, as version 1.
TEST(ReplayFormatTest, AReplayWithoutALevelListStaysVersionOne) {
    Replay r = EveryKind();
    // The rest of the replay stays as it was, so the lower version below comes from the missing
    // level list alone.
    r.levels.clear();
    std::string text = FormatReplay(r);
    EXPECT_EQ(text.rfind("varnhold-replay 1\n", 0), 0u) << text;
    Replay read;
    std::string error;
    ASSERT_TRUE(ParseReplay(text, read, error)) << error;
    ExpectSameReplay(r, read);
}

TEST(ReplayFormatTest, AHandWrittenReplayReadsAsMeant) {
    // The raw string starts with a line break, so the version line is preceded by an empty line
    // and a comment. The text also mixes upper and lower case, uneven spacing and comments after
    // the input, none of which may change the meaning.
    const std::string text = R"(
# walk to the box, jump onto it
varnhold-replay 1
room Level 01
expect reaches Level 02 within 1800   # the exit is at the far right

90 d            # hold D
1  D space
 30   shift  N
2 @100,50 MOUSELEFT
2 LeftX=-1 LeftTrigger=0.6
1
)";
    Replay r;
    std::string error;
    ASSERT_TRUE(ParseReplay(text, r, error)) << error;
    EXPECT_EQ(r.room, "Level 01");
    EXPECT_EQ(r.frameTime, 1.0 / 60); // the defaults: 60 frames a second, a 1280 x 720 window
    EXPECT_EQ(r.width, 1280);
    EXPECT_FALSE(r.gravity);          // the shipped settings
    // The room name contains a space and ends before "within"; the comment at the end of that line
    // belongs to neither the name nor the count.
    EXPECT_EQ(r.expect.room, "Level 02");
    EXPECT_EQ(r.expect.within, 1800u);
    ASSERT_EQ(r.segments.size(), 6u);
    // 90 + 1 + 30 + 2 + 2 + 1 = 126 frames from the six lines.
    EXPECT_EQ(r.FrameCount(), 126u);
    // Comparing the whole frame also shows that the pointer starts in the middle of the default
    // window.
    EXPECT_TRUE(r.segments[0].state == Keys({Key::D}));
    // A segment line gives the full state for its frames, not a change to the one before: D is
    // held on here because the line names it again.
    EXPECT_TRUE(r.segments[1].state == Keys({Key::D, Key::Space}));
    EXPECT_TRUE(r.segments[2].state == Keys({Key::LeftShift, Key::N})) << "Shift is the left one";
    const DeviceFrame& click = r.segments[3].state;
    EXPECT_EQ(click.mouse.x, 100);
    EXPECT_EQ(click.mouse.y, 50);
    EXPECT_TRUE(click.mouse.IsDown(MouseButton::Left));
    const DeviceFrame& pad = r.segments[4].state;
    // No "pad" word is needed on this line, as an axis or trigger value already implies a
    // connected pad.
    EXPECT_TRUE(pad.pad.connected);
    EXPECT_EQ(pad.pad.leftX, -1.0f);
    // The line gives only LeftTrigger=0.6; the button is derived from that value.
    EXPECT_TRUE(pad.pad.IsDown(PadButton::LeftTrigger)) << "a trigger past half way is down";
    EXPECT_EQ(pad.mouse.x, 100) << "the pointer stays where it was last put";
    EXPECT_FALSE(r.segments[5].state.pad.connected) << "without pad words the pad is out";
}

TEST(ReplayFormatTest, ADamagedReplayIsRefusedWithOneLineSayingWhere) {
    const std::string head = "varnhold-replay 1\nroom Level 01\n";
    struct Case {
        const char* what;
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"empty", "", "the file is empty"},
        {"comments only", "# nothing\n\n", "the file is empty"},
        {"another kind of file", "{\"Tiled\": 1}\n", "line 1: not a replay"},
        {"a newer version", "varnhold-replay 4\nroom Level 01\n", "format version 4; this game reads versions 1 to 3"},
        {"an await in version 2", "varnhold-replay 2\nroom Level 01\nawait Level 02\n", "line 3: \"await\" needs format version 3"},
        {"an include in version 1", head + "include Level02.replay\n", "line 3: \"include\" needs format version 3"},
        {"an await of no room", "varnhold-replay 3\nroom Level 01\nawait\n", "line 3: \"await\" needs a room name"},
        {"an include of no file", "varnhold-replay 3\nroom Level 01\ninclude\n", "line 3: \"include\" needs a replay file"},
        {"the header after an include", "varnhold-replay 3\nroom Level 01\ninclude a.replay\nframe-time 1/30\n",
         "line 4: \"frame-time\" comes after the input"},
        {"a level list in version 1", head + "levels rooms.json\n", "line 3: \"levels\" needs format version 2"},
        {"a level list without a file", "varnhold-replay 2\nroom Level 01\nlevels\n", "line 3: \"levels\" needs a level list"},
        {"no version number", "varnhold-replay\nroom Level 01\n", "line 1: not a replay"},
        {"no room", "varnhold-replay 1\n10 D\n", "no \"room\" line"},
        {"a room without a name", "varnhold-replay 1\nroom\n", "line 2: \"room\" needs a room name"},
        {"two rooms", head + "room Level 02\n", "line 3: \"room\" is given twice"},
        {"an unknown key", head + "speed 3\n", "line 3: unknown line \"speed 3\""},
        {"an unknown input", head + "10 D Spacee\n", "line 3: unknown input \"Spacee\""},
        {"a frame count of 0", head + "0 D\n", "line 3: a segment needs a frame count"},
        {"a frame count too large", head + "99999999999 D\n", "line 3: a segment needs a frame count"},
        {"a frame count with a tail", head + "10x D\n", "line 3: a segment needs a frame count"},
        {"too many frames in all", head + "9000000\n9000000\n", "line 4: the replay is longer than"},
        {"the header after the input", head + "10\nframe-time 1/30\n", "line 4: \"frame-time\" comes after the input"},
        {"a frame time of 0", head + "frame-time 0\n", "line 3: \"frame-time\" needs seconds a frame"},
        {"a frame time of a second", head + "frame-time 1\n", "line 3: \"frame-time\" needs"},
        {"a frame time over 0", head + "frame-time 1/0\n", "line 3: \"frame-time\" needs"},
        {"a tiny window", head + "window 2 2\n", "line 3: \"window\" needs"},
        {"a window of words", head + "window wide tall\n", "line 3: \"window\" needs"},
        {"gravity that is not a number", head + "gravity down\n", "line 3: \"gravity\" needs a number"},
        {"gravity that is not finite", head + "gravity inf\n", "line 3: \"gravity\" needs a number"},
        {"corruption out of range", head + "corruption 5\n", "line 3: \"corruption\" needs a stage"},
        {"controller neither true nor false", head + "controller maybe\n", "line 3: \"controller\" needs true"},
        {"telemetric neither true nor false", head + "telemetric on\n", "line 3: \"telemetric\" needs true"},
        {"an expectation of nothing", head + "expect\n", "line 3: \"expect\" needs"},
        {"reaching without a frame count", head + "expect reaches Level 02 within\n", "line 3: \"expect\" needs"},
        {"reaching within 0 frames", head + "expect reaches Level 02 within 0\n", "line 3: \"expect\" needs"},
        {"a clone neither out nor in", head + "expect clone sideways\n", "line 3: \"expect\" needs"},
        {"two room expectations", head + "expect reaches A\nexpect reaches B\n", "line 4: \"expect reaches\" is given twice"},
        {"a pointer without y", head + "1 @10\n", "line 3: unknown input \"@10\""},
        {"a pointer far outside", head + "1 @10,9999999\n", "line 3: unknown input"},
        {"an axis beyond full", head + "1 LeftX=1.5\n", "line 3: unknown input \"LeftX=1.5\""},
        {"a trigger below rest", head + "1 LeftTrigger=-0.5\n", "line 3: unknown input"},
        {"an axis without a value", head + "1 LeftX=\n", "line 3: unknown input"},
        {"a tapped pad button", head + "1 tap:PadA\n", "line 3: unknown input \"tap:PadA\""},
        {"a wheel of words", head + "1 wheel=up\n", "line 3: unknown input"},
        {"a line cut short", head + "1 D\n2 Sh", "line 4: unknown input \"Sh\""},
    };
    for (const Case& c : cases) {
        // A fresh replay and message for each case, so that nothing left by the case before can
        // satisfy the checks.
        Replay r;
        std::string error;
        EXPECT_FALSE(ParseReplay(c.text, r, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        // The caller can print the message as it is on one line of a log.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line";
    }
}

TEST(ReplayFormatTest, AFileThatIsMissingBinaryOrHugeIsRefused) {
    // The file names below are appended directly, so the folder has to end with a separator.
    std::string folder = MakeTempFolder("replay-files");
    Replay r;
    std::string error;
    EXPECT_FALSE(ReadReplayFile(folder + "none.replay", r, error));
    EXPECT_EQ(error, "cannot open the file");

    // The length is passed because the text contains a zero byte, at which a plain literal would
    // end: 18 bytes of header line, the zero and 0x7f make 20. The temporary stream closes at the
    // end of the statement, so the file is complete before it is read.
    std::ofstream(folder + "binary.replay", std::ios::binary) << std::string("varnhold-replay 1\n\0\x7f", 20);
    EXPECT_FALSE(ReadReplayFile(folder + "binary.replay", r, error));
    EXPECT_EQ(error, "not a replay: the file holds binary data");

    { std::ofstream(folder + "huge.replay") << "varnhold-replay 1\n"; }
    // 65 << 20 is 68157440 bytes, one step of 1 << 20 above the limit. The added bytes are zeros,
    // so the message expected below also shows that the size is checked before the content is
    // looked at for binary data.
    std::filesystem::resize_file(folder + "huge.replay", 65u << 20); // sparse: no time spent writing it
    EXPECT_FALSE(ReadReplayFile(folder + "huge.replay", r, error));
    EXPECT_EQ(error, "the file is larger than 64 MB");

    // A written file reads back; writing again replaces it whole.
    Replay written = EveryKind();
    ASSERT_TRUE(WriteReplayFile(folder + "ok.replay", written, error)) << error;
    // The second write is shorter than the first, one segment instead of four, so any tail of the
    // old file would show up as extra input.
    written.segments.resize(1);
    ASSERT_TRUE(WriteReplayFile(folder + "ok.replay", written, error)) << error;
    ASSERT_TRUE(ReadReplayFile(folder + "ok.replay", r, error)) << error;
    ExpectSameReplay(written, r);
    size_t files = 0;
    // Counts names that begin with "ok.replay", so a temporary file named after the target with an
    // added ending would be counted as well.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.path().filename().string().rfind("ok.replay", 0) == 0;
    EXPECT_EQ(files, 1u) << "no temporary file is left beside it";
    // A missing folder makes the write fail; it is not created on the way.
    EXPECT_FALSE(WriteReplayFile(folder + "no/such/folder/x.replay", written, error));
    std::filesystem::remove_all(folder);
}

TEST(ReplayFormatTest, ALevelListIsTakenFromTheFolderOfTheReplayThatNamesIt) {
    std::string folder = MakeTempFolder("replay-levels");
    std::ofstream(folder + "run.replay") << "varnhold-replay 2\nroom Level 01\nlevels fixtures/Levels.json\n1\n";
    Replay r;
    std::string error;
    ASSERT_TRUE(ReadReplayFile(folder + "run.replay", r, error)) << error;
    EXPECT_EQ(r.levels, "fixtures/Levels.json") << "kept as written";
    // The folder of the replay and the path as written are kept apart and joined only on use, so
    // writing the replay again does not bake this folder into the text.
    EXPECT_EQ(std::filesystem::path(r.folder) / r.levels, std::filesystem::path(folder) / "fixtures/Levels.json");
    EXPECT_FALSE(r.telemetric) << "left out: the shipped setting";
    std::filesystem::remove_all(folder);
}

// A whole game's run strings the rooms' replays together: each included file
// becomes an await of its room and its input, and the text written holds it
// all, so it reads back without the files.
TEST(ReplayFormatTest, IncludedReplaysAwaitTheirRoomsAndAreWrittenOut) {
    std::string folder = MakeTempFolder("replay-include");
    // Opening a file for writing does not create its folder, so this has to come first.
    std::filesystem::create_directories(folder + "rooms");
    std::ofstream(folder + "rooms/one.replay") << "varnhold-replay 1\nroom Level 01\nexpect reaches Level 02\n10\n5 D\n";
    std::ofstream(folder + "rooms/two.replay") << "varnhold-replay 1\nroom Level 02\ncorruption 2\n3 @100,50 A\n";
    // The paths are relative to the folder of this file. Its own input of 2 Space frames stands
    // between the two includes and has to stay there.
    std::ofstream(folder + "chain.replay") << "varnhold-replay 3\nroom Level 01\nexpect corruption 0\n"
                                              "include rooms/one.replay\n2 Space\ninclude rooms/two.replay\n";
    Replay r;
    std::string error;
    ASSERT_TRUE(ReadReplayFile(folder + "chain.replay", r, error)) << error;
    // Reading from a folder replaces an include by segments, so none is left to resolve.
    EXPECT_TRUE(r.includes.empty());
    // two.replay sets corruption 2, which must not leak into the chain.
    EXPECT_FALSE(r.corruption) << "the including file's header holds";
    // Nor does the expectation of one.replay to reach Level 02 carry over.
    EXPECT_TRUE(r.expect.room.empty());
    // An await and two segments from one.replay, the chain's own segment, then an await and one
    // segment from two.replay.
    ASSERT_EQ(r.segments.size(), 6u);
    EXPECT_EQ(r.segments[0].await, "Level 01");
    EXPECT_EQ(r.segments[0].frames, 0u);
    EXPECT_EQ(r.segments[1].frames, 10u);
    EXPECT_TRUE(r.segments[2].state == Keys({Key::D}));
    EXPECT_TRUE(r.segments[3].state == Keys({Key::Space}));
    EXPECT_EQ(r.segments[4].await, "Level 02");
    EXPECT_TRUE(r.segments[4].state == Keys({})) << "nothing is held while waiting; the pointer stays";
    EXPECT_EQ(r.segments[5].state.mouse.x, 100);
    // 10 + 5 + 2 + 3 = 20. The awaits count 0 frames, since how long they last is known only when
    // the replay runs.
    EXPECT_EQ(r.FrameCount(), 20u);

    std::string text = FormatReplay(r);
    EXPECT_EQ(text.rfind("varnhold-replay 3\n", 0), 0u) << text;
    // two.replay has the pointer before the key; the writer puts them in its own order, so an
    // included line need not come back letter for letter.
    EXPECT_NE(text.find("\nawait Level 01\n10\n5 D\n2 Space\nawait Level 02\n3 A @100,50\n"), std::string::npos) << text;
    Replay read;
    ASSERT_TRUE(ParseReplay(text, read, error)) << error;
    ExpectSameReplay(r, read);
    // ExpectSameReplay passes over the awaits, so they are compared here.
    for (size_t i = 0; i < r.segments.size(); ++i)
        EXPECT_EQ(read.segments[i].await, r.segments[i].await);

    // An include only parsed, not read from its folder, is written back as it was.
    Replay parsed;
    ASSERT_TRUE(ParseReplay("varnhold-replay 3\nroom Level 01\n4\ninclude rooms/one.replay\n", parsed, error)) << error;
    ASSERT_EQ(parsed.includes.size(), 1u);
    // The number of segments that stand before the include. It is what lets the writer put the
    // include line back after the "4".
    EXPECT_EQ(parsed.includes[0].before, 1u);
    EXPECT_NE(FormatReplay(parsed).find("\n4\ninclude rooms/one.replay\n"), std::string::npos);

    struct Case {
        const char* what;
        std::string included;
        const char* says;
    };
    // An empty text stands for a file that does not exist. A fault inside the included file is
    // reported with the including line, the file name and then the file's own message. The last
    // two are valid replays by themselves but differ from the including file, which uses the
    // default 1/60 and 1280 x 720, and one run can have only one frame time and one window.
    const Case cases[] = {
        {"missing", "", "line 3: gone.replay: cannot open the file"},
        {"damaged", "varnhold-replay 1\n", "line 3: gone.replay: no \"room\" line"},
        {"nested", "varnhold-replay 3\nroom Level 02\ninclude x.replay\n", "may not include or await rooms itself"},
        {"awaiting", "varnhold-replay 3\nroom Level 02\nawait Level 03\n", "may not include or await rooms itself"},
        {"faster", "varnhold-replay 1\nroom Level 02\nframe-time 1/120\n1\n", "another frame time or in another window"},
        {"wider", "varnhold-replay 1\nroom Level 02\nwindow 640 360\n1\n", "another frame time or in another window"},
    };
    for (const Case& c : cases) {
        // Clears away the file of the case before; the missing case depends on there being none.
        // Removing a file that does not exist is no error.
        std::filesystem::remove(folder + "gone.replay");
        if (!c.included.empty())
            std::ofstream(folder + "gone.replay") << c.included;
        std::ofstream(folder + "bad.replay") << "varnhold-replay 3\nroom Level 01\ninclude gone.replay\n";
        EXPECT_FALSE(ReadReplayFile(folder + "bad.replay", r, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    std::filesystem::remove_all(folder);
}

// An await holds nothing until its room starts; what follows then counts from
// that start as the first room's input counts from the run's, and the input
// left of the room before is dropped once the awaited room has started.
TEST(ReplayFormatTest, TheCursorWaitsForTheRoomAndCountsFromItsStart) {
    Replay r;
    std::string error;
    ASSERT_TRUE(ParseReplay("varnhold-replay 3\nroom A\nawait A\n2\n3 D\n20 E\nawait B\n2\n1 Space\n1 W\n",
                            r, error))
        << error;
    // The order to play is: wait for A, 2 idle, 3 D, 20 E, wait for B, 2 idle, Space, W.
    ReplayCursor cursor(r);
    // Takes one frame and names the key held in it: "-" for a frame with nothing held, "end" when
    // the cursor has no more frames.
    auto next = [&] {
        const DeviceFrame* f = cursor.Next();
        return !f ? std::string("end") : f->keys.down.test(size_t(Key::D)) ? "D" : f->keys.down.test(size_t(Key::E)) ? "E"
                                     : f->keys.down.test(size_t(Key::Space)) ? "Space" : f->keys.down.test(size_t(Key::W)) ? "W" : "-";
    };
    EXPECT_EQ(next(), "-");
    EXPECT_EQ(next(), "-");
    // The start arrives after two frames have been handed out. Those stand for the room's two idle
    // frames, so play goes on at the third.
    cursor.RoomStarted("A"); // in the run's second frame, as a room loaded at the start starts
    EXPECT_EQ(next(), "D") << "A's first two frames passed while it started";
    // If this counted again, the position in A's input would move and the remaining two D frames
    // would not follow.
    cursor.RoomStarted("A"); // started again (a reset) counts no more
    EXPECT_EQ(next(), "D");
    EXPECT_EQ(next(), "D");
    EXPECT_EQ(next(), "E");
    // Only one of the 20 E frames has been played and the cursor has not reached the await of B
    // yet; the start still moves it there.
    cursor.RoomStarted("B");
    EXPECT_EQ(next(), "Space") << "the rest of A's input is dropped; B's first two frames passed";
    EXPECT_EQ(next(), "W");
    EXPECT_EQ(next(), "end");
    // Names the room waited for in vain; it stays empty because B did start and the input simply
    // ran out.
    EXPECT_TRUE(cursor.TimedOut().empty());

    // A room that never starts ends the run after the longest wait.
    ReplayCursor waiting(r);
    uint64_t frames = 0;
    // The body runs after a frame is taken, so at frames == 1 two frames have been handed out, the
    // same moment as in the first run above.
    for (; waiting.Next(); ++frames)
        if (frames == 1)
            waiting.RoomStarted("A");
    EXPECT_EQ(waiting.TimedOut(), "B");
    // 2 frames waiting for A, then 3 D and 20 E as A's two idle frames are skipped, then the
    // longest wait for B. The input after that await is never played.
    EXPECT_EQ(frames, 2u + 23u + Replay::MaxAwaitFrames);
}

TEST(ReplayFormatTest, ARecordingIsRunLengthAndPlaysBackFrameByFrame) {
    DeviceFrame idle, right = Keys({Key::D}), jump = Keys({Key::D, Key::Space});
    // D alone comes twice with a jump between, to show that equal frames are joined only when they
    // follow each other.
    const DeviceFrame* frames[] = {&idle, &idle, &right, &right, &right, &jump, &right, &idle};
    ReplayRecorder recorder;
    recorder.Add(idle); // nothing is kept before Start
    Replay header;
    header.room = "Level 01";
    recorder.Start(header);
    for (const DeviceFrame* f : frames)
        recorder.Add(*f);
    const Replay& r = recorder.recording();
    // 8 and not 9: the frame added before Start is not counted either.
    EXPECT_EQ(recorder.frames(), 8u);
    // The runs are 2 idle, 3 right, 1 jump, 1 right and 1 idle.
    ASSERT_EQ(r.segments.size(), 5u);
    EXPECT_EQ(r.segments[0].frames, 2u);
    EXPECT_EQ(r.segments[1].frames, 3u);
    EXPECT_EQ(r.segments[2].frames, 1u);

    // Playing the recording turns the five runs back into the eight single frames that went in, in
    // the same order.
    ReplayCursor cursor(r);
    for (const DeviceFrame* f : frames) {
        const DeviceFrame* next = cursor.Next();
        // Stops the test before the pointer is followed in case the cursor ends too early.
        ASSERT_TRUE(next);
        EXPECT_TRUE(*next == *f);
    }
    EXPECT_EQ(cursor.Next(), nullptr);
    EXPECT_EQ(cursor.Next(), nullptr) << "and stays at the end";
}

} // namespace
