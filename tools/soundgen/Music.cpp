// The music: loops of 27 to 32 seconds, each a chord progression played by a few
// synth voices (additive pads, struck bars, FM bells and plucks, bass, soft drums)
// plus, for the cave and the jungle night, layers of ambience. Notes are written
// with wrapping indices, so a note's tail at the end sounds again at the start.
#include "Sounds.h"
#include <algorithm>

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
auto DripVoice(float f) {
    return [=](float t) { return Sin(f * t * (1 + 12 * t)) * Perc(t, 0.001f, 0.03f); };
}

// A progression played the same way by every tune: pads, bass, an arpeggio.
struct Tune {
    float bpm;
    int beatsPerBar;
    std::vector<std::vector<float>> chords; // one per bar, lowest note first (midi)
    float padLevel, bassLevel, arpLevel;
    std::vector<int> arpPattern;            // chord-tone indices per eighth; -1 rests
    int arpVoice;                           // 0 mallet, 1 pluck, 2 bell
    bool drums;
    float reverbWet, delayBeats, delayWet;
};

Loop Play(const Tune& tune, uint32_t seed) {
    Rng rng(seed);
    Loop loop(tune.bpm, tune.beatsPerBar * static_cast<int>(tune.chords.size()));
    for (size_t bar = 0; bar < tune.chords.size(); ++bar) {
        const auto& chord = tune.chords[bar];
        double start = loop.Beat(bar * tune.beatsPerBar), length = loop.Beat(tune.beatsPerBar);
        for (size_t i = 0; i < chord.size(); ++i) {
            float f = Midi(chord[i] + 12);
            float pan = -0.6f + 1.2f * i / std::max<size_t>(1, chord.size() - 1);
            loop.Note(start, length + 1.6, pan, tune.padLevel, PadVoice(f, length, 0.0f));
            loop.Note(start, length + 1.6, -pan, tune.padLevel * 0.6f, PadVoice(f, length, 0.004f));
        }
        float root = Midi(chord[0] - 12);
        for (int beat = 0; beat < tune.beatsPerBar; beat += 2)
            loop.Note(start + loop.Beat(beat), loop.Beat(2), 0, tune.bassLevel, BassVoice(root, loop.Beat(1.6)));
        for (size_t step = 0; step < static_cast<size_t>(tune.beatsPerBar * 2); ++step) {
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
        if (tune.drums) {
            for (int beat = 0; beat < tune.beatsPerBar; ++beat) {
                if (beat % 2 == 0)
                    loop.Note(start + loop.Beat(beat), 0.5, 0, 0.5f, KickVoice());
                for (int half = 0; half < 2; ++half)
                    loop.Note(start + loop.Beat(beat + half * 0.5), 0.1, 0.3f, half ? 0.12f : 0.07f,
                              HatVoice(rng.Next(), 0.025f));
            }
        }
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

// Chords as midi notes; 57 = A3.
const Tune kMenu = {70, 4,
                    {{57, 60, 64, 71}, {53, 57, 60, 64}, {48, 55, 59, 64}, {55, 59, 62, 64},
                     {57, 60, 64, 67}, {53, 57, 60, 67}, {48, 52, 55, 59}, {55, 59, 62, 66}},
                    0.22f, 0.35f, 0.3f, {0, 2, 1, 3, 2, 1, 3, -1}, 0, false, 0.9f, 0.75f, 0.25f};
const Tune kLevel1 = {96, 4,
                      {{52, 55, 59}, {48, 52, 55}, {55, 59, 62}, {50, 54, 57},
                       {52, 55, 59}, {48, 52, 55}, {55, 59, 62}, {50, 54, 57},
                       {45, 48, 52}, {48, 52, 55}, {50, 54, 57}, {47, 50, 54}},
                      0.12f, 0.45f, 0.32f, {0, 1, 2, 1, 3, 2, 1, 2}, 1, true, 0.5f, 0.75f, 0.2f};
const Tune kLevel2 = {84, 4,
                      {{50, 53, 57}, {46, 50, 53}, {53, 57, 60}, {48, 52, 55}, {50, 53, 57},
                       {43, 46, 50}, {46, 50, 53}, {45, 49, 52}, {50, 53, 57}, {45, 49, 52}},
                      0.16f, 0.4f, 0.28f, {0, -1, 2, 1, -1, 3, 2, -1}, 2, false, 0.7f, 1.5f, 0.3f};

Stereo MenuTheme() {
    Loop loop = Play(kMenu, 101);
    return Finish(loop, kMenu);
}
Stereo LevelTrack1() {
    Loop loop = Play(kLevel1, 102);
    return Finish(loop, kLevel1);
}
Stereo LevelTrack2() {
    Loop loop = Play(kLevel2, 103);
    return Finish(loop, kLevel2);
}

// The cave: a D drone breathing slowly, wind in the tunnels, water dripping into
// pools, now and then a far bell over a dark pad.
const Tune kCave = {60, 4, {{50, 57, 60}, {46, 53, 57}, {50, 57, 62}, {43, 50, 58},
                            {50, 57, 60}, {46, 53, 57}, {48, 55, 60}, {45, 52, 57}},
                    0.1f, 0.0f, 0.0f, {-1}, 0, false, 0.95f, 0.75f, 0.35f};
Stereo CaveTrack1() {
    Loop loop = Play(kCave, 104);
    double length = loop.Length();
    loop.Ambience(7, [&](Rng&) {
        double d1 = loop.Whole(Midi(38)), d2 = loop.Whole(Midi(45)), d3 = loop.Whole(Midi(50) * 1.002);
        double breath = loop.Whole(1.0 / 8), shimmer = loop.Whole(1.0 / 4);
        return [=](double t, float& l, float& r) {
            float swell = 0.7f + 0.3f * Sin(breath * t);
            float v = swell * (0.5f * Sin(d1 * t) + 0.25f * Sin(d2 * t) + 0.12f * Sin(2 * d1 * t));
            float w = 0.1f * Sin(d3 * t) * (0.5f + 0.5f * Sin(shimmer * t));
            l = 0.3f * (v + w);
            r = 0.3f * (v - w);
        };
    });
    loop.Ambience(8, [&](Rng& rng) {
        double gust = loop.Whole(1.0 / 16);
        return [=, &rng, a = Svf(), b = Svf()](double t, float& l, float& r) mutable {
            float cutoff = 250 + 200 * Sin(gust * t);
            a.Run(rng.Bipolar(), cutoff, 1.5f);
            b.Run(rng.Bipolar(), cutoff * 1.3f, 1.5f);
            l = 0.5f * a.bp;
            r = 0.5f * b.bp;
        };
    });
    Rng rng(9);
    for (int i = 0; i < 42; ++i)
        loop.Note(rng.Range(0, static_cast<float>(length)), 0.2, rng.Range(-0.8f, 0.8f), rng.Range(0.08f, 0.2f),
                  DripVoice(rng.Range(700, 1500)));
    const float pentatonic[] = {74, 77, 79, 81, 84, 86};
    for (int i = 0; i < 7; ++i)
        loop.Note(rng.Range(0, static_cast<float>(length)), 3.0, rng.Range(-0.6f, 0.6f), 0.1f,
                  FmVoice(Midi(pentatonic[rng.Next() % 6]), 3.5f, 1.5f, 1.2f));
    return Finish(loop, kCave);
}

// A jungle night: crickets in trills, a cicada swelling and fading, a frog, and a
// warm pad moving through its chords.
const Tune kNight = {64, 4, {{48, 55, 58, 62}, {44, 51, 55, 60}, {51, 55, 58, 62}, {46, 53, 57, 62},
                             {48, 55, 58, 63}, {44, 51, 55, 58}, {41, 48, 51, 55}, {43, 50, 53, 59}},
                     0.2f, 0.2f, 0.0f, {-1}, 0, false, 0.8f, 0.75f, 0.0f};
Stereo NightJungle() {
    Loop loop = Play(kNight, 105);
    double length = loop.Length();
    Rng rng(11);
    // Crickets: bursts of three pulses of a high tone, each cricket its own pitch.
    for (int cricket = 0; cricket < 3; ++cricket) {
        float f = rng.Range(4200, 5200), pan = rng.Range(-0.9f, 0.9f), rate = rng.Range(1.6f, 2.4f);
        for (double t = rng.Range(0, 0.5f); t < length; t += 1.0 / rate) {
            if (rng.Uniform() < 0.15f)
                continue; // a breath
            loop.Note(t, 0.12, pan, 0.05f, [=](float u) {
                float pulses = std::max(0.0f, Sin(30 * u - 0.25));
                return Sin(f * u) * pulses * pulses * (u < 0.1f ? 1.0f : 0.0f);
            });
        }
    }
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
    for (int i = 0; i < 5; ++i) {
        double at = rng.Range(0, static_cast<float>(length));
        float f = rng.Range(2200, 3000);
        loop.Note(at, 0.4, 0.7f, 0.06f, [=](float u) { return Sin(f * u * (1 + 0.6f * u)) * Perc(u, 0.01f, 0.08f); });
    }
    return Finish(loop, kNight);
}

} // namespace

const std::vector<MusicRecipe>& MusicRecipes() {
    static const std::vector<MusicRecipe> recipes = {
        {"menu_theme.ogg", MenuTheme},   {"level_1.ogg", LevelTrack1}, {"level_2.ogg", LevelTrack2},
        {"cave_track_1.ogg", CaveTrack1}, {"night_jungle.ogg", NightJungle},
    };
    return recipes;
}
