/*
 * Looks up the parts of a skeleton by name. Lists of plain structs go through indexByName and
 * yield an index; skins and animations sit behind owning pointers and yield the object itself. The
 * search is linear, and the first match wins when names repeat.
 */
#include "platform/spine/SkeletonData.h"

#include "platform/spine/Animation.h"

namespace skel {

// Defined here, where Animation is a complete type: the header only declares it, and destroying
// the vector of unique_ptr needs the full definition.
SkeletonData::SkeletonData() = default;
SkeletonData::~SkeletonData() = default;

namespace {
template <class Vec>
int indexByName(const Vec& items, std::string_view name) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return int(i);
    return -1;
}
} // namespace

int SkeletonData::findBone(std::string_view name) const { return indexByName(bones, name); }
int SkeletonData::findSlot(std::string_view name) const { return indexByName(slots, name); }
int SkeletonData::findEvent(std::string_view name) const { return indexByName(events, name); }
int SkeletonData::findIkConstraint(std::string_view name) const { return indexByName(ikConstraints, name); }
int SkeletonData::findTransformConstraint(std::string_view name) const { return indexByName(transformConstraints, name); }
int SkeletonData::findPathConstraint(std::string_view name) const { return indexByName(pathConstraints, name); }
int SkeletonData::findPhysicsConstraint(std::string_view name) const { return indexByName(physicsConstraints, name); }

Skin* SkeletonData::findSkin(std::string_view name) const {
    for (auto& s : skins)
        if (s->name == name) return s.get();
    return nullptr;
}

Animation* SkeletonData::findAnimation(std::string_view name) const {
    for (auto& a : animations)
        if (a->name == name) return a.get();
    return nullptr;
}

} // namespace skel
