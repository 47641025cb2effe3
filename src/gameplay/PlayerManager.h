#pragma once
// The Player records of the player and its clone. One store serves both room
// sets: the player lives in both rooms, and after a room exchange the record it
// reads must be the one it wrote.
#include "ecs/ComponentManager.h"
#include "gameplay/Player.h"

class PlayerManager : public NodeComponentManager<Player> {
public:
    Entity player = NoEntity; // set when the player is spawned
};
