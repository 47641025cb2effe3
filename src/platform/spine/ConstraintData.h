#pragma once
// Setup data of the four constraint kinds. Every constraint has a name, an
// order (its place among all constraints in the update cache) and may be
// skin-required (active only while the current skin lists it).

#include <string>
#include <vector>

namespace skel {

// What physics constraints do during a world update.
enum class Physics : unsigned char {
    None,   // nothing: the pose as the bones give it
    Reset,  // forget the simulation, then update
    Update, // advance the simulation by the skeleton time since the last update
    Pose    // apply the current offsets without advancing (posing the same frame again)
};

struct ConstraintData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
};

// Rotates one bone, or a parent and its direct child, so the tip reaches the target.
struct IkConstraintData : ConstraintData {
    std::vector<int> bones; // 1, or 2: parent then its child
    int target = -1;
    float mix = 1;          // 0 = the animated pose, 1 = fully solved
    float softness = 0;     // two bones: distance over which the chain eases into full reach
    int bendDirection = 1;  // +1 or -1
    bool compress = false;  // one bone: shrink to reach a near target
    bool stretch = false;   // grow to reach a far target
    bool uniform = false;   // compress and stretch scale both axes
};

// Copies the target's rotation, translation, scale and shear, per channel mixed.
struct TransformConstraintData : ConstraintData {
    std::vector<int> bones;
    int target = -1;
    bool local = false;    // applied poses instead of world matrices
    bool relative = false; // add the target's transform instead of matching it
    float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
};

enum class PositionMode : unsigned char { Fixed, Percent };
enum class SpacingMode : unsigned char { Length, Fixed, Percent, Proportional };
enum class RotateMode : unsigned char { Tangent, Chain, ChainScale };

// Places bones along the path attachment a slot shows.
struct PathConstraintData : ConstraintData {
    std::vector<int> bones;
    int target = -1; // slot
    PositionMode positionMode = PositionMode::Percent;
    SpacingMode spacingMode = SpacingMode::Length;
    RotateMode rotateMode = RotateMode::Tangent;
    float offsetRotation = 0, position = 0, spacing = 0;
    float mixRotate = 1, mixX = 1, mixY = 1;
};

// Springs one bone back toward its animated pose (hair, cloth).
struct PhysicsConstraintData : ConstraintData {
    int bone = -1;
    float x = 0, y = 0, rotate = 0, scaleX = 0, shearX = 0; // how much of each channel is simulated
    float limit = 5000; // largest movement per second fed into the simulation
    float step = 1.0f / 60; // fixed simulation step, seconds
    float inertia = 1, strength = 100, damping = 1, massInverse = 1, wind = 0, gravity = 0, mix = 1;
    // Whether the constraint follows timelines that key every constraint at once.
    bool inertiaGlobal = false, strengthGlobal = false, dampingGlobal = false, massGlobal = false,
         windGlobal = false, gravityGlobal = false, mixGlobal = false;
};

} // namespace skel
