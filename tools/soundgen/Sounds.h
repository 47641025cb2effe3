#pragma once
#include "Synth.h"
#include <string>
#include <vector>

// One generated sound file.
struct EffectRecipe {
    const char* file;
    uint32_t seed;
    synth::Mono (*make)(synth::Rng&);
    bool loop; // seamless, no fades at the ends
};
struct MusicRecipe {
    const char* file;
    synth::Stereo (*make)();
};

const std::vector<EffectRecipe>& EffectRecipes();
const std::vector<MusicRecipe>& MusicRecipes();
