/*
 * Turns device input into line-based text and back, and plays it out again frame by frame. Parsing
 * and writing share tables of header keys, input names and pad axes, so an entry added there is
 * known to both. A file is read in two passes: its own text is parsed first, then each include is
 * replaced by an await of that file's room and by its segments. During play the cursor is asked
 * for one frame at a time and told of room starts in between, so that an await can end.
 */
#include "core/Replay.h"
#include "platform/AtomicFile.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {
constexpr const char* Magic = "varnhold-replay";
constexpr uint64_t MaxFileBytes = 64u << 20;
constexpr int MaxCoordinate = 100000; // pixels; far outside any window

// --- Names of what can be held ---------------------------------------------

enum class InputKind : uint8_t { Key, Mouse, Pad };
struct InputName {
    std::string name; // as written
    InputKind kind;
    uint8_t index;    // Key, MouseButton or PadButton
};

// Every name, in the order the writer uses.
const std::vector<InputName>& InputNames() {
    static const std::vector<InputName> names = [] {
        std::vector<InputName> n;
        auto key = [&](std::string name, Key k) { n.push_back({std::move(name), InputKind::Key, uint8_t(k)}); };
        for (int i = 0; i < 26; ++i)
            key(std::string(1, char('A' + i)), LetterKey(i));
        for (int d = 0; d <= 9; ++d)
            key(std::string(1, char('0' + d)), DigitKey(d));
        for (int f = 1; f <= 12; ++f)
            key(std::string("F").append(std::to_string(f)), static_cast<Key>(int(Key::F1) + f - 1));
        // Entry i stands for Key::Escape + i, so LeftShift, the seventh name, is Key::Escape + 6.
        // The names must keep the order of the enum, and a new one needs a larger loop bound.
        const char* named[] = {"Escape",   "Space",     "Enter",    "Tab",       "Backspace", "Delete",
                               "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt",   "RightAlt",
                               "Up",       "Down",      "Left",     "Right"};
        for (int i = 0; i < 16; ++i)
            key(named[i], static_cast<Key>(int(Key::Escape) + i));
        const char* mouse[] = {"MouseLeft", "MouseMiddle", "MouseRight", "MouseX1", "MouseX2"};
        for (int i = 0; i < int(MouseButtonCount); ++i)
            n.push_back({mouse[i], InputKind::Mouse, uint8_t(i)});
        // The trigger buttons follow from the trigger axes.
        const char* pad[] = {"PadA",         "PadB",          "PadX",            "PadY",
                             "PadBack",      "PadStart",      "PadLeftStick",    "PadRightStick",
                             "PadLeftShoulder", "PadRightShoulder", "PadUp", "PadDown", "PadLeft", "PadRight"};
        // Stops short of the triggers, which have no names here: ParseReplay sets their bits from
        // the axis values.
        for (int i = 0; i < int(PadButton::LeftTrigger); ++i)
            n.push_back({pad[i], InputKind::Pad, uint8_t(i)});
        return n;
    }();
    return names;
}

// Shorter names a hand-written file may use; the writer never does.
const InputName Aliases[] = {
    {"Shift", InputKind::Key, uint8_t(Key::LeftShift)},
    {"Ctrl", InputKind::Key, uint8_t(Key::LeftCtrl)},
    {"Alt", InputKind::Key, uint8_t(Key::LeftAlt)},
};

struct PadAxis {
    const char* name;
    float GamePadState::*value;
    float low; // the high end is 1
};
constexpr PadAxis PadAxes[] = {
    {"LeftX", &GamePadState::leftX, -1},   {"LeftY", &GamePadState::leftY, -1},
    {"RightX", &GamePadState::rightX, -1}, {"RightY", &GamePadState::rightY, -1},
    {"LeftTrigger", &GamePadState::leftTrigger, 0}, {"RightTrigger", &GamePadState::rightTrigger, 0},
};

