/*
 * Steers one shared view by position, zoom, rotation and shake offset. Messages merely record what
 * is wanted, such as a pan's ends or the current mode, and the next Update carries it out. There
 * the coroutines for blend and shake run first, then the pan, then follow and clamp on the same
 * position, so the clamp has the last word while a mode is active. The inTransit flag keeps follow
 * and clamp off the view from the moment a room is left until the next one starts. Code that
 * changes the view also sets its dirty flag.
 */
#include "gameplay/CameraSystem.h"
#include "content/LevelLoader.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "core/Noise2D.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/PlayerSystem.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {
constexpr float HalfViewWidth = 960, HalfViewHeight = 540;

// Uniform in -1 to 1 from the C library's 15-bit generator.
// Uniform in -1 to 1 from 15 bits of the generator: glibc's rand() reaches about
// two billion, so dividing it whole would shake the view off the screen.
float RandomUnit() { return static_cast<float>(std::rand() & 0x7FFF) / 16383.5f - 1.0f; }
} // namespace

// Three records exist from the start: OnLevelStarted indexes 0 and 1 without a range check, and
// with an empty list Init's SetModeRecord would append the follow mode at 0 instead of 1.
CameraSystem::CameraSystem() : modes(3) {}

bool CameraSystem::Init() {
    Engine& engine = GetEngine();
    engine.camera = this;
    if (engine.window)
        Subscribe(engine.window->observers);
    if (engine.player)
        Subscribe(*engine.player);
    if (engine.messageSystem)
        engine.messageSystem->AddListener(this);
    if (engine.cameras && !engine.cameras->View())
        engine.cameras->AddCamera({0, 0, 0}, 1, 0);
    // At the default speed of 1 the gains become 1 / (0.5 - 0.2) = 3.33 along x and 1 / (0.8 -
    // 0.1) = 1.43 along y. No target is set here, and without one Follow does nothing.
    CameraMode follow;
    follow.deadZone = {0.2f, 0.1f};
    follow.edge = {0.5f, 0.8f};
    follow.bounds = {960, 540};
    SetModeRecord(follow, 1);
    return true;
}

Camera* CameraSystem::View() const {
    CameraList* cameras = GetEngine().cameras;
    return cameras ? cameras->View() : nullptr;
}

int CameraSystem::SetModeRecord(const CameraMode& mode, int index) {
    CameraMode stored = mode;
    // Chosen so that at the edge the overshoot times the gain gives the speed again. Edge and dead
    // zone must differ on both axes, since their difference is the divisor.
    stored.gain = {mode.speed.x / (mode.edge.x - mode.deadZone.x), mode.speed.y / (mode.edge.y - mode.deadZone.y)};
    if (index < 0 || index >= static_cast<int>(modes.size())) {
        modes.push_back(stored);
        return static_cast<int>(modes.size()) - 1;
    }
    modes[static_cast<size_t>(index)] = stored;
    return index;
}

void CameraSystem::SetMode(int index, float blendSeconds) {
    if (index < 0 || index >= static_cast<int>(modes.size()))
        return; // only stored modes can be selected
    currentMode = index;
    const CameraMode& mode = modes[static_cast<size_t>(index)];
    if (Camera* view = View())
        TargetNormalised(*view, mode, targetNormalised);
    if (blendSeconds > 0)
        StartBlend(mode, blendSeconds);
}

void CameraSystem::Update(float dt) {
    ResumeAll(dt);
    Camera* view = View();
    if (!view)
        return;
    Pan(*view, dt);
    // A transit's pan owns the view until the next room starts: the wide
    // room's follow and clamp would hold it inside the room being left.
    if (inTransit || currentMode < 0 || currentMode >= static_cast<int>(modes.size()))
        return;
    const CameraMode& mode = modes[static_cast<size_t>(currentMode)];
    Follow(*view, mode, dt);
    Clamp(*view, mode);
}

void CameraSystem::Pan(Camera& view, float dt) {
    if (view.panDuration <= 0)
        return;
    view.panElapsed += dt;
    float x = view.panElapsed / view.panDuration;
    if (x >= 1) {
        // Lands exactly on the target and zeroes both times: a duration of 0 switches Pan off, and
        // the next transit counts from 0. This precedes the post, so a listener finds the pan
        // finished.
        view.position = view.panTarget;
        view.panStart = view.panTarget;
        view.panDuration = view.panElapsed = 0;
        view.dirty = true;
        Engine& engine = GetEngine();
        engine.stateFlags &= ~SequenceActive;
        if (engine.messageSystem)
            engine.messageSystem->Post(Message(MsgTransitPanDone)); // the rooms are exchanged next
        return;
    }
    // Eases in and out: 31.25 % of the way at half time.
    float ease = 4 * x * x * x - 3 * x * x * x * x;
    view.position = view.panStart + (view.panTarget - view.panStart) * ease;
    view.dirty = true;
}

