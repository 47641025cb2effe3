#pragma once
// Building blocks of the sound generator: noise, oscillators, envelopes, a
// state-variable filter, a stereo reverb and a ping-pong delay. Music is written
// into loop buffers with wrapping indices and its effects run over the loop twice,
// so every track joins its own beginning without a seam.
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

using Mono = std::vector<float>;
struct Stereo {
    Mono l, r;
    explicit Stereo(size_t n = 0) : l(n), r(n) {}
    size_t size() const { return l.size(); }
};

inline size_t Samples(double seconds) { return static_cast<size_t>(seconds * kRate); }
inline float Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// xorshift: the same sounds on every build.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed * 2654435761u + 1) {}
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    float Uniform() { return (Next() >> 8) * (1.0f / 16777216.0f); }
    float Bipolar() { return Uniform() * 2.0f - 1.0f; }
    float Range(float a, float b) { return a + (b - a) * Uniform(); }
};

// Attack then exponential decay (decay = time constant in seconds).
inline float Perc(float t, float attack, float decay) {
    if (t < 0)
        return 0;
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

inline float Adsr(float t, float length, float a, float d, float s, float r) {
    if (t < 0)
        return 0;
    float level = t < a ? t / a : (t < a + d ? 1.0f - (1.0f - s) * (t - a) / d : s);
    if (t > length)
        level *= std::max(0.0f, 1.0f - (t - length) / r);
    return level;
}

// Zavalishin's state-variable filter: low, band and high outputs at once.
struct Svf {
    float ic1 = 0, ic2 = 0;
    float lp = 0, bp = 0, hp = 0;
    void Run(float x, float cutoff, float q) {
        float g = std::tan(kPi * std::min(cutoff, 0.45f * kRate) / kRate);
        float k = 1.0f / q;
        float a1 = 1.0f / (1.0f + g * (g + k)), a2 = g * a1, a3 = g * a2;
        float v3 = x - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = x - k * v1 - v2;
    }
};

// A partial of an additive voice: frequency ratio, level, decay scale.
struct Partial {
    float ratio, level, decay;
};

// Freeverb's combs and all-passes, one set per side.
class Reverb {
public:
    Reverb(float size, float damping, float wet);
    void Run(float inL, float inR, float& outL, float& outR);

private:
    struct Comb {
        Mono buf;
        size_t i = 0;
        float store = 0;
    };
    struct AllPass {
        Mono buf;
        size_t i = 0;
    };
    Comb m_comb[2][8];
    AllPass m_all[2][4];
    float m_feedback, m_damp, m_wet;
};

class PingPong {
public:
    PingPong(float seconds, float feedback, float wet);
    void Run(float inL, float inR, float& outL, float& outR);

private:
    Mono m_l, m_r;
    size_t m_i = 0;
    float m_feedback, m_wet;
    float m_toneL = 0, m_toneR = 0; // darkens each repeat
};

// Runs an effect over a loop twice and keeps the second pass: the tail of the
// end is already in the effect when the start comes round again.
template <typename Effect>
void RunLooped(Effect& effect, Stereo& loop) {
    Stereo out(loop.size());
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < loop.size(); ++i)
            effect.Run(loop.l[i], loop.r[i], out.l[i], out.r[i]);
    loop = std::move(out);
}

template <typename Effect>
void RunOnce(Effect& effect, Stereo& sound) {
    for (size_t i = 0; i < sound.size(); ++i)
        effect.Run(sound.l[i], sound.r[i], sound.l[i], sound.r[i]);
}

void Normalise(Mono& s, float peak);
void Normalise(Stereo& s, float peak);
// Short fades at both ends, so a one-shot never clicks.
void Declick(Mono& s, float inSeconds = 0.002f, float outSeconds = 0.02f);

} // namespace synth