// Ignores case, so shift and SHIFT both match; header keys are compared exactly instead. The casts
// matter because std::tolower is undefined for a negative char, which a byte above 127 can be.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// --- Numbers, strictly: the whole token or nothing --------------------------

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    if (text.empty())
        return false;
    const char* begin = text.data();
    // std::from_chars takes no leading plus sign, so one is stepped over for integers. A
    // floating-point +0.5 is refused.
    if constexpr (std::is_integral_v<T>)
        if (*begin == '+')
            ++begin;
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), out);
    // from_chars accepts inf and nan, and a NaN would slip through the callers' range checks,
    // since it compares false with both ends.
    if constexpr (std::is_floating_point_v<T>)
        if (ec == std::errc() && !std::isfinite(out))
            return false;
    return ec == std::errc() && end == text.data() + text.size();
}

// to_chars gives the shortest text that reads back as the same value, whatever the locale, so a
// float survives being written and parsed.
template <typename T>
std::string NumberText(T value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, end);
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// --- The header --------------------------------------------------------------

std::string Join(const std::vector<std::string>& words, size_t from) {
    // Joins with single spaces, so a run of spaces inside a name is not kept. With no words from
    // that index on the result is empty, which the header readers take as a missing value.
    std::string out;
    for (size_t i = from; i < words.size(); ++i)
        out += (out.empty() ? "" : " ") + words[i];
    return out;
}

// Takes a plain number or a fraction: 1/60 splits into 1 and 60 and passes, while 1/2 is refused
// because 0.5 is above 0.1. `out` changes only on success.
bool ParseFrameTime(const std::string& text, double& out) {
    size_t slash = text.find('/');
    double value = 0;
    if (slash == std::string::npos) {
        if (!ParseNumber(text, value))
            return false;
    } else {
        double a = 0, b = 0;
        if (!ParseNumber(text.substr(0, slash), a) || !ParseNumber(text.substr(slash + 1), b) || b == 0)
            return false;
        value = a / b;
    }
    if (value < 0.001 || value > 0.1)
        return false;
    out = value;
    return true;
}

// Writes the fraction only when dividing again gives exactly the same double, because ReadIncludes
// compares frame times exactly. 1.0 / 60 becomes 1/60; 0.015 is about 66.67 frames a second and
// stays a plain number.
std::string FrameTimeText(double t) {
    double perSecond = 1.0 / t;
    double whole = std::round(perSecond);
    if (std::abs(perSecond - whole) < 1e-9 && 1.0 / whole == t)
        return "1/" + NumberText(static_cast<int>(whole));
    return NumberText(t);
}

// One header key: how its value is read (words after the key) and written.
struct HeaderKey {
    const char* key;
    const char* expected; // said when the value is wrong
    std::function<bool(const std::vector<std::string>& words, Replay& r)> read;
    std::function<void(const Replay& r, std::string& out)> write;
};

template <typename T>
bool ReadOne(const std::vector<std::string>& words, T low, T high, std::optional<T>& out) {
    T v{};
    if (words.size() != 2 || !ParseNumber(words[1], v) || v < low || v > high)
        return false;
    out = v;
    return true;
}

bool ReadBool(const std::vector<std::string>& words, std::optional<bool>& out) {
    if (words.size() != 2 || (words[1] != "true" && words[1] != "false"))
        return false;
    out = words[1] == "true";
    return true;
}

void WriteBool(const char* key, const std::optional<bool>& value, std::string& out) {
    if (value)
        out += std::string(key) + " " + (*value ? "true" : "false") + "\n";
}

