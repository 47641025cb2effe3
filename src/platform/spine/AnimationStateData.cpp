/*
 * Finds the fade time for an ordered pair of animations, falling back to defaultMix. Pairs are
 * matched by pointer, so the animations must outlive the table.
 */
#include "platform/spine/AnimationStateData.h"

#include "platform/spine/SkeletonData.h"

namespace skel {

bool AnimationStateData::setMix(std::string_view from, std::string_view to, float seconds) {
    const Animation* a = skeletonData.findAnimation(from);
    const Animation* b = skeletonData.findAnimation(to);
    if (!a || !b) return false;
    setMix(a, b, seconds);
    return true;
}

void AnimationStateData::setMix(const Animation* from, const Animation* to, float seconds) {
    // Setting a pair again replaces its time; the reverse pair is separate.
    m_mixes[{from, to}] = seconds;
}

float AnimationStateData::getMix(const Animation* from, const Animation* to) const {
    auto it = m_mixes.find({from, to});
    return it == m_mixes.end() ? defaultMix : it->second;
}

} // namespace skel
