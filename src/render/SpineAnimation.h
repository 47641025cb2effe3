#pragma once
// A skeletal animation instance. The runtime objects (skeleton, animation state)
// are made by the skeleton runtime from the named data set when the component is
// built; content fills the name and the mixing time.
#include "ecs/Component.h"
#include <string>

struct Mesh;

struct SpineAnimation : Component {
    SpineAnimation() { type = CSpineAnimation; }

    float timeScale = 1.0f;    // animation time advances by dt x timeScale
    float defaultMix = 0.5f;   // cross-fade seconds between animations
    bool usesMixes = true;     // a cross-fade table is built from the data set
    Mesh* mesh = nullptr;      // the dynamic mesh named after the skeleton
    std::string skeletonName;  // "dataName"
};