bool ReadExpect(const std::vector<std::string>& w, ReplayExpectation& e) {
    // A room name may be several words, so the limit is looked for from the end: in "expect
    // reaches Level 02 within 120" the last two words are cut off and Level 02 remains. A line
    // that ends in a bare "within" is refused.
    if (w.size() >= 3 && w[1] == "reaches" && w.back() != "within") {
        size_t end = w.size();
        uint32_t within = 0;
        if (end >= 5 && w[end - 2] == "within") {
            if (!ParseNumber(w[end - 1], within) || within == 0 || within > Replay::MaxFrames)
                return false;
            end -= 2;
        }
        std::vector<std::string> name(w.begin(), w.begin() + static_cast<long>(end));
        e.room = Join(name, 2);
        e.within = within;
        return !e.room.empty();
    }
    if (w.size() == 3 && w[1] == "clone" && (w[2] == "out" || w[2] == "in")) {
        e.cloneOut = w[2] == "out" ? 1 : 0;
        return true;
    }
    int corruption = 0;
    if (w.size() == 3 && w[1] == "corruption" && ParseNumber(w[2], corruption) && corruption >= 0 && corruption <= 4) {
        e.corruption = static_cast<int8_t>(corruption);
        return true;
    }
    return false;
}

// Writes a line for each part that is given, so a replay can have several expect lines; an empty
// room and -1 stand for not given.
void WriteExpect(const ReplayExpectation& e, std::string& out) {
    if (!e.room.empty())
        out += "expect reaches " + e.room + (e.within ? " within " + NumberText(e.within) : "") + "\n";
    if (e.cloneOut >= 0)
        out += std::string("expect clone ") + (e.cloneOut ? "out" : "in") + "\n";
    if (e.corruption >= 0)
        out += "expect corruption " + NumberText(int(e.corruption)) + "\n";
}

// The order here is the order of the written header, though a file may give its keys in any order.
// Within an entry the two lambdas must agree: what the second writes, the first has to accept.
const std::vector<HeaderKey>& HeaderKeys() {
    static const std::vector<HeaderKey> keys = {
        {"room", "a room name",
         [](auto& w, Replay& r) { return !(r.room = Join(w, 1)).empty(); },
         [](const Replay& r, std::string& out) { out += "room " + r.room + "\n"; }},
        {"levels", "a level list file",
         [](auto& w, Replay& r) { return !(r.levels = Join(w, 1)).empty(); },
         [](const Replay& r, std::string& out) {
             if (!r.levels.empty())
                 out += "levels " + r.levels + "\n";
         }},
        {"frame-time", "seconds a frame, 0.001 to 0.1, such as 1/60",
         [](auto& w, Replay& r) { return w.size() == 2 && ParseFrameTime(w[1], r.frameTime); },
         [](const Replay& r, std::string& out) { out += "frame-time " + FrameTimeText(r.frameTime) + "\n"; }},
        {"window", "a width and a height in pixels, 16 to 16384",
         [](auto& w, Replay& r) {
             int width = 0, height = 0;
             if (w.size() != 3 || !ParseNumber(w[1], width) || !ParseNumber(w[2], height) || width < 16 ||
                 height < 16 || width > 16384 || height > 16384)
                 return false;
             r.width = width, r.height = height;
             return true;
         },
         [](const Replay& r, std::string& out) {
             out += "window " + NumberText(r.width) + " " + NumberText(r.height) + "\n";
         }},
        {"gravity", "a number",
         [](auto& w, Replay& r) { return ReadOne(w, -1e9f, 1e9f, r.gravity); },
         [](const Replay& r, std::string& out) {
             if (r.gravity)
                 out += "gravity " + NumberText(*r.gravity) + "\n";
         }},
        {"friction", "a number",
         [](auto& w, Replay& r) { return ReadOne(w, -1e9f, 1e9f, r.friction); },
         [](const Replay& r, std::string& out) {
             if (r.friction)
                 out += "friction " + NumberText(*r.friction) + "\n";
         }},
        {"corruption", "a stage from 0 to 4",
         [](auto& w, Replay& r) { return ReadOne(w, 0, 4, r.corruption); },
         [](const Replay& r, std::string& out) {
             if (r.corruption)
                 out += "corruption " + NumberText(*r.corruption) + "\n";
         }},
        {"controller", "true or false",
         [](auto& w, Replay& r) { return ReadBool(w, r.controller); },
         [](const Replay& r, std::string& out) { WriteBool("controller", r.controller, out); }},
        {"telemetric", "true or false",
         [](auto& w, Replay& r) { return ReadBool(w, r.telemetric); },
         [](const Replay& r, std::string& out) { WriteBool("telemetric", r.telemetric, out); }},
        {"expect", "reaches ROOM [within FRAMES], clone out, clone in or corruption N",
         [](auto& w, Replay& r) { return ReadExpect(w, r.expect); },
         [](const Replay& r, std::string& out) { WriteExpect(r.expect, out); }},
    };
    return keys;
}

