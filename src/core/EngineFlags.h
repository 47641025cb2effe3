#pragma once
#include <cstdint>

// stateFlags bits: which mode the game is in.
enum StateFlag : uint8_t {
    EditorActive = 0x01,
    GameplayActive = 0x02,
    Paused = 0x04,
    SequenceActive = 0x08,
    WindowInactive = 0x20,
};

// Bits of systemMask: a frame system's position in the update order.
enum SystemBit : uint32_t {
    BitMessageSystem = 0,
    BitInput = 1,
    BitSceneManager = 2,
    BitAudioSystem = 3,
    BitDynamics = 4,
    BitCollisionDetection = 5,
    BitCollisionResolution = 6,
    BitParticleSystem = 7,
    BitDoorSystem = 8,
    BitTutorialSystem = 9,
    BitPlayerSystem = 10,
    BitTransitSystem = 11,
    BitAnimationSystem = 12,
    BitWaveSystem = 13,
    BitCameraSystem = 14,
    BitRenderSystem = 15,
    BitLightingSystem = 16,
    BitUISystem = 17,
    BitImGUISystem = 18,
    BitAchievements = 19,
    BitTelemetricsSystem = 20,
};

// Named groups of mask bits that scenes, pausing and sequences switch together.
namespace MaskGroup {
constexpr uint32_t Pause = 0x57F0;      // simulation, animation and camera
constexpr uint32_t Simulation = 0x2FF0; // physics, gameplay, transit and water
constexpr uint32_t Menu = 0x2F70;       // the simulation group without particles
constexpr uint32_t Focus = 0x2000E;     // input, scenes, audio and UI
constexpr uint32_t EditorToggle = 0x570;
} // namespace MaskGroup
