#pragma once
#include "ecs/ComponentManager.h"
#include "render/Animation.h"
#include <string>
#include <unordered_map>

// Frame animations of one room, and the named frame sequences they may play.
class AnimationManager : public ComponentManager<Animation> {
public:
    AnimationManager();

    // The sequence of that name, or null.
    const FrameSequence* FindSequence(const std::string& name) const;

    std::unordered_map<std::string, FrameSequence> sequences;
};
