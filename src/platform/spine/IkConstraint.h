#pragma once
// Turns one bone, or a parent and child, so the chain's tip reaches a target bone.

#include <vector>

#include "platform/spine/ConstraintData.h"
#include "platform/spine/Updatable.h"

namespace skel {

class Bone;
class Skeleton;

class IkConstraint : public Updatable {
public:
    IkConstraint(const IkConstraintData& data, Skeleton& skeleton);

    void setToSetupPose();
    void update(Physics physics) override;
    const std::string& name() const override { return data.name; }

    // One bone: rotate (and with compress/stretch scale) toward the world point.
    static void apply(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform, float alpha);
    // Two bones, child a direct child of parent.
    static void apply(Bone& parent, Bone& child, float targetX, float targetY, int bendDirection, bool stretch,
                      bool uniform, float softness, float alpha);

    const IkConstraintData& data;
    std::vector<Bone*> bones;
    Bone* target;
    float mix = 1, softness = 0;
    int bendDirection = 1;
    bool compress = false, stretch = false;
    bool active = false;
};

} // namespace skel
