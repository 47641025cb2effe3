#pragma once
// A menu element the player can point at or focus, and the tree they form.
//
// The selectables of every panel hang under one root (index 0, entity 0) and
// name each other by index in the UIManager's array. Indices stay valid until
// the world is cleared: a removed element leaves an inactive gap, never a
// shifted array, so the focus list and the hovered element can keep indices.
#include "core/Math.h"
#include "ecs/ComponentManager.h"
#include "ui/UICallback.h"
#include <memory>
#include <unordered_map>
#include <vector>

struct UISelectable : Component {
    UISelectable() { type = CUISelectable; }

    // Takes the four callbacks (any may be null) and makes this element their owner.
    void SetCallbacks(std::unique_ptr<UICallback> press, std::unique_ptr<UICallback> hoverEnter,
                      std::unique_ptr<UICallback> hoverExit, std::unique_ptr<UICallback> slide);

    float halfWidth = 0, halfHeight = 0; // the hit box, centred on the position
    Vec3 position;                       // absolute, in UI space (1920 x 1080, y up)
    std::unique_ptr<UICallback> press;   // confirm
    std::unique_ptr<UICallback> hoverEnter;
    std::unique_ptr<UICallback> hoverExit;
    std::unique_ptr<UICallback> slide;   // sliders: pointer held, d-pad held
    int parentIndex = 0;                 // in the UIManager's array; 0 = the root
    Entity parent = NoEntity;            // the parent element's entity
    std::vector<int> children;           // indices, in creation order
    std::vector<Entity> texts;           // Text entities shown and hidden with this element
    std::vector<Entity> decorations;     // sprite-only entities shown and hidden with it
};

// The shared selectable store (type 17): a dense array whose element 0 is the
// root, with a map from entity to index, and the hit test over the tree.
class UIManager : public BaseComponentManager {
public:
    static constexpr int Root = 0;

    UIManager();
    // Appends a copy of the prototype's geometry and links it under its parentIndex.
    Component* Add(Entity entity, const Component& prototype) override;
    void Remove(Entity entity) override;
    UISelectable* Get(Entity entity) override;
    void WorldCleared() override; // the root alone again

    int IndexOf(Entity entity) const; // -1 for an entity without a selectable
    UISelectable* At(int index) {
        return index >= 0 && index < static_cast<int>(elements.size()) ? &elements[index] : nullptr;
    }
    // The deepest active leaf under the point among the active children of the
    // panel's selectable (the root's for NoEntity); among siblings the one made
    // last wins. -1 when nothing is hit.
    int HitTest(Vec2 point, Entity panel);

    std::vector<UISelectable> elements;

private:
    std::unordered_map<Entity, int> m_index;
    std::vector<int> m_stack; // kept between hit tests: no allocation per frame
};
