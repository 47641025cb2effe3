/*
 * Resets a slot to its setup values and swaps its attachment, dropping the deform and sequence
 * frame that belonged to the old one.
 */
#include "platform/spine/Slot.h"

#include "platform/spine/Bone.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/VertexAttachment.h"

namespace skel {

Slot::Slot(const SlotData& slotData, Bone& slotBone) : data(slotData), bone(slotBone) {}

void Slot::setToSetupPose() {
    color = data.color;
    darkColor = data.darkColor;
    // Cleared first because an empty setup name skips the call below and must leave the slot
    // showing nothing.
    m_attachment = nullptr;
    deform.clear();
    sequenceIndex = -1;
    if (!data.attachmentName.empty()) setAttachment(bone.skeleton.getAttachment(data.index, data.attachmentName));
}

void Slot::setAttachment(Attachment* attachment) {
    if (attachment == m_attachment) return;
    const auto timelineOf = [](const Attachment* a) -> const VertexAttachment* {
        return a && a->isVertex() ? static_cast<const VertexAttachment*>(a)->timelineAttachment : nullptr;
    };
    // The null test comes first: two attachments without a timelineAttachment would otherwise
    // compare equal and keep a deform that fits neither.
    const bool keep = bone.skeleton.data.generation >= 40 && timelineOf(attachment) &&
                      timelineOf(attachment) == timelineOf(m_attachment);
    if (!keep) deform.clear();
    m_attachment = attachment;
    sequenceIndex = -1;
}

} // namespace skel