// --- Segments ----------------------------------------------------------------

// One word of a segment line into `state`; false when it names nothing.
bool ReadHeld(const std::string& word, DeviceFrame& state, bool& padUsed) {
    // The forms are tried in turn: the pointer, words with an equals sign, the bare word pad, then
    // keys and buttons. `word` must not be empty, which holds for words split at whitespace.
    if (word[0] == '@') {
        size_t comma = word.find(',');
        int x = 0, y = 0;
        if (comma == std::string::npos || !ParseNumber(word.substr(1, comma - 1), x) ||
            !ParseNumber(word.substr(comma + 1), y) || std::abs(x) > MaxCoordinate || std::abs(y) > MaxCoordinate)
            return false;
        state.mouse.x = x, state.mouse.y = y;
        return true;
    }
    size_t equals = word.find('=');
    if (equals != std::string::npos) {
        std::string name = word.substr(0, equals), value = word.substr(equals + 1);
        if (SameName(name, "wheel")) {
            int32_t wheel = 0;
            if (!ParseNumber(value, wheel) || std::abs(wheel) > 1000000)
                return false;
            state.mouse.scrollWheelValue = wheel;
            return true;
        }
        for (const PadAxis& axis : PadAxes) {
            float v = 0;
            if (!SameName(name, axis.name))
                continue;
            // The name has matched, so a bad value fails at once: LeftTrigger=-0.5 is refused
            // because its low end is 0, while LeftX=-0.5 passes.
            if (!ParseNumber(value, v) || v < axis.low || v > 1)
                return false;
            state.pad.*axis.value = v;
            padUsed = true;
            return true;
        }
        return false;
    }
    if (SameName(word, "pad")) {
        padUsed = true;
        return true;
    }
    // "tap:N": pressed and let go again within each of the frames.
    bool tap = word.size() > 4 && SameName(word.substr(0, 4), "tap:");
    std::string name = tap ? word.substr(4) : word;
    auto hold = [&](const InputName& n) {
        switch (n.kind) {
        case InputKind::Key: (tap ? state.tappedKeys : state.keys.down).set(n.index); break;
        case InputKind::Mouse: (tap ? state.clickedButtons : state.mouse.buttons).set(n.index); break;
        case InputKind::Pad:
            if (tap)
                return false; // the pad is read as it is, not from events
            state.pad.buttons.set(n.index);
            padUsed = true;
            break;
        }
        return true;
    };
    for (const InputName& n : InputNames())
        if (SameName(name, n.name))
            return hold(n);
    for (const InputName& n : Aliases)
        if (SameName(name, n.name))
            return hold(n);
    return false;
}

// The counterpart of ReadHeld. Each word starts with a space because the line already holds the
// frame count, and the pointer is written only when the caller saw it move.
void WriteHeld(const DeviceFrame& s, bool writePointer, std::string& out) {
    for (const InputName& n : InputNames()) {
        bool down = n.kind == InputKind::Key     ? s.keys.down.test(n.index)
                    : n.kind == InputKind::Mouse ? s.mouse.buttons.test(n.index)
                                                 : s.pad.connected && s.pad.buttons.test(n.index);
        if (down)
            out += " " + n.name;
    }
    for (const InputName& n : InputNames()) {
        bool tapped = n.kind == InputKind::Key     ? s.tappedKeys.test(n.index)
                      : n.kind == InputKind::Mouse ? s.clickedButtons.test(n.index)
                                                   : false;
        if (tapped)
            out += " tap:" + n.name;
    }
    if (writePointer)
        out += " @" + NumberText(s.mouse.x) + "," + NumberText(s.mouse.y);
    if (s.mouse.scrollWheelValue)
        out += " wheel=" + NumberText(s.mouse.scrollWheelValue);
    if (!s.pad.connected)
        return;
    // A connected pad with nothing held would leave no trace in the text and be read back as no
    // pad, so the word pad is added in that case. Button names went out before this size was
    // taken, which is why their bits are tested again below.
    size_t before = out.size();
    for (const PadAxis& axis : PadAxes)
        if (s.pad.*axis.value != 0)
            out += " " + std::string(axis.name) + "=" + NumberText(s.pad.*axis.value);
    bool padButton = false;
    for (size_t b = 0; b < size_t(PadButton::LeftTrigger); ++b)
        padButton = padButton || s.pad.buttons.test(b);
    if (out.size() == before && !padButton)
        out += " pad";
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}
} // namespace

