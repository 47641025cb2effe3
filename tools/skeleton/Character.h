#pragma once
// The game's character as data: its rig (bones, slots, painted parts) and its
// animations, for the player and for its ghostly clone. SkeletonWriter turns
// this into the Spine JSON, atlas and page image the game reads.

#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"

namespace skeleton {

struct Palette {
    Rgb cloak, cloakShade, lining, tunic, tunicShade, leather, trousers, boots, skin, metal, metalShade, rune, eye, ink;
};

struct Variant {
    std::string prefix;       // animation names: "character_" or "clone_"
    std::string footstep;     // event the run animations fire at each foot contact
    Palette palette;
    std::string slotColor;    // RRGGBBAA tint on every slot
    bool hasGauntlet;
};

Variant PlayerVariant();
Variant CloneVariant();

struct BoneDef {
    std::string name, parent;
    float x, y, rotation, length;
};

// Setup world transform of a bone (all bones inherit normally, scale 1).
struct BonePose {
    float x, y, rotation;
};

struct Part {
    std::string slot, bone;
    float x0, y0, x1, y1;   // world rectangle of the painted image in the standing pose
    bool shownAtSetup = true;
    bool additive = false;
    std::function<void(Canvas&, const Palette&)> paint;
    // A mesh part is a grid over its rectangle; weights gives each grid point
    // its bones (indices into Rig::bones) and their weights, summing to 1.
    bool mesh = false;
    int columns = 0, rows = 0;
    std::function<std::vector<std::pair<int, float>>(float x, float y)> weights;
};

// A leg as a two-bone IK chain: the thigh and shin reach for a target bone on
// the ground, so feet stay planted while the body moves (and follow the ground
// where gameplay moves the targets). Mixed in by each animation's keys.
struct IkDef {
    std::string name, parent, child, target;
    float softness; // units short of full reach over which the knee eases straight
};

// A bone that takes a target bone's world rotation (a foot lying flat on its target).
struct RotationCopyDef {
    std::string name, bone, target;
};

// A clipping polygon: the slots from firstSlot through endSlot draw only inside it.
struct ClipDef {
    std::string slot, bone, firstSlot, endSlot;
    std::vector<std::pair<float, float>> polygon; // world points in the standing pose
};

struct Rig {
    std::vector<BoneDef> bones;
    std::vector<Part> parts; // draw order, back to front
    std::vector<IkDef> iks;  // evaluated in this order, then the rotation copies
    std::vector<RotationCopyDef> rotationCopies;
    std::vector<ClipDef> clips;
    std::vector<BonePose> pose() const;
    int boneIndex(const std::string& name) const;
};

Rig BuildRig();

// ---- animations -------------------------------------------------------------

enum class Ease { Smooth, Linear, Stepped, Out, In, Custom };

struct Key {
    float time = 0, a = 0, b = 0; // b only for translate and scale
    Ease ease = Ease::Smooth;
    float curve[4] = {0, 0, 1, 1}; // Custom: cx1, cy1, cx2, cy2 of the normalised curve
};

struct BoneTrack {
    std::string bone, type; // "rotate", "translate", "scale"
    std::vector<Key> keys;
};

struct AttachmentKey {
    float time;
    std::string name; // empty hides the slot
};

struct ColorKey {
    float time;
    std::string color; // RRGGBBAA
    Ease ease = Ease::Smooth;
};

struct SlotTrack {
    std::string slot;
    std::vector<AttachmentKey> attachments;
    std::vector<ColorKey> colors;
};

struct EventKey {
    float time;
    std::string name, text;
};

// Mix keys of a constraint (Key::a is the mix).
struct MixTrack {
    std::string constraint;
    std::vector<Key> keys;
};

struct AnimationDef {
    std::string name;
    std::vector<BoneTrack> bones;
    std::vector<SlotTrack> slots;
    std::vector<EventKey> events;
    std::vector<MixTrack> ik, rotationCopies;
};

std::vector<AnimationDef> BuildAnimations(const Variant& v, const Rig& rig);

} // namespace skeleton
