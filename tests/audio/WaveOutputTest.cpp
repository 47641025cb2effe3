// Proof that a played sound reaches the mixer's output: OpenAL Soft's wave-file
// writer records what it mixes. Its driver is chosen when the library starts, so
// the playing half runs in a child process of this same test program.
#include "AudioTestSupport.h"
#include "audio/SoundDevice.h"
#include "platform/al/SoundBackend.h"
#include "support/EngineDriver.h"
#include <chrono>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The loudest sample of a 16-bit or float WAV from `from` seconds on, as a
// fraction of full scale.
float Peak(const std::string& path, double from = 0) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int bits = 0;
    uint32_t bytesPerSecond = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && at + 24 <= bytes.size()) {
            uint16_t b;
            std::memcpy(&b, &bytes[at + 22], 2);
            std::memcpy(&bytesPerSecond, &bytes[at + 16], 4);
            bits = b;
        }
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            float peak = 0;
            size_t end = std::min(bytes.size(), at + 8 + size);
            size_t skip = static_cast<size_t>(from * bytesPerSecond) / 8 * 8;
            for (size_t i = at + 8 + skip; i + bits / 8 <= end; i += bits / 8) {
                float v = 0;
                if (bits == 16) {
                    int16_t s;
                    std::memcpy(&s, &bytes[i], 2);
                    v = s / 32768.0f;
                } else if (bits == 32) {
                    std::memcpy(&v, &bytes[i], 4);
                }
                peak = std::max(peak, std::fabs(v));
            }
            return peak;
        }
        at += 8 + size + (size & 1);
    }
    return -1;
}

// Runs this test program again as the child that plays `tone` into the wave
// writer; the child's output file.
std::string PlayInChild(const std::string& folder, const std::string& tone, bool stream) {
    std::ofstream(folder + "alsoft.conf") << "[wave]\nfile = " << folder << "out.wav\n";
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string command = "ALSOFT_DRIVERS=wave ALSOFT_CONF='" + folder + "alsoft.conf' VARNHOLD_WAVE_TONE='" +
                          tone + "' VARNHOLD_WAVE_STREAM=" + (stream ? "1" : "0") + " '" + self +
                          "' --gtest_filter=WaveOutput.APlayedSoundIsMixedIntoTheOutput > '" + folder +
                          "child.txt' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "see " << folder << "child.txt";
    return folder + "out.wav";
}

TEST(WaveOutput, APlayedSoundIsMixedIntoTheOutput) {
    if (const char* tone = std::getenv("VARNHOLD_WAVE_TONE")) {
        // The child: play the tone for a while on the wave writer, then close. A
        // stream plays on past its file's end, from the start again.
        const bool stream = std::getenv("VARNHOLD_WAVE_STREAM") && std::string(std::getenv("VARNHOLD_WAVE_STREAM")) == "1";
        auto backend = CreateAlSoundBackend();
        ASSERT_NE(backend, nullptr);
        SoundDevice device(std::move(backend));
        device.LoadSound(tone, stream, stream);
        int channel = device.Play(tone, 1.0f);
        ASSERT_TRUE(device.HasChannel(channel));
        std::this_thread::sleep_for(std::chrono::milliseconds(stream ? 1300 : 400));
        device.Update();
        EXPECT_EQ(device.HasChannel(channel), stream) << "a looping stream never ends; the tone has";
        device.Shutdown();
        return;
    }
    std::string folder = MakeTempFolder("wave");
    WriteTone(folder + "tone.wav", 0.3, 440);
    float peak = Peak(PlayInChild(folder, folder + "tone.wav", false));
    EXPECT_GT(peak, 0.05f) << "the tone (peak 0.24) never reached the output";
    EXPECT_LT(peak, 0.5f);
    std::filesystem::remove_all(folder);
}

// Music is read from its file as it plays: a looping stream still sounds long
// after the file's own length, its buffers refilled from the start again.
TEST(WaveOutput, AStreamedLoopPlaysOnPastItsFilesEnd) {
    std::string folder = MakeTempFolder("wave-stream");
    WriteTone(folder + "tone.wav", 0.3, 440);
    std::string out = PlayInChild(folder, folder + "tone.wav", true);
    EXPECT_GT(Peak(out, 0.8), 0.05f) << "nothing was heard after the first rounds";
    EXPECT_LT(Peak(out), 0.5f);
    std::filesystem::remove_all(folder);
}

} // namespace
