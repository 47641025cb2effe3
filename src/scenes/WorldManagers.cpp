/*
 * Fills a world's table of component managers, passing two managers for each component type, one
 * per room set. Types that belong to a room get two separate objects, while the interface, text,
 * skeleton and player types get the same object twice, so a lookup through either set reaches the
 * same records. The skeleton catalogue is also loaded here, so building a world reads files and
 * can end the process.
 */
#include "scenes/WorldManagers.h"
#include "audio/AudioListener.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/Door.h"
#include "gameplay/PlayerManager.h"
#include "gameplay/Tutorial.h"
#include "gameplay/Wave.h"
#include "render/Light.h"
#include "physics/Collider.h"
#include "physics/RigidBody.h"
#include "render/AnimationManager.h"
#include "render/ParticleManager.h"
#include "render/SpineAnimManager.h"
#include "render/Sprite.h"
#include "render/Text.h"
#include "render/UVAnimation.h"
#include "ui/UISelectable.h"
#include <cstdio>
#include <cstdlib>

void CreateWorldManagers(World& world) {
    // Per set: each room has its own; shared: both sets point at one manager.
    world.SetManager(CTransform, new TransformManager(&world), new TransformManager(&world));
    // Colliders are also told which of the two they are, 0 or 1, in the order they are passed.
    world.SetManager(CCollider, new ColliderManager(&world, 0), new ColliderManager(&world, 1));
    world.SetManager(CRigidBody, new RigidBodyManager(), new RigidBodyManager());
    // Held in a variable because the same pointer must go in twice; two new expressions here would
    // split the interface between the sets.
    auto* uiTransforms = new TransformManager(&world);
    world.SetManager(CUITransform, uiTransforms, uiTransforms);
    world.SetManager(CSprite, new SpriteManager(&world), new SpriteManager(&world));
    auto* uiSprites = new SpriteManager(&world);
    world.SetManager(CUISprite, uiSprites, uiSprites);
    world.SetManager(CParticleEmitter, new ParticleManager(), new ParticleManager());
    world.SetManager(CAnimation, new AnimationManager(), new AnimationManager());
    world.SetManager(CUVAnimation, new ComponentManager<UVAnimation>(), new ComponentManager<UVAnimation>());
    auto* skeletons = new SpineAnimManager(&world);
    world.SetManager(CSpineAnimation, skeletons, skeletons);
    // The player cannot be drawn without its skeleton: a broken file ends the game.
    std::string error;
    // Loaded while the world is still being filled: on failure the error is printed and the
    // process exits with status 1, so no caller sees a world without its skeletons.
    if (!skeletons->LoadCatalogue(SpineAnimManager::CataloguePath, SpineAnimManager::MixPath, error)) {
        std::printf("%s\n", error.c_str());
        std::fflush(stdout);
        std::exit(1);
    }
    auto* selectables = new UIManager();
    world.SetManager(CUISelectable, selectables, selectables);
    auto* texts = new ComponentManager<Text>();
    world.SetManager(CText, texts, texts);
    world.SetManager(CAudioListener, new ComponentManager<AudioListener>(), new ComponentManager<AudioListener>());
    // Plain stores for the records content fills; their systems may replace them.
    auto* players = new PlayerManager(); // the player lives in both rooms
    world.SetManager(CPlayer, players, players);
    // Back to one store per set: a door added to one room's manager is not found through the
    // other's.
    world.SetManager(CDoor, new NodeComponentManager<Door>(), new NodeComponentManager<Door>());
    world.SetManager(CTutorial, new ComponentManager<Tutorial, true>(), new ComponentManager<Tutorial, true>());
    world.SetManager(CWave, new ComponentManager<Wave, true>(), new ComponentManager<Wave, true>());
    world.SetManager(CLight, new ComponentManager<Light, true>(), new ComponentManager<Light, true>());
}
