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

struct Rig {
    std::vector<BoneDef> bones;
    std::vector<Part> parts; // draw order, back to front
    std::vector<BonePose> pose() const;
    int boneIndex(const std::string& name) const;
};

Rig BuildRig();

// ---- animations -------------------------------------------------------------

enum class Ease { Smooth, Linear, Stepped, Out, In };

struct Key {
    float time = 0, a = 0, b = 0; // b only for translate and scale
    Ease ease = Ease::Smooth;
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

struct AnimationDef {
    std::string name;
    std::vector<BoneTrack> bones;
    std::vector<SlotTrack> slots;
    std::vector<EventKey> events;
};

std::vector<AnimationDef> BuildAnimations(const Variant& v, const Rig& rig);

} // namespace skeleton
