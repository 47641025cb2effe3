/*
 * Changes the engine's settings, calls Apply and checks that the volumes go out as messages and
 * that the input and the window take over their values. The messages need a frame to reach the
 * listener, while the other two are read straight from their systems.
 */
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "core/Input.h"
#include "ecs/MessageSystem.h"
#include "ecs/Observer.h"
#include "settings/SettingsLoader.h"
#include "support/EngineDriver.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

struct VolumeProbe : Listener {
    void Receive(const Message& m) override {
        if (m.id == MsgAudioVolume)
            seen.push_back(As<GlobalAudioVolumeChange>(m));
    }
    std::vector<GlobalAudioVolumeChange> seen;
};

TEST(SettingsApplyTest, PushesVolumesControllerAndFullscreenToTheirSystems) {
    EngineDriver driver;
    Engine& engine = GetEngine();
    VolumeProbe probe;
    engine.messageSystem->AddListener(&probe);
    SettingsLoader& settings = *engine.settings;
    settings.volume = 0.3f;
    settings.sfxVolume = 0.9f;
    settings.controller = false;
    settings.fullScreen = engine.window->fullscreen;
    settings.m_dirty = true;
    settings.Apply();
    driver.Step();
    ASSERT_EQ(probe.seen.size(), 2u);
    EXPECT_EQ(probe.seen[0].kind, 0);
    EXPECT_FLOAT_EQ(probe.seen[0].volume, 0.3f);
    EXPECT_EQ(probe.seen[1].kind, 1);
    EXPECT_FALSE(engine.input->controllerEnabled);
    EXPECT_FALSE(settings.m_dirty);
    EXPECT_EQ(engine.window->fullscreen, settings.fullScreen); // equal: not toggled

    // m_dirty is already false here, so the window must follow from comparing its state with the
    // setting, not from the flag.
    settings.fullScreen = !settings.fullScreen;
    settings.Apply();
    EXPECT_EQ(engine.window->fullscreen, settings.fullScreen);
}

} // namespace
