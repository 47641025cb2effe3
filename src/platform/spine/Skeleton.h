#pragma once
// One posable instance of a SkeletonData: bones, slots, constraints, draw
// order, skin, and the root placement the game writes (x, y, scaleX, scaleY;
// a negative scaleX mirrors the character).
//
// The world update runs the update cache: bones parents first, each
// constraint after the bones it reads and before the descendants of the bones
// it moves, constraints in their `order`. It is rebuilt when the skin changes,
// since skins switch skin-required bones and constraints on and off.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/spine/Bone.h"
#include "platform/spine/IkConstraint.h"
#include "platform/spine/PathConstraint.h"
#include "platform/spine/PhysicsConstraint.h"
#include "platform/spine/Slot.h"
#include "platform/spine/TransformConstraint.h"

namespace skel {

class SkeletonData;
class Skin;

class Skeleton {
public:
    explicit Skeleton(const SkeletonData& data);

    void setToSetupPose();
    // Bones and constraint values (not the physics simulation).
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // Runs the update cache; inactive (skin-required) bones and constraints are skipped.
    void updateWorldTransform(Physics physics = Physics::Update);
    // Advances the skeleton clock physics constraints simulate by.
    void update(float dt) { time += dt; }
    // The game moved the skeleton by (x, y) without it being motion (a teleport).
    void physicsTranslate(float x, float y);

    Bone* findBone(std::string_view name);
    std::vector<Bone*> bonesAt(const std::vector<int>& indices) const;
    Slot* findSlot(std::string_view name);
    IkConstraint* findIkConstraint(std::string_view name);
    TransformConstraint* findTransformConstraint(std::string_view name);
    PathConstraint* findPathConstraint(std::string_view name);
    PhysicsConstraint* findPhysicsConstraint(std::string_view name);
    // Switches skin; slots keep attachments the new skin also has under the same key.
    bool setSkin(std::string_view name);
    // The attachment under key for a slot: current skin, then the default skin.
    Attachment* getAttachment(int slot, std::string_view key) const;
    bool setAttachment(std::string_view slotName, std::string_view key); // empty key clears

    // Bones and constraints in the order the world update runs them.
    const std::vector<Updatable*>& updateCache() const { return m_cache; }

    const SkeletonData& data;
    std::vector<std::unique_ptr<Bone>> bones;
    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<Slot*> drawOrder; // back to front
    std::vector<std::unique_ptr<IkConstraint>> ikConstraints;
    std::vector<std::unique_ptr<TransformConstraint>> transformConstraints;
    std::vector<std::unique_ptr<PathConstraint>> pathConstraints;
    std::vector<std::unique_ptr<PhysicsConstraint>> physicsConstraints;
    const Skin* skin = nullptr;
    Color color;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;
    float time = 0;

private:
    void updateCache();
    void sortBone(Bone* bone);
    void reopen(const std::vector<Bone*>& children);
    void sortIk(IkConstraint& c);
    void sortTransform(TransformConstraint& c);
    void sortPath(PathConstraint& c);
    void sortPathAttachment(const Skin* skin, int slot, Bone& slotBone);
    void sortPhysics(PhysicsConstraint& c);
    void resetLater(Bone* bone);

    std::vector<Updatable*> m_cache;
    std::vector<Bone*> m_resetBones; // 3.8: posed by a constraint, so only reset each update
};

} // namespace skel
