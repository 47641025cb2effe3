#pragma once
// Marks a hint sprite; its group ties it to the trigger zone that shows it.
#include "ecs/Component.h"

struct Tutorial : Component {
    Tutorial() { type = CTutorial; }
};
