/*
 * Draws the additive light quads of a frame into light target 0, then asks the graphics system to
 * compose that frame. Lights come from slot 0, and also from slot 1 while a room transition is
 * active; light particles follow with the same camera. Messages change the state that Draw reads:
 * a room transit checks the entering lights and starts a colour fade, and a loaded level ends both
 * and sets the final colour and mode. The fade is a coroutine that advances only when Update
 * resumes it. Lights pass through CheckLights on these messages, not on each draw.
 */
#include "render/LightingSystem.h"
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "render/Graphics.h"
#include "render/Light.h"
#include "render/ParticleSystem.h"
#include "render/RenderSystem.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using Lights = ComponentManager<Light, true>;

// Gives null when there is no world, so callers test the result before walking the components.
Lights* LightsOf(int slot) {
    World* world = GetEngine().world;
    return world ? world->Manager<Lights>(slot, CLight) : nullptr;
}

// White is the fallback when there is no loader or it has no record of the current level.
Vec4 LevelColour() {
    LevelLoader* loader = GetEngine().levelLoader;
    const LevelRecord* level = loader ? loader->Find(loader->currentLevel) : nullptr;
    return level ? level->lighting : Vec4{1, 1, 1, 1};
}

Mat4 Sized(float size) { return Mat4::Scale(size, size, size); }

} // namespace

bool LightingSystem::Init() {
    Engine& engine = GetEngine();
    if (engine.messageSystem)
        engine.messageSystem->AddListener(this);
    engine.lighting = this;
    return true;
}

// Both copies are written together so that they cannot drift apart; without a graphics system the
// call does nothing.
void LightingSystem::SetEnvironmentColour(Vec4 colour) {
    Graphics* graphics = GetEngine().graphics;
    if (!graphics)
        return;
    graphics->environmentColour = colour;
    if (GraphicsDevice* device = graphics->Device())
        device->environmentColour = colour;
}

Vec4 LightingSystem::EnvironmentColour() {
    Graphics* graphics = GetEngine().graphics;
    return graphics ? graphics->environmentColour : Vec4{1, 1, 1, 1};
}

// Relies on Draw having checked the graphics system and its device. The mesh is bound before
// DrawLight because the draw reads whichever mesh was bound last.
void LightingSystem::DrawQuad(const Light& light, const Mat4& transform) {
    Graphics& graphics = *GetEngine().graphics;
    ShaderProgram* program = graphics.Program(ShaderLight);
    Mesh* mesh = light.mesh ? light.mesh : graphics.Quad();
    if (!program || !mesh)
        return;
    mesh->Bind();
    program->DrawLight(*graphics.Device(), mesh->indexCount, mesh->vertexCount, transform, light.colour, light.texture);
    ++lightsDrawn;
}

// Reads the engine's world unchecked, so it may be called only while one exists; Draw sees to
// that.
void LightingSystem::DrawLights(int slot, Vec2 offset, const Mat4& camera) {
    Lights* lights = LightsOf(slot);
    TransformManager* transforms = GetEngine().world->Transforms(slot);
    if (!lights || !transforms)
        return;
    for (Light& light : lights->components) {
        // Written as a negated test so that a NaN intensity is skipped too, along with the zero
        // that CheckLights gives to rejected lights.
        if (!light.active || !(light.intensity > 0))
            continue;
        // A light without a transform has nowhere to shine.
        Transform* t = transforms->Find(light.entity);
        if (!t)
            continue;
        // The intensity scales the quad first, in the entity's own space: intensity 2 on an entity
        // of scale 300 gives 600 units. The offset is added to the translation row afterwards, so
        // it stays in world units and neither scale affects it.
        Mat4 placed = Sized(light.intensity) * t->GetWorldMatrix();
        placed.m[3][0] += offset.x;
        placed.m[3][1] += offset.y;
        DrawQuad(light, placed * camera);
    }
}

void LightingSystem::DrawLightParticles(const Mat4& camera) {
    auto* particles = dynamic_cast<ParticleSystem*>(GetEngine().GetFrameSystem(BitParticleSystem));
    if (!particles)
        return;
    Graphics& graphics = *GetEngine().graphics;
    ShaderProgram* program = graphics.Program(ShaderLight);
    if (!program)
        return;
    // The light matrix comes first in the product, so it enlarges the quad in the particle's own
    // space before the world matrix sizes and places it.
    particles->ForEachShown(ShowAsLight, [&](const Sprite& sprite, const Mat4& world, const Mat4& light,
                                             Texture* texture) {
        Mesh* mesh = sprite.mesh ? sprite.mesh : graphics.Quad();
        if (!mesh)
            return;
        mesh->Bind();
        program->DrawLight(*graphics.Device(), mesh->indexCount, mesh->vertexCount, light * world * camera,
                           sprite.colour, texture);
        ++lightsDrawn;
    });
}

