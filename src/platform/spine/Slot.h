#pragma once
// A posed slot: the bone it follows, its colour, current attachment, the
// deform array deform keys write and the frame sequence keys pick.

#include <vector>

#include "platform/spine/Attachment.h"

namespace skel {

struct SlotData;
class Bone;

class Slot {
public:
    Slot(const SlotData& data, Bone& bone);

    void setToSetupPose();
    // A new attachment shows its setup frame and drops the deform (4.x keeps
    // it between vertex attachments driven by the same deform keys).
    void setAttachment(Attachment* attachment);
    Attachment* attachment() const { return m_attachment; }

    const SlotData& data;
    Bone& bone;
    Color color;
    Color darkColor;
    int attachmentState = 0;  // which apply pass last keyed the attachment (AnimationState)
    std::vector<float> deform; // per-vertex (or per-influence) values of deform keys; empty = none
    int sequenceIndex = -1;   // frame of a sequence attachment, -1 = its setup frame

private:
    Attachment* m_attachment = nullptr;
};

} // namespace skel
