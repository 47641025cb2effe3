#pragma once
// The player character and its clone share this record; `original` tells them apart.
#include "ecs/Component.h"
#include <string>

enum PlayerState : int32_t {
    IdleStart = 0, Idle = 1, RunStart = 2, Run = 3, JumpStart = 4, Jump = 5, FallStart = 6, Fall = 7,
    LandStart = 8, Land = 9, Spawned = 12, ProjectStart = 14, Project = 15, PushStart = 18, Push = 19,
    PullStart = 20, Pull = 21, GrabIdleStart = 22, GrabIdle = 23, RunBackwardsStart = 24, RunBackwards = 25,
};

struct Player : Component {
    Player() { type = CPlayer; }

    float RunSpeed = 0;        // units per second while a direction is held
    float JumpSpeed = 0;       // vertical speed a jump gives
    float ProjectileSpeed = 0; // speed of the clone and transfer shots
    bool original = true;      // false for the clone
    bool dead = false;
    bool facingRight = false;
    Entity projectile = NoEntity;
    Entity clone = NoEntity;
    Entity beam = NoEntity;
    Entity flare = NoEntity;
    int32_t grabCounter = 0;   // frames left before a grabbed box is let go
    Entity grabbedBox = NoEntity;
    std::string WalkSound;
    std::string LandSound;     // read and kept, not played
    std::string JumpSound;
    std::string DamageSound;
    std::string DeathSound;
    std::string ProjectSound;
    std::string TransferSound;
    int32_t state = IdleStart; // a PlayerState
};
