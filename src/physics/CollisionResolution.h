#pragma once
// Pushes overlapping boxes apart after detection, one axis at a time by the
// smallest push that ends the overlap. Static geometry takes none of the push;
// two moving bodies share it by weight, unless an axis lock or a blocked side
// says otherwise. Deep penetrations are queued as impact messages (id 10).
//
//   Update  static pass, dynamic pass, re-detection, static pass, dynamic pass
#include "core/ISystem.h"
#include "core/Math.h"
#include "ecs/Observer.h"
#include "ecs/Component.h"
#include <vector>

struct RigidBody;
struct Collider;
struct PhysicsRoom;

class CollisionResolution : public ISystem, public Subject {
public:
    // Squared push lengths above these are reported as impacts.
    static constexpr float StaticImpact = 400.0f;
    static constexpr float DynamicImpact = 300.0f;

    void Update(float dt) override;
    void ResolveStatic(RigidBody& body, Collider& bodyCollider, const Collider& block,
                       bool horizontalOnly);
    void ResolveDynamic(RigidBody& body, Collider& bodyCollider, Collider& other);

    // The push that moves box a (centre a) out of box b (centre b), given the sums of
    // the half extents. Ties between candidates fall to the down/left comparison;
    // equal down and left give no push at all.
    static Vec2 SmallestPush(Vec2 a, Vec2 b, float sumHalfWidths, float sumHalfHeights);

private:
    void StaticPass(const PhysicsRoom& room);
    void DynamicPass(const PhysicsRoom& room);

    // The body's contact list as the pass took it; kept between frames so the
    // passes allocate nothing.
    std::vector<Entity> m_contacts;
};
