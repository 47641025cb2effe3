/*
 * Keeps the menu elements in one array whose entries name their parent and children by index, and
 * finds the element under the pointer. Add appends an element and links it to its parent, so the
 * parent has to be added first. Remove empties a slot without closing the gap, and HitTest walks
 * down the tree from one panel. The entity map and the array change together, which keeps a mapped
 * entity on a live slot.
 */
#include "ui/UISelectable.h"
#include <cmath>

void UISelectable::SetCallbacks(std::unique_ptr<UICallback> press_, std::unique_ptr<UICallback> hoverEnter_,
                                std::unique_ptr<UICallback> hoverExit_, std::unique_ptr<UICallback> slide_) {
    press = std::move(press_);
    hoverEnter = std::move(hoverEnter_);
    hoverExit = std::move(hoverExit_);
    slide = std::move(slide_);
    for (UICallback* c : {press.get(), hoverEnter.get(), hoverExit.get(), slide.get()})
        if (c)
            c->owner = entity;
}

UIManager::UIManager() {
    elements.reserve(150);
    m_stack.reserve(64);
    WorldCleared();
}

void UIManager::WorldCleared() {
    elements.clear();
    m_index.clear();
    elements.emplace_back(); // the root: entity 0, active, no callbacks
}

Component* UIManager::Add(Entity entity, const Component& prototype) {
    if (m_index.count(entity)) {
        ReportDuplicateComponent();
        return nullptr;
    }
    const auto& proto = static_cast<const UISelectable&>(prototype);
    // An index outside the array falls back to the root, so a link never names a missing slot.
    int parent = proto.parentIndex >= 0 && proto.parentIndex < static_cast<int>(elements.size()) ? proto.parentIndex
                                                                                                  : Root;
    UISelectable element;
    element.entity = entity;
    element.active = proto.active;
    element.halfWidth = proto.halfWidth;
    element.halfHeight = proto.halfHeight;
    element.position = proto.position;
    element.parentIndex = parent;
    element.parent = proto.parent;
    int index = static_cast<int>(elements.size());
    elements.push_back(std::move(element));
    // Reached by index because push_back may have moved the array; a reference taken before it
    // would dangle.
    elements[parent].children.push_back(index);
    m_index[entity] = index;
    return &elements[index];
}

void UIManager::Remove(Entity entity) {
    auto it = m_index.find(entity);
    if (it == m_index.end())
        return;
    // The slot stays (inactive, nobody's) so that no other index moves.
    UISelectable& gone = elements[it->second];
    // The parent still lists this index, so tree walks have to skip the slot, by its inactive flag
    // or its NoEntity.
    gone.SetCallbacks(nullptr, nullptr, nullptr, nullptr);
    gone.active = false;
    gone.entity = NoEntity;
    m_index.erase(it);
}

UISelectable* UIManager::Get(Entity entity) {
    int index = IndexOf(entity);
    return index < 0 ? nullptr : &elements[index];
}

int UIManager::IndexOf(Entity entity) const {
    if (entity == NoEntity)
        return Root;
    auto it = m_index.find(entity);
    return it == m_index.end() ? -1 : it->second;
}

int UIManager::HitTest(Vec2 point, Entity panel) {
    int start = IndexOf(panel);
    if (start < 0)
        return -1;
    m_stack.clear();
    for (int child : elements[start].children)
        if (elements[child].active)
            m_stack.push_back(child);
    while (!m_stack.empty()) {
        int index = m_stack.back();
        m_stack.pop_back();
        const UISelectable& e = elements[index];
        // Children are pushed only after their parent passes, so a part sticking out of the
        // parent's box can't be hit. Edges miss: with halfWidth 10, a distance of 9.9 hits and 10
        // doesn't.
        if (!e.active || std::fabs(point.x - e.position.x) >= e.halfWidth ||
            std::fabs(point.y - e.position.y) >= e.halfHeight)
            continue;
        if (e.children.empty())
            return index;
        for (int child : e.children)
            m_stack.push_back(child);
    }
    return -1;
}
