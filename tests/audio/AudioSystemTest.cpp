// The audio system on the real OpenAL Soft (its null output) and on the silent
// device, against a catalogue of small tones.
#include "scenes/WorldManagers.h"
#include "AudioTestSupport.h"
#include "audio/AudioSystem.h"
#include "audio/SoundCatalogue.h"
#include "audio/SoundDevice.h"
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "platform/al/SoundBackend.h"
#include "settings/SettingsLoader.h"
#include "support/EngineDriver.h"
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace {
// Before anything opens OpenAL: no sound card, wherever the tests run.
const int kNullOutput = setenv("ALSOFT_DRIVERS", "null", 0);

// Runs AudioSystem against a real SoundDevice and a catalogue of generated tones, once for each
// output named here. A test plays a sound by name, takes the newest channel from the system's
// playing list and asks the device what that channel does, so both the bookkeeping and the
// resulting gain, pan or pitch are checked. Fades and delayed stops are timed by sleeping in real
// time with no frames run. The fixture puts the catalogue, settings and world in the shared Engine
// before audio.Init and takes them out afterwards.
enum class Output { OpenAL, Silent };

// Type 1 marks music; the entries without a Type follow the effects volume. Volume scales the
// music or effects volume, so Loop at 0.5 under 0.8 sounds at 0.4. The expected gains in the tests
// come from these numbers.
const char* kCatalogue = R"({
    "Step":     {"Is3D": true,  "IsLooping": false, "Path": ["@long.wav"], "Volume": 1.0},
    "Loop":     {"Is3D": false, "IsLooping": true,  "Path": ["@loop.wav"], "Volume": 0.5},
    "Music":    {"Type": 1, "Is3D": false, "IsLooping": true, "Path": ["@music.wav"], "Volume": 0.6},
    "Variants": {"Is3D": false, "IsLooping": false, "Path": ["@a.wav", "@b.wav", "@c.wav"], "Volume": 1},
    "Pitched":  {"Is3D": false, "IsLooping": true, "Path": ["@loop.wav"], "Volume": 1,
                 "DSPEffects": [[1, [[2, 2]]], [99, [[0, 1]]], [2, [[0.2, 0.4]]]]},
    "Broken":   {"Is3D": false, "IsLooping": false, "Path": ["@broken.wav"], "Volume": 1}
})";

// Members are destroyed in reverse order, so the audio system goes before the world, settings and
// catalogue it was given.
struct AudioFixture : ::testing::TestWithParam<Output> {
    void SetUp() override {
        folder = MakeTempFolder("audio");
        for (const char* name : {"long.wav", "a.wav", "b.wav", "c.wav"})
            WriteTone(folder + name, 1.0);
        WriteTone(folder + "loop.wav", 0.5, 220);
        WriteTone(folder + "music.wav", 0.5, 110);
        std::ofstream(folder + "broken.wav") << "not a sound at all";
        std::ofstream(folder + "AudioList.json") << Rebase(kCatalogue);

        catalogue.SetDevice(std::make_unique<SoundDevice>(
            GetParam() == Output::OpenAL ? CreateAlSoundBackend() : CreateSilentSoundBackend()));
        catalogue.path = folder + "AudioList.json";
        // The capture spans FinishLoading as well as Load, because the message for broken.wav
        // comes from a worker's result and a later test looks for it in loadOutput.
        testing::internal::CaptureStdout();
        bool loaded = catalogue.Load();
        catalogue.Device().FinishLoading(); // the files load on workers; failures are told here
        loadOutput = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded);

