#include "ecs/WorldManagers.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "audio/AudioListener.h"
#include "gameplay/Door.h"
#include "gameplay/Player.h"
#include "gameplay/Tutorial.h"
#include "gameplay/Wave.h"
#include "render/Animation.h"
#include "render/Light.h"
#include "render/ParticleEmitter.h"
#include "render/SpineAnimation.h"
#include "physics/Collider.h"
#include "physics/RigidBody.h"
#include "render/Sprite.h"

void CreateWorldManagers(World& world) {
    // Per set: each room has its own; shared: both sets point at one manager.
    world.SetManager(CTransform, new TransformManager(&world), new TransformManager(&world));
    world.SetManager(CCollider, new ColliderManager(&world, 0), new ColliderManager(&world, 1));
    world.SetManager(CRigidBody, new RigidBodyManager(), new RigidBodyManager());
    auto* uiTransforms = new TransformManager(&world);
    world.SetManager(CUITransform, uiTransforms, uiTransforms);
    world.SetManager(CSprite, new SpriteManager(&world), new SpriteManager(&world));
    auto* uiSprites = new SpriteManager(&world);
    world.SetManager(CUISprite, uiSprites, uiSprites);
    // Plain stores for the records content fills; their systems may replace them.
    world.SetManager(CPlayer, new NodeComponentManager<Player>(), new NodeComponentManager<Player>());
    world.SetManager(CDoor, new NodeComponentManager<Door>(), new NodeComponentManager<Door>());
    world.SetManager(CTutorial, new ComponentManager<Tutorial, true>(), new ComponentManager<Tutorial, true>());
    world.SetManager(CWave, new ComponentManager<Wave, true>(), new ComponentManager<Wave, true>());
    world.SetManager(CAudioListener, new ComponentManager<AudioListener, true>(),
                     new ComponentManager<AudioListener, true>());
    world.SetManager(CLight, new ComponentManager<Light, true>(), new ComponentManager<Light, true>());
    world.SetManager(CParticleEmitter, new ComponentManager<ParticleEmitter, true>(),
                     new ComponentManager<ParticleEmitter, true>());
    world.SetManager(CAnimation, new ComponentManager<Animation, true>(), new ComponentManager<Animation, true>());
    world.SetManager(CUVAnimation, new ComponentManager<UVAnimation, true>(),
                     new ComponentManager<UVAnimation, true>());
    auto* skeletons = new ComponentManager<SpineAnimation, true>(); // one store serves both rooms
    world.SetManager(CSpineAnimation, skeletons, skeletons);
}

void CompactSpriteManager(BaseComponentManager* manager) {
    if (auto* sprites = dynamic_cast<SpriteManager*>(manager))
        sprites->Compact();
}

void ClearUIRoot(World& world) {}
