#pragma once
// Frame animation of a sprite: steps its frame through the texture's grid at a
// fixed rate (buttons, doors) or through a named frame sequence.
#include "ecs/Component.h"
#include <cstdint>
#include <vector>

// One step of a frame sequence.
struct FrameStep {
    int32_t frame = 0;     // cell of the texture's frame grid
    float duration = 0.1f; // seconds shown
};

struct FrameSequence {
    std::vector<FrameStep> steps;
    bool looping = false;
};

struct Animation : Component {
    Animation() { type = CAnimation; }

    int32_t frameLimit = 0;   // the sprite texture's frame count when playback started
    int32_t currentFrame = 0; // frame index, or index into the sequence
    int32_t frameCount = 0;   // steps one playback covers (7 for Play)
    float timeLeft = 0;       // seconds left on the current frame
    float frameDuration = 0;
    bool playing = false;
    bool looping = false;
    bool finished = false;    // true only during the update in which playback ended
    int32_t step = 1;         // +1 or -1
    int32_t stepsPlayed = 0;
    int32_t startFrame = 0;
    const FrameSequence* sequence = nullptr; // owned by the AnimationManager; none: frame range
};
