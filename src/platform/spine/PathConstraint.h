#pragma once
// Places bones along the path attachment a slot shows: spaced by the spacing
// mode, turned by the rotate mode.

#include <vector>

#include "platform/spine/ConstraintData.h"
#include "platform/spine/Updatable.h"

namespace skel {

class Bone;
class Skeleton;
class Slot;
class PathAttachment;

class PathConstraint : public Updatable {
public:
    PathConstraint(const PathConstraintData& data, Skeleton& skeleton);

    void setToSetupPose();
    void update(Physics physics) override;
    const std::string& name() const override { return data.name; }

    const PathConstraintData& data;
    std::vector<Bone*> bones;
    Slot* target;
    float position = 0, spacing = 0;
    float mixRotate = 1, mixX = 1, mixY = 1;
    bool active = false;

private:
    // m_points gets (x, y, angle) for each of the count distances m_spaces gives.
    bool computeWorldPositions(const PathAttachment& path, int count, bool tangents);
    void pointBefore(float p, const float* knotAndHandle, float* out) const;
    void pointAfter(float p, const float* handleAndKnot, float* out) const;

    std::vector<float> m_spaces;  // gap before each point
    std::vector<float> m_lengths; // chainScale: world length of each bone
    std::vector<float> m_points;  // x, y, angle per point
    std::vector<float> m_world;   // scratch world vertices of the path
    std::vector<float> m_curves;  // cumulative curve lengths
};

} // namespace skel
