/*
 * Keeps a table of frame sequences by name, holding one looping entry from the start; looking up
 * an unknown name gives null.
 */
#include "render/AnimationManager.h"

AnimationManager::AnimationManager() {
    sequences["testSequence"] = {{{0, 0.1f}, {1, 0.1f}, {2, 0.1f}, {3, 0.05f}, {4, 0.05f}, {5, 0.04f},
                                  {6, 0.1f}, {7, 0.05f}},
                                 true};
}

const FrameSequence* AnimationManager::FindSequence(const std::string& name) const {
    auto it = sequences.find(name);
    return it == sequences.end() ? nullptr : &it->second;
}
