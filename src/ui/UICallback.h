#pragma once
#include "ecs/Component.h"

// One action of a menu element, held in one of its selectable's four slots
// (press, hoverEnter, hoverExit, slide). It knows its owner, the element's
// entity, written when the selectable takes it.
class UICallback {
public:
    virtual ~UICallback() = default;
    // Left or right on the element (-1 or +1); most actions ignore it.
    virtual void Step(int direction) {}
    virtual void Invoke() = 0;

    Entity owner = NoEntity;
};
