#pragma once
// 2D lighting and the end-of-frame composition. Every Light is a textured quad
// added into light target 0; particles of emitters shown as lights add their own
// quads. The composition then lights the scene with the room's environment
// colour plus the light map (or composes with aberration or blur).
//
//   Draw      lights of the current room, of the room being entered (shifted),
//             light particles, then PostProcess(postMode) into the back buffer
//   Update    runs the environment fade of a room transition
//   Receive 6 a transition starts: the entering room's lights join, the
//             environment colour fades from the old room's to the new one's
//   Receive 7 a level started: its colour and composition mode; lights checked
#include "core/CoroBehaviour.h"
#include "core/ISystem.h"
#include "core/Math.h"
#include "ecs/Observer.h"

class Graphics;
struct Light;
class TransformManager;

class LightingSystem : public ISystem, public Listener, public CoroBehaviour {
public:
    // A light quad wider than this (units) is content gone wrong: four reference
    // screens already flood a whole room.
    static constexpr float MaxLightSize = 4.0f * 1920.0f;

    std::string GetName() override { return "Lighting System"; }
    bool Init() override;
    void Update(float dt) override { ResumeAll(dt); }
    void Draw() override;
    void Receive(const Message& message) override;

    // Both copies the composition reads: the system's and the device's.
    static void SetEnvironmentColour(Vec4 colour);
    static Vec4 EnvironmentColour();

    int32_t postMode = 0; // a PostMode; the scripted sequences set the blur
    bool transitionActive = false;
    Vec2 transitionOffset;
    int lightsDrawn = 0;  // light quads (lights and light particles) of the last Draw

private:
    void DrawLights(int slot, Vec2 offset, const Mat4& camera);
    void DrawLightParticles(const Mat4& camera);
    void DrawQuad(const Light& light, const Mat4& transform);
    void StartFade(Vec4 from, float duration);
    void StopFade();
    void OnLevelStarted();
    // Negative sizes are left out, enormous ones clamped, each with a line.
    static void CheckLights(int slot);

    CoroutineHandle m_fade = nullptr;
};
