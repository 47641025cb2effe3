#pragma once
// Draws the world: every enabled sprite of the current room in layer order into the
// scene target, then (during a room transition) the room being entered, shifted.
//
//   Draw     current room, entering room, particles (the particle pass joins later)
//   Receive  6 starts a transition (simulation off), 13 ends it (rooms exchanged,
//            the old one destroyed, 7 posted), 7 in gameplay centres the view on
//            the level and switches the simulation on
#include "core/ISystem.h"
#include "core/Math.h"
#include "ecs/Observer.h"
#include <vector>

struct Sprite;
struct Transform;
class SpriteManager;
class TransformManager;

class RenderSystem : public ISystem, public Listener {
public:
    std::string GetName() override { return "Render System"; }
    bool Init() override;
    void Draw() override;
    void Receive(const Message& message) override;

    // Draws one room's sprites with `offset` added to each world translation.
    void DrawRoom(SpriteManager* sprites, TransformManager* transforms, Vec2 offset);
    void PrefetchImages(const std::vector<Sprite>& sprites);
    void DrawParticles();
    void DrawSprite(const Sprite& sprite, const Mat4& world, const Mat4& camera);
    static Mat4 CameraMatrix();

    bool transitionActive = false;
    Vec2 transitionOffset;
    int drawnLastFrame = 0; // sprites drawn by the last Draw

private:
    void OnRoomTransit(const Message& message);
    void OnTransitPanDone();
    void OnLevelStarted();
};