bool CameraSystem::TargetNormalised(Camera& view, const CameraMode& mode, Vec2& out) const {
    if (!mode.target)
        return false;
    World* world = GetEngine().world;
    TransformManager* transforms = world ? world->Transforms(0) : nullptr;
    Transform* t = transforms ? transforms->Find(mode.target) : nullptr;
    if (!t)
        return false;
    // Dividing by w brings the point into the units of the dead zone and edge, with 0 at the
    // view's centre. A w of 0 is replaced by 1 to keep the division defined.
    Vec4 p = view.GetViewMatrix().Transform({t->position.x, t->position.y, t->depth, 1});
    float w = p.w != 0 ? p.w : 1;
    out = {p.x / w, p.y / w};
    return true;
}

void CameraSystem::Follow(Camera& view, const CameraMode& mode, float dt) {
    if (!TargetNormalised(view, mode, targetNormalised))
        return;
    // Per axis: outside the dead zone the view catches up, faster the further out.
    auto step = [&](float normalised, float deadZone, float gain, float halfView, float& position) {
        float overshoot = std::max(std::fabs(normalised) - deadZone, 0.0f);
        if (overshoot <= 0)
            return;
        // At 0.35 along x in mode 1 the overshoot is 0.15; times 3.33 that is 0.5 half views a
        // second, so 480 units a second or 8 in a frame of 1/60 s. The minimum, 0.00002 * 960 =
        // 0.0192 units, keeps the view creeping when the product gets tiny.
        float move = std::max(overshoot * gain * dt, MinFollowStep) * halfView;
        position += normalised < -0.0001f ? -move : move;
        view.dirty = true;
    };
    step(targetNormalised.x, mode.deadZone.x, mode.gain.x, HalfViewWidth, view.position.x);
    step(targetNormalised.y, mode.deadZone.y, mode.gain.y, HalfViewHeight, view.position.y);
}

void CameraSystem::Clamp(Camera& view, const CameraMode& mode) {
    if (mode.bounds.x == 0)
        return;
    // A larger zoom shows less of the room, so the half view is divided by it. At zoom 1 mode 1's
    // vertical bound of 540 equals the half view and leaves just y = 0; at zoom 2 it allows -270
    // to 270.
    float zoom = view.zoom != 0 ? view.zoom : 1;
    auto clamp = [&](float& position, float bound, float half) {
        if (position > bound - half)
            position = bound - half, view.dirty = true;
        else if (position < half - bound)
            position = half - bound, view.dirty = true;
    };
    clamp(view.position.y, mode.bounds.y, HalfViewHeight / zoom);
    clamp(view.position.x, mode.bounds.x, HalfViewWidth / zoom);
}

void CameraSystem::Receive(const Message& message) {
    Camera* view = View();
    switch (message.id) {
    case MsgWindowResized:
        if (view)
            view->dirty = true;
        break;
    case MsgRoomTransit:
        if (view) {
            const auto& transit = As<RoomTransitMessage>(message);
            // The pan starts where the view is (the room framing of the last level
            // start, or the follow in the wide room, moved it) and goes, at most a
            // screen on, to where the room entered frames itself when it starts:
            // its left end, when it is wider than the view.
            view->panStart = view->position;
            LevelLoader* levels = GetEngine().levelLoader;
            float entered = levels ? levels->GetCurrentLevelSize().x : 0;
            // A room 3840 wide gives (1920 - 3840) / 2 = -960, so the view stops 960 left of the
            // room's offset. A room 1920 wide, or one of unknown width, is framed at the offset
            // itself.
            float framed = transit.offsetX + (entered > 0 ? (2 * HalfViewWidth - entered) / 2 : 0);
            view->panTarget = {view->position.x + std::min(framed - view->position.x, PanLimit), transit.offsetY, 0};
            view->panDuration = transit.duration;
            inTransit = true;
        }
        break;
    case MsgLevelLoaded: OnLevelStarted(); break;
    default: break;
    }
}