void LightingSystem::Draw() {
    // Reset before the early return, so a frame without a device reports no lights rather than the
    // previous count.
    lightsDrawn = 0;
    Engine& engine = GetEngine();
    Graphics* graphics = engine.graphics;
    if (!graphics || !graphics->Device())
        return;
    GraphicsDevice& device = *graphics->Device();
    if (engine.world) {
        device.SetRenderTarget(RenderTarget::Light, 0);
        device.SetBlendState(BlendState::Additive);
        Mat4 camera = RenderSystem::CameraMatrix();
        DrawLights(0, {}, camera);
        if (transitionActive)
            DrawLights(1, transitionOffset, camera);
        DrawLightParticles(camera);
        // Additive blending is needed only while lights are summed; alpha is put back before the
        // composition draws.
        device.SetBlendState(BlendState::Alpha);
    }
    // Runs even without a world, so the frame is still composed.
    graphics->PostProcess(postMode);
}

void LightingSystem::Receive(const Message& message) {
    if (message.id == MsgRoomTransit) {
        const auto& transit = As<RoomTransitMessage>(message);
        transitionOffset = {transit.offsetX, transit.offsetY};
        // A zero offset would lay the entering room's lights over those of the current room.
        if (transitionOffset == Vec2{})
            transitionOffset = {3840, 0}; // as the render system places the entering room
        transitionActive = true;
        // The entering lights must be clamped before the next Draw picks them up from slot 1.
        CheckLights(1);
        const float* c = transit.lighting;
        StartFade({c[0], c[1], c[2], c[3]}, transit.duration);
    } else if (message.id == MsgLevelLoaded) {
        OnLevelStarted();
    }
}

void LightingSystem::StartFade(Vec4 from, float duration) {
    // Two running fades would write the same colour in turn.
    StopFade();
    if (!(duration > 0))
        return; // the colour changes when the new room starts
    // The goal is read once, here, so the loader must already name the new room when the transit
    // message arrives.
    Vec4 to = LevelColour();
    // The values are captured by copy because the coroutine outlives this call. Each resume
    // supplies the frame time, sets one blend and yields: with a duration of 2 s, 0.5 s in, k is
    // 0.25 and a channel going from 1 to 0.2 stands at 0.8.
    m_fade = StartCoroutine([from, to, duration](FrameTimeSource& frame) {
        for (float t = 0; t < duration;) {
            t += frame.get();
            float k = t / duration;
            SetEnvironmentColour({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k,
                                  from.z + (to.z - from.z) * k, from.w + (to.w - from.w) * k});
            frame();
        }
    });
}

// The handle is only compared, never read: an ended fade is freed by the host.
void LightingSystem::StopFade() {
    if (m_fade)
        Destroy(m_fade);
    // Cleared so that a second StopFade does not hand over the same handle again.
    m_fade = nullptr;
}

void LightingSystem::OnLevelStarted() {
    // A fade still running would overwrite the exact colour set here.
    StopFade();
    transitionActive = false;
    CheckLights(0);
    Lights* lights = LightsOf(0);
    std::printf("numLight : %d\n", lights ? static_cast<int>(lights->components.size()) : 0);
    SetEnvironmentColour(LevelColour());
    LevelLoader* loader = GetEngine().levelLoader;
    // Chosen anew at each level start, so a blur mode left by a sequence does not carry over.
    postMode = loader && loader->currentLevel == "Level 21" ? PostAberration : PostLightMerge;
}

// Edits the lights in place, so a clamped or zeroed intensity stays that way for later draws.
void LightingSystem::CheckLights(int slot) {
    Lights* lights = LightsOf(slot);
    TransformManager* transforms = GetEngine().world ? GetEngine().world->Transforms(slot) : nullptr;
    if (!lights || !transforms)
        return;
    World& world = *GetEngine().world;
    for (Light& light : lights->components) {
        // The quad is the intensity times the entity's own scale.
        Transform* t = transforms->Find(light.entity);
        // The larger axis decides, with the sign dropped because a mirrored entity is just as
        // wide.
        float scale = t ? std::max(std::fabs(t->scale.x), std::fabs(t->scale.y)) : 1.0f;
        float size = light.intensity * scale;
        if (light.intensity >= 0 && size <= MaxLightSize)
            continue;
        EntityRecord* record = world.GetRecord(light.entity);
        const char* name = record ? record->name.c_str() : "?";
        // An intensity of 10 on a scale of 1000 would be 10000 units; it becomes 7680 / 1000 =
        // 7.68. Negative and NaN intensities fail the first test and go to the other branch, and
        // the scale test keeps the division from meeting zero.
        if (light.intensity >= 0 && scale > 0) {
            std::printf("Lighting System: light \"%s\" would be %g units wide, clamped to %g\n", name, size,
                        MaxLightSize);
            light.intensity = MaxLightSize / scale;
        } else {
            std::printf("Lighting System: light \"%s\" has size %g, left out\n", name, light.intensity);
            light.intensity = 0;
        }
    }
}
