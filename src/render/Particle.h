#pragma once
#include "core/Math.h"
#include "ecs/Transform.h"

// One element of the shared particle pool.
struct Particle {
    Transform transform;       // position, z, scale (the size), rotation; drawn with its world matrix
    Vec2 velocity;
    Vec2 acceleration;         // beam wave: y holds the particle's wave offset
    Mat4 lightMatrix;          // scale of its light quad
    float startAlpha = 0;      // percent
    float alpha = 0;           // percent
    float wave[2] = {0, 0};    // beam wave: phase, distance; pedestal: sideways radii
    float lifeRemaining = 0;   // seconds
    float lifeTotal = 0;
    bool alive = false;
    bool assigned = false;     // belongs to an emitter's list
};
