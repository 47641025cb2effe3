// The sound effects: short mono one-shots (and two short loops), each built from
// layers of filtered noise and tuned voices with their own envelopes.
#include "Sounds.h"
#include <algorithm>

using namespace synth;

namespace {

// Calls f once per sample, in time order, with the time in seconds. The callers depend on this:
// their lambdas keep filter, phase and random state that moves on by one sample per call.
template <typename F>
Mono Render(float seconds, F f) {
    Mono s(Samples(seconds));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = f(static_cast<float>(i) / kRate);
    return s;
}

// A sine whose frequency glides exponentially from f0 to f1 over `glide` seconds.
struct Sweep {
    // The phase is summed step by step instead of computed as frequency times t, so the wave stays
    // continuous while the pitch moves. Each call to Next advances it by one sample. From 110 to
    // 55 Hz in 0.05 s, the pitch at 0.025 s is about 78 Hz; after the glide it stays at f1.
    float f0, f1, glide, phase = 0;
    float Next(float t, float ratio = 1) {
        float k = std::min(t / glide, 1.0f);
        float f = f0 * std::pow(f1 / f0, k);
        phase += kTwoPi * f / kRate;
        return std::sin(phase * ratio);
    }
};

// Footsteps: a soft heel thump, the crunch of grit under the sole, a scuff.
Mono Footstep(Rng& rng) {
    // Drawn once per sound, so pitch and grit hold for the whole step. The four footstep recipes
    // share this function and differ through the rng they are given.
    float pitch = rng.Range(0.85f, 1.15f), grit = rng.Range(1800, 3200);
    Sweep thump{110 * pitch, 55 * pitch, 0.05f};
    Svf crunch, scuff;
    float crackle = 0;
    return Render(0.22f, [&](float t) {
        float body = thump.Next(t) * Perc(t, 0.002f, 0.03f);
        crunch.Run(rng.Bipolar(), grit, 1.2f);
        // On average one sample in 250 starts a new crackle, which the factor 0.97 halves in about
        // 23 samples. Both numbers count samples, so changing kRate would change the sound.
        if (rng.Uniform() < 0.004f)
            crackle = rng.Bipolar();
        crackle *= 0.97f;
        scuff.Run(rng.Bipolar(), 700 * pitch, 0.8f);
        return 0.9f * body + 0.45f * crunch.bp * Perc(t - 0.004f, 0.003f, 0.035f) +
               0.25f * crackle * Perc(t, 0.001f, 0.06f) + 0.3f * scuff.lp * Perc(t - 0.03f, 0.02f, 0.05f);
    });
}

// Landing: a heavier thump with a dust burst.
Mono Land(Rng& rng) {
    Sweep thump{140, 42, 0.09f};
    Svf dust;
    return Render(0.4f, [&](float t) {
        dust.Run(rng.Bipolar(), 900 + 2000 * Perc(t, 0.001f, 0.05f), 0.9f);
        return thump.Next(t) * Perc(t, 0.002f, 0.07f) + 0.6f * dust.lp * Perc(t, 0.003f, 0.09f);
    });
}

// A box on the floor: a low thud and the ring of wooden panels.
Mono BoxLand(Rng& rng) {
    Sweep thud{95, 38, 0.12f};
    // Here the ratio field holds a frequency in Hz, not a multiple of a base pitch. The higher a
    // partial, the shorter its decay: 90 ms at 180 Hz, 25 ms at 1190 Hz.
    const Partial wood[] = {{180, 0.5f, 0.09f}, {413, 0.35f, 0.06f}, {731, 0.25f, 0.04f}, {1190, 0.15f, 0.025f}};
    Svf knock;
    return Render(0.55f, [&](float t) {
        float ring = 0;
        for (const Partial& p : wood)
            ring += p.level * std::sin(kTwoPi * p.ratio * t) * Perc(t, 0.001f, p.decay);
        knock.Run(rng.Bipolar(), 1500, 0.7f);
        return thud.Next(t) * Perc(t, 0.002f, 0.1f) + 0.6f * ring + 0.5f * knock.lp * Perc(t, 0.001f, 0.03f);
    });
}

// Pushing: grains of a scrape across the floor, rising and falling.
Mono PushBox(Rng& rng) {
    Svf scrape, rumble;
    float grain = 0;
    return Render(0.45f, [&](float t) {
        // A new grain replaces the old value instead of adding to it, so grain never exceeds 1.
        // One comes about every 100 samples, while the decay takes some 460 to halve it, so the
        // scrape stays rough without gaps.
        if (rng.Uniform() < 0.01f)
            grain = rng.Range(0.3f, 1.0f);
        grain *= 0.9985f;
        scrape.Run(rng.Bipolar(), 650 + 200 * std::sin(kTwoPi * 3 * t), 2.0f);
        rumble.Run(rng.Bipolar(), 160, 0.7f);
        // Half a sine over the whole sound, zero at both ends; 0.45 has to equal the length given
        // to Render.
        float shape = std::sin(kPi * t / 0.45f);
        return shape * (0.8f * scrape.bp * (0.4f + grain) + 0.7f * rumble.lp);
    });
}

// Tuned sweeps with harmonics, for the jump and the clone's arrivals and exits.
struct SweepSpec {
    // The recipes below fill this by position, so the field order must stay. A partial's ratio
    // multiplies the gliding pitch and its decay multiplies the decay here.
    float seconds, f0, f1, glide, decay, air;
    std::vector<Partial> partials;
};
Mono TunedSweep(Rng& rng, const SweepSpec& spec) {
    Sweep base{spec.f0, spec.f1, spec.glide};
    Svf whoosh;
    return Render(spec.seconds, [&](float t) {
        // The glide is worked out here because the noise filter needs f as well, and because all
        // partials must read one phase. Calling base.Next for each partial would advance the phase
        // several times per sample.
        float k = std::min(t / spec.glide, 1.0f);
        float f = spec.f0 * std::pow(spec.f1 / spec.f0, k);
        base.phase += kTwoPi * f / kRate;
        float v = 0;
        for (const Partial& p : spec.partials)
            v += p.level * std::sin(base.phase * p.ratio) * Perc(t, 0.004f, spec.decay * p.decay);
        whoosh.Run(rng.Bipolar(), f * 3, 1.5f);
        return v + spec.air * whoosh.bp * Perc(t, 0.01f, spec.decay);
    });
}

Mono Jump(Rng& rng) {
    return TunedSweep(rng, {0.3f, 210, 560, 0.12f, 0.09f, 0.3f, {{1, 1, 1}, {2, 0.3f, 0.7f}, {3, 0.2f, 0.5f}}});
}
Mono CloneSpawn(Rng& rng) {
    // Ratios such as 2.01 lie just off the whole number, so the partials drift against each other:
    // at 900 Hz, 2.01 is 9 Hz above the exact octave.
    Mono s = TunedSweep(rng, {0.7f, 180, 900, 0.45f, 0.3f, 0.25f,
                              {{1, 1, 1}, {1.5f, 0.4f, 1}, {2.01f, 0.5f, 0.8f}, {3, 0.25f, 0.6f}, {4.02f, 0.15f, 0.5f}}});
    // It must be as long as s, since the loop below indexes both with the same i. With air at 0
    // the noise is silent but still draws from rng.
    Mono shimmer = TunedSweep(rng, {0.7f, 1800, 3600, 0.5f, 0.2f, 0, {{1, 0.2f, 1}}});
    for (size_t i = 0; i < s.size(); ++i)
        s[i] += shimmer[i] * std::sin(kTwoPi * 11 * i / kRate);
    return s;
}
Mono CloneDespawn(Rng& rng) {
    return TunedSweep(rng, {0.55f, 760, 140, 0.4f, 0.18f, 0.3f, {{1, 1, 1}, {2, 0.45f, 0.8f}, {3.01f, 0.2f, 0.6f}}});
}
Mono RetrieveClone(Rng& rng) {
    return TunedSweep(rng, {0.35f, 520, 1560, 0.15f, 0.08f, 0.15f, {{1, 1, 1}, {2, 0.4f, 0.7f}, {4, 0.2f, 0.5f}}});
}

// FM: modulator at ratio x carrier, index decaying with the note.
float Fm(float t, float f, float ratio, float index, float indexDecay) {
    // The modulation fades on its own envelope, so the tone can start bright and end close to a
    // plain sine. The phase is f times t, so f should stay fixed during a note.
    float mod = index * Perc(t, 0.0005f, indexDecay) * std::sin(kTwoPi * f * ratio * t);
    return std::sin(kTwoPi * f * t + mod);
}

Mono Swap(Rng& rng) {
    // The two sweeps mirror each other and cross at 600 Hz after 0.15 s. They must have equal
    // lengths, because the mixing loop checks the index against up alone.
    Mono up = TunedSweep(rng, {0.4f, 300, 1200, 0.3f, 0.15f, 0.2f, {{1, 1, 1}, {2, 0.3f, 0.7f}}});
    Mono down = TunedSweep(rng, {0.4f, 1200, 300, 0.3f, 0.15f, 0, {{1, 1, 1}, {3, 0.2f, 0.5f}}});
    Mono s(Samples(0.9f));
    for (size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        // The bell comes in at 0.3 s, just as both glides arrive at their end pitch.
        float bell = 0.6f * Fm(t - 0.3f, Midi(84), 3.5f, 3, 0.15f) * Perc(t - 0.3f, 0.002f, 0.25f);
        s[i] = (i < up.size() ? 0.6f * (up[i] + down[i]) : 0) + bell;
    }
    return s;
}

// Failures: a buzzy falling tone with a puff.
Mono Fail(Rng& rng, float f0) {
    Svf puff;
    float phase = 0;
    return Render(0.4f, [&](float t) {
        // The pitch falls an octave every 0.3 s without a floor: 520 Hz is at 260 after 0.3 s and
        // near 206 at the end.
        float f = f0 * std::pow(0.5f, t / 0.3f);
        phase += kTwoPi * f / kRate;
        float buzz = std::sin(phase + 2.5f * std::sin(phase * 1.5f));
        puff.Run(rng.Bipolar(), 1200, 0.8f);
        return 0.8f * buzz * Perc(t, 0.005f, 0.12f) + 0.5f * puff.lp * Perc(t, 0.002f, 0.04f);
    });
}
Mono ShootFail(Rng& rng) { return Fail(rng, 520); }
Mono SwapFail(Rng& rng) { return Fail(rng, 390); }

Mono CloneWall(Rng& rng) {
    Sweep thud{200, 70, 0.1f};
    Svf zap;
    return Render(0.35f, [&](float t) {
        // The filter falls from 2800 Hz towards 300 and is near 1420 after 0.1 s.
        zap.Run(rng.Bipolar(), 2500 * std::exp(-t * 8) + 300, 3);
        return thud.Next(t) * Perc(t, 0.002f, 0.08f) + 0.5f * zap.bp * Perc(t, 0.001f, 0.1f);
    });
}

// Shots: fast FM zaps.
Mono Shot(Rng& rng, float f0, float f1, float wobble) {
    Sweep zap{f0, f1, 0.18f};
    return Render(0.3f, [&](float t) {
        float v = zap.Next(t) + 0.5f * zap.Next(0, 2.0f) * std::sin(kTwoPi * wobble * t);
        return 0.7f * v * Perc(t, 0.002f, 0.08f) + 0.15f * rng.Bipolar() * Perc(t, 0.001f, 0.01f);
    });
}
Mono ProjectShot(Rng& rng) { return Shot(rng, 1400, 280, 30); }
Mono TransferShot(Rng& rng) { return Shot(rng, 500, 1300, 18); }

// Loops: everything periodic in the loop's length.
Mono AimingHum(Rng& rng) {
    // Each tone must complete whole cycles in the loop so that the end meets the start. In 2 s,
    // 330.5 Hz makes 661 cycles and the lfo makes 2; a frequency therefore has to be a multiple of
    // 0.5 Hz.
    const float seconds = 2.0f;
    return Render(seconds, [&](float t) {
        float lfo = 0.5f + 0.5f * std::sin(kTwoPi * 2 * t / seconds);
        float v = std::sin(kTwoPi * 110 * t) + 0.5f * std::sin(kTwoPi * 220 * t + lfo) +
                  0.25f * std::sin(kTwoPi * 330.5f * t) * lfo + 0.05f * rng.Bipolar();
        return 0.5f * v;
    });
}
Mono DoorGrind(Rng& rng) {
    const float seconds = 2.0f;
    // The filters are captured by value and change on every call, which is why the lambda is
    // mutable. The 0.2 s beyond the loop is material for the cross-fade.
    Mono s = Render(seconds + 0.2f, [&, grind = Svf(), rumble = Svf()](float t) mutable {
        rumble.Run(rng.Bipolar(), 140, 0.9f);
        // Both modulations complete whole cycles per loop, 3 here and 14 for the judder, so the
        // extra tail is in step with the start it is blended into.
        grind.Run(rng.Bipolar(), 420 + 120 * std::sin(kTwoPi * 3 * t / seconds), 3);
        float judder = 0.7f + 0.3f * std::sin(kTwoPi * 14 * t / seconds);
        return 1.2f * rumble.lp + 0.5f * grind.bp * judder;
    });
    // Cross-fade the extra tail into the start: the filters' warm-up disappears.
    size_t n = Samples(seconds), fade = s.size() - n;
    // At i = 0 the result is s[n], the sample that followed s[n - 1], so the jump from the loop's
    // end to its start is seamless. The weight then moves linearly to the start's own samples.
    for (size_t i = 0; i < fade; ++i) {
        float k = static_cast<float>(i) / fade;
        s[i] = s[i] * k + s[n + i] * (1 - k);
    }
    s.resize(n);
    return s;
}

Mono WallStop(Rng& rng) {
    Sweep thud{75, 32, 0.2f};
    Svf grit;
    return Render(0.7f, [&](float t) {
        grit.Run(rng.Bipolar(), 500, 0.7f);
        return thud.Next(t) * Perc(t, 0.002f, 0.16f) + 0.7f * grit.lp * Perc(t, 0.002f, 0.08f);
    });
}

Mono Button(Rng& rng, float f) {
    return Render(0.15f, [&](float t) {
        return 0.7f * Fm(t, f, 2.0f, 1.5f, 0.02f) * Perc(t, 0.0005f, 0.025f) + 0.5f * rng.Bipolar() * Perc(t, 0.0002f, 0.004f);
    });
}
Mono ButtonPress(Rng& rng) { return Button(rng, 780); }
Mono ButtonLetGo(Rng& rng) { return Button(rng, 1040); }

// Water: a band of noise sweeping down, then bubbles rising.
Mono Splash(Rng& rng) {
    Svf wash;
    struct Bubble {
        float at, f;
    };
    // The bubbles are drawn before rendering so that each keeps its start time and pitch for all
    // samples.
    std::vector<Bubble> bubbles;
    for (int i = 0; i < 14; ++i)
        bubbles.push_back({rng.Range(0.05f, 0.7f), rng.Range(500, 1400)});
    return Render(0.9f, [&](float t) {
        wash.Run(rng.Bipolar(), 4000 * std::exp(-t * 4) + 300, 0.7f);
        float v = wash.lp * Perc(t, 0.005f, 0.18f);
        for (const Bubble& b : bubbles) {
            float u = t - b.at;
            // Each bubble lasts 60 ms, and the latest start of 0.7 s ends well before 0.9. The
            // factor 1 + 6u makes the pitch f * (1 + 12u), so a 1000 Hz bubble rises to 1720 Hz.
            if (u > 0 && u < 0.06f)
                v += 0.25f * std::sin(kTwoPi * b.f * u * (1 + 6 * u)) * Perc(u, 0.002f, 0.015f);
        }
        return v;
    });
}

// A glitch: bit-crushed bursts that stutter.
Mono Twitch(Rng& rng) {
    float held = 0;
    return Render(0.45f, [&](float t) {
        // Time is cut into 25 ms slices, and the formula repeats off, on, on, off, on. Slice 0
        // gives 3 and is silent, slice 1 gives 10 % 5 = 0 and sounds.
        int slice = static_cast<int>(t * 40);
        bool on = (slice * 7 + 3) % 5 < 3;
        // A value is held between updates, which lowers the effective sample rate, and is rounded
        // to quarters: 0.6 becomes 0.5. The tone changes sign with every slice.
        if (static_cast<int>(t * kRate) % 6 == 0)
            held = std::round((0.6f * rng.Bipolar() + 0.6f * std::sin(kTwoPi * 160 * t) * (slice % 2 ? 1 : -1)) * 4) / 4;
        return on ? held * Perc(t, 0.002f, 0.2f) : 0.0f;
    });
}

// Chords of additive voices for the stings.
float Pad(float t, float f, float length) {
    // Six harmonics fall off as 1 / h^1.6, the second at about 0.33. Each is stretched slightly,
    // the sixth by 0.9 percent, so the chord is not perfectly still.
    float v = 0;
    for (int h = 1; h <= 6; ++h)
        v += std::sin(kTwoPi * f * h * t * (1 + 0.0015f * h)) / std::pow(static_cast<float>(h), 1.6f);
    return v * Adsr(t, length, 0.4f, 0.3f, 0.7f, 0.8f);
}

Mono Fusion(Rng& rng) {
    Mono s = Render(2.8f, [&](float t) {
        // rise goes from 1 to about 1.41 over the sound. Pad multiplies the frequency by t, so the
        // heard pitch climbs further, to about 1.9 times the note at the end.
        float rise = std::pow(2.0f, t / 2.8f * 0.5f);
        float v = 0;
        for (float note : {50.0f, 57.0f, 62.0f, 65.0f})
            v += Pad(t, Midi(note) * rise, 1.8f);
        return v + 0.1f * rng.Bipolar() * Perc(t - 2.0f, 0.3f, 0.2f);
    });
    return s;
}

float Bell(float t, float f, float decay) { return Fm(t, f, 3.5f, 2.5f, decay * 0.6f) * Perc(t, 0.001f, decay); }

Mono Gauntlet(Rng& rng) {
    return Render(2.2f, [&](float t) {
        float v = 0;
        // MIDI note numbers of a rising C major arpeggio. The notes enter 90 ms apart, the last at
        // 0.36 s, over a pad an octave below the first.
        const float notes[] = {72, 76, 79, 84, 88};
        for (int i = 0; i < 5; ++i)
            v += Bell(t - i * 0.09f, Midi(notes[i]), 0.6f) * 0.5f;
        return v + 0.5f * Pad(t, Midi(60), 1.0f) + 0.02f * rng.Bipolar() * Perc(t, 0.3f, 0.4f);
    });
}

Mono LogoSting(Rng& rng) {
    Sweep boom{90, 40, 0.4f};
    return Render(2.8f, [&](float t) {
        float v = 1.2f * boom.Next(t) * Perc(t, 0.005f, 0.35f);
        for (float note : {60.0f, 67.0f, 71.0f, 76.0f})
            v += 0.45f * Bell(t - 0.05f, Midi(note), 1.2f);
        v += 0.3f * Pad(t, Midi(48), 1.2f);
        v += 0.03f * rng.Bipolar() * Perc(t, 0.4f, 0.5f) * std::sin(kTwoPi * 6000 * t);
        return v;
    });
}

// A marimba: a struck bar's partials (1, 3.9, 9.2), the upper ones short.
Mono Marimba(Rng& rng, float f, float seconds) {
    const Partial bar[] = {{1, 1, 1}, {3.93f, 0.35f, 0.25f}, {9.2f, 0.12f, 0.08f}};
    return Render(seconds, [&](float t) {
        // The decay shrinks as the pitch rises, as with shorter bars: the fundamental gets 0.18 s
        // at 440 Hz and 0.09 s at 880 Hz.
        float v = 0;
        for (const Partial& p : bar)
            v += p.level * std::sin(kTwoPi * f * p.ratio * t) * Perc(t, 0.0008f, 0.09f * p.decay * 440 / f * 2);
        return v + 0.05f * rng.Bipolar() * Perc(t, 0.0002f, 0.002f);
    });
}
Mono UiPress(Rng& rng) { return Marimba(rng, Midi(76), 0.3f); }
Mono UiHighlight(Rng& rng) { return Marimba(rng, Midi(88), 0.15f); }

// Paper: bursts of bright noise, each a small swell, drifting in colour.
Mono Page(Rng& rng, bool forward) {
    Svf paper, body;
    std::vector<float> grains;
    for (int i = 0; i < 9; ++i)
        grains.push_back(rng.Range(0.0f, 0.32f));
    return Render(0.5f, [&](float t) {
        float k = t / 0.5f, colour = forward ? 2500 + 3500 * k : 6000 - 3500 * k;
        paper.Run(rng.Bipolar(), colour, 1.1f);
        body.Run(rng.Bipolar(), 900, 0.7f);
        float amp = 0;
        for (float g : grains)
            amp += Perc(t - g, 0.012f, 0.03f);
        // The swell is over before the sound ends: k * 1.3 reaches 1 at about 0.385 s, and the cap
        // holds the sine at zero from there on.
        float swell = std::sin(kPi * std::min(k * 1.3f, 1.0f));
        return (0.9f * paper.bp + 0.25f * body.lp) * (0.3f * swell + amp);
    });
}
Mono PageForward(Rng& rng) { return Page(rng, true); }
Mono PageBackward(Rng& rng) { return Page(rng, false); }

Mono NewGame(Rng& rng) {
    Mono page = Page(rng, true);
    Mono s = Render(1.8f, [&](float t) {
        float v = 0;
        for (float note : {57.0f, 64.0f, 69.0f, 72.0f})
            v += 0.35f * Pad(t - 0.2f, Midi(note), 0.8f);
        return v + 0.3f * Bell(t - 0.2f, Midi(81), 0.8f);
    });
    // The loop runs over the page sound, which at 0.5 s is shorter than the 1.8 s chord, so s is
    // never indexed past its end.
    for (size_t i = 0; i < page.size(); ++i)
        s[i] += page[i];
    return s;
}

} // namespace

