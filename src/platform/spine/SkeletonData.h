#pragma once
// Setup-pose data shared by every skeleton instance made from one file:
// bones, slots, constraints, skins, events and animations. Read by SkeletonJson.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spine/Attachment.h"
#include "platform/spine/ConstraintData.h"
#include "platform/spine/Skin.h"

namespace skel {

class Animation;

enum class Inherit : unsigned char { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };
enum class BlendMode : unsigned char { Normal, Additive, Multiply, Screen };

struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1;      // index of an earlier bone, -1 for the root
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    Inherit inherit = Inherit::Normal;
    bool skinRequired = false; // active only while the current skin lists it
};

struct SlotData {
    std::string name;
    int index = 0;
    int bone = 0;
    Color color;
    Color darkColor{0, 0, 0, 1};
    bool hasDarkColor = false;
    std::string attachmentName; // setup attachment: a skin key, empty for none
    BlendMode blend = BlendMode::Normal;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    std::string audioPath;
    float volume = 1, balance = 0;
};

class SkeletonData {
public:
    SkeletonData();
    ~SkeletonData();

    int findBone(std::string_view name) const;  // -1 when absent
    int findSlot(std::string_view name) const;
    int findEvent(std::string_view name) const;
    Skin* findSkin(std::string_view name) const;
    Animation* findAnimation(std::string_view name) const;
    int findIkConstraint(std::string_view name) const;
    int findTransformConstraint(std::string_view name) const;
    int findPathConstraint(std::string_view name) const;
    int findPhysicsConstraint(std::string_view name) const;

    std::string version;             // skeleton.spine
    // Data generation the runtimes branch on: 38 (3.8 and older), 40, 41, 42.
    int generation = 38;
    float referenceScale = 100;      // physics: wind and gravity per unit
    float x = 0, y = 0, width = 0, height = 0; // setup-pose bounds
    std::vector<BoneData> bones;     // parents before children
    std::vector<SlotData> slots;     // setup draw order
    std::vector<IkConstraintData> ikConstraints;
    std::vector<TransformConstraintData> transformConstraints;
    std::vector<PathConstraintData> pathConstraints;
    std::vector<PhysicsConstraintData> physicsConstraints;
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr;
    std::vector<EventData> events;
    std::vector<std::unique_ptr<Animation>> animations;
};

} // namespace skel
