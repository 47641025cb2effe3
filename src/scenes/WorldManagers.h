#pragma once
// Which manager serves each component type: one list, so a new component type
// is added in one place. The world itself knows the managers only by interface.
#include "ecs/World.h"

void CreateWorldManagers(World& world);

// A world with every manager the game gives it (tests, tools and benchmarks
// that build a world of their own instead of starting the engine).
struct GameWorld : World {
    GameWorld() { CreateWorldManagers(*this); }
};