void CameraSystem::OnLevelStarted() {
    inTransit = false;
    LevelLoader* levels = GetEngine().levelLoader;
    if (levels && levels->currentLevel == WideLevel) {
        // Set directly rather than through SetMode, so a room starts without a blend. A level 3840
        // wide gives a bound of 1920, which at zoom 1 lets the view go from -960 to 960.
        currentMode = 1;
        modes[1].bounds.x = levels->GetCurrentLevelSize().x / 2;
    } else {
        currentMode = 0;
        modes[0].bounds.x = 0;
    }
    roomMode = currentMode;
}

void CameraSystem::ReturnToRoomMode(float blendSeconds) {
    if (roomMode < 0 || roomMode >= static_cast<int>(modes.size()))
        return;
    // A reference, because the new position has to land in the stored record: SetMode hands that
    // record to StartBlend, which reads its goal there. If no target is found, the position
    // already stored is used.
    CameraMode& mode = modes[static_cast<size_t>(roomMode)];
    World* world = GetEngine().world;
    TransformManager* transforms = world && mode.target ? world->Transforms(0) : nullptr;
    if (Transform* t = transforms ? transforms->Find(mode.target) : nullptr) {
        // Where the follow would hold the view at zoom 1: on the target, inside the bounds.
        auto inside = [](float at, float bound, float half) {
            // A target at 1500 with a bound of 1920 gives 960. The test also keeps std::clamp from
            // receiving a low limit above its high one, which would be undefined.
            return bound > half ? std::clamp(at, half - bound, bound - half) : 0.0f;
        };
        mode.position = {inside(t->position.x, mode.bounds.x, HalfViewWidth),
                         inside(t->position.y, mode.bounds.y, HalfViewHeight), 0};
    }
    SetMode(roomMode, blendSeconds);
}

void CameraSystem::StartBlend(const CameraMode& mode, float seconds) {
    Camera* view = View();
    if (!view)
        return;
    const Vec3 from = view->position, to = mode.position;
    const float fromZoom = view->zoom, toZoom = mode.zoom;
    // The ends and the duration are captured by value, since the coroutine outlives this call and
    // the mode record may change meanwhile. Each step is worked out from those ends, so what
    // follow and clamp did to the position in between does not add up.
    StartCoroutine([this, from, to, fromZoom, toZoom, seconds](FrameTimeSource& source) {
        float t = 0;
        while (t < seconds) {
            t += source.get();
            Camera* v = View();
            if (!v)
                return;
            float k = std::min(t / seconds, 1.0f);
            v->position = from + (to - from) * k;
            v->zoom = std::max(0.0f, fromZoom + (toZoom - fromZoom) * k);
            v->dirty = true;
            if (t < seconds)
                source();
        }
        if (Camera* v = View()) {
            v->position = to;
            v->zoom = std::max(0.0f, toZoom);
            v->dirty = true;
        }
    });
}

void CameraSystem::Shake(float duration, float amplitudeX, float amplitudeY, float amplitudeRotation,
                         float frequency) {
    if (shake)
        Finish(shake); // its end clears the shaking flag and forgets it
    StartShake(duration, {amplitudeX, amplitudeY, amplitudeRotation}, frequency);
}

void CameraSystem::StartShake(float duration, Vec3 amplitude, float frequency) {
    CoroutineHandle started = StartCoroutine([this, duration, amplitude, frequency](FrameTimeSource& source) {
        if (Camera* v = View())
            v->shaking = true, v->dirty = true;
        float remaining = duration;
        while (remaining > 0) {
            remaining -= source.get();
            if (remaining <= 0)
                break;
            // Squared, so the shake fades fast at first: at half the duration k is 0.25, and a
            // random offset of amplitude 20 stays within 5 units. The position is left alone, so a
            // pan, follow or blend can go on underneath.
            float k = (remaining / duration) * (remaining / duration);
            Camera* v = View();
            if (!v)
                break;
            if (frequency != 0) {
                float r = remaining;
                v->shakeOffset = {Noise2D(r, r, frequency) * k * amplitude.x,
                                  Noise2D(2 * r, r, frequency) * k * amplitude.y, 0};
                v->rotation = Noise2D(r + 0.1f, r, frequency) * k * amplitude.z;
            } else {
                v->shakeOffset = {RandomUnit() * k * amplitude.x, RandomUnit() * k * amplitude.y, 0};
                v->rotation = RandomUnit() * k * amplitude.z;
            }
            v->dirty = true;
            source();
        }
        if (Camera* v = View())
            v->shaking = false, v->dirty = true;
        shake = nullptr;
    });
    // A shake without duration ends inside StartCoroutine; its handle goes with the next pass.
    if (!HasEnded(started))
        shake = started;
}
