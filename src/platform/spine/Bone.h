#pragma once
// A posed bone: local transform (setup plus animation) and the world matrix
// [a b; c d] with (worldX, worldY). Angles in degrees, y up, CCW positive.

namespace skel {

struct BoneData;
class Skeleton;

class Bone {
public:
    Bone(const BoneData& data, Skeleton& skeleton, Bone* parent);

    void setToSetupPose();
    // Local to world for this bone; the parent must be up to date.
    void updateWorldTransform();

    void localToWorld(float localX, float localY, float& worldOutX, float& worldOutY) const;
    void worldToLocal(float worldInX, float worldInY, float& localX, float& localY) const;
    // Local rotation that gives this bone the given world rotation.
    float worldToLocalRotation(float worldRotation) const;
    float localToWorldRotation(float localRotation) const;
    float worldRotationX() const;
    float worldScaleX() const;
    float worldScaleY() const;

    const BoneData& data;
    Skeleton& skeleton;
    Bone* parent;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    bool active = true; // false for a skin-required bone the current skin does not list
};

} // namespace skel
