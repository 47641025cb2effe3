#pragma once
// The drawing side of a room transition. On id 6 the room being entered (room
// slot 1) is drawn shifted by the offset between the rooms and the simulation
// stops; on id 13 the slots are exchanged, the room left behind is destroyed and
// id 7 starts the new room; on id 7 in gameplay the view is placed on the level
// and the simulation runs again. The render system draws by this state.
#include "core/Math.h"
#include "ecs/Observer.h"

class RoomTransition : public Listener {
public:
    void Receive(const Message& message) override;

    bool inProgress = false;
    Vec2 offset; // added to the entering room's world matrices
};
