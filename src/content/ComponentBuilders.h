#pragma once
// Turns one component definition of a prefab into a prototype component. One
// builder per component type name; the prefab loader stores what they return.
#include "content/ContentServices.h"
#include "core/JsonFile.h"
#include "ecs/Component.h"
#include <memory>

struct SpriteMesh;

// The component type names a prefab may hold, in the order the factory adds them.
enum PrefabPart : int {
    PartTransform, PartSprite, PartRigidBody, PartCollider, PartPlayer, PartSpineAnimation,
    PartAudioListener, PartParticleEmitter, PartDoor, PartTutorial, PartUVAnimation, PartLight,
    PartSpriteAnimation, PartWave, PrefabPartCount
};

// "Transform", "Sprite", ... "ColliderRectangle", ... "Wave".
const char* PrefabPartName(int part);
// The part a type name stands for, or -1 for a name the builder does not know.
int FindPrefabPart(const char* typeName);

// Builds the prototype of `part` from `definition`; null only for a skeletal
// animation without a data set name. Problems are reported through `reader`.
std::unique_ptr<Component> BuildComponent(int part, JsonFieldReader& reader, const ContentServices& services);

// The "Sprite" object form, also read inside lights and particle behaviours.
SpriteMesh BuildSprite(JsonFieldReader& reader, const ContentServices& services);
