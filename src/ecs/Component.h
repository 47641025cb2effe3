#pragma once
#include <cstdint>

using Entity = uint32_t; // bits 28-31 the manager set (0xF: both rooms), 0-27 a serial

constexpr Entity NoEntity = 0;
constexpr Entity BothRoomsSet = 0xF;
inline uint32_t EntitySet(Entity e) { return e >> 28; }
inline uint32_t EntitySerial(Entity e) { return e & 0x0FFFFFFF; }

// Index of a component type in a manager set.
enum ComponentType : int32_t {
    CTransform = 0,
    CSprite = 1,
    CCollider = 3,
    CRigidBody = 4,
    CParticleEmitter = 5,
    CPlayer = 6,
    CAnimation = 7,
    CSpineAnimation = 8,
    CAudioListener = 9,
    CText = 10,
    CLight = 11,
    CDoor = 12,
    CTutorial = 13,
    CUVAnimation = 14,
    CUITransform = 15, // menu and overlay transforms, one shared manager
    CUISprite = 16,    // menu and overlay sprites, one shared manager
    CUISelectable = 17,
    CWave = 18,
    ComponentTypeCount = 19,
};

// Base of every component: plain data, copied from a prototype when added.
struct Component {
    virtual ~Component() = default;
    Entity entity = NoEntity;
    bool active = true; // false: systems skip it
    int32_t type = 0;
};
