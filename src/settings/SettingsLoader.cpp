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
#include <cstdio>
#include <filesystem>
#include <rapidjson/document.h>
#include <rapidjson/filewritestream.h>
#include <rapidjson/prettywriter.h>

namespace {

enum class Kind { Float, Int, UInt, Bool, String, Floats };

// One key of the file: where it lives, and what a file without it gives.
struct Field {
    const char* key;
    Kind kind;
    void* value;
    int count;            // array length for Floats
    bool keepWhenMissing; // a missing key leaves the value as it is
    double missing[4];    // else the value taken (numbers, bools)
    const char* missingText;
};

// In the order the file is written.
std::vector<Field> Fields(SettingsLoader& s) {
    return {
        {"Gravity", Kind::Float, &s.gravity, 1, false, {4.0}, nullptr},
        {"Friction", Kind::Float, &s.friction, 1, false, {25.0}, nullptr},
        {"ScreenWidth", Kind::Int, &s.screenWidth, 1, false, {1920}, nullptr},
        {"ScreenHeight", Kind::Int, &s.screenHeight, 1, false, {1080}, nullptr},
        {"PlayerName", Kind::String, &s.playerName, 1, true, {}, nullptr},
        {"CloneName", Kind::String, &s.cloneName, 1, true, {}, nullptr},
        {"ProjectileName", Kind::String, &s.projectileName, 1, true, {}, nullptr},
        {"DefaultLevel", Kind::String, &s.defaultLevel, 1, true, {}, nullptr},
        {"Volume", Kind::Float, &s.volume, 1, true, {}, nullptr},
        {"SFXVolume", Kind::Float, &s.sfxVolume, 1, true, {}, nullptr},
        {"FrameLimit", Kind::Float, &s.frameLimit, 1, true, {}, nullptr},
        {"Telemetric", Kind::Bool, &s.telemetric, 1, false, {0}, nullptr},
        {"TelemetricRate", Kind::Float, &s.telemetricRate, 1, false, {1.0f / 60.0f}, nullptr},
        {"ParticlePoolSize", Kind::UInt, &s.particlePoolSize, 1, false, {5000}, nullptr},
        {"FullScreen", Kind::Bool, &s.fullScreen, 1, true, {}, nullptr},
        {"InGameHints", Kind::Bool, &s.inGameHints, 1, false, {1}, nullptr},
        {"CurrentLevel", Kind::String, &s.currentLevel, 1, false, {}, "Level 01"},
        {"MaxLevel", Kind::String, &s.maxLevel, 1, false, {}, "Level 01"},
        {"Controller", Kind::Bool, &s.controller, 1, false, {1}, nullptr},
        {"ShakeDuration", Kind::Float, &s.shakeDuration, 1, false, {0}, nullptr},
        {"ShakeOffSet", Kind::Floats, s.shakeOffSet, 2, false, {0, 0}, nullptr},
        {"ShakeRotation", Kind::Float, &s.shakeRotation, 1, false, {0}, nullptr},
        {"Corruption", Kind::Int, &s.corruption, 1, false, {0}, nullptr},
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
    case Kind::String: *static_cast<std::string*>(f.value) = v.GetString(); break;
    case Kind::Floats:
        for (int i = 0; i < f.count; ++i)
            static_cast<float*>(f.value)[i] = static_cast<float>(v[i].GetDouble());
        break;
    }
}

template <typename Writer>
void Write(Writer& w, const Field& f) {
    w.Key(f.key);
    switch (f.kind) {
    case Kind::Float: w.Double(static_cast<double>(*static_cast<const float*>(f.value))); break;
    case Kind::Int: w.Int(*static_cast<const int32_t*>(f.value)); break;
    case Kind::UInt: w.Uint(*static_cast<const uint32_t*>(f.value)); break;
    case Kind::Bool: w.Bool(*static_cast<const bool*>(f.value)); break;
    case Kind::String: {
        const std::string& s = *static_cast<const std::string*>(f.value);
        w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
        break;
    }
    case Kind::Floats:
        w.StartArray();
        for (int i = 0; i < f.count; ++i)
            w.Double(static_cast<double>(static_cast<const float*>(f.value)[i]));
        w.EndArray();
        break;
    }
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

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
    if (LoadFrom(GetUserFolder() + "Settings.json"))
        return true;
    return LoadFrom(m_defaultsPath);
}

bool SettingsLoader::LoadFrom(const std::string& path) {
    rapidjson::Document doc;
    // A broken file is reported there and then not used: the caller falls back.
    if (!ReadJsonFile(path, doc))
        return false;
    bool hadWidth = false;
    for (const Field& f : Fields(*this)) {
        auto member = doc.FindMember(f.key);
        if (member == doc.MemberEnd()) {
            TakeMissing(f);
            continue;
        }
        if (!Matches(member->value, f)) {
            std::printf("Settings: %s: \"%s\" is not %s; using the default\n", path.c_str(), f.key,
                        KindName(f.kind));
            TakeMissing(f);
            continue;
        }
        Take(member->value, f);
        if (f.value == &screenWidth)
            hadWidth = true;
    }
    if (hadWidth)
        m_resolutionIndex = ResolutionIndexOf(screenWidth, 6);
    // Hand-edited values outside their range would break the mixer and the story.
    volume = Clamp(volume, 0.0f, 1.0f);
    sfxVolume = Clamp(sfxVolume, 0.0f, 1.0f);
    corruption = corruption < 0 ? 0 : (corruption > 4 ? 4 : corruption);
    m_dirty = false;
    return true;
}

bool SettingsLoader::Save() { return SaveTo(GetUserFolder() + "Settings.json"); }

bool SettingsLoader::SaveTo(const std::string& path) const {
    // Written beside the target and renamed over it: a crash or a full disk never
    // leaves half a settings file.
    std::string temp = path + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        std::printf("Settings: cannot write %s\n", path.c_str());
        return false;
    }
    char buffer[4096];
    rapidjson::FileWriteStream stream(file, buffer, sizeof(buffer));
    rapidjson::PrettyWriter<rapidjson::FileWriteStream> writer(stream);
    writer.SetIndent(' ', 4);
    writer.StartObject();
    for (const Field& f : Fields(const_cast<SettingsLoader&>(*this)))
        Write(writer, f);
    writer.EndObject();
    stream.Flush();
    bool ok = std::ferror(file) == 0;
    ok = (std::fclose(file) == 0) && ok;
    std::error_code error;
    if (ok)
        std::filesystem::rename(temp, path, error);
    if (!ok || error) {
        std::filesystem::remove(temp, error);
        std::printf("Settings: cannot write %s\n", path.c_str());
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