uint64_t Replay::FrameCount() const {
    uint64_t n = 0;
    for (const ReplaySegment& s : segments)
        n += s.frames;
    return n;
}

// Fills a local replay and hands it over only at the end, so a failed parse leaves `out` as it
// was. The first word decides what a line is: await or include, a segment if it starts with a
// digit, otherwise a header key.
bool ParseReplay(const std::string& text, Replay& out, std::string& error) {
    Replay r;
    bool versionSeen = false;
    int version = 0;
    std::vector<std::string> given; // header keys met so far
    DeviceFrame held;               // what the previous segment held (its pointer carries on)
    uint64_t total = 0;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        // Cut off before the line is split, so a line with only a comment counts as blank and may
        // even stand above the format line. It also means a name cannot contain #.
        if (size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::vector<std::string> w = Words(line);
        if (w.empty())
            continue;
        if (!versionSeen) {
            if (w.size() != 2 || w[0] != Magic || !ParseNumber(w[1], version))
                return fail(std::string("not a replay: the first line must be \"") + Magic + " " +
                            std::to_string(Replay::FormatVersion) + "\"");
            if (version < Replay::OldestVersion || version > Replay::FormatVersion) {
                error = "format version " + w[1] + "; this game reads versions " +
                        std::to_string(Replay::OldestVersion) + " to " + std::to_string(Replay::FormatVersion);
                return false;
            }
            versionSeen = true;
            continue;
        }
        if (w[0] == "await" || w[0] == "include") {
            if (version < 3)
                return fail(Quoted(w[0]) + " needs format version 3");
            if (w.size() < 2)
                return fail(Quoted(w[0]) + (w[0] == "await" ? " needs a room name" : " needs a replay file"));
            // Header lines are refused once input has begun, so the window size is final here and
            // its centre can be used: 1280 by 720 gives 640, 360.
            if (r.segments.empty() && r.includes.empty())
                held.mouse.x = r.width / 2, held.mouse.y = r.height / 2;
            if (w[0] == "include") {
                // The current segment count marks the place: after two segments the file's input
                // goes before index 2, even if no such segment follows.
                r.includes.push_back({r.segments.size(), Join(w, 1), number});
                continue;
            }
            ReplaySegment wait;
            wait.state.mouse.x = held.mouse.x, wait.state.mouse.y = held.mouse.y;
            wait.await = Join(w, 1);
            r.segments.push_back(std::move(wait));
            held = r.segments.back().state;
            continue;
        }
        uint32_t frames = 0;
        if (std::isdigit(static_cast<unsigned char>(w[0][0]))) {
            if (!ParseNumber(w[0], frames) || frames == 0 || frames > Replay::MaxFrames)
                return fail("a segment needs a frame count from 1 to " + std::to_string(Replay::MaxFrames) +
                            ", not " + Quoted(w[0]));
            if (r.segments.empty() && r.includes.empty()) // the pointer starts in the middle of the window
                held.mouse.x = r.width / 2, held.mouse.y = r.height / 2;
            // Starts afresh on each line: keys, buttons and wheel must be named again to go on,
            // and only the pointer is taken over.
            DeviceFrame state;
            state.mouse.x = held.mouse.x, state.mouse.y = held.mouse.y;
            bool padUsed = false;
            for (size_t i = 1; i < w.size(); ++i)
                if (!ReadHeld(w[i], state, padUsed))
                    return fail("unknown input " + Quoted(w[i]));
            // Set once all words are read, since one pad word anywhere on the line plugs the pad
            // in. The trigger buttons also wait until now because they follow from the axis
            // values.
            state.pad.connected = padUsed;
            state.pad.buttons.set(size_t(PadButton::LeftTrigger), state.pad.leftTrigger > GamePad::TriggerDownThreshold);
            state.pad.buttons.set(size_t(PadButton::RightTrigger), state.pad.rightTrigger > GamePad::TriggerDownThreshold);
            // The total cannot wrap: it is 64 bits wide, and both it and the new count are at most
            // MaxFrames before they are added.
            total += frames;
            if (total > Replay::MaxFrames)
                return fail("the replay is longer than " + std::to_string(Replay::MaxFrames) + " frames");
            r.segments.push_back({frames, state});
            held = state;
            continue;
        }
        const std::vector<HeaderKey>& keys = HeaderKeys();
        auto key = std::find_if(keys.begin(), keys.end(), [&](const HeaderKey& k) { return w[0] == k.key; });
        if (key == keys.end())
            return fail("unknown line " + Quoted(Join(w, 0)));
        if (!r.segments.empty() || !r.includes.empty())
            return fail(Quoted(w[0]) + " comes after the input; the header goes first");
        // Expect lines are told apart by kind, so "expect reaches" and "expect clone" may stand
        // together, but a second "expect clone" is refused.
        std::string what = w[0] == "expect" && w.size() > 1 ? "expect " + w[1] : w[0];
        if (std::find(given.begin(), given.end(), what) != given.end())
            return fail(Quoted(what) + " is given twice");
        given.push_back(what);
        if (w[0] == "levels" && version < 2)
            return fail("\"levels\" needs format version 2");
        if (!key->read(w, r))
            return fail(Quoted(w[0]) + " needs " + key->expected);
    }
    if (!versionSeen) {
        error = std::string("not a replay: the file is empty; the first line must be \"") + Magic + " " +
                std::to_string(Replay::FormatVersion) + "\"";
        return false;
    }
    if (r.room.empty()) {
        error = "no \"room\" line: the replay must say which room it starts in";
        return false;
    }
    out = std::move(r);
    return true;
}

