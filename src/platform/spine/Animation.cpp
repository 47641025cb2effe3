/*
 * Runs a list of timelines over a skeleton in their stored order, and keeps the property ids they
 * key so that a caller can ask whether this animation touches a given property.
 */
#include "platform/spine/Animation.h"

#include <algorithm>
#include <cmath>

namespace skel {

Animation::Animation(std::string animationName, std::vector<Timeline> animationTimelines, float animationDuration)
    : name(std::move(animationName)), timelines(std::move(animationTimelines)), duration(animationDuration) {
    for (const Timeline& t : timelines) t.propertyIds(properties);
    // unique() drops only neighbouring repeats, and binary_search() in hasProperty() needs the
    // same order.
    std::sort(properties.begin(), properties.end());
    properties.erase(std::unique(properties.begin(), properties.end()), properties.end());
}

bool Animation::hasProperty(uint64_t id) const { return std::binary_search(properties.begin(), properties.end(), id); }

void Animation::apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<const Event*>* fired,
                      float alpha, MixBlend blend, MixDirection direction) const {
    if (loop && duration != 0) {
        // With a duration of 2, a looped time of 5 becomes 1.
        time = std::fmod(time, duration);
        if (lastTime > 0) lastTime = std::fmod(lastTime, duration);
    }
    for (const Timeline& t : timelines) t.apply(skeleton, lastTime, time, fired, alpha, blend, direction);
}

} // namespace skel
