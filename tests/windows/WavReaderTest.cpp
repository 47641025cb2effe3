// Our WAV reader (the Windows build's, in place of libsndfile): the formats the
// game's sounds come in, and files that lie about their sizes.
#include "platform/WavReader.h"
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// The tests build WAV files in memory and hand them to ReadWav, which reports the format, the
// samples as 16-bit values and, on failure, a reason. The Put helpers append numbers lowest byte
// first, as RIFF stores them, and Wav strings them into a header, a format chunk and a data chunk
// whose claimed size may differ from the bytes that follow. The cases go from sound files, through
// one that claims too much, to files that must be refused.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
// The shifts take the bytes from the low end: 0x12345678 is appended as 78 56 34 12.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back((v >> (8 * i)) & 0xFF);
}
// Exactly four characters are read, so shorter names carry their padding, as "fmt " does.
void PutTag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(tag[i]));
}

// A file with these fields; `dataClaim` is what the data chunk says it holds.
std::vector<uint8_t> Wav(uint16_t format, int channels, int rate, int bits, const std::vector<uint8_t>& samples,
                         uint32_t dataClaim, bool junkFirst = false) {
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, 0); // the RIFF size is not trusted anyway
    PutTag(b, "WAVE");
    if (junkFirst) {
        PutTag(b, "LIST");
        Put32(b, 3); // odd: padded to 4
        // The size of 3 leaves out the padding byte; a reader that skips only 3 bytes would look
        // for the next tag one byte too early.
        b.insert(b.end(), {1, 2, 3, 0});
    }
    PutTag(b, "fmt ");
    // The six fields that follow take 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
    Put32(b, 16);
    Put16(b, format);
    Put16(b, static_cast<uint16_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo at 16 bits gives 176400 and 4.
    Put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(b, static_cast<uint16_t>(channels * bits / 8));
    Put16(b, static_cast<uint16_t>(bits));
    PutTag(b, "data");
    Put32(b, dataClaim);
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

TEST(WavReaderTest, ReadsPcmOfEachWidthAndFloatAsSixteenBits) {
    struct Case {
        const char* what;
        uint16_t format;
        int bits;
        std::vector<uint8_t> sample; // one mono sample
        int16_t expected;
    };
    float half = 0.5f;
    std::vector<uint8_t> floatHalf(4);
    std::memcpy(floatHalf.data(), &half, 4);
    // 8-bit samples are unsigned around 0x80, so 0xC0 is 0x40 above silence and becomes 0x4000.
    // The float 0.5 times 32767 is 16383.5, and the fraction is dropped.
    const Case cases[] = {
        {"8-bit", 1, 8, {0xC0}, 0x4000},
        {"16-bit", 1, 16, {0x34, 0x12}, 0x1234},
        {"24-bit keeps the top two bytes", 1, 24, {0xFF, 0x34, 0x12}, 0x1234},
        {"32-bit", 1, 32, {0, 0, 0x34, 0x12}, 0x1234},
        {"float", 3, 32, floatHalf, 16383},
    };
    for (const Case& c : cases) {
        // The last argument puts the odd-sized chunk in front, so every format is also read past a
        // chunk to skip.
        std::vector<uint8_t> file = Wav(c.format, 1, 22050, c.bits, c.sample, static_cast<uint32_t>(c.sample.size()), true);
        WavInfo info;
        std::vector<int16_t> pcm;
        std::string error;
        ASSERT_TRUE(ReadWav(file.data(), file.size(), false, info, pcm, error)) << c.what << ": " << error;
        EXPECT_EQ(info.rate, 22050) << c.what;
        EXPECT_EQ(info.frames, 1) << c.what;
        ASSERT_EQ(pcm.size(), 1u) << c.what;
        EXPECT_EQ(pcm[0], c.expected) << c.what;
    }
}

TEST(WavReaderTest, ADataChunkClaimingMoreThanTheFileHoldsPlaysWhatIsThere) {
    std::vector<uint8_t> samples = {1, 0, 2, 0, 3, 0, 4, 0}; // two stereo frames
    // The claim is almost 2 GiB, but 8 bytes follow; at 2 channels of 2 bytes each they make 2
    // frames.
    std::vector<uint8_t> file = Wav(1, 2, 44100, 16, samples, 0x7FFFFFF0);
    WavInfo info;
    std::vector<int16_t> pcm;
    std::string error;
    ASSERT_TRUE(ReadWav(file.data(), file.size(), false, info, pcm, error)) << error;
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, 2);
    EXPECT_EQ(pcm, (std::vector<int16_t>{1, 2, 3, 4}));
}

TEST(WavReaderTest, RefusesWhatItCannotPlayWithAReason) {
    const std::vector<uint8_t> one = {0, 0};
    std::vector<uint8_t> cut = Wav(1, 1, 44100, 16, one, 2);
    // The RIFF header takes 12 bytes and the chunk's tag and size 8 more, so only 4 of the 16
    // format bytes are left.
    cut.resize(24); // inside the format chunk
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    // The six-channel file holds 12 bytes, one whole frame, so it is refused for its channels and
    // not for missing samples.
    const Case cases[] = {
        {"not RIFF", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"ADPCM", Wav(2, 1, 44100, 16, one, 2)},
        {"six channels", Wav(1, 6, 44100, 16, std::vector<uint8_t>(12), 12)},
        {"a rate of 100 Hz", Wav(1, 1, 100, 16, one, 2)},
        {"no samples", Wav(1, 1, 44100, 16, {}, 0)},
        {"cut inside its format", cut},
    };
    for (const Case& c : cases) {
        WavInfo info;
        std::vector<int16_t> pcm;
        std::string error;
        EXPECT_FALSE(ReadWav(c.file.data(), c.file.size(), false, info, pcm, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(pcm.empty()) << c.what;
    }
}
} // namespace
