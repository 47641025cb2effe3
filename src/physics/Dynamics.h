#pragma once
#include "core/ISystem.h"

// Integrates every enabled body once per frame: acceleration, gravity, contact
// friction and axis locks, then moves its transform and collider.
class Dynamics : public ISystem {
public:
    // Longer frames integrate as this step, so a slow frame slows the world down
    // instead of letting bodies tunnel through blocks.
    static constexpr float MaxStep = 0.03333f;
    // Falling at this speed or faster gains nothing more from gravity.
    static constexpr float TerminalFallSpeed = -1000.0f;

    bool Init() override; // takes gravity and friction from the settings
    void Update(float dt) override;

    float gravity = 0;  // units per second squared, added to velocity y
    float friction = 0; // per second, applied to velocity x while in contact
};
