// The audio system inside the running engine: the shipped catalogue is loaded at
// start-up, volume sliders reach it through message 11, and it keeps running
// (and keeps its fades' time) while its mask bit is off.
#include "audio/AudioSystem.h"
#include "audio/SoundCatalogue.h"
#include "audio/SoundDevice.h"
#include "core/Engine.h"
#include "platform/al/SoundBackend.h"
#include "settings/SettingsLoader.h"
#include "support/EngineDriver.h"
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(EngineAudio, SlidersReachTheAudioSystemThroughTheQueue) {
    EngineDriver driver;
    Engine& engine = GetEngine();
    ASSERT_NE(engine.audio, nullptr);
    ASSERT_NE(engine.sounds, nullptr);
    EXPECT_FALSE(engine.sounds->names.empty()) << "the shipped catalogue loads at start-up";
    EXPECT_EQ(engine.audio->musicVolume, engine.settings->volume);

    engine.audio->Play("MenuTheme", NoEntity, false);
    engine.audio->Play("uiPress", NoEntity, false);
    int music = engine.audio->playing["MenuTheme"].back().channel;
    int click = engine.audio->playing["uiPress"].back().channel;
    engine.settings->SetMusicVolume(0.5f);
    driver.Step(1); // delivered at the start of the next frame
    float heard = 0;
    ASSERT_TRUE(engine.sounds->Device().Inspect(music, VoiceQuery::Volume, heard));
    EXPECT_NEAR(heard, 0.5f * engine.sounds->Find("MenuTheme")->volume, 1e-4);
    ASSERT_TRUE(engine.sounds->Device().Inspect(click, VoiceQuery::Volume, heard));
    EXPECT_NEAR(heard, engine.settings->sfxVolume * engine.sounds->Find("uiPress")->volume, 1e-4);
}

TEST(EngineAudio, AFadeKeepsTimeWhileTheAudioSystemIsMaskedOff) {
    DriverOptions slow;
    slow.frameTime = 0.05; // 20 frames per second
    EngineDriver driver(slow);
    Engine& engine = GetEngine();
    engine.audio->Play("CaveTrack1", NoEntity, false);
    int channel = engine.audio->playing["CaveTrack1"].back().channel;
    engine.audio->FadeTo("CaveTrack1", 0.0f, 0.3f);
    engine.systemMask &= ~(1u << BitAudioSystem);
    driver.Step(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    float heard = 1;
    ASSERT_TRUE(engine.sounds->Device().Inspect(channel, VoiceQuery::Volume, heard));
    EXPECT_EQ(heard, 0.0f);
}

TEST(EngineAudio, F9MutesTheMusicOncePerPress) {
    EngineDriver driver;
    Engine& engine = GetEngine();
    float setting = engine.settings->volume;
    ASSERT_GT(setting, 0.0f);
    struct Step {
        bool down;
        float music;
    };
    // Holding the key mutes once; the next press restores the setting.
    for (Step s : {Step{true, 0.0f}, Step{true, 0.0f}, Step{false, 0.0f}, Step{true, setting}, Step{false, setting}}) {
        if (s.down)
            driver.PressKey(SDLK_F9);
        else
            driver.ReleaseKey(SDLK_F9);
        driver.Step(2);
        EXPECT_FLOAT_EQ(engine.audio->musicVolume, s.music) << "key " << (s.down ? "down" : "up");
    }
}

} // namespace
