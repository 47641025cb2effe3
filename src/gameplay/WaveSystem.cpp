/*
 * Simulates water surfaces as rows of springs and turns the player's movement into splashes on
 * them. Each frame moves the springs, spreads their heights sideways and copies them into the
 * strip mesh; a splash only sets node velocities, and the next steps carry it outwards. Region
 * messages start and stop the wading check, which measures travel from the x of the last splash.
 * Surfaces get their own meshes when a room transition starts and again once the level has loaded.
 */
#include "gameplay/WaveSystem.h"
#include "audio/AudioSystem.h"
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/Wave.h"
#include "physics/RigidBody.h"
#include "render/Graphics.h"
#include "render/ParticleManager.h"
#include "render/ParticleSystem.h"
#include "render/RenderSystem.h"
#include "render/Sprite.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Waves = ComponentManager<Wave, true>;

constexpr float Stiffness = 0.25f; // pull toward the rest height
constexpr float Damping = 0.15f;
constexpr float TimeScale = 10.0f; // the springs run ten times the frame time
constexpr float Spread = 0.65f;
constexpr int SpreadIterations = 4; // of two passes each

Waves* WavesOf(int slot) {
    World* world = GetEngine().world;
    return world ? world->Manager<Waves>(slot, CWave) : nullptr;
}

// A surface built from bad content has fewer nodes than it claims; it stays still.
bool Usable(const Wave& w) {
    // The loops index by node without further checks, so the scratch arrays must match the node
    // count and the vertices be exactly twice it.
    size_t n = w.nodes.size();
    return n >= 2 && w.leftDeltas.size() == n && w.rightDeltas.size() == n && w.vertices.size() == 2 * n;
}

// Each neighbouring pair trades equal and opposite amounts: heights 1.2 and 1.0 differ by 0.2,
// times Spread 0.13, so the lower node rises by 0.13 dt and the higher sinks as much. Heights
// change only in the second loop, so every difference comes from the same state.
void SpreadOnce(Wave& w, float dt) {
    const size_t n = w.nodes.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) {
            w.leftDeltas[i] = (w.nodes[i].height - w.nodes[i - 1].height) * Spread;
            w.nodes[i - 1].velocity += w.leftDeltas[i] * dt;
        }
        if (i + 1 < n) {
            w.rightDeltas[i] = (w.nodes[i].height - w.nodes[i + 1].height) * Spread;
            w.nodes[i + 1].velocity += w.rightDeltas[i] * dt;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (i > 0)
            w.nodes[i - 1].height += dt * w.leftDeltas[i];
        if (i + 1 < n)
            w.nodes[i + 1].height += dt * w.rightDeltas[i];
    }
}

void Upload(Wave& w) {
    for (size_t j = 0; j < w.nodes.size(); ++j)
        w.vertices[2 * j + 1].position[1] = w.nodes[j].height;
    if (w.mesh)
        w.mesh->Update(w.vertices.data(), static_cast<uint32_t>(w.vertices.size()));
}

} // namespace

void SimulateWave(Wave& w, float dt) {
    if (!Usable(w))
        return;
    for (WaveNode& node : w.nodes) {
        // The old height is kept so that the spring force matches the state before this step. From
        // height 0.5 without velocity, rest height 1 and dt 0.016, the velocity becomes 0.5 * 0.25
        // * 0.16 = 0.02.
        float old = node.height;
        node.height += node.velocity * dt * TimeScale;
        node.velocity += ((w.restHeight - old) * Stiffness - node.velocity * Damping) * dt * TimeScale;
    }
    for (int k = 0; k < 2 * SpreadIterations; ++k)
        SpreadOnce(w, dt);
}

bool WaveSystem::Init() {
    if (MessageSystem* messages = GetEngine().messageSystem)
        messages->AddListener(this);
    return true;
}

float WaveSystem::PlayerX() const {
    World* world = GetEngine().world;
    auto* t = world && player ? static_cast<Transform*>(world->FindComponent(player, CTransform)) : nullptr;
    // Without a player the last splash's x is returned, so the travelled distance is 0 and no
    // wading splash starts.
    return t ? t->position.x : lastSplashX;
}

