#pragma once
// Water surfaces: each Wave is a row of spring nodes whose heights are the top
// edge of its strip mesh, drawn by the water's own sprite with the water program.
// A body entering or leaving a water region ("Wave" in its name) splashes at the
// player's x; while the player wades, every 40 units of travel splash again.
//
//   Update      springs, 8 spreading passes, upload; the wading splash
//   Draw        the room's solid tile layers into the auxiliary target ("TileSetRT"):
//               the water program reads them back so tiles always cover water
//   Receive 6   a transition starts: the entering room's surfaces get meshes
//   Receive 7   a level started: meshes, tile layers and the player re-read
//   Receive 8   a water region entered or left: the splash
#include "core/ISystem.h"
#include "core/Math.h"
#include "ecs/Component.h"
#include "ecs/Observer.h"
#include <vector>

struct Mesh;
struct Wave;

class WaveSystem : public ISystem, public Listener {
public:
    static constexpr float WadeSplashDistance = 40.0f;
    static constexpr float SplashWrap = 30.0f;    // units a splash outside the surface is pulled in by
    static constexpr float EnterSplash = -0.8f;   // node velocity on entering; leaving pushes up
    static constexpr float WadeSplash = 0.3f;
    static constexpr int32_t SplashEvent = 9;     // emitter event type of the droplets

    std::string GetName() override { return ""; }
    bool Init() override;
    void Update(float dt) override;
    void Draw() override;
    void Receive(const Message& message) override;

    // Kicks the nodes of `wave` under the player's x: `velocity` at the centre
    // node, weaker by 0.1 a node for `radius` nodes each side.
    void Splash(Entity wave, float velocity, int radius);

    Entity player = NoEntity;       // whose x the splashes follow
    float playerVelocityX = 0;      // at the last region change
    Entity region = NoEntity;       // the water region the player is in
    float lastSplashX = 0;
    std::vector<Entity> tileLayers; // the room's solid "TileSet" entities
    bool transitionActive = false;

private:
    void OnLevelStarted();
    void OnRegionChanged(const Message& message);
    // Gives every surface of room slot `slot` a strip mesh of its own, at rest.
    void PrepareMeshes(int slot, size_t firstMesh);
    float PlayerX() const;

    std::vector<Mesh*> m_meshes; // made once, reused by every room's surfaces
};

// One frame of a surface's springs and spreading; heights land in its vertices.
void SimulateWave(Wave& wave, float dt);