std::string FormatReplay(const Replay& r) {
    // The oldest version that holds the replay, so older tools read what they can.
    bool awaits = !r.includes.empty() ||
                  std::any_of(r.segments.begin(), r.segments.end(), [](const ReplaySegment& s) { return !s.await.empty(); });
    int version = awaits ? 3 : r.levels.empty() ? Replay::OldestVersion : 2;
    std::string out = std::string(Magic) + " " + std::to_string(version) + "\n";
    for (const HeaderKey& key : HeaderKeys())
        key.write(r, out);
    out += "# frames, then what is held over them\n";
    // Must be the same start as in ParseReplay, or an unwritten pointer would be read back
    // elsewhere. In a 1280 by 720 window a first segment at 640, 360 writes no pointer, a move to
    // 700, 360 writes @700,360, and staying there writes none again.
    int x = r.width / 2, y = r.height / 2;
    auto includes = r.includes.begin();
    // Goes one step past the last segment for includes that follow all input, whose `before`
    // equals the segment count. The inner loop needs the includes sorted by `before`, as the
    // parser adds them.
    for (size_t i = 0; i <= r.segments.size(); ++i) {
        for (; includes != r.includes.end() && includes->before == i; ++includes)
            out += "include " + includes->file + "\n";
        if (i == r.segments.size())
            break;
        const ReplaySegment& s = r.segments[i];
        std::string line = s.await.empty() ? NumberText(s.frames) : "await " + s.await;
        if (s.await.empty())
            WriteHeld(s.state, s.state.mouse.x != x || s.state.mouse.y != y, line);
        x = s.state.mouse.x, y = s.state.mouse.y;
        out += line + "\n";
    }
    return out;
}

