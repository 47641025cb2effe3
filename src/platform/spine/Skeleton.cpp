#include "platform/spine/Skeleton.h"

#include <algorithm>

#include "platform/spine/SkeletonData.h"

namespace skel {

Skeleton::Skeleton(const SkeletonData& skeletonData) : data(skeletonData) {
    bones.reserve(data.bones.size());
    for (const BoneData& bd : data.bones)
        bones.push_back(std::make_unique<Bone>(bd, *this, bd.parent >= 0 ? bones[size_t(bd.parent)].get() : nullptr));
    slots.reserve(data.slots.size());
    for (const SlotData& sd : data.slots) {
        slots.push_back(std::make_unique<Slot>(sd, *bones[size_t(sd.bone)]));
        drawOrder.push_back(slots.back().get());
    }
    updateActiveBones();
    setToSetupPose();
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (auto& b : bones) b->setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (size_t i = 0; i < slots.size(); ++i) {
        drawOrder[i] = slots[i].get();
        slots[i]->setToSetupPose();
    }
}

void Skeleton::updateWorldTransform() {
    for (auto& b : bones)
        if (b->active) b->updateWorldTransform();
}

void Skeleton::updateActiveBones() {
    for (auto& b : bones) {
        b->active = !b->data.skinRequired;
        if (b->parent && !b->parent->active) b->active = false;
    }
    if (!skin) return;
    for (int index : skin->bones) {
        // A listed bone switches on its parents too.
        for (Bone* b = bones[size_t(index)].get(); b; b = b->parent) b->active = true;
    }
}

Bone* Skeleton::findBone(std::string_view name) {
    for (auto& b : bones)
        if (b->data.name == name) return b.get();
    return nullptr;
}

Slot* Skeleton::findSlot(std::string_view name) {
    for (auto& s : slots)
        if (s->data.name == name) return s.get();
    return nullptr;
}

bool Skeleton::setSkin(std::string_view name) {
    const Skin* next = data.findSkin(name);
    if (!next) return false;
    if (skin) {
        // Keep what is showing where the new skin has the same key.
        for (const auto& [key, attachment] : skin->attachments) {
            Slot& slot = *slots[size_t(key.first)];
            if (slot.attachment() != attachment.get()) continue;
            if (Attachment* replacement = next->getAttachment(key.first, key.second)) slot.setAttachment(replacement);
        }
    } else {
        for (auto& slot : slots) {
            if (slot->data.attachmentName.empty()) continue;
            if (Attachment* a = next->getAttachment(slot->data.index, slot->data.attachmentName)) slot->setAttachment(a);
        }
    }
    skin = next;
    updateActiveBones();
    return true;
}

Attachment* Skeleton::getAttachment(int slot, std::string_view key) const {
    if (skin)
        if (Attachment* a = skin->getAttachment(slot, key)) return a;
    return data.defaultSkin ? data.defaultSkin->getAttachment(slot, key) : nullptr;
}

bool Skeleton::setAttachment(std::string_view slotName, std::string_view key) {
    Slot* slot = findSlot(slotName);
    if (!slot) return false;
    if (key.empty()) {
        slot->setAttachment(nullptr);
        return true;
    }
    Attachment* a = getAttachment(slot->data.index, key);
    if (!a) return false;
    slot->setAttachment(a);
    return true;
}

} // namespace skel
