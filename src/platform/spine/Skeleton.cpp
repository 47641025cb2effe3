/*
 * Builds a posable skeleton from shared data and keeps the ordered list of bones and constraints
 * that each world update runs. Construction makes bones, then slots, then constraints, applies the
 * setup pose and sorts the cache. Sorting uses each bone's sorted flag as shared state: the sort
 * methods queue what a constraint reads, queue the constraint, then reopen the descendants of the
 * bones it moves so they are queued again. A skin change alters which items are active, so it ends
 * in a new sort. World updates only reset applied poses and walk the list.
 */
#include "platform/spine/Skeleton.h"

#include <algorithm>

#include "platform/spine/SkeletonData.h"
#include "platform/spine/VertexAttachment.h"

// Index:
//   setup pose ........... bones, constraint values, slots
//   updateCache .......... which bones and constraints are active, and their order
//   updateWorldTransform . applied poses reset, then the cache runs
//   lookups and skins

namespace skel {

namespace {
// Linear search that returns the first match, or null of the same pointer type. The list.front()
// call sits inside decltype and is never run, so an empty list is fine.
template <class List>
auto* byName(List& list, std::string_view name) {
    for (auto& item : list)
        if (item->data.name == name) return item.get();
    return static_cast<decltype(list.front().get())>(nullptr);
}

// The member pointer chooses which of the skin's index lists to search. Without a skin nothing is
// listed.
bool listed(const Skin* skin, const std::vector<int> Skin::*list, int index) {
    if (!skin) return false;
    const std::vector<int>& v = skin->*list;
    return std::find(v.begin(), v.end(), index) != v.end();
}
} // namespace

Skeleton::Skeleton(const SkeletonData& skeletonData) : data(skeletonData) {
    bones.reserve(data.bones.size());
    for (const BoneData& bd : data.bones) {
        // The parent is looked up among the bones made so far, so the data must list each parent
        // before its children.
        Bone* parent = bd.parent >= 0 ? bones[size_t(bd.parent)].get() : nullptr;
        bones.push_back(std::make_unique<Bone>(bd, *this, parent));
        if (parent) parent->children.push_back(bones.back().get());
    }
    slots.reserve(data.slots.size());
    for (const SlotData& sd : data.slots) {
        slots.push_back(std::make_unique<Slot>(sd, *bones[size_t(sd.bone)]));
        drawOrder.push_back(slots.back().get());
    }
    for (const auto& c : data.ikConstraints) ikConstraints.push_back(std::make_unique<IkConstraint>(c, *this));
    for (const auto& c : data.transformConstraints)
        transformConstraints.push_back(std::make_unique<TransformConstraint>(c, *this));
    for (const auto& c : data.pathConstraints) pathConstraints.push_back(std::make_unique<PathConstraint>(c, *this));
    for (const auto& c : data.physicsConstraints)
        physicsConstraints.push_back(std::make_unique<PhysicsConstraint>(c, *this));
    setToSetupPose();
    updateCache(); // after the setup attachments: a path slot's current one counts
}

// ---- setup pose ---------------------------------------------------------------

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (auto& b : bones) b->setToSetupPose();
    for (auto& c : ikConstraints) c->setToSetupPose();
    for (auto& c : transformConstraints) c->setToSetupPose();
    for (auto& c : pathConstraints) c->setToSetupPose();
    for (auto& c : physicsConstraints) c->setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (size_t i = 0; i < slots.size(); ++i) {
        // Restores slot order in place. drawOrder must therefore keep the same length as slots, as
        // the constructor leaves it.
        drawOrder[i] = slots[i].get();
        slots[i]->setToSetupPose();
    }
}

// ---- update cache -------------------------------------------------------------

