#pragma once
// Small sound files and a catalogue written into a test's own folder.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// A mono 16-bit PCM WAV of a quiet tone.
inline void WriteTone(const std::string& path, double seconds, double hz = 440, int rate = 44100) {
    auto frames = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> pcm(frames);
    for (uint32_t i = 0; i < frames; ++i)
        pcm[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate));
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    u32(out, 36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(out, 16);
    u16(out, 1); // PCM
    u16(out, 1); // mono
    u32(out, static_cast<uint32_t>(rate));
    u32(out, static_cast<uint32_t>(rate * 2));
    u16(out, 2);
    u16(out, 16);
    out.write("data", 4);
    u32(out, frames * 2);
    out.write(reinterpret_cast<const char*>(pcm.data()), frames * 2);
}
