// Sound on XAudio2 under Wine. The Linux test that runs this program says
// what the machine has (VARNHOLD_TEST_SOUND): "device" (ALSA's null device)
// or "none" (no device at all). With a device the backend plays, pans, bends,
// fades and stops voices; without one the game says so in one line and runs
// silent.
#ifdef _WIN32
#include "audio/SoundDevice.h"
#include "platform/al/SoundBackend.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {
std::string Machine() {
    const char* sound = std::getenv("VARNHOLD_TEST_SOUND");
    return sound ? sound : "";
}

const char* const SampleFile = "Assets/Sounds/button_press.wav";

TEST(XAudio2Test, WithADeviceVoicesPlayAndFollowTheirSchedule) {
    if (Machine() != "device")
        GTEST_SKIP() << "run by the Linux test with ALSA's null device";
    std::unique_ptr<SoundBackend> backend = CreateSystemSoundBackend();
    ASSERT_TRUE(backend) << "XAudio2 did not open";
    EXPECT_FALSE(backend->IsSilent());
    SampleId sample = -1, loop = -1;
    ASSERT_EQ(backend->LoadSample(SampleFile, false, false, sample), SoundOk);
    ASSERT_EQ(backend->LoadSample(SampleFile, true, false, loop), SoundOk);
    VoiceId voice = -1;
    ASSERT_EQ(backend->Play(loop, false, voice), SoundOk);
    bool playing = false;
    EXPECT_EQ(backend->IsPlaying(voice, playing), SoundOk);
    EXPECT_TRUE(playing);

    const float pitch = 0.5f, echo[] = {0.05f, 0.1f, 0.5f, 0.3f, 0.5f};
    EXPECT_EQ(backend->SetPan(voice, -0.5f), SoundOk);
    EXPECT_EQ(backend->AddDsp(voice, DspPitch, &pitch, 1), SoundOk);
    EXPECT_EQ(backend->AddDsp(voice, DspEcho, echo, 5), SoundOk);
    float value = 0;
    EXPECT_EQ(backend->Query(voice, VoiceQuery::Pitch, value), SoundOk);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(backend->Query(voice, VoiceQuery::Pan, value), SoundOk);
    EXPECT_FLOAT_EQ(value, -0.5f);

    // A fade to silence over a tenth of a second, on the output clock.
    uint64_t now = 0;
    int rate = 0;
    ASSERT_EQ(backend->GetClock(voice, now), SoundOk);
    ASSERT_EQ(backend->GetSampleRate(rate), SoundOk);
    EXPECT_EQ(backend->AddFadePoint(voice, now, 1.0f), SoundOk);
    EXPECT_EQ(backend->AddFadePoint(voice, now + static_cast<uint64_t>(rate) / 10, 0.0f), SoundOk);
    EXPECT_EQ(backend->SetStopClock(voice, now + static_cast<uint64_t>(rate) / 5), SoundOk);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    float gain = 1;
    backend->Update();
    EXPECT_EQ(backend->IsPlaying(voice, playing), SoundOk);
    EXPECT_FALSE(playing) << "the delayed stop did not stop the loop";
    EXPECT_EQ(backend->GetFadeGain(voice, gain), SoundErrInvalidHandle) << "a stopped voice's id goes stale";

    VoiceId once = -1;
    ASSERT_EQ(backend->Play(sample, false, once), SoundOk);
    EXPECT_EQ(backend->Stop(once), SoundOk);
    EXPECT_EQ(backend->IsPlaying(once, playing), SoundOk);
    EXPECT_FALSE(playing);
}

TEST(XAudio2Test, WithoutAnyDeviceTheGameSaysSoOnceAndRunsSilent) {
    if (Machine() != "none")
        GTEST_SKIP() << "run by the Linux test on a machine without a sound device";
    testing::internal::CaptureStdout();
    std::unique_ptr<SoundDevice> device = SoundDevice::Create();
    std::fflush(stdout);
    std::string said = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->IsSilent());
    EXPECT_NE(said.find("Audio: no sound device; the game runs silent\n"), std::string::npos) << said;
    // The silent device still keeps time: what the game asks of it goes on.
    std::unique_ptr<SoundBackend> silent = CreateSilentSoundBackend();
    SampleId sample = -1;
    VoiceId voice = -1;
    ASSERT_EQ(silent->LoadSample(SampleFile, false, false, sample), SoundOk);
    ASSERT_EQ(silent->Play(sample, false, voice), SoundOk);
    bool playing = false;
    EXPECT_EQ(silent->IsPlaying(voice, playing), SoundOk);
    EXPECT_TRUE(playing);
}
} // namespace
#endif
