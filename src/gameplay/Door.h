#pragma once
// A door of a button group: slides between its closed and open positions.
#include "core/Math.h"
#include "ecs/Component.h"

struct Door : Component {
    Door() { type = CDoor; }

    float MoveDist = 0;          // opening distance in door sizes; the sign gives the direction
    Vec3 closedPosition;         // transform position when the level loaded
    Vec3 openPosition;
    int32_t pressCount = 0;      // bodies standing on this group's buttons
    bool closing = true;         // last sent toward the closed position
    bool blockedClosing = false;
    bool blockedOpening = false;
    float progress = 0.1f;       // seconds since the current movement started
    int32_t Direction = 0;       // axis: 1 = x, 0 = y; other values never move
    float TimeScale = 0;         // divisor of the progress
    int32_t lastBlock = 0;       // 1 after a block while closing, 2 while opening
    bool atRest = true;          // arrived, stop sound played
};
