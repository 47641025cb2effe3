#pragma once
// Copies a target bone's rotation, translation, scale and shear to bones,
// in world or local space, matching (absolute) or adding (relative).

#include <vector>

#include "platform/spine/ConstraintData.h"
#include "platform/spine/Updatable.h"

namespace skel {

class Bone;
class Skeleton;

class TransformConstraint : public Updatable {
public:
    TransformConstraint(const TransformConstraintData& data, Skeleton& skeleton);

    void setToSetupPose();
    void update(Physics physics) override;
    const std::string& name() const override { return data.name; }

    const TransformConstraintData& data;
    std::vector<Bone*> bones;
    Bone* target;
    float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
    bool active = false;

private:
    void applyAbsoluteWorld();
    void applyRelativeWorld();
    void applyAbsoluteLocal();
    void applyRelativeLocal();
    void finishWorld(Bone& bone) const; // applied pose after changing the world matrix
};

} // namespace skel
