#pragma once
// A posed slot: the bone it follows, its colour and current attachment.

#include "platform/spine/Attachment.h"

namespace skel {

struct SlotData;
class Bone;

class Slot {
public:
    Slot(const SlotData& data, Bone& bone);

    void setToSetupPose();
    void setAttachment(Attachment* attachment) { m_attachment = attachment; }
    Attachment* attachment() const { return m_attachment; }

    const SlotData& data;
    Bone& bone;
    Color color;
    Color darkColor;
    int attachmentState = 0; // which apply pass last keyed the attachment (AnimationState)

private:
    Attachment* m_attachment = nullptr;
};

} // namespace skel
