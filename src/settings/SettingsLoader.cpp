#include "settings/SettingsLoader.h"
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "core/Input.h"
#include "core/JsonFile.h"
#include "platform/Window.h"
#include "render/Graphics.h"
#include "ecs/MessageSystem.h"
#include "platform/UserFolder.h"
#include "platform/AtomicFile.h"
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace {

enum class Kind { Float, Int, UInt, Bool, String, Floats };

// A float's whole range: carried values only have to be numbers.
constexpr double Any = FLT_MAX;

// One key of the file: where it lives, what a file without it gives, and the
// values the game can use (numbers outside them are refused like a wrong type).
struct Field {
    const char* key;
    Kind kind;
    void* value;
    int count;            // array length for Floats
    bool keepWhenMissing; // a missing key leaves the value as it is
    double missing[4];    // else the value taken (numbers, bools)
    const char* missingText;
    double low = -Any, high = Any; // numbers: the usable range
    // A number just past its range (a volume of 1.2, a corruption stage of 5)
    // takes the nearest usable value instead of the default: the player meant
    // "loud" or "far along", and progress is not thrown away.
    bool nearest = false;
};

// In the order the file is written.
std::vector<Field> Fields(SettingsLoader& s) {
    return {
        {"Gravity", Kind::Float, &s.gravity, 1, false, {4.0}, nullptr, -1e6, 1e6},
        {"Friction", Kind::Float, &s.friction, 1, false, {25.0}, nullptr, -1e6, 1e6},
        {"ScreenWidth", Kind::Int, &s.screenWidth, 1, false, {1920}, nullptr, 320, 16384},
        {"ScreenHeight", Kind::Int, &s.screenHeight, 1, false, {1080}, nullptr, 180, 16384},
        {"PlayerName", Kind::String, &s.playerName, 1, true, {}, nullptr},
        {"CloneName", Kind::String, &s.cloneName, 1, true, {}, nullptr},
        {"ProjectileName", Kind::String, &s.projectileName, 1, true, {}, nullptr},
        {"DefaultLevel", Kind::String, &s.defaultLevel, 1, true, {}, nullptr},
        {"Volume", Kind::Float, &s.volume, 1, true, {}, nullptr, 0, 1, true},
        {"SFXVolume", Kind::Float, &s.sfxVolume, 1, true, {}, nullptr, 0, 1, true},
        {"FrameLimit", Kind::Float, &s.frameLimit, 1, true, {}, nullptr},
        {"Telemetric", Kind::Bool, &s.telemetric, 1, false, {0}, nullptr},
        {"TelemetricRate", Kind::Float, &s.telemetricRate, 1, false, {1.0f / 60.0f}, nullptr, 1e-4, 3600},
        {"ParticlePoolSize", Kind::UInt, &s.particlePoolSize, 1, false, {5000}, nullptr, 0, 1000000},
        {"FullScreen", Kind::Bool, &s.fullScreen, 1, true, {}, nullptr},
        {"InGameHints", Kind::Bool, &s.inGameHints, 1, false, {1}, nullptr},
        {"CurrentLevel", Kind::String, &s.currentLevel, 1, false, {}, "Level 01"},
        {"MaxLevel", Kind::String, &s.maxLevel, 1, false, {}, "Level 01"},
        {"Controller", Kind::Bool, &s.controller, 1, false, {1}, nullptr},
        {"ShakeDuration", Kind::Float, &s.shakeDuration, 1, false, {0}, nullptr},
        {"ShakeOffSet", Kind::Floats, s.shakeOffSet, 2, false, {0, 0}, nullptr},
        {"ShakeRotation", Kind::Float, &s.shakeRotation, 1, false, {0}, nullptr},
        {"Corruption", Kind::Int, &s.corruption, 1, false, {0}, nullptr, 0, 4, true},
        {"EnvirmentalLight", Kind::Floats, s.envirmentalLight, 4, false, {255, 255, 255, 255}, nullptr},
    };
}

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Float: return "a number";
    case Kind::Int: return "an integer";
    case Kind::UInt: return "an unsigned integer";
    case Kind::Bool: return "true or false";
    case Kind::String: return "a string";
    default: return "an array of numbers";
    }
}

