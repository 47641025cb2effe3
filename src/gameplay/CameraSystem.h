#pragma once
// Moves the view (the first record of the engine's camera list): the pan across
// a room transition, following a target with a dead zone, the bounds the view
// stays in, blends between preset modes, and shakes. Frame system 14, after
// gameplay and before rendering; the only writer of the view besides the scenes'
// resets and the render system's room framing.
//
//   Update   coroutines (blend, shake) -> transit pan (ends with id 13) -> follow -> clamp
//   Receive  5 window resized, 6 a transition starts (pan), 7 a level started (modes)
#include "core/CoroBehaviour.h"
#include "core/ISystem.h"
#include "core/Math.h"
#include "ecs/Component.h"
#include "ecs/Observer.h"
#include <vector>

struct Camera;

// A preset the view can be switched to (64 bytes).
struct CameraMode {
    Vec3 position;         // where a blend takes the view
    float zoom = 1;
    Entity target = NoEntity; // followed entity (its transform in the current room), none: a fixed camera
    uint32_t pad = 0;
    Vec2 deadZone;         // half size in normalised device units where the target moves freely
    Vec2 speed{1, 1};      // follow speeds
    Vec2 edge;             // normalised distance at which the follow reaches full speed
    Vec2 gain;             // speed / (edge - dead zone), worked out when the mode is stored
    Vec2 bounds;           // half extents the view stays in; x = 0 turns the clamp off
};
static_assert(sizeof(CameraMode) == 64);

class CameraSystem : public ISystem, public Listener, public Subject, public CoroBehaviour {
public:
    static constexpr float PanLimit = 1920;      // a transit pans at most one screen
    static constexpr float MinFollowStep = 0.00002f;
    static constexpr const char* WideLevel = "Level 21"; // followed with the dead zone, clamped to its map

    CameraSystem();
    std::string GetName() override { return "Camera System"; }
    // Subscribes to the window and the player system, listens to the queue,
    // creates the view and stores mode 1.
    bool Init() override;
    void Update(float dt) override;
    void Receive(const Message& message) override;

    // Stores `mode` at `index` (appended when past the end) with its gains; returns the index.
    int SetModeRecord(const CameraMode& mode, int index);
    // Makes the mode current; with blend seconds above 0 the view glides to the
    // mode's position and zoom over that time.
    void SetMode(int index, float blendSeconds);
    // Back to the mode the room started in (1 in the wide room, else 0) over
    // `blendSeconds`; a mode that follows its target glides to where it frames it.
    void ReturnToRoomMode(float blendSeconds);
    // Replaces a running shake: noise when frequency is not 0, random otherwise.
    // Amplitudes in units (x, y) and degrees (rotation).
    void Shake(float duration, float amplitudeX, float amplitudeY, float amplitudeRotation, float frequency);

    Camera* View() const;

    std::vector<CameraMode> modes;
    int currentMode = 0;
    Vec2 targetNormalised;        // the target in normalised device units, as last seen
    CoroutineHandle shake = nullptr; // the running shake, cleared by its body
    float runSpeed = 0;           // the player's, stored by the player system
    bool inTransit = false;       // from a transit's start to the next room's start
    int roomMode = 0;             // the mode the current room started in

private:
    void Pan(Camera& view, float dt);
    void Follow(Camera& view, const CameraMode& mode, float dt);
    static void Clamp(Camera& view, const CameraMode& mode);
    bool TargetNormalised(Camera& view, const CameraMode& mode, Vec2& out) const;
    void OnLevelStarted();
    void StartBlend(const CameraMode& mode, float seconds);
    void StartShake(float duration, Vec3 amplitude, float frequency);
};
