// The music: loops of about a minute, each a chord progression arranged for a few
// synth voices (additive pads, struck bars, FM bells and plucks, a breathy lead,
// bass, soft drums) that enter one after another, a melody written over the
// chords, and a bed of the place's ambience (wind, water, birds, insects). Notes
// are written with wrapping indices, so a note's tail at the end sounds again at
// the start.
#include "Sounds.h"
#include <algorithm>
#include <initializer_list>

using namespace synth;

namespace {

// Sine by table: the loops need a few hundred million of them.
struct SineTable {
    float v[4097];
    SineTable() {
        for (int i = 0; i <= 4096; ++i)
            v[i] = std::sin(kTwoPi * i / 4096);
    }
};
const SineTable kSine;
inline float Sin(double cycles) {
    double frac = cycles - std::floor(cycles);
    double x = frac * 4096;
    int i = static_cast<int>(x);
    float k = static_cast<float>(x - i);
    return kSine.v[i] + (kSine.v[i + 1] - kSine.v[i]) * k;
}

struct Loop {
    Stereo out;
    float bpm;
    explicit Loop(float bpm_, int beats) : out(Samples(beats * 60.0 / bpm_)), bpm(bpm_) {}
    double Beat(double beats) const { return beats * 60.0 / bpm; }
    double Length() const { return static_cast<double>(out.size()) / kRate; }