void Skeleton::updateCache() {
    m_cache.clear();
    m_resetBones.clear();
    // Inactive bones count as sorted, so nothing ever adds them.
    for (auto& b : bones) {
        b->active = !b->data.skinRequired;
        b->sorted = !b->active;
    }
    // Walks from each skin bone up to the root, so a bone the skin switches on has no inactive
    // ancestor. Clearing sorted lets sortBone queue these bones again.
    if (skin)
        for (int index : skin->bones)
            for (Bone* b = bones[size_t(index)].get(); b; b = b->parent) b->active = true, b->sorted = false;

    // The index is the constraint's position in its own list, which is how a skin refers to it. A
    // constraint that is not skin-required passes whatever the skin.
    const auto needed = [this](const ConstraintData& d, const std::vector<int> Skin::*list, int index) {
        return !d.skinRequired || listed(skin, list, index);
    };
    // Reads the target bone's active flag, so the bone pass above has to be finished first. The
    // same holds for the three loops below.
    for (size_t i = 0; i < ikConstraints.size(); ++i)
        ikConstraints[i]->active = ikConstraints[i]->target->active && needed(ikConstraints[i]->data, &Skin::ikConstraints, int(i));
    for (size_t i = 0; i < transformConstraints.size(); ++i)
        transformConstraints[i]->active = transformConstraints[i]->target->active &&
                                          needed(transformConstraints[i]->data, &Skin::transformConstraints, int(i));
    for (size_t i = 0; i < pathConstraints.size(); ++i)
        pathConstraints[i]->active = pathConstraints[i]->target->bone.active &&
                                     needed(pathConstraints[i]->data, &Skin::pathConstraints, int(i));
    for (size_t i = 0; i < physicsConstraints.size(); ++i)
        physicsConstraints[i]->active = physicsConstraints[i]->bone->active &&
                                        needed(physicsConstraints[i]->data, &Skin::physicsConstraints, int(i));

    // Constraints by order: the first of each order found, IK before transform before path before physics.
    const size_t total = ikConstraints.size() + transformConstraints.size() + pathConstraints.size() +
                         physicsConstraints.size();
    // Orders need to be unique and run from 0 to total - 1 for each constraint to be placed: with
    // three constraints the loop looks for 0, 1 and 2, and takes one for each.
    for (size_t order = 0; order < total; ++order) {
        const auto place = [&](auto& list, auto sort) {
            for (auto& c : list) {
                if (c->data.order != int(order)) continue;
                // An inactive constraint still returns true, so it uses up its order without
                // entering the cache and the search does not go on to the next list.
                if (c->active) (this->*sort)(*c);
                return true;
            }
            return false;
        };
        place(ikConstraints, &Skeleton::sortIk) || place(transformConstraints, &Skeleton::sortTransform) ||
            place(pathConstraints, &Skeleton::sortPath) || place(physicsConstraints, &Skeleton::sortPhysics);
    }
    // Picks up active bones that no constraint asked for, and those reopened since they were last
    // queued.
    for (auto& b : bones) sortBone(b.get());
}

// Queues a bone after its ancestors. The sorted flag stops repeats until reopen clears it, so a
// bone can stand in the cache twice: once before a constraint that reads it and once after one
// that moves its parent.
void Skeleton::sortBone(Bone* bone) {
    if (bone->sorted) return;
    if (bone->parent) sortBone(bone->parent);
    bone->sorted = true;
    m_cache.push_back(bone);
}

// Descendants of a constrained bone must be recomputed after the constraint.
void Skeleton::reopen(const std::vector<Bone*>& children) {
    for (Bone* child : children) {
        if (!child->active) continue;
        // Goes down while the child's flag is still set, then clears it. A child that is already
        // open is not descended into again.
        if (child->sorted) reopen(child->children);
        child->sorted = false;
    }
}

void Skeleton::resetLater(Bone* bone) {
    // Several constraints may name the same bone, so the search keeps the list free of duplicates.
    if (std::find(m_resetBones.begin(), m_resetBones.end(), bone) == m_resetBones.end()) m_resetBones.push_back(bone);
}

