#pragma once
// One posable instance of a SkeletonData: bones, slots, draw order, skin,
// and the root placement the game writes (x, y, scaleX, scaleY; a negative
// scaleX mirrors the character).

#include <memory>
#include <string_view>
#include <vector>

#include "platform/spine/Bone.h"
#include "platform/spine/Slot.h"

namespace skel {

class SkeletonData;
class Skin;

class Skeleton {
public:
    explicit Skeleton(const SkeletonData& data);

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // Bones in parent-first order; inactive (skin-required) bones are skipped.
    void updateWorldTransform();
    // Advances skeleton time (kept for data that depends on it).
    void update(float dt) { time += dt; }

    Bone* findBone(std::string_view name);
    Slot* findSlot(std::string_view name);
    // Switches skin; slots keep attachments the new skin also has under the same key.
    bool setSkin(std::string_view name);
    // The attachment under key for a slot: current skin, then the default skin.
    Attachment* getAttachment(int slot, std::string_view key) const;
    bool setAttachment(std::string_view slotName, std::string_view key); // empty key clears

    const SkeletonData& data;
    std::vector<std::unique_ptr<Bone>> bones;
    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<Slot*> drawOrder; // back to front
    const Skin* skin = nullptr;
    Color color;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;
    float time = 0;

private:
    void updateActiveBones();
};

} // namespace skel