namespace {
bool ReadOneFile(const std::string& path, Replay& replay, std::string& error);

// Puts every included file's segments in the place of its line: an await of
// its room, then its input.
bool ReadIncludes(Replay& replay, std::string& error) {
    // Built apart from replay.segments because the `before` indexes refer to the old positions.
    // Segments are moved over on the way, so after a false return `replay` may have lost some and
    // must not be played.
    std::vector<ReplaySegment> joined;
    // Starts with this file's own frames, so the limit covers the joined replay and not each file
    // alone.
    uint64_t total = replay.FrameCount();
    auto include = replay.includes.begin();
    for (size_t i = 0; i <= replay.segments.size(); ++i) {
        for (; include != replay.includes.end() && include->before == i; ++include) {
            auto fail = [&](const std::string& what) {
                error = "line " + std::to_string(include->line) + ": " + include->file + ": " + what;
                return false;
            };
            Replay inner;
            std::string why;
            // Does not follow the includes of the file it reads, so a replay that includes itself
            // causes no endless loop: it is read once more and refused as nested.
            if (!ReadOneFile((std::filesystem::path(replay.folder) / include->file).string(), inner, why))
                return fail(why);
            bool nested = !inner.includes.empty() || std::any_of(inner.segments.begin(), inner.segments.end(),
                                                                  [](const ReplaySegment& s) { return !s.await.empty(); });
            if (nested)
                return fail("an included replay may not include or await rooms itself");
            // Segments count frames and hold pixel positions, so they would mean something else at
            // another frame time or window size.
            if (inner.frameTime != replay.frameTime || inner.width != replay.width || inner.height != replay.height)
                return fail("it runs at another frame time or in another window size");
            if ((total += inner.FrameCount()) > Replay::MaxFrames)
                return fail("the replay is longer than " + std::to_string(Replay::MaxFrames) + " frames");
            ReplaySegment wait;
            // The await takes the pointer from the input before it, or the window centre when
            // there is none. Buttons and wheel are then cleared, so nothing stays pressed while
            // the room starts.
            if (!joined.empty())
                wait.state.mouse = joined.back().state.mouse;
            else
                wait.state.mouse.x = replay.width / 2, wait.state.mouse.y = replay.height / 2;
            wait.state.mouse.buttons.reset();
            wait.state.mouse.scrollWheelValue = 0;
            // Of the inner header only the room is carried over; its settings and expectations
            // play no part in the joined run.
            wait.await = inner.room;
            joined.push_back(std::move(wait));
            for (ReplaySegment& s : inner.segments)
                joined.push_back(std::move(s));
        }
        if (i < replay.segments.size())
            joined.push_back(std::move(replay.segments[i]));
    }
    replay.segments = std::move(joined);
    // With the includes gone, FormatReplay writes the joined input as await lines and segments.
    replay.includes.clear();
    return true;
}

bool ReadOneFile(const std::string& path, Replay& replay, std::string& error) {
    // Opened at the end so that tellg gives the size, which is checked before memory is taken for
    // the text. Binary mode keeps that size equal to the bytes read.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        error = "cannot open the file";
        return false;
    }
    std::streamoff size = file.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > MaxFileBytes) {
        error = "the file is larger than " + std::to_string(MaxFileBytes >> 20) + " MB";
        return false;
    }
    std::string text(static_cast<size_t>(size), '\0');
    file.seekg(0);
    if (!file.read(text.data(), size)) {
        error = "cannot read the file";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        error = "not a replay: the file holds binary data";
        return false;
    }
    if (!ParseReplay(text, replay, error))
        return false;
    // Set after the parse, which replaces the whole replay and would wipe it. ReadIncludes looks
    // up included files from this folder.
    replay.folder = std::filesystem::path(path).parent_path().string();
    return true;
}
} // namespace