void Skeleton::sortIk(IkConstraint& c) {
    sortBone(c.target);
    // The first bone is the parent and the last is the child. With a single bone both are the
    // same, and the list must not be empty.
    Bone* parent = c.bones.front();
    sortBone(parent);
    if (c.bones.size() > 1) {
        // 3.8 poses the child within the constraint from its local pose.
        if (data.generation >= 40) sortBone(c.bones.back());
        else resetLater(c.bones.back());
    }
    m_cache.push_back(&c);
    reopen(parent->children);
    // reopen has just cleared the child's flag along with its siblings'. Setting it again keeps
    // sortBone from queuing the child once more after the constraint that poses it.
    c.bones.back()->sorted = true;
}

void Skeleton::sortTransform(TransformConstraint& c) {
    sortBone(c.target);
    for (Bone* b : c.bones) {
        if (!c.data.local) {
            sortBone(b);
            continue;
        }
        // The bone itself may only be noted for a reset below, which does not queue its parent, so
        // the parent is queued here.
        if (b->parent) sortBone(b->parent);
        if (data.generation >= 40) sortBone(b);
        else resetLater(b);
    }
    m_cache.push_back(&c);
    for (Bone* b : c.bones) reopen(b->children);
    // Needs its own loop after all the reopening. If the constraint moves both A and its child B,
    // reopening A's children clears B's flag, and marking B inside the first loop could be undone
    // by a later A.
    for (Bone* b : c.bones) b->sorted = true;
}

void Skeleton::sortPathAttachment(const Skin* from, int slot, Bone& slotBone) {
    if (!from) return;
    // Keys are ordered by slot first, so this starts at the slot's first entry and stops as soon
    // as the slot number changes.
    for (auto it = from->attachments.lower_bound(std::pair<int, std::string_view>(slot, {}));
         it != from->attachments.end() && it->first.first == slot; ++it) {
        const Attachment* a = it->second.get();
        if (a->type != AttachmentType::Path) continue;
        const auto& path = static_cast<const VertexAttachment&>(*a);
        // An unweighted path follows the slot's bone alone, so that is the one bone to queue.
        if (!path.isWeighted()) {
            sortBone(&slotBone);
            continue;
        }
        for (size_t i = 0; i < path.bones.size();) {
            // The list holds runs of a count followed by that many bone indices: {2, 4, 7, 1, 3}
            // queues bones 4 and 7, then 3.
            const int n = path.bones[i++];
            for (int k = 0; k < n; ++k) sortBone(bones[size_t(path.bones[i++])].get());
        }
    }
}

void Skeleton::sortPath(PathConstraint& c) {
    Slot& slot = *c.target;
    const int index = slot.data.index;
    // Every path the slot may show: the geometry's bones come first.
    sortPathAttachment(skin, index, slot.bone);
    if (data.defaultSkin && data.defaultSkin != skin) sortPathAttachment(data.defaultSkin, index, slot.bone);
    // This visits the current and default skins again, which is harmless because sortBone returns
    // at once for a sorted bone. Their earlier pass only settles which bones are queued first.
    for (const auto& s : data.skins) sortPathAttachment(s.get(), index, slot.bone);
    // The attachment on the slot need not belong to a skin, so its bones are queued as well.
    if (const Attachment* a = slot.attachment(); a && a->type == AttachmentType::Path) {
        const auto& path = static_cast<const VertexAttachment&>(*a);
        if (!path.isWeighted()) sortBone(&slot.bone);
        else
            for (size_t i = 0; i < path.bones.size();) {
                const int n = path.bones[i++];
                for (int k = 0; k < n; ++k) sortBone(bones[size_t(path.bones[i++])].get());
            }
    }
    for (Bone* b : c.bones) sortBone(b);
    m_cache.push_back(&c);
    for (Bone* b : c.bones) reopen(b->children);
    // As for transform constraints, marking waits until all reopening is done, because one
    // constrained bone may descend from another.
    for (Bone* b : c.bones) b->sorted = true;
}

