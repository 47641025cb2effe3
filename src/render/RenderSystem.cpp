#include "render/RenderSystem.h"
#include "content/LevelLoader.h"
#include "core/Scene.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "render/Graphics.h"
#include "render/ParticleSystem.h"
#include "render/ShaderProgram.h"
#include "render/SpineAnimManager.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "render/TextureLoader.h"

bool RenderSystem::Init() {
    Engine& engine = GetEngine();
    if (engine.messageSystem)
        engine.messageSystem->AddListener(this);
    engine.render = this;
    return true;
}

// One sprite through its program, at `world` seen through `camera`.
void RenderSystem::DrawSprite(const Sprite& sprite, const Mat4& world, const Mat4& camera) {
    Graphics* graphics = GetEngine().graphics;
    ShaderProgram* program = graphics->Program(sprite.shader);
    Mesh* mesh = sprite.mesh ? sprite.mesh : graphics->Quad();
    if (!program || !mesh)
        return;
    mesh->Bind();
    program->DrawSprite(*graphics->Device(), mesh->indexCount, mesh->vertexCount, world * camera, sprite.colour,
                        sprite.texture, sprite.flip, sprite.frame, sprite.uvData ? &*sprite.uvData : nullptr,
                        sprite.parameter);
    ++drawnLastFrame;
}

Mat4 RenderSystem::CameraMatrix() {
    Camera* view = GetEngine().cameras ? GetEngine().cameras->View() : nullptr;
    return view ? view->GetViewMatrix() : Mat4::Scale(1.0f / 960.0f, 1.0f / 540.0f, 1);
}

void RenderSystem::DrawRoom(SpriteManager* sprites, TransformManager* transforms, Vec2 offset) {
    Graphics* graphics = GetEngine().graphics;
    if (!sprites || !graphics || !graphics->Device())
        return;
    Mat4 camera = CameraMatrix();
    std::vector<Sprite>& list = sprites->Sprites();
    std::vector<Transform>* placed = transforms ? &transforms->storage.items : nullptr;
    World* w = GetEngine().world;
    SpineAnimManager* skeletons = w ? w->Manager<SpineAnimManager>(0, CSpineAnimation) : nullptr;
    PrefetchImages(list);
    for (size_t i = 0; i < list.size(); ++i) {
        Sprite& sprite = list[i];
        if (!sprite.active)
            continue;
        // Entry i of both stores is the same entity when content keeps them in step;
        // otherwise the sprite finds its own transform, so nothing draws in the wrong place.
        Transform* t = nullptr;
        if (placed && i < placed->size() && (*placed)[i].entity == sprite.entity)
            t = &(*placed)[i];
        else if (transforms)
            t = transforms->Find(sprite.entity);
        Mat4 world = (t && t->active) ? t->GetWorldMatrix() : Mat4::Identity();
        // A skeleton already stands at its entity and carries its scale.
        if (sprite.mesh && skeletons && skeletons->IsSkeletonMesh(sprite.mesh))
            world = Mat4::Identity();
        world.m[3][0] += offset.x;
        world.m[3][1] += offset.y;
        DrawSprite(sprite, world, camera);
    }
}

// Images a room shows for the first time are decoded on its first draw; asking
// for all of them before drawing lets the loader's workers decode them side by side.
void RenderSystem::PrefetchImages(const std::vector<Sprite>& sprites) {
    for (const Sprite& sprite : sprites)
        for (const Texture* t = sprite.active ? sprite.texture : nullptr; t; t = t->second.get())
            if (!t->view && t->loader)
                t->loader->Prefetch(*t);
}

void RenderSystem::DrawParticles() {
    auto* particles = dynamic_cast<ParticleSystem*>(GetEngine().GetFrameSystem(BitParticleSystem));
    Graphics* graphics = GetEngine().graphics;
    if (!particles || !graphics || !graphics->Device())
        return;
    Mat4 camera = CameraMatrix();
    particles->ForEachShown(ShowAsSprite, [&](const Sprite& sprite, const Mat4& world, const Mat4&, Texture*) {
        DrawSprite(sprite, world, camera);
    });
}

void RenderSystem::Draw() {
    drawnLastFrame = 0;
    Engine& engine = GetEngine();
    if (!engine.graphics || !(engine.graphics->flags & Graphics::FlagWorldDrawing) || !engine.world)
        return;
    World& world = *engine.world;
    DrawRoom(world.Manager<SpriteManager>(0, CSprite), world.Transforms(0), {});
    if (transitionActive)
        DrawRoom(world.Manager<SpriteManager>(1, CSprite), world.Transforms(1), transitionOffset);
    DrawParticles(); // over every layer
}

void RenderSystem::Receive(const Message& message) {
    switch (message.id) {
    case MsgRoomTransit: OnRoomTransit(message); break;
    case MsgTransitPanDone: OnTransitPanDone(); break;
    case MsgLevelLoaded: OnLevelStarted(); break;
    default: break;
    }
}

void RenderSystem::OnRoomTransit(const Message& message) {
    const auto& transit = static_cast<const RoomTransitMessage&>(message);
    transitionOffset = {transit.offsetX, transit.offsetY};
    if (transitionOffset == Vec2{})
        transitionOffset = {3840, 0}; // rooms without an offset sit one double screen right
    transitionActive = true;
    // Physics, gameplay, transit and water wait while the camera pans.
    GetEngine().systemMask &= ~MaskGroup::Simulation;
}

void RenderSystem::OnTransitPanDone() {
    if (!transitionActive)
        return;
    Engine& engine = GetEngine();
    if (engine.levelLoader)
        engine.levelLoader->ExchangeRooms();
    transitionActive = false;
    if (engine.messageSystem)
        engine.messageSystem->Post(Message(MsgLevelLoaded)); // the new room starts
}

void RenderSystem::OnLevelStarted() {
    Engine& engine = GetEngine();
    if (engine.GetCurrentSceneIndex() != SceneIndexGameplay)
        return;
    if (Camera* view = engine.cameras ? engine.cameras->View() : nullptr) {
        float width = engine.levelLoader ? engine.levelLoader->GetCurrentLevelSize().x : 0;
        view->position = {(1920 - width) * 0.5f, 0, 0};
        view->panTarget = view->position;
        view->dirty = true;
    }
    engine.systemMask |= MaskGroup::Simulation;
}
