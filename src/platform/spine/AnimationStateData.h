#pragma once
// Cross-fade durations: a default and directional per-pair overrides.

#include <map>
#include <string_view>
#include <utility>

namespace skel {

class Animation;
class SkeletonData;

class AnimationStateData {
public:
    explicit AnimationStateData(const SkeletonData& data) : skeletonData(data) {}

    // False when either name is not an animation of the skeleton.
    bool setMix(std::string_view from, std::string_view to, float seconds);
    void setMix(const Animation* from, const Animation* to, float seconds);
    float getMix(const Animation* from, const Animation* to) const;

    const SkeletonData& skeletonData;
    float defaultMix = 0;

private:
    std::map<std::pair<const Animation*, const Animation*>, float> m_mixes;
};

} // namespace skel