        // Both volumes are set before audio.Init, and the gains expected below start from 0.8.
        settings.volume = 0.8f;
        settings.sfxVolume = 0.8f;
        Engine& engine = GetEngine();
        engine.sounds = &catalogue;
        engine.settings = &settings;
        engine.world = &world;
        // With no message system, the tests hand volume changes straight to audio.Receive.
        engine.messageSystem = nullptr;
        audio.Init();
    }
    void TearDown() override {
        audio.Shutdown();
        Engine& engine = GetEngine();
        engine.sounds = nullptr;
        engine.settings = nullptr;
        engine.world = nullptr;
        std::filesystem::remove_all(folder);
    }
    // "@" in the catalogue stands for the test's folder.
    std::string Rebase(std::string text) {
        // The search resumes after the inserted folder, so an "@" inside the folder's own path is
        // not expanded again.
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + folder.size()))
            text.replace(at, 1, folder);
        return text;
    }
    SoundDevice& Device() { return catalogue.Device(); }
    // Needs a sound that has just been played: back() on an empty list is undefined.
    int Newest(const std::string& name) { return audio.playing[name].back().channel; }
    float Heard(int channel, VoiceQuery what = VoiceQuery::Volume) {
        // No gain, pan or pitch expected here is near -100, so if the channel is gone the caller's
        // comparison fails as well.
        float value = -100;
        EXPECT_TRUE(Device().Inspect(channel, what, value)) << "channel " << channel << " is gone";
        return value;
    }
    Entity At(float x) {
        Entity e = world.CreateEntity("Door", 0);
        Transform t;
        t.position = {x, 0};
        world.AddComponent(e, t);
        return e;
    }

    std::string folder, loadOutput;
    SoundCatalogue catalogue;
    SettingsLoader settings;
    GameWorld world;
    AudioSystem audio;
};

INSTANTIATE_TEST_SUITE_P(Outputs, AudioFixture, ::testing::Values(Output::OpenAL, Output::Silent),
                         [](const auto& info) { return info.param == Output::OpenAL ? "OpenAL" : "Silent"; });

// Guards the rest of the suite: if the OpenAL run had ended up on a silent device, both runs would
// be testing the same thing.
TEST_P(AudioFixture, TheNullOutputIsTheRealOpenAL) {
    EXPECT_EQ(Device().IsSilent(), GetParam() == Output::Silent);
}

TEST_P(AudioFixture, OwnedSoundsStackOnlyWhenAllowed) {
    struct Case {
        bool allowOverlap, sameOwner;
        size_t instances;
    };
    // Only a repeat by the same owner with overlap off is held to one instance; two owners get one
    // each even with overlap off.
    for (Case c : {Case{false, true, 1}, Case{true, true, 2}, Case{false, false, 2}}) {
        // Clears the system's list so each case counts from zero. This does not stop the earlier
        // channels on the device.
        audio.playing.clear();
        Entity first = At(0), second = c.sameOwner ? first : At(10);
        audio.Play("Loop", first, c.allowOverlap);
        audio.Play("Loop", second, c.allowOverlap);
        EXPECT_EQ(audio.playing["Loop"].size(), c.instances)
            << "overlap " << c.allowOverlap << ", same owner " << c.sameOwner;
        for (const auto& instance : audio.playing["Loop"])
            EXPECT_TRUE(Device().HasChannel(instance.channel));
    }
}

// Two unowned plays stack although overlap is off, unlike two plays by one owner. With no owner to
// match, Stop takes the front of the list, which is the oldest.
TEST_P(AudioFixture, StoppingAnUnownedSoundStopsTheOldest) {
    audio.Play("Loop", NoEntity, false);
    audio.Play("Loop", NoEntity, false);
    int older = audio.playing["Loop"].front().channel, newer = Newest("Loop");
    audio.Stop("Loop", NoEntity);
    Device().Update();
    ASSERT_EQ(audio.playing["Loop"].size(), 1u);
    EXPECT_EQ(audio.playing["Loop"].front().channel, newer);
    EXPECT_FALSE(Device().HasChannel(older));
    EXPECT_TRUE(Device().HasChannel(newer));
}

TEST_P(AudioFixture, ThreeDSoundsPanByTheOwnersOffset) {
    struct Case {
        float x, pan;
    };
    audio.listener = {100, 0, 0};
    // Pan is the owner's x offset from the listener over 960, held to -1 to 1. At 580 the offset
    // is 480, giving 0.5; at -1900 it is -2000, which is cut to -1.
    for (Case c : {Case{580, 0.5f}, Case{-1900, -1.0f}, Case{100, 0.0f}, Case{5000, 1.0f}}) {
        audio.Play("Step", At(c.x), false);
        EXPECT_NEAR(Heard(Newest("Step"), VoiceQuery::Pan), c.pan, 1e-3) << "owner at " << c.x;
        EXPECT_NEAR(Heard(Newest("Step")), 0.8f, 1e-4) << "distance never changes the volume";
    }
}