    // Adds voice(t) from `start` seconds for `seconds`, panned at constant power.
    template <typename Voice>
    void Note(double start, double seconds, float pan, float level, Voice voice) {
        size_t s0 = Samples(start), n = Samples(seconds), size = out.size();
        float gl = level * std::cos((pan + 1) * kPi / 4), gr = level * std::sin((pan + 1) * kPi / 4);
        for (size_t i = 0; i < n; ++i) {
            float v = voice(static_cast<float>(i) / kRate);
            size_t at = (s0 + i) % size;
            out.l[at] += v * gl;
            out.r[at] += v * gr;
        }
    }
    // A continuous layer: run twice over the loop so filters enter the start warm.
    template <typename Layer>
    void Ambience(uint32_t seed, Layer make) {
        Stereo layer(out.size());
        Rng rng(seed);
        auto voice = make(rng);
        for (int pass = 0; pass < 2; ++pass) {
            rng = Rng(seed); // the same noise each pass, into filters already warm
            for (size_t i = 0; i < out.size(); ++i)
                voice(static_cast<double>(i) / kRate, layer.l[i], layer.r[i]);
        }
        for (size_t i = 0; i < out.size(); ++i) {
            out.l[i] += layer.l[i];
            out.r[i] += layer.r[i];
        }
    }
    // A frequency rounded to whole cycles per loop, for layers that never stop.
    double Whole(double hz) const { return std::max(1.0, std::round(hz * Length())) / Length(); }
};

// Voices: functions of the time since the note began.
auto PadVoice(float f, float length, float detune) {
    return [=](float t) {
        float v = 0;
        for (int h = 1; h <= 5; ++h)
            v += Sin(f * h * t * (1 + detune)) / (h * std::sqrt(static_cast<float>(h)));
        return v * Adsr(t, length, 0.9f, 0.6f, 0.75f, 1.4f);
    };
}
auto MalletVoice(float f) {
    return [=](float t) {
        float decay = std::min(0.6f, 90.0f / f);
        return Sin(f * t) * Perc(t, 0.001f, decay) + 0.3f * Sin(3.93f * f * t) * Perc(t, 0.0008f, decay * 0.25f) +
               0.1f * Sin(9.2f * f * t) * Perc(t, 0.0005f, decay * 0.08f);
    };
}
auto FmVoice(float f, float ratio, float index, float decay) {
    return [=](float t) {
        float mod = index * Perc(t, 0.0008f, decay * 0.5f) * Sin(f * ratio * t);
        return Sin(f * t + mod / kTwoPi) * Perc(t, 0.002f, decay);
    };
}
auto BassVoice(float f, float length) {
    return [=](float t) {
        return (Sin(f * t) + 0.3f * Sin(2 * f * t) + 0.1f * Sin(3 * f * t)) * Adsr(t, length, 0.01f, 0.2f, 0.6f, 0.15f);
    };
}
auto KickVoice() {
    return [](float t) {
        float f = 45 + 80 * std::exp(-t * 30);
        return Sin(f * t) * Perc(t, 0.001f, 0.15f);
    };
}
auto HatVoice(uint32_t seed, float decay) {
    return [rng = Rng(seed), svf = Svf(), decay](float t) mutable {
        svf.Run(rng.Bipolar(), 8000, 0.7f);
        return svf.hp * Perc(t, 0.0005f, decay);
    };
}
// A breathy lead, like a wooden flute: a few harmonics, vibrato that grows in.
auto LeadVoice(float f, float length, float breath) {
    return [=, rng = Rng(static_cast<uint32_t>(f * 1000)), svf = Svf()](float t) mutable {
        float vibrato = 0.005f * std::min(1.0f, t * 1.5f) * Sin(5.1 * t);
        double phase = f * t + f * vibrato / 5.1f;
        svf.Run(rng.Bipolar(), 2.5f * f, 2.0f);
        float v = Sin(phase) + 0.3f * Sin(2 * phase) + 0.12f * Sin(3 * phase) + breath * svf.bp;
        return v * Adsr(t, length, 0.06f, 0.25f, 0.8f, 0.3f);
    };
}
auto DripVoice(float f) {
    return [=](float t) { return Sin(f * t * (1 + 12 * t)) * Perc(t, 0.001f, 0.03f); };
}

// How a tune's melody is made: a motif rhythm per bar, chord tones on the beats
// and steps of the scale between them, phrases of four bars that rise and fall
// back to a long chord tone; its second half answers the first.
struct MelodyPlan {
    std::vector<float> motif;  // note lengths in beats, one bar; the phrase's last bar holds
    std::vector<int> scale;    // pitch classes of the key
    int low, high;             // midi range
    int voice;                 // 0 lead, 1 bell, 2 mallet
    float level;
};

// A progression arranged the same way by every tune: pads, bass, an arpeggio,
// drums and the melody enter at their bars and play to the loop's end.
struct Tune {
    float bpm;
    int beatsPerBar;
    std::vector<std::vector<float>> chords; // one per bar, lowest note first (midi)
    float padLevel, bassLevel, arpLevel;
    std::vector<int> arpPattern;            // chord-tone indices per eighth; -1 rests
    int arpVoice;                           // 0 mallet, 1 pluck, 2 bell
    bool drums;
    float reverbWet, delayBeats, delayWet;
    int repeats = 1;                        // times the progression is played in a loop
    int bassFrom = 0, arpFrom = 0, drumsFrom = 0, melodyFrom = 0; // bars where the parts enter
    MelodyPlan melody{};
};

// One note of a melody: start and length in beats, midi pitch.
struct MelodyNote {
    float beat, beats;
    int pitch;
};

bool InChord(const std::vector<float>& chord, int pitch) {
    return std::any_of(chord.begin(), chord.end(), [&](float c) { return (static_cast<int>(c) - pitch) % 12 == 0; });
}
bool InScale(const std::vector<int>& scale, int pitch) {
    return std::find(scale.begin(), scale.end(), ((pitch % 12) + 12) % 12) != scale.end();
}

std::vector<MelodyNote> Compose(const Tune& tune, uint32_t seed) {
    const MelodyPlan& m = tune.melody;
    std::vector<MelodyNote> notes;
    if (m.motif.empty())
        return notes;
    const int bars = static_cast<int>(tune.chords.size()) * tune.repeats;
    const int phraseBars = 4, half = std::max(phraseBars, (bars - tune.melodyFrom) / 2);
    int previous = (m.low + m.high) / 2;
    for (int bar = tune.melodyFrom; bar < bars; ++bar) {
        const int inMelody = bar - tune.melodyFrom, inPhrase = inMelody % phraseBars;
        // The answer repeats the first half's opening, then finds its own way home.
        const int echo = inMelody % half;
        Rng rng(seed + static_cast<uint32_t>(inMelody >= half && inPhrase < 2 ? echo : inMelody) * 7919u);
        const auto& chord = tune.chords[static_cast<size_t>(bar) % tune.chords.size()];
        const bool cadence = inPhrase == phraseBars - 1;
        std::vector<float> rhythm = cadence ? std::vector<float>{m.motif[0], tune.beatsPerBar - m.motif[0]} : m.motif;
        float beat = 0;
        for (size_t i = 0; i < rhythm.size(); ++i) {
            const bool strong = std::fabs(beat - std::round(beat)) < 0.01f;
            const bool last = cadence && i + 1 == rhythm.size();
            // The phrase's arc: up to its third bar, down to the cadence.
            float arc = std::sin(kPi * (inPhrase + beat / tune.beatsPerBar) / phraseBars);
            float target = m.low + (m.high - m.low) * (0.3f + 0.5f * arc) + rng.Range(-2.5f, 2.5f);
            int best = previous;
            float bestScore = 1e9f;
            for (int p = m.low; p <= m.high; ++p) {
                if (!InScale(m.scale, p) || ((strong || last) && !InChord(chord, p)))
                    continue;
                if (last && (inMelody + 1) % half == 0 && (p - static_cast<int>(chord[0])) % 12 != 0)
                    continue; // each half ends on the chord's root
                // Toward the arc, by steps between the beats, seldom the same note again.
                float leap = std::fabs(static_cast<float>(p - previous));
                float score = std::fabs(p - (previous + (target - previous) * 0.5f)) + (leap > 7 ? 4 : 0) +
                              (!strong && leap > 2 ? 1.5f : 0) + (p == previous ? (last ? 1.0f : 3.5f) : 0) +
                              rng.Range(0, 1.5f);
                if (score < bestScore) {
                    bestScore = score;
                    best = p;
                }
            }
            if (!(rng.Uniform() < 0.08f && !strong && !last)) // now and then a breath
                notes.push_back({bar * static_cast<float>(tune.beatsPerBar) + beat, rhythm[i], best});
            previous = best;
            beat += rhythm[i];
        }
    }
    return notes;
}

Loop Play(const Tune& tune, uint32_t seed) {
    Rng rng(seed);
    const int bars = static_cast<int>(tune.chords.size()) * tune.repeats;
    Loop loop(tune.bpm, tune.beatsPerBar * bars);
    for (int bar = 0; bar < bars; ++bar) {
        const auto& chord = tune.chords[static_cast<size_t>(bar) % tune.chords.size()];
        double start = loop.Beat(bar * tune.beatsPerBar), length = loop.Beat(tune.beatsPerBar);
        for (size_t i = 0; i < chord.size(); ++i) {
            float f = Midi(chord[i] + 12);
            float pan = -0.6f + 1.2f * i / std::max<size_t>(1, chord.size() - 1);
            loop.Note(start, length + 1.6, pan, tune.padLevel, PadVoice(f, length, 0.0f));
            loop.Note(start, length + 1.6, -pan, tune.padLevel * 0.6f, PadVoice(f, length, 0.004f));
        }
        float root = Midi(chord[0] - 12);
        if (bar >= tune.bassFrom)
            for (int beat = 0; beat < tune.beatsPerBar; beat += 2)
                loop.Note(start + loop.Beat(beat), loop.Beat(2), 0, tune.bassLevel, BassVoice(root, loop.Beat(1.6)));
        for (size_t step = 0; bar >= tune.arpFrom && step < static_cast<size_t>(tune.beatsPerBar * 2); ++step) {
            int tone = tune.arpPattern[step % tune.arpPattern.size()];
            if (tone < 0)
                continue;
            float f = Midi(chord[tone % chord.size()] + 24 + 12 * (tone / static_cast<int>(chord.size())));
            double at = start + loop.Beat(step * 0.5) + rng.Range(0, 0.006f); // a human hand
            float level = tune.arpLevel * rng.Range(0.75f, 1.0f), pan = rng.Range(-0.5f, 0.5f);
            if (tune.arpVoice == 0)
                loop.Note(at, 1.0, pan, level, MalletVoice(f));
            else if (tune.arpVoice == 1)
                loop.Note(at, 1.0, pan, level, FmVoice(f, 1.0f, 2.0f, 0.25f));
            else
                loop.Note(at, 2.0, pan, level, FmVoice(f, 3.5f, 1.8f, 0.7f));
        }
        if (tune.drums && bar >= tune.drumsFrom) {
            for (int beat = 0; beat < tune.beatsPerBar; ++beat) {
                if (beat % 2 == 0)
                    loop.Note(start + loop.Beat(beat), 0.5, 0, 0.5f, KickVoice());
                for (int half = 0; half < 2; ++half)
                    loop.Note(start + loop.Beat(beat + half * 0.5), 0.1, 0.3f, half ? 0.12f : 0.07f,
                              HatVoice(rng.Next(), 0.025f));
            }
        }
    }
    const MelodyPlan& m = tune.melody;
    for (const MelodyNote& n : Compose(tune, seed * 31u + 7u)) {
        double at = loop.Beat(n.beat), seconds = loop.Beat(n.beats);
        float f = Midi(static_cast<float>(n.pitch)), level = m.level * rng.Range(0.85f, 1.0f);
        if (m.voice == 0)
            loop.Note(at, seconds + 0.4, 0.1f, level, LeadVoice(f, static_cast<float>(seconds) * 0.92f, 0.25f));
        else if (m.voice == 1)
            loop.Note(at, seconds + 2.0, 0.1f, level, FmVoice(f, 3.5f, 1.4f, 0.9f));
        else
            loop.Note(at, 1.0, 0.1f, level, MalletVoice(f));
    }
    return loop;
}

Stereo Finish(Loop& loop, const Tune& tune) {
    if (tune.delayWet > 0) {
        PingPong delay(static_cast<float>(loop.Beat(tune.delayBeats)), 0.45f, tune.delayWet);
        RunLooped(delay, loop.out);
    }
    Reverb reverb(0.85f, 0.4f, tune.reverbWet);
    RunLooped(reverb, loop.out);
    Normalise(loop.out, 0.5f);
    return std::move(loop.out);
}

// The places' ambience, laid under the music.

// Wind through ruins or tunnels: two bands of noise breathing slowly.
void Wind(Loop& loop, uint32_t seed, float cutoff, float level) {
    loop.Ambience(seed, [&](Rng& rng) {
        double gust = loop.Whole(1.0 / 16);
        return [=, &rng, a = Svf(), b = Svf()](double t, float& l, float& r) mutable {
            float c = cutoff * (1 + 0.8f * Sin(gust * t));
            a.Run(rng.Bipolar(), c, 1.5f);
            b.Run(rng.Bipolar(), c * 1.3f, 1.5f);
            l = level * a.bp;
            r = level * b.bp;
        };
    });
}
// Water dripping into pools.
void Drips(Loop& loop, uint32_t seed, int count, float level) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i)
        loop.Note(rng.Range(0, static_cast<float>(loop.Length())), 0.2, rng.Range(-0.8f, 0.8f),
                  level * rng.Range(0.4f, 1.0f), DripVoice(rng.Range(700, 1500)));
}
// Birds far off: little rising chirps in twos and threes.
void Birds(Loop& loop, uint32_t seed, int count, float level) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        double at = rng.Range(0, static_cast<float>(loop.Length()));
        float f = rng.Range(2200, 3400), pan = rng.Range(-0.8f, 0.8f);
        int chirps = 2 + static_cast<int>(rng.Next() % 2);
        for (int c = 0; c < chirps; ++c)
            loop.Note(at + c * 0.13, 0.3, pan, level,
                      [=](float u) { return Sin(f * u * (1 + 0.6f * u)) * Perc(u, 0.01f, 0.05f); });
    }
}
// Crickets: bursts of three pulses of a high tone, each cricket its own pitch.
void Crickets(Loop& loop, uint32_t seed, int count, float level) {
    Rng rng(seed);
    for (int cricket = 0; cricket < count; ++cricket) {
        float f = rng.Range(4200, 5200), pan = rng.Range(-0.9f, 0.9f), rate = rng.Range(1.6f, 2.4f);
        for (double t = rng.Range(0, 0.5f); t < loop.Length(); t += 1.0 / rate) {
            if (rng.Uniform() < 0.15f)
                continue; // a breath
            loop.Note(t, 0.12, pan, level, [=](float u) {
                float pulses = std::max(0.0f, Sin(30 * u - 0.25));
                return Sin(f * u) * pulses * pulses * (u < 0.1f ? 1.0f : 0.0f);
            });
        }
    }
}
// A low drone on a note and its fifth, swelling slowly.
void Drone(Loop& loop, uint32_t seed, float note, float level) {
    loop.Ambience(seed, [&](Rng&) {
        double d1 = loop.Whole(Midi(note)), d2 = loop.Whole(Midi(note + 7)), d3 = loop.Whole(Midi(note + 12) * 1.002);
        double breath = loop.Whole(1.0 / 8), shimmer = loop.Whole(1.0 / 4);
        return [=](double t, float& l, float& r) {
            float swell = 0.7f + 0.3f * Sin(breath * t);
            float v = swell * (0.5f * Sin(d1 * t) + 0.25f * Sin(d2 * t) + 0.12f * Sin(2 * d1 * t));
            float w = 0.1f * Sin(d3 * t) * (0.5f + 0.5f * Sin(shimmer * t));
            l = level * (v + w);
            r = level * (v - w);
        };
    });
}

