#pragma once
// Frame animation of a sprite and scrolling of its UV override.
#include "ecs/Component.h"

struct FrameSequence;

struct Animation : Component {
    Animation() { type = CAnimation; }

    int32_t frameLimit = 0;    // the texture's frame count when playback starts
    int32_t currentFrame = 0;
    int32_t frameCount = 0;    // frames one playback covers
    float timeLeft = 0;        // seconds left in the current frame
    float frameDuration = 0;
    bool playing = false;
    bool looping = false;
    bool finished = false;     // true only in the update that reached the end
    int32_t step = 1;          // +1 or -1
    int32_t stepsPlayed = 0;
    int32_t startFrame = 0;
    const FrameSequence* sequence = nullptr;
};

struct UVAnimation : Component {
    UVAnimation() { type = CUVAnimation; }

    // Rates in units per second, applied to the sprite's UV override.
    float uDeltaSize = 0;
    float vDeltaSize = 0;
    float uDeltaOffset = 0;
    float vDeltaOffset = 0;
    float time = 0; // accumulated seconds
};
