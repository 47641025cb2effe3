#pragma once
// Every user setting and the player's progress, read from Settings.json in the
// user folder (or the shipped defaults), pushed to the systems that use them,
// and written back whole through a temporary file.
#include "core/ISystem.h"
#include "ecs/Observer.h"
#include <cstdint>
#include <string>

struct Resolution {
    int width, height;
};
constexpr Resolution kResolutions[] = {{1024, 576}, {1152, 648}, {1280, 720}, {1600, 900},
                                       {1920, 1080}, {2560, 1440}, {3840, 2160}};
constexpr int kResolutionCount = 7;

class SettingsLoader : public ISystem, public Listener {
public:
    SettingsLoader();
    std::string GetName() override { return "0"; }
    bool Init() override;
    void Receive(const Message& message) override;

    // Reads the user file, else the defaults; false when neither opens. A user
    // file that is there but cannot be read is said once and never written over.
    bool Load();
    // Writes the user file; false (with a line) when it cannot be written, and
    // false without one while the user file is one that could not be read.
    bool Save();
    void Apply();
    void SetMusicVolume(float v);
    void SetSoundVolume(float v);
    std::string GetUserFolder();

    // Reads and writes a given file (Load and Save use the user file). A value
    // the game cannot use is reported and its default taken; SaveTo writes
    // through a temporary file that replaces the old one whole.
    bool LoadFrom(const std::string& path);
    bool SaveTo(const std::string& path);
    // Raises MaxLevel and CurrentLevel for a newly loaded level, then saves.
    void RecordLevel(const std::string& level);

    float gravity = 0.0f;
    float friction = 0.0f;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    std::string playerName;
    std::string cloneName;
    std::string projectileName;
    std::string defaultLevel;
    float volume = 0.0f;     // music, 0 to 1
    float sfxVolume = 0.0f;  // sound effects, 0 to 1
    bool fullScreen = false;
    float frameLimit = 240.0f; // carried only
    bool telemetric = false;
    float telemetricRate = 0.0f;
    uint32_t particlePoolSize = 0;
    bool inGameHints = false;
    float envirmentalLight[4] = {0, 0, 0, 1}; // carried only
    std::string currentLevel;
    std::string maxLevel;
    bool controller = false;
    float shakeDuration = 0.0f;        // carried only
    float shakeOffSet[2] = {0, 0};     // carried only
    float shakeRotation = 0.0f;        // carried only
    int32_t corruption = 0;            // story stage, 0 to 4

    int32_t m_resolutionIndex = 0;
    int32_t m_maxResolutionIndex = 0;
    bool m_dirty = false;
    std::string m_defaultsPath = "./Assets/Json/Settings.json";
    std::string m_userFolderOverride; // tests point the user folder elsewhere

    static int ResolutionIndexOf(int width, int fallback);

    // What the last Load found in the user folder.
    enum class FileState { Absent, Read, Unreadable };
    FileState m_userFile = FileState::Absent;

private:
    FileState Read(const std::string& path, std::string* problem);
    void PostVolume(float v, int kind);
};