bool Matches(const rapidjson::Value& v, const Field& f) {
    switch (f.kind) {
    case Kind::Float: return v.IsNumber();
    case Kind::Int: return v.IsInt();
    case Kind::UInt: return v.IsUint();
    case Kind::Bool: return v.IsBool();
    case Kind::String: return v.IsString();
    case Kind::Floats:
        if (!v.IsArray() || v.Size() < static_cast<rapidjson::SizeType>(f.count))
            return false;
        for (int i = 0; i < f.count; ++i)
            if (!v[i].IsNumber())
                return false;
        return true;
    }
    return false;
}

// The numbers of a value of the file (element by element for arrays).
bool InRange(double v, const Field& f) { return v >= f.low && v <= f.high; } // false for NaN

bool UsableInFile(const rapidjson::Value& v, const Field& f) {
    switch (f.kind) {
    case Kind::Float:
    case Kind::Int:
    case Kind::UInt: return InRange(v.GetDouble(), f);
    case Kind::Floats:
        for (int i = 0; i < f.count; ++i)
            if (!InRange(v[i].GetDouble(), f))
                return false;
        return true;
    default: return true;
    }
}

// The same test on what is held in memory, before it is written.
bool UsableInMemory(const Field& f) {
    switch (f.kind) {
    case Kind::Float: return InRange(*static_cast<const float*>(f.value), f);
    case Kind::Int: return InRange(*static_cast<const int32_t*>(f.value), f);
    case Kind::UInt: return InRange(*static_cast<const uint32_t*>(f.value), f);
    case Kind::Floats:
        for (int i = 0; i < f.count; ++i)
            if (!InRange(static_cast<const float*>(f.value)[i], f))
                return false;
        return true;
    default: return true;
    }
}

void TakeMissing(const Field& f) {
    if (f.keepWhenMissing)
        return;
    switch (f.kind) {
    case Kind::Float: *static_cast<float*>(f.value) = static_cast<float>(f.missing[0]); break;
    case Kind::Int: *static_cast<int32_t*>(f.value) = static_cast<int32_t>(f.missing[0]); break;
    case Kind::UInt: *static_cast<uint32_t*>(f.value) = static_cast<uint32_t>(f.missing[0]); break;
    case Kind::Bool: *static_cast<bool*>(f.value) = f.missing[0] != 0; break;
    case Kind::String: *static_cast<std::string*>(f.value) = f.missingText ? f.missingText : ""; break;
    case Kind::Floats:
        for (int i = 0; i < f.count; ++i)
            static_cast<float*>(f.value)[i] = static_cast<float>(f.missing[i]);
        break;
    }
}

void Take(const rapidjson::Value& v, const Field& f) {
    switch (f.kind) {
    case Kind::Float: *static_cast<float*>(f.value) = static_cast<float>(v.GetDouble()); break;
    case Kind::Int: *static_cast<int32_t*>(f.value) = v.GetInt(); break;
    case Kind::UInt: *static_cast<uint32_t*>(f.value) = v.GetUint(); break;
    case Kind::Bool: *static_cast<bool*>(f.value) = v.GetBool(); break;
    case Kind::String: static_cast<std::string*>(f.value)->assign(v.GetString(), v.GetStringLength()); break;
    case Kind::Floats:
        for (int i = 0; i < f.count; ++i)
            static_cast<float*>(f.value)[i] = static_cast<float>(v[i].GetDouble());
        break;
    }
}

// False when the writer refused a value (it writes no number for infinity).
template <typename Writer>
bool Write(Writer& w, const Field& f) {
    bool ok = w.Key(f.key);
    switch (f.kind) {
    case Kind::Float: return w.Double(static_cast<double>(*static_cast<const float*>(f.value))) && ok;
    case Kind::Int: return w.Int(*static_cast<const int32_t*>(f.value)) && ok;
    case Kind::UInt: return w.Uint(*static_cast<const uint32_t*>(f.value)) && ok;
    case Kind::Bool: return w.Bool(*static_cast<const bool*>(f.value)) && ok;
    case Kind::String: {
        const std::string& s = *static_cast<const std::string*>(f.value);
        return w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size())) && ok;
    }
    case Kind::Floats:
        ok = w.StartArray() && ok;
        for (int i = 0; i < f.count; ++i)
            ok = w.Double(static_cast<double>(static_cast<const float*>(f.value)[i])) && ok;
        return w.EndArray() && ok;
    }
    return false;
}