const std::vector<int> kMinorA = {9, 11, 0, 2, 4, 5, 7}; // A natural minor
const std::vector<int> kMinorD = {2, 4, 5, 7, 9, 10, 0}; // D natural minor
const std::vector<int> kMinorE = {4, 6, 7, 9, 11, 0, 2}; // E natural minor
const std::vector<int> kMajorD = {2, 4, 6, 7, 9, 11, 1}; // D major

// Chords as midi notes; 57 = A3.

// The menu: A minor, slow; the journal opens to a flute over mallets.
const Tune kMenu = {70, 4,
                    {{57, 60, 64, 71}, {53, 57, 60, 64}, {48, 55, 59, 64}, {55, 59, 62, 64},
                     {57, 60, 64, 67}, {53, 57, 60, 67}, {48, 52, 55, 59}, {55, 59, 62, 66}},
                    0.22f, 0.35f, 0.26f, {0, 2, 1, 3, 2, 1, 3, -1}, 0, false, 0.9f, 0.75f, 0.25f,
                    2, 4, 0, 0, 4, {{1.5f, 0.5f, 1.0f, 1.0f}, kMinorA, 69, 84, 0, 0.42f}};
// The first rooms: E minor to G, walking pace, plucks and light drums over wind and birds.
const Tune kLevel1 = {96, 4,
                      {{52, 55, 59}, {48, 52, 55}, {55, 59, 62}, {50, 54, 57},
                       {52, 55, 59}, {48, 52, 55}, {55, 59, 62}, {50, 54, 57},
                       {45, 48, 52}, {48, 52, 55}, {50, 54, 57}, {47, 50, 54}},
                      0.12f, 0.45f, 0.26f, {0, 1, 2, 1, 3, 2, 1, 2}, 1, true, 0.5f, 0.75f, 0.2f,
                      2, 4, 0, 8, 4, {{1.0f, 0.5f, 0.5f, 1.0f, 1.0f}, kMinorE, 64, 81, 0, 0.36f}};
