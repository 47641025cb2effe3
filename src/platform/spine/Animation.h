#pragma once
// A named set of timelines: everything one animation keys.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/spine/Timeline.h"

namespace skel {

class Skeleton;

class Animation {
public:
    Animation(std::string animationName, std::vector<Timeline> animationTimelines, float animationDuration);

    bool hasProperty(uint64_t id) const;
    // Poses the skeleton at time; fired collects events between lastTime and time.
    void apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<const Event*>* fired, float alpha,
               MixBlend blend, MixDirection direction) const;

    std::string name;
    std::vector<Timeline> timelines;
    float duration = 0;
    std::vector<uint64_t> properties; // sorted ids of everything keyed
};

} // namespace skel
