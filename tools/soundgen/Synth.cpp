/*
 * Delay-line effects that colour a sound one sample at a time, plus whole-buffer passes that set
 * its level and fade its ends. Reverb and PingPong keep their buffers and indices between Run
 * calls, so samples must arrive in order and a second pass over a loop starts with the first
 * pass's tail.
 */
#include "Synth.h"
#include <algorithm>

namespace synth {

// Feedback stays below 1 for sizes up to 1, so the combs die away: size 0.85 gives 0.938.
Reverb::Reverb(float size, float damping, float wet)
    : m_feedback(0.7f + 0.28f * size), m_damp(damping), m_wet(wet) {
    const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const int alls[4] = {556, 441, 341, 225};
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 8; ++i)
            m_comb[side][i].buf.assign(combs[i] + side * 23, 0.0f);
        // The right side's lines are 23 samples longer, so the two tails differ even though both
        // sides receive the same mono input.
        for (int i = 0; i < 4; ++i)
            m_all[side][i].buf.assign(alls[i] + side * 23, 0.0f);
    }
}

void Reverb::Run(float inL, float inR, float& outL, float& outR) {
    float in = (inL + inR) * 0.015f;
    float out[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        for (Comb& c : m_comb[side]) {
            float y = c.buf[c.i];
            // A low-pass inside the feedback path, so highs fade faster than lows with each trip.
            c.store = y * (1 - m_damp) + c.store * m_damp;
            c.buf[c.i] = in + c.store * m_feedback;
            c.i = (c.i + 1) % c.buf.size();
            out[side] += y;
        }
        for (AllPass& a : m_all[side]) {
            float b = a.buf[a.i];
            a.buf[a.i] = out[side] + b * 0.5f;
            a.i = (a.i + 1) % a.buf.size();
            out[side] = b - out[side];
        }
    }
    outL = inL + out[0] * m_wet;
    outR = inR + out[1] * m_wet;
}

PingPong::PingPong(float seconds, float feedback, float wet)
    : m_l(Samples(seconds)), m_r(Samples(seconds)), m_feedback(feedback), m_wet(wet) {}

void PingPong::Run(float inL, float inR, float& outL, float& outR) {
    // Read before the write below: the slot holds the sample from one full delay ago.
    float dl = m_l[m_i], dr = m_r[m_i];
    m_toneL += 0.35f * (dl - m_toneL);
    m_toneR += 0.35f * (dr - m_toneR);
    m_l[m_i] = inR * 0.5f + m_toneR * m_feedback; // each side feeds the other
    m_r[m_i] = inL * 0.5f + m_toneL * m_feedback;
    m_i = (m_i + 1) % m_l.size();
    outL = inL + dl * m_wet;
    outR = inR + dr * m_wet;
}

void Normalise(Mono& s, float peak) {
    // The tiny floor keeps silence from dividing by zero.
    float top = 1e-9f;
    for (float v : s)
        top = std::max(top, std::fabs(v));
    for (float& v : s)
        v *= peak / top;
}

void Normalise(Stereo& s, float peak) {
    float top = 1e-9f;
    // One peak across both channels preserves the stereo balance.
    for (size_t i = 0; i < s.size(); ++i)
        top = std::max({top, std::fabs(s.l[i]), std::fabs(s.r[i])});
    for (size_t i = 0; i < s.size(); ++i) {
        s.l[i] *= peak / top;
        s.r[i] *= peak / top;
    }
}

void Declick(Mono& s, float inSeconds, float outSeconds) {
    // Clamped so a sound shorter than a fade stays within bounds.
    size_t in = std::min(s.size(), Samples(inSeconds)), out = std::min(s.size(), Samples(outSeconds));
    for (size_t i = 0; i < in; ++i)
        s[i] *= static_cast<float>(i) / in;
    for (size_t i = 0; i < out; ++i)
        s[s.size() - 1 - i] *= static_cast<float>(i) / out;
}

} // namespace synth