// The gauntlet rooms: D minor, bells and a ticking pulse; something old woke up.
const Tune kLevel2 = {84, 4,
                      {{50, 53, 57}, {46, 50, 53}, {53, 57, 60}, {48, 52, 55}, {50, 53, 57},
                       {43, 46, 50}, {46, 50, 53}, {45, 49, 52}},
                      0.16f, 0.4f, 0.24f, {0, -1, 2, 1, -1, 3, 2, -1}, 2, true, 0.7f, 1.5f, 0.3f,
                      3, 4, 0, 12, 8, {{0.5f, 0.5f, 1.0f, 0.5f, 1.5f}, kMinorD, 62, 79, 1, 0.36f}};
// The finale: D minor at a march, the whole band, the lead high over it.
const Tune kFinale = {76, 4,
                      {{50, 57, 62, 65}, {46, 53, 58, 62}, {48, 55, 60, 64}, {45, 52, 57, 61},
                       {50, 57, 62, 65}, {43, 50, 55, 58}, {45, 52, 57, 61}, {45, 49, 52, 57}},
                      0.2f, 0.5f, 0.22f, {0, 2, 3, 2, 1, 2, 3, 2}, 0, true, 0.8f, 0.75f, 0.22f,
                      2, 0, 4, 8, 4, {{1.5f, 0.5f, 1.0f, 0.5f, 0.5f}, kMinorD, 65, 84, 0, 0.44f}};