// Makes a value held in memory usable again: the missing-key value, or for the
// keys that have none, the nearest usable value.
void Repair(const Field& f) {
    if (!f.keepWhenMissing || f.kind != Kind::Float) {
        TakeMissing(f);
        return;
    }
    float& v = *static_cast<float*>(f.value);
    double nearest = std::isnan(v) ? 0.0 : static_cast<double>(v);
    v = static_cast<float>(std::clamp(nearest, f.low, f.high));
}

// A new back-buffer size, and in windowed form a window of that client size
// centred on the screen again.
void ApplyResolution(int width, int height) {
    Engine& engine = GetEngine();
    if (engine.window && engine.window->GetWindow() && !engine.window->fullscreen)
        engine.window->GetWindow()->SetClientSize(width, height);
    if (engine.graphics)
        engine.graphics->Resize(width, height);
}

// The level loader's level that has just loaded.
std::string LoadedLevelName() {
    LevelLoader* loader = GetEngine().levelLoader;
    return loader ? loader->currentLevel : std::string();
}

} // namespace

SettingsLoader::SettingsLoader() = default;

int SettingsLoader::ResolutionIndexOf(int width, int fallback) {
    for (int i = 0; i < kResolutionCount; ++i)
        if (kResolutions[i].width == width)
            return i;
    return fallback;
}

bool SettingsLoader::Init() {
    Load();
    if (EngineSystem* window = GetEngine().window) {
        window->width = static_cast<float>(screenWidth);
        window->height = static_cast<float>(screenHeight);
        int monitor = window->GetMonitorWidth();
        int index = ResolutionIndexOf(monitor, -1);
        // 3840 is the last row; any width not in the table leaves the index alone.
        if (index >= 0)
            m_maxResolutionIndex = index;
    }
    return true;
}

std::string SettingsLoader::GetUserFolder() {
    if (!m_userFolderOverride.empty()) {
        std::error_code error;
        std::filesystem::create_directories(m_userFolderOverride, error);
        return m_userFolderOverride;
    }
    return FindUserFolder();
}

bool SettingsLoader::Load() {
    std::string user = GetUserFolder() + "Settings.json";
    std::string problem;
    switch (Read(user, &problem)) {
    case FileState::Read: m_userFile = FileState::Read; return true;
    case FileState::Absent: m_userFile = FileState::Absent; break;
    case FileState::Unreadable:
        // It may hold the player's progress: it is never written over (see Save).
        m_userFile = FileState::Unreadable;
        std::printf("Settings: %s cannot be read (%s); it is left as it is, and settings and progress are "
                    "kept in memory only\n",
                    user.c_str(), problem.c_str());
        break;
    }
    return LoadFrom(m_defaultsPath);
}

bool SettingsLoader::LoadFrom(const std::string& path) { return Read(path, nullptr) == FileState::Read; }

