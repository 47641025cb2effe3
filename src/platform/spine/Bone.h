#pragma once
// A posed bone: local transform (setup plus animation), the applied transform
// constraints read and change, and the world matrix [a b; c d] with
// (worldX, worldY). Angles in degrees, y up, CCW positive.

#include <vector>

#include "platform/spine/Updatable.h"

namespace skel {

struct BoneData;
class Skeleton;

class Bone : public Updatable {
public:
    Bone(const BoneData& data, Skeleton& skeleton, Bone* parent);

    void setToSetupPose();
    // Local to world for this bone from its local pose; the parent must be up to date.
    void updateWorldTransform();
    // Local to world from the given pose, which becomes the applied pose.
    void updateWorldTransform(float x, float y, float rotation, float scaleX, float scaleY, float shearX, float shearY);
    // Recovers the applied pose from the world matrix a constraint has changed.
    void updateAppliedTransform();
    // Its step in the update cache (4.x: from the applied pose; 3.8: from the local pose).
    void update(Physics) override {
        if (m_fromApplied) updateWorldTransform(ax, ay, arotation, ascaleX, ascaleY, ashearX, ashearY);
        else updateWorldTransform(x, y, rotation, scaleX, scaleY, shearX, shearY);
    }
    const std::string& name() const override;

    void localToWorld(float localX, float localY, float& worldOutX, float& worldOutY) const {
        worldOutX = localX * a + localY * b + worldX;
        worldOutY = localX * c + localY * d + worldY;
    }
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
    std::vector<Bone*> children;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // The pose the world matrix was last computed from.
    float ax = 0, ay = 0, arotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    bool active = true;       // false for a skin-required bone the current skin does not list
    bool sorted = false;      // scratch while the update cache is built
    bool appliedValid = true; // 3.8: false once a constraint changed the world matrix directly

private:
    bool m_fromApplied; // 4.x data: the update cache poses bones from their applied pose
};

} // namespace skel