const std::vector<EffectRecipe>& EffectRecipes() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The last field is true just for the two sounds made to join end to start.
    static const std::vector<EffectRecipe> recipes = {
        {"footstep_1.wav", 11, Footstep, false}, {"footstep_2.wav", 12, Footstep, false},
        {"footstep_3.wav", 13, Footstep, false}, {"footstep_4.wav", 14, Footstep, false},
        {"jump.wav", 1, Jump, false},            {"land.wav", 2, Land, false},
        {"box_land.wav", 3, BoxLand, false},      {"push_box.wav", 4, PushBox, false},
        {"clone_spawn.wav", 5, CloneSpawn, false}, {"clone_despawn.wav", 6, CloneDespawn, false},
        {"clone_retrieve.wav", 7, RetrieveClone, false}, {"swap.wav", 8, Swap, false},
        {"fail_shoot.wav", 9, ShootFail, false},  {"fail_swap.wav", 10, SwapFail, false},
        {"clone_wall.wav", 15, CloneWall, false}, {"aiming_loop.wav", 16, AimingHum, true},
        {"shot_project.wav", 17, ProjectShot, false}, {"shot_transfer.wav", 18, TransferShot, false},
        {"door_move_loop.wav", 19, DoorGrind, true}, {"wall_stop.wav", 20, WallStop, false},
        {"button_press.wav", 21, ButtonPress, false}, {"button_release.wav", 22, ButtonLetGo, false},
        {"splash.wav", 23, Splash, false},        {"twitch.wav", 24, Twitch, false},
        {"fusion.wav", 25, Fusion, false},        {"gauntlet.wav", 26, Gauntlet, false},
        {"logo_sting.wav", 27, LogoSting, false}, {"ui_press.wav", 28, UiPress, false},
        {"ui_highlight.wav", 29, UiHighlight, false}, {"page_forward.wav", 30, PageForward, false},
        {"page_backward.wav", 31, PageBackward, false}, {"new_game.wav", 32, NewGame, false},
    };
    return recipes;
}
