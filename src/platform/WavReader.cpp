/*
 * Walks the chunks of a RIFF WAVE image in memory, takes the format from one chunk and the samples
 * from a later one, and converts the samples to 16 bits. The format has to come first, since its
 * fields validate and size the data. The walk ends at the first data chunk, with success or with a
 * reason in `error`.
 */
#include "platform/WavReader.h"
#include <algorithm>
#include <cstring>

namespace {
// Assembles little-endian bytes one by one, so neither alignment nor the machine's byte order
// matters. The top byte is widened first because shifting it as an int could overflow.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint16_t FormatPcm = 1, FormatFloat = 3, FormatExtensible = 0xFFFE;
constexpr int64_t MaxFrames = 48000LL * 600; // ten minutes; longer files are refused, not allocated

// Wider integers keep their top 16 bits: a 24-bit sample skips one low byte, a 32-bit one two.
// Eight-bit samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512.
int16_t Sample(const uint8_t* p, int bits, bool floating) {
    if (floating) {
        float f;
        std::memcpy(&f, p, 4);
        if (!(f == f)) // NaN
            f = 0;
        // Clamping first keeps the cast in range: 1.5 becomes 32767 and -1.0 becomes -32767.
        return static_cast<int16_t>(std::clamp(f, -1.0f, 1.0f) * 32767.0f);
    }
    switch (bits) {
    case 8: return static_cast<int16_t>((p[0] - 128) << 8);
    case 16: return static_cast<int16_t>(U16(p));
    case 24: return static_cast<int16_t>(U16(p + 1));
    default: return static_cast<int16_t>(U16(p + 2));
    }
}
} // namespace

bool ReadWav(const uint8_t* data, size_t size, bool headerOnly, WavInfo& info, std::vector<int16_t>& pcm,
             std::string& error) {
    pcm.clear();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    uint16_t format = 0, bits = 0, blockAlign = 0;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint8_t* chunk = data + at;
        const size_t length = U32(chunk + 4);
        const size_t body = at + 8;
        // With 100 bytes left and a claimed length of 4000, only 100 count as available.
        const size_t available = std::min(length, size - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16) {
                error = "its format chunk is cut short";
                return false;
            }
            format = U16(data + body);
            info.channels = U16(data + body + 2);
            info.rate = static_cast<int>(U32(data + body + 4));
            blockAlign = U16(data + body + 12);
            bits = U16(data + body + 14);
            if (format == FormatExtensible && available >= 26)
                format = U16(data + body + 24); // the sub-format's first two bytes name it
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "its samples come before their format";
                return false;
            }
            const bool floating = format == FormatFloat && bits == 32;
            const bool integer = format == FormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            if (!floating && !integer) {
                error = "its sample format is not PCM of 8 to 32 bits or 32-bit float";
                return false;
            }
            // Once this passes, blockAlign is at least 1, so the division below cannot be by zero.
            // 16-bit stereo needs exactly 2 * 16 / 8 = 4.
            if ((info.channels != 1 && info.channels != 2) || info.rate < 8000 || info.rate > 192000 ||
                blockAlign != info.channels * bits / 8) {
                error = "it is not mono or stereo at 8 to 192 kHz";
                return false;
            }
            // The division drops an incomplete last frame: 10 bytes at 4 per frame give 2 frames.
            info.frames = static_cast<int64_t>(available / blockAlign);
            if (info.frames <= 0 || info.frames > MaxFrames) {
                error = info.frames <= 0 ? "it holds no samples" : "it is longer than ten minutes";
                return false;
            }
            if (headerOnly)
                return true;
            const size_t count = static_cast<size_t>(info.frames) * info.channels;
            pcm.resize(count);
            const size_t bytes = bits / 8;
            for (size_t i = 0; i < count; ++i)
                pcm[i] = Sample(data + body + i * bytes, bits, floating);
            return true;
        }
        // A 5-byte chunk at offset 12 has its body at 20 and its successor at 26.
        at = body + length + (length & 1); // chunks are padded to even sizes
        if (at < body)                     // a length that wraps around
            break;
    }
    error = haveFormat ? "it has no data chunk" : "it has no format chunk";
    return false;
}