// The ending's walk into the light: D major, a drone and warm pads under dawn birds.
const Tune kEnding = {62, 4, {{50, 57, 62, 66}, {47, 54, 59, 62}, {43, 50, 55, 59}, {45, 52, 57, 61}},
                      0.2f, 0.22f, 0.16f, {0, 2, 3, -1, 2, -1, 1, -1}, 0, false, 0.9f, 0.75f, 0.3f,
                      2, 4, 4, 0, 4, {{2.0f, 1.0f, 1.0f}, kMajorD, 66, 81, 1, 0.22f}};
// The credits: the ending's key and tempo, the whole theme sung out.
const Tune kCredits = {62, 4,
                       {{50, 57, 62, 66}, {47, 54, 59, 62}, {43, 50, 55, 59}, {45, 52, 57, 61},
                        {50, 57, 62, 66}, {42, 49, 54, 57}, {43, 50, 55, 59}, {45, 52, 57, 61}},
                       0.2f, 0.4f, 0.22f, {0, 2, 1, 3, 2, 1, 3, 2}, 0, false, 0.9f, 0.75f, 0.25f,
                       2, 0, 0, 0, 0, {{1.5f, 0.5f, 1.0f, 1.0f}, kMajorD, 66, 83, 0, 0.42f}};

// The ambience a song lays under its music: which bed, its seed and two numbers
// (wind: cutoff in Hz; drone: midi note; drips and birds: how many), its level.
enum class Bed { Wind, Drone, Drips, Birds };
struct Layer {
    Bed bed;
    uint32_t seed;
    float amount, level;
};

