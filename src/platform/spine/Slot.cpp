#include "platform/spine/Slot.h"

#include "platform/spine/Bone.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"

namespace skel {

Slot::Slot(const SlotData& slotData, Bone& slotBone) : data(slotData), bone(slotBone) {}

void Slot::setToSetupPose() {
    color = data.color;
    darkColor = data.darkColor;
    m_attachment = data.attachmentName.empty()
                       ? nullptr
                       : bone.skeleton.getAttachment(data.index, data.attachmentName);
}

} // namespace skel