void WaveSystem::Update(float dt) {
    Waves* waves = WavesOf(0);
    if (!waves)
        return;
    World& world = *GetEngine().world;
    for (Wave& w : waves->components) {
        if (!Usable(w))
            continue;
        SimulateWave(w, dt);
        Upload(w);
        // The caustics drift with time.
        if (auto* sprite = static_cast<Sprite*>(world.FindComponent(w.entity, CSprite)))
            sprite->parameter += dt;
        if (region == w.entity && std::fabs(PlayerX() - lastSplashX) > WadeSplashDistance)
            Splash(w.entity, WadeSplash, 3);
    }
}

void WaveSystem::Splash(Entity entity, float velocity, int radius) {
    World* world = GetEngine().world;
    auto* w = world ? static_cast<Wave*>(world->FindComponent(entity, CWave)) : nullptr;
    auto* t = world ? static_cast<Transform*>(world->FindComponent(entity, CTransform)) : nullptr;
    // Stored before the early return, so the wading distance starts again from here even if the
    // surface cannot splash.
    lastSplashX = PlayerX();
    if (!w || !t || !Usable(*w) || t->scale.x == 0)
        return;
    // Surface space runs -1 to 1 across; a splash just outside is pulled onto it.
    float d = (lastSplashX - t->position.x) / t->scale.x;
    if (d < -1)
        d += SplashWrap / t->scale.x;
    // With the surface at x 100, scale 200 and the player at 310, d is 1.05 and the pull of 30 /
    // 200 makes it 0.9.
    if (d > 1)
        d -= SplashWrap / t->scale.x;
    const int n = static_cast<int>(w->nodes.size());
    // Maps -1 to 1 onto the nodes: of 101, d = 0 gives node 50 and d = 0.5 gives node 75.
    int centre = static_cast<int>(static_cast<float>(n / 2) * (d + 1));
    // A kick replaces the node's velocity instead of adding to it, so splashes close together do
    // not build up.
    auto kick = [&](int node, float v) {
        if (node >= 0 && node < n) // nodes past either end are not there to move
            w->nodes[node].velocity = v;
    };
    kick(centre, velocity);
    // Weaker outwards, whichever way the kick goes.
    for (int k = 1; k <= radius; ++k) {
        // Entering at -0.8 gives -0.7 one node out; the wading 0.3 falls to 0.2, 0.1 and about 0
        // at the third node.
        float v = velocity - std::copysign(0.1f * static_cast<float>(k), velocity);
        kick(centre + k, v);
        kick(centre - k, v);
    }
    if (AudioSystem* audio = GetEngine().audio)
        audio->Play("WaterSplash", entity, false);
    if (auto* emitter = static_cast<ParticleEmitter*>(world->FindComponent(entity, CParticleEmitter))) {
        if (EmitterBehaviour* drops = emitter->Find(SplashEvent)) {
            drops->xOffset = lastSplashX - t->position.x;
            // The centre may still lie off the surface after the pull, hence the clamp before a
            // height is read.
            drops->yOffset = t->scale.y * w->nodes[std::clamp(centre, 0, n - 1)].height;
            ParticleSystem::StartEmitter(*emitter, SplashEvent);
        }
    }
}

void WaveSystem::Receive(const Message& message) {
    switch (message.id) {
    case MsgRoomTransit:
        transitionActive = true;
        // The surfaces in slot 0 keep their meshes, so the entering room starts behind them. The
        // count includes unusable surfaces, which take no mesh, so it can only leave a gap.
        PrepareMeshes(1, WavesOf(0) ? WavesOf(0)->components.size() : 0);
        break;
    case MsgLevelLoaded: OnLevelStarted(); break;
    case MsgTriggerChanged: OnRegionChanged(message); break;
    default: break;
    }
}