SettingsLoader::FileState SettingsLoader::Read(const std::string& path, std::string* problem) {
    rapidjson::Document doc;
    bool missing = false;
    if (!ReadJsonFile(path, doc, &missing, problem)) {
        int error = errno;
        std::error_code ignored;
        if (!missing)
            return FileState::Unreadable;
        if (!std::filesystem::exists(path, ignored))
            return FileState::Absent;
        if (problem)
            *problem = std::strerror(error);
        return FileState::Unreadable;
    }
    bool hadWidth = false;
    for (const Field& f : Fields(*this)) {
        auto member = doc.FindMember(f.key);
        if (member == doc.MemberEnd()) {
            TakeMissing(f);
            continue;
        }
        // A hand-edited value the game cannot use would break physics, the mixer,
        // the window or the story: it is reported and the default stands.
        const char* refused = !Matches(member->value, f)        ? KindName(f.kind)
                              : !UsableInFile(member->value, f) ? "within its range"
                                                                : nullptr;
        if (refused && f.nearest && Matches(member->value, f)) {
            double v = member->value.GetDouble(), near = std::clamp(v, f.low, f.high);
            std::printf("Settings: %s: \"%s\" is not within its range; using %g\n", path.c_str(), f.key, near);
            Take(member->value, f);
            if (f.kind == Kind::Float)
                *static_cast<float*>(f.value) = static_cast<float>(near);
            else
                *static_cast<int32_t*>(f.value) = static_cast<int32_t>(near);
            continue;
        }
        if (refused) {
            std::printf("Settings: %s: \"%s\" is not %s; using the default\n", path.c_str(), f.key, refused);
            TakeMissing(f);
            continue;
        }
        Take(member->value, f);
        if (f.value == &screenWidth)
            hadWidth = true;
    }
    if (hadWidth)
        m_resolutionIndex = ResolutionIndexOf(screenWidth, 6);
    m_dirty = false;
    return FileState::Read;
}

bool SettingsLoader::Save() {
    if (m_userFile == FileState::Unreadable)
        return false; // said once, when it was found
    if (!SaveTo(GetUserFolder() + "Settings.json"))
        return false;
    m_userFile = FileState::Read;
    return true;
}

bool SettingsLoader::SaveTo(const std::string& path) {
    std::vector<Field> fields = Fields(*this);
    for (const Field& f : fields)
        if (!UsableInMemory(f)) {
            std::printf("Settings: \"%s\" holds a value that cannot be saved; saving its default\n", f.key);
            Repair(f);
        }
    rapidjson::StringBuffer text;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(text);
    writer.SetIndent(' ', 4);
    bool written = writer.StartObject();
    for (const Field& f : fields)
        written = Write(writer, f) && written;
    written = writer.EndObject() && written;
    // Nothing is written that would not read back.
    rapidjson::Document check;
    check.Parse<rapidjson::kParseIterativeFlag>(text.GetString(), text.GetSize());
    if (!written || check.HasParseError() || !check.IsObject()) {
        std::printf("Settings: the settings do not make a valid file; %s is left as it is\n", path.c_str());
        return false;
    }
    // Replaced whole or not at all, whenever the game is stopped.
    std::string error;
    if (!WriteFileAtomically(path, std::string(text.GetString(), text.GetSize()), &error)) {
        std::printf("Settings: cannot write %s (%s)\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

void SettingsLoader::PostVolume(float v, int kind) {
    GlobalAudioVolumeChange change;
    change.volume = v;
    change.kind = kind;
    if (MessageSystem* messages = GetEngine().messageSystem)
        messages->Post(change);
}

void SettingsLoader::Apply() {
    Engine& engine = GetEngine();
    PostVolume(volume, 0);
    PostVolume(sfxVolume, 1);
    if (engine.window && engine.window->fullscreen != fullScreen)
        engine.window->ToggleFullscreen();
    ApplyResolution(screenWidth, screenHeight);
    if (Input* input = engine.input) {
        input->controllerEnabled = controller;
        if (controller)
            input->ResumeGamepad();
        else
            input->SuspendGamepad();
    }
    m_dirty = false;
}

void SettingsLoader::SetMusicVolume(float v) {
    volume = v;
    PostVolume(v, 0);
    m_dirty = true;
}

void SettingsLoader::SetSoundVolume(float v) {
    sfxVolume = v;
    PostVolume(v, 1);
    m_dirty = true;
}

void SettingsLoader::RecordLevel(const std::string& level) {
    bool isLevel = level.find("Level") != std::string::npos;
    // Byte-wise comparison; two-digit level numbers order as numbers.
    if (isLevel && maxLevel < level)
        maxLevel = level;
    if (isLevel)
        currentLevel = level;
    Save();
}

void SettingsLoader::Receive(const Message& message) {
    if (message.id == MsgLevelLoaded)
        RecordLevel(LoadedLevelName());
}