TEST_P(AudioFixture, AMusicVolumeChangeLeavesEffectsAlone) {
    audio.Play("Music", NoEntity, false);
    audio.Play("Loop", NoEntity, false);
    GlobalAudioVolumeChange change;
    change.volume = 0.5f;
    change.kind = 0;
    audio.Receive(change);
    EXPECT_NEAR(Heard(Newest("Music")), 0.3f, 1e-4);
    EXPECT_NEAR(Heard(Newest("Loop")), 0.4f, 1e-4);
    change.kind = 1;
    change.volume = 0.25f;
    audio.Receive(change);
    EXPECT_NEAR(Heard(Newest("Music")), 0.3f, 1e-4);
    EXPECT_NEAR(Heard(Newest("Loop")), 0.125f, 1e-4);
}

TEST_P(AudioFixture, TheMuteKeyRestoresTheSettingsVolume) {
    // Three different values tell the sources apart: 0.8 at Init, 0.7 in the settings and 0.3 from
    // the slider. Unmuting must give 0.7, not the live volume from before the mute.
    settings.volume = 0.7f;
    audio.Play("Music", NoEntity, false);
    GlobalAudioVolumeChange slider;
    slider.volume = 0.3f; // the live volume moves; the stored setting does not
    audio.Receive(slider);
    audio.ToggleMusicMute();
    EXPECT_EQ(audio.musicVolume, 0.0f);
    EXPECT_NEAR(Heard(Newest("Music")), 0.0f, 1e-6);
    audio.ToggleMusicMute();
    EXPECT_FLOAT_EQ(audio.musicVolume, 0.7f);
    EXPECT_NEAR(Heard(Newest("Music")), 0.7f * 0.6f, 1e-4);
    EXPECT_FLOAT_EQ(settings.volume, 0.7f);
}

TEST_P(AudioFixture, EveryVariantGetsPicked) {
    std::set<std::string> heard;
    // With three equally likely files, the chance that 60 independent picks miss one is about 3 *
    // (2/3)^60, under one in a billion.
    for (int i = 0; i < 60; ++i) {
        audio.Play("Variants", NoEntity, true);
        if (const std::string* path = Device().ChannelPath(Newest("Variants")))
            heard.insert(*path);
        // Stopping after each pick leaves one instance at a time, so the channels do not pile up
        // over the loop.
        audio.Stop("Variants", NoEntity);
    }
    EXPECT_EQ(heard, (std::set<std::string>{folder + "a.wav", folder + "b.wav", folder + "c.wav"}));
}

TEST_P(AudioFixture, EffectsDrawTheirParametersAndUnknownTypesAreToldOnce) {
    // One capture covers both plays, so the single report of type 99 is checked across plays and
    // not just within one.
    testing::internal::CaptureStdout();
    audio.Play("Pitched", NoEntity, true);
    audio.Play("Pitched", NoEntity, true);
    std::string out = testing::internal::GetCapturedStdout();
    // The pitch range is [2, 2], so any draw from it gives 2 and the result can be checked
    // exactly. It also shows that the unknown type listed after it does not spoil the effect.
    EXPECT_FLOAT_EQ(Heard(Newest("Pitched"), VoiceQuery::Pitch), 2.0f);
    size_t first = out.find("DSP type 99");
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find("DSP type 99", first + 1), std::string::npos) << out;
    EXPECT_EQ(out.find("FMOD ERROR"), std::string::npos) << out;
}

TEST_P(AudioFixture, FadesReachTheirTargetOnTheDevicesClock) {
    struct Case {
        const char* name;
        bool fadeIn;
        float target, start, end; // expected gains
    };
    // FadeTo takes a final gain, not a factor: Music goes from 0.8 * 0.6 = 0.48 to 0.1 itself.
    // FadeIn starts at 0 and ends at the sound's normal gain, 0.8 * 0.5 = 0.4.
    for (Case c : {Case{"Music", false, 0.1f, 0.48f, 0.1f}, Case{"Loop", true, 0, 0.0f, 0.4f}}) {
        audio.Play(c.name, NoEntity, false);
        if (c.fadeIn)
            audio.FadeIn(c.name, 0.25f);
        else
            audio.FadeTo(c.name, c.target, 0.25f);
        // The fade is already running when this is read, hence the wide tolerance; the end value
        // is read 100 ms after the fade is due to finish and can be strict.
        EXPECT_NEAR(Heard(Newest(c.name)), c.start, 0.05f) << c.name;
        // No frames run meanwhile: the fade keeps time on its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
        EXPECT_NEAR(Heard(Newest(c.name)), c.end, 1e-4) << c.name;
    }
}