void Skeleton::sortPhysics(PhysicsConstraint& c) {
    sortBone(c.bone);
    m_cache.push_back(&c);
    reopen(c.bone->children);
    c.bone->sorted = true;
}

// ---- world update -------------------------------------------------------------

void Skeleton::updateWorldTransform(Physics physics) {
    // From generation 40 on, every bone starts from its local pose, so what constraints wrote to
    // the applied values last time does not pile up.
    if (data.generation >= 40) {
        for (auto& bp : bones) {
            Bone& b = *bp;
            b.ax = b.x, b.ay = b.y, b.arotation = b.rotation, b.ascaleX = b.scaleX, b.ascaleY = b.scaleY;
            b.ashearX = b.shearX, b.ashearY = b.shearY;
        }
    } else {
        // Older data resets only the bones that resetLater noted. It must happen before the cache
        // runs, since the constraints there work on these bones.
        for (Bone* bp : m_resetBones) {
            Bone& b = *bp;
            b.ax = b.x, b.ay = b.y, b.arotation = b.rotation, b.ascaleX = b.scaleX, b.ascaleY = b.scaleY;
            b.ashearX = b.shearX, b.ashearY = b.shearY;
            b.appliedValid = true;
        }
    }
    for (Updatable* u : m_cache) u->update(physics);
}

void Skeleton::physicsTranslate(float dx, float dy) {
    for (auto& c : physicsConstraints) c->translate(dx, dy);
}

// ---- lookups and skins --------------------------------------------------------

Bone* Skeleton::findBone(std::string_view name) {
    for (auto& b : bones)
        if (b->data.name == name) return b.get();
    return nullptr;
}

// Keeps the order and any repeats of the indices. Each must be a valid bone index, as no range
// check is made.
std::vector<Bone*> Skeleton::bonesAt(const std::vector<int>& indices) const {
    std::vector<Bone*> out;
    for (int i : indices) out.push_back(bones[size_t(i)].get());
    return out;
}

Slot* Skeleton::findSlot(std::string_view name) {
    for (auto& s : slots)
        if (s->data.name == name) return s.get();
    return nullptr;
}

IkConstraint* Skeleton::findIkConstraint(std::string_view name) { return byName(ikConstraints, name); }
TransformConstraint* Skeleton::findTransformConstraint(std::string_view name) { return byName(transformConstraints, name); }
PathConstraint* Skeleton::findPathConstraint(std::string_view name) { return byName(pathConstraints, name); }
PhysicsConstraint* Skeleton::findPhysicsConstraint(std::string_view name) { return byName(physicsConstraints, name); }

bool Skeleton::setSkin(std::string_view name) {
    const Skin* next = data.findSkin(name);
    // An unknown name leaves the skin, the slots and the cache as they were.
    if (!next) return false;
    if (skin) {
        // Keep what is showing where the new skin has the same key.
        for (const auto& [key, attachment] : skin->attachments) {
            Slot& slot = *slots[size_t(key.first)];
            // Only a slot showing the old skin's very attachment is switched, so one set from
            // elsewhere stays. Without a counterpart in the new skin the slot also keeps what it
            // shows.
            if (slot.attachment() != attachment.get()) continue;
            if (Attachment* replacement = next->getAttachment(key.first, key.second)) slot.setAttachment(replacement);
        }
    } else {
        // With no earlier skin there is nothing to compare, so slots take the new skin's
        // attachment under their setup name, where it has one.
        for (auto& slot : slots) {
            if (slot->data.attachmentName.empty()) continue;
            if (Attachment* a = next->getAttachment(slot->data.index, slot->data.attachmentName)) slot->setAttachment(a);
        }
    }
    skin = next;
    // Must follow the assignment, because sorting reads skin to decide what is active.
    updateCache();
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
    // Resolves through the current skin and then the default one. If neither has the key, the slot
    // keeps its attachment and the caller gets false.
    Attachment* a = getAttachment(slot->data.index, key);
    if (!a) return false;
    slot->setAttachment(a);
    return true;
}

} // namespace skel