Stereo Arrange(const Tune& tune, uint32_t seed, std::initializer_list<Layer> beds) {
    Loop loop = Play(tune, seed);
    for (const Layer& b : beds) {
        if (b.bed == Bed::Wind)
            Wind(loop, b.seed, b.amount, b.level);
        else if (b.bed == Bed::Drone)
            Drone(loop, b.seed, b.amount, b.level);
        else if (b.bed == Bed::Drips)
            Drips(loop, b.seed, static_cast<int>(b.amount), b.level);
        else
            Birds(loop, b.seed, static_cast<int>(b.amount), b.level);
    }
    return Finish(loop, tune);
}

Stereo MenuTheme() { return Arrange(kMenu, 101, {{Bed::Wind, 21, 300, 0.12f}}); }
Stereo LevelTrack1() { return Arrange(kLevel1, 102, {{Bed::Wind, 22, 400, 0.15f}, {Bed::Birds, 23, 14, 0.05f}}); }
Stereo LevelTrack2() { return Arrange(kLevel2, 103, {{Bed::Drone, 24, 38, 0.18f}, {Bed::Drips, 25, 40, 0.15f}}); }
Stereo FinaleTrack() { return Arrange(kFinale, 106, {{Bed::Wind, 26, 500, 0.16f}}); }
Stereo EndingTrack() {
    return Arrange(kEnding, 107, {{Bed::Drone, 27, 38, 0.2f}, {Bed::Birds, 28, 22, 0.06f}, {Bed::Wind, 29, 600, 0.08f}});
}
Stereo CaveTrack1() { return Arrange(kCredits, 104, {{Bed::Birds, 30, 10, 0.04f}}); }

// A jungle night, the menu's after the corrupted ending: crickets, a cicada
// swelling and fading, a frog, and a warm pad moving through its chords.
const Tune kNight = {64, 4, {{48, 55, 58, 62}, {44, 51, 55, 60}, {51, 55, 58, 62}, {46, 53, 57, 62},
                             {48, 55, 58, 63}, {44, 51, 55, 58}, {41, 48, 51, 55}, {43, 50, 53, 59}},
                     0.2f, 0.2f, 0.0f, {-1}, 0, false, 0.8f, 0.75f, 0.0f};
Stereo NightJungle() {
    Loop loop = Play(kNight, 105);
    double length = loop.Length();
    Rng rng(11);
    Crickets(loop, 11, 3, 0.05f);
    // A cicada: a band of noise buzzing at 90 Hz, swelling twice per loop.
    loop.Ambience(12, [&](Rng& noise) {
        double swell = loop.Whole(2.0 / length), buzz = loop.Whole(90);
        return [=, &noise, band = Svf()](double t, float& l, float& r) mutable {
            band.Run(noise.Bipolar(), 6500, 4.0f);
            float env = std::pow(std::max(0.0f, Sin(swell * t)), 3.0f);
            float v = 0.35f * band.bp * env * (0.6f + 0.4f * Sin(buzz * t));
            l = v * 0.8f;
            r = v * 0.5f;
        };
    });
    // A frog on the left, a bird far to the right.
    for (int i = 0; i < 10; ++i) {
        double at = rng.Range(0, static_cast<float>(length));
        loop.Note(at, 0.25, -0.6f, 0.12f, FmVoice(rng.Range(180, 230), 1.5f, 4.0f, 0.05f));
        loop.Note(at + 0.18, 0.25, -0.6f, 0.1f, FmVoice(rng.Range(170, 200), 1.5f, 4.0f, 0.05f));
    }
    Birds(loop, 13, 5, 0.06f);
    return Finish(loop, kNight);
}

} // namespace

const std::vector<MusicRecipe>& MusicRecipes() {
    static const std::vector<MusicRecipe> recipes = {
        {"menu_theme.ogg", MenuTheme},     {"level_1.ogg", LevelTrack1},     {"level_2.ogg", LevelTrack2},
        {"finale.ogg", FinaleTrack},       {"ending.ogg", EndingTrack},      {"cave_track_1.ogg", CaveTrack1},
        {"night_jungle.ogg", NightJungle},
    };
    return recipes;
}