bool ReadReplayFile(const std::string& path, Replay& replay, std::string& error) {
    return ReadOneFile(path, replay, error) && ReadIncludes(replay, error);
}

bool WriteReplayFile(const std::string& path, const Replay& replay, std::string& error) {
    if (WriteFileAtomically(path, FormatReplay(replay)))
        return true;
    error = "cannot write " + path;
    return false;
}

void ReplayRecorder::Start(const Replay& header) {
    m_replay = header;
    m_replay.segments.clear();
    m_replay.segments.reserve(4096); // a few minutes of play without growing
    m_frames = 0;
    active = true;
}

// Lengthens the last segment while the state stays equal: three equal frames and then a different
// one give segments of 3 and 1 frames. Frames past the limit are dropped, which keeps the
// recording within the length ParseReplay accepts.
void ReplayRecorder::Add(const DeviceFrame& frame) {
    if (!active || m_frames >= Replay::MaxFrames)
        return;
    ++m_frames;
    std::vector<ReplaySegment>& s = m_replay.segments;
    if (!s.empty() && s.back().state == frame) {
        ++s.back().frames;
        return;
    }
    s.push_back({1, frame});
}

// Steps over finished segments and ended awaits within one call until there is a frame to hand
// out. The result points into the replay's own segments, so the replay must outlive the cursor and
// keep them unchanged.
const DeviceFrame* ReplayCursor::Next() {
    const std::vector<ReplaySegment>& s = m_replay.segments;
    while (m_segment < s.size()) {
        const ReplaySegment& segment = s[m_segment];
        if (!segment.await.empty() && m_started) {
            // The frames a room takes to start have passed for what follows.
            m_started = false;
            ++m_segment;
            m_used = 0;
            // Lines the input up with a run that begins in this room. If the first room started
            // after 3 frames, 3 frames of input had passed by then, so a 30-frame segment after
            // this await plays only its last 27.
            Skip(m_firstStart);
            continue;
        }
        // `m_used` counts the frames waited here, so the limit holds for this await alone. The
        // cursor stays put, and further calls give null too unless the room starts after all.
        if (!segment.await.empty() && m_used >= Replay::MaxAwaitFrames) {
            m_timedOut = segment.await;
            return nullptr;
        }
        if (segment.await.empty() && m_used >= segment.frames) {
            ++m_segment;
            m_used = 0;
            continue;
        }
        ++m_used;
        ++m_handedOut;
        return &segment.state;
    }
    return nullptr;
}

void ReplayCursor::RoomStarted(const std::string& room) {
    // Only the first call sets this: it is the number of frames handed out when the first room
    // came up, and Next skips that many after each await.
    if (!m_firstStartSeen)
        m_firstStart = m_handedOut, m_firstStartSeen = true;
    // The input before the next await belongs to the room left: what is left
    // of it once the awaited room has started is dropped.
    const std::vector<ReplaySegment>& s = m_replay.segments;
    for (size_t i = m_segment; i < s.size(); ++i) {
        if (s[i].await.empty())
            continue;
        // Only the nearest await ahead is looked at. If it names another room, the current input
        // goes on unchanged; if it matches, the cursor jumps to it and the following Next moves
        // past it.
        if (s[i].await == room && !(i == m_segment && m_started)) {
            m_segment = i;
            m_used = 0;
            m_started = true;
        }
        return;
    }
}

// Uses up segments from the current position: skipping 3 over segments of 2 and 5 frames finishes
// the first and leaves `m_used` at 1 in the second. It stops at an await, and what is still to
// skip there is dropped.
void ReplayCursor::Skip(uint64_t frames) {
    const std::vector<ReplaySegment>& s = m_replay.segments;
    while (frames > 0 && m_segment < s.size() && s[m_segment].await.empty()) {
        uint64_t left = s[m_segment].frames - m_used;
        if (frames < left) {
            m_used += static_cast<uint32_t>(frames);
            return;
        }
        frames -= left;
        ++m_segment;
        m_used = 0;
    }
}