TEST_P(AudioFixture, ADelayedStopStopsOnTime) {
    audio.Play("Loop", NoEntity, false);
    int channel = Newest("Loop");
    // The system drops the sound from its list at once, while the device keeps the channel until
    // the 0.2 seconds are up. That is why the channel number is saved first.
    audio.StopAfter("Loop", 0.2f);
    EXPECT_FALSE(audio.IsPlaying("Loop")) << "forgotten at once";
    float gain = 0;
    EXPECT_TRUE(Device().Inspect(channel, VoiceQuery::Volume, gain)) << "still sounding";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(Device().Inspect(channel, VoiceQuery::Volume, gain)) << "stopped without a frame";
    // Inspect already fails once the stop time has passed; the device's Update is run before
    // checking that the channel itself is gone.
    Device().Update();
    EXPECT_FALSE(Device().HasChannel(channel));
}

// Variants lasts one second, so each 1.1 second wait would outlast it if it were running. Music is
// a looping half-second file and must survive both waits, as PauseEffects leaves it alone.
TEST_P(AudioFixture, PausingSplitsMusicFromEffects) {
    audio.Play("Music", NoEntity, false);
    audio.Play("Variants", NoEntity, false);
    audio.PauseEffects(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // longer than the effect
    audio.Update(0.016f);
    EXPECT_TRUE(audio.IsPlaying("Variants")) << "a paused effect does not run out";
    EXPECT_TRUE(audio.IsPlaying("Music"));
    audio.PauseEffects(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    audio.Update(0.016f);
    audio.Update(0.016f);
    EXPECT_FALSE(audio.IsPlaying("Variants"));
    EXPECT_TRUE(audio.IsPlaying("Music"));
}

// A failed decode keeps the catalogue entry, so Play still lists an instance, and the next Update
// removes it. A name missing from the catalogue is never listed at all.
TEST_P(AudioFixture, AFileThatFailsToDecodeLeavesItsNameSilent) {
    EXPECT_NE(loadOutput.find("FMOD ERROR"), std::string::npos) << loadOutput;
    ASSERT_NE(catalogue.Find("Broken"), nullptr);
    // Captured only to keep the play's output out of the test log; the text is not checked.
    testing::internal::CaptureStdout();
    audio.Play("Broken", NoEntity, false);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(audio.IsPlaying("Broken"));
    audio.Update(0.016f);
    EXPECT_FALSE(audio.IsPlaying("Broken"));
    audio.Play("Nobody", NoEntity, false);
    EXPECT_FALSE(audio.IsPlaying("Nobody"));
}

TEST_P(AudioFixture, OperationsOnNamesNeverPlayedSayWhy) {
    struct Case {
        void (*call)(AudioSystem&);
        const char* line;
    };
    // The lambdas capture nothing, so they convert to plain function pointers. Nothing has been
    // played in this test, so each call finds no instance of Loop. These complaints go to stderr,
    // while the load errors above were read from stdout.
    for (Case c : {Case{[](AudioSystem& a) { a.Stop("Loop", 0); }, "Tried to stop sound"},
                   Case{[](AudioSystem& a) { a.FadeIn("Loop", 1); }, "Tried to fade sound"},
                   Case{[](AudioSystem& a) { a.FadeTo("Loop", 0, 1); }, "Tried to fade sound"},
                   Case{[](AudioSystem& a) { a.StopAfter("Loop", 1); }, "Tried to delay stop sound"}}) {
        testing::internal::CaptureStderr();
        c.call(audio);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string(c.line) + " but sound wasnt playing"), std::string::npos) << err;
    }
}

} // namespace