void WaveSystem::OnLevelStarted() {
    transitionActive = false;
    region = NoEntity;
    Engine& engine = GetEngine();
    tileLayers.clear();
    // The map loader lists each layer's "TileSet" entity (and its looping copy, which
    // shares the mesh) followed by the layer's blocks when it is solid. Only solid
    // layers cut the water: a back wall must not.
    if (engine.levelLoader && engine.world) {
        World& world = *engine.world;
        const std::vector<Entity>& tiles = engine.levelLoader->currentTiles;
        auto layerMesh = [&](size_t i) -> const Mesh* {
            EntityRecord* record = world.GetRecord(tiles[i]);
            auto* sprite = static_cast<Sprite*>(world.FindComponent(tiles[i], CSprite));
            return record && record->name == "TileSet" && sprite ? sprite->mesh : nullptr;
        };
        // Takes one run of tile entities sharing a mesh at a time and looks at what follows it. In
        // the list A, A, block, B, C, block the A pair and C are kept; B is not, as no block comes
        // right after it.
        for (size_t i = 0; i < tiles.size();) {
            const Mesh* mesh = layerMesh(i);
            size_t end = i + 1;
            while (mesh && end < tiles.size() && layerMesh(end) == mesh)
                ++end;
            if (mesh && end < tiles.size() && world.FindComponent(tiles[end], CCollider))
                tileLayers.insert(tileLayers.end(), tiles.begin() + static_cast<std::ptrdiff_t>(i),
                                  tiles.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }
    player = engine.world ? engine.world->FindEntityByName("Player") : NoEntity;
    PrepareMeshes(0, 0);
}

void WaveSystem::PrepareMeshes(int slot, size_t firstMesh) {
    Waves* waves = WavesOf(slot);
    Graphics* graphics = GetEngine().graphics;
    if (!waves || !graphics)
        return;
    World& world = *GetEngine().world;
    size_t next = firstMesh;
    for (Wave& w : waves->components) {
        if (!Usable(w))
            continue;
        uint32_t vertices = static_cast<uint32_t>(w.vertices.size());
        if (next >= m_meshes.size())
            m_meshes.resize(next + 1, nullptr);
        // The reference stays valid because the vector grows only before it is taken.
        Mesh*& mesh = m_meshes[next++];
        // Surfaces of one prefab share its mesh; each needs its own heights.
        if (!mesh || mesh->capacity < vertices)
            mesh = graphics->CreateMesh(w.MeshName(), nullptr, nullptr, std::max(vertices, 1024u), 0, false);
        mesh->topology = Topology::TriangleStrip;
        w.mesh = mesh;
        if (auto* sprite = static_cast<Sprite*>(world.FindComponent(w.entity, CSprite)))
            sprite->mesh = mesh;
        // A new mesh was given no vertex data and a reused one may hold another surface's, so it
        // is filled at once.
        Upload(w);
    }
}

void WaveSystem::OnRegionChanged(const Message& message) {
    const auto& m = As<PlayerCollision>(message);
    if (!std::strstr(m.nameB, "Wave"))
        return;
    World* world = GetEngine().world;
    if (!world)
        return;
    player = world->FindEntityByName("Player");
    if (auto* body = player ? static_cast<RigidBody*>(world->FindComponent(player, CRigidBody)) : nullptr)
        playerVelocityX = body->Velocity.x;
    // Whatever entered, the splash lands under the player.
    bool entered = m.extra.b;
    region = entered ? m.other : NoEntity;
    Splash(m.other, entered ? EnterSplash : -EnterSplash, 1);
}

void WaveSystem::Draw() {
    Waves* waves = WavesOf(0);
    Engine& engine = GetEngine();
    Graphics* graphics = engine.graphics;
    if (!waves || waves->components.empty() || !graphics || !graphics->Device() || !engine.render)
        return;
    GraphicsDevice& device = *graphics->Device();
    TransformManager* transforms = engine.world->Transforms(0);
    device.SetRenderTarget(RenderTarget::Auxiliary);
    device.SetBlendState(BlendState::Opaque); // the tiles' own alpha is the mask
    Mat4 camera = RenderSystem::CameraMatrix();
    for (Entity layer : tileLayers) {
        auto* sprite = static_cast<Sprite*>(engine.world->FindComponent(layer, CSprite));
        Transform* t = transforms ? transforms->Find(layer) : nullptr;
        if (sprite && sprite->active && t)
            engine.render->DrawSprite(*sprite, t->GetWorldMatrix(), camera);
    }
    // Without these two calls, later draws that set no target of their own would go on into the
    // mask, unblended.
    device.SetBlendState(BlendState::Alpha);
    device.SetRenderTarget(RenderTarget::SceneBuffer);
}
