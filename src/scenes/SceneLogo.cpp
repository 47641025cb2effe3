/*
 * Plays the opening pictures from two tables, one describing the pictures and one the timed fades
 * between them. Enter creates every picture up front, nearly all of them transparent, and Update
 * then only changes their colours as the clock moves on. A skip shows the loading picture and sets
 * start; the next Update does the blocking load and requests the main menu. The Menu mask bits are
 * off from Enter until Free.
 */
#include "scenes/SceneLogo.h"
#include "content/ObjectLoader.h"
#include "core/Engine.h"
#include "core/SceneManager.h"
#include "ecs/MessageSystem.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "render/Sprite.h"
#include "platform/StableMath.h"
#include <cmath>

namespace {
struct PictureSpec {
    const char* entity;
    const char* texture;
    float sx, sy, x, y, depth;
    int32_t shader;
    Vec4 colour;
};
// Rows follow the Picture enum, because Enter stores row i in pictures[i]. Entity names repeat, so
// a picture is told apart by its index. All start at alpha 0 except the last, an opaque black
// backdrop at depth 0.
const PictureSpec kPictures[SceneLogo::PictureCount] = {
    {"Kestrow", "Kestrow_WHITE_1024px.png", 1280, 512, 0, 0, 5, ShaderAberration, {1, 1, 1, 0}},
    {"TeamLogo", "Pellrow logo.png", 1024, 1024, 0, 0, 5, ShaderTexture, {1, 1, 1, 0}},
    {"Kestrow", "FMOD.png", 728, 192, 0, 0, 5, ShaderTexture, {1, 1, 1, 0}},
    {"GameLogo", "uiClickToStart.png", 1920, 1080, 0, 0, 5, ShaderTexture, {1, 1, 1, 0}},
    {"GameLogo", "uiLoading.png", 512, 512, 600, -500, 5, ShaderTexture, {1, 1, 1, 0}},
    {"GameLogo", "uiControllerRec.png", 1280, 720, 0, 0, 5, ShaderTexture, {1, 1, 1, 0}},
    {"Kestrow", "white_pixel", 5000, 5000, 0, 0, 0, ShaderTexture, {0, 0, 0, 1}},
};

// One fade step of the sequence: between `from` and `to` seconds.
struct Step {
    // Both ends are exclusive, so two steps that meet at 5.4 never run in the same frame.
    float from, to;
    int hide;   // picture hidden first, or -1
    int picture;
    bool in;    // fade in (alpha t - from) or out (1 - (t - from))
};
// A fade-out stops just short of zero, so the next step hides that picture outright. For example,
// Team fades out from 7: at 7.25 its alpha is 0.75, at 7.995 it is 0.005, and the step from 8
// clears the rest. The last step hides nothing afterwards, so ClickToStart stays up until a skip.
const Step kSteps[] = {
    {4.4f, 5.4f, -1, SceneLogo::Maker, false},
    {5.4f, 6.4f, SceneLogo::Maker, SceneLogo::Team, true},
    {7, 8, -1, SceneLogo::Team, false},
    {8, 9, SceneLogo::Team, SceneLogo::AudioCredit, true},
    {11, 12, -1, SceneLogo::AudioCredit, false},
    {12, 13, SceneLogo::AudioCredit, SceneLogo::ControllerNotice, true},
    {15, 16, -1, SceneLogo::ControllerNotice, false},
    {16, 17, SceneLogo::ControllerNotice, SceneLogo::ClickToStart, true},
};
} // namespace

SceneLogo::SceneLogo() : Scene("Logo"), hooks(EngineSceneHooks()), services(EngineContentServices()) {}

void SceneLogo::Enter() {
    Engine& engine = GetEngine();
    engine.systemMask &= ~MaskGroup::Menu;
    clock = 0;
    start = false;
    logoSoundPlayed = false;
    for (int i = 0; i < PictureCount; ++i) {
        const PictureSpec& p = kPictures[i];
        Entity e = engine.world->CreateEntity(p.entity, 0);
        Transform t;
        t.position = {p.x, p.y};
        t.depth = p.depth;
        t.scale = {p.sx, p.sy, 1};
        engine.world->AddComponent(e, t);
        Sprite s;
        // Without a texture service the sprite is still made, with a null texture, so the indices
        // in pictures stay valid.
        s.texture = services.findTexture ? services.findTexture(p.texture) : nullptr;
        s.shader = p.shader;
        s.colour = p.colour;
        engine.world->AddComponent(e, s);
        pictures[i] = e;
    }
}

void SceneLogo::Load() {} // the maker logo's sprite is looked up by its entity when needed

void SceneLogo::SetColour(int picture, float r, float g, float b, float a) {
    auto* sprites = GetEngine().world->Manager<SpriteManager>(0, CSprite);
    // Looked up on each call instead of keeping a pointer; a missing manager or sprite makes the
    // call do nothing.
    if (Sprite* s = sprites ? sprites->Find(pictures[picture]) : nullptr)
        s->colour = {r, g, b, a};
}

// Tests whether keys are held, not newly pressed, so a key already down when the scene opens skips
// at once.
bool SceneLogo::SkipPressed() const {
    for (int code : {KeyCode::Space, KeyCode::Escape, KeyCode::LeftMouse, KeyCode::RightMouse})
        if (hooks.isDown && hooks.isDown(code))
            return true;
    return hooks.padStartOrAPressed && hooks.padStartOrAPressed();
}

void SceneLogo::Update(float dt) {
    Engine& engine = GetEngine();
    // The cap keeps a long frame from jumping over a fade. At 60 frames a second the clock gains
    // 0.3 a second, so reaching 17 takes about 57 real seconds.
    clock += dt < 0.005f ? dt : 0.005f;
    const float t = clock;
    if (t < 1)
        Alpha(Maker, t);
    if (t > 3 && t < 4.4f) {
        if (!logoSoundPlayed && hooks.playSound)
            hooks.playSound("KestrowLogo");
        logoSoundPlayed = true;
        // Over this window b runs from 0.4 to 2.22. Two sines of different speed make c flicker
        // between 0.2 and 2.4 at the extremes, and cubing it turns that into mostly small values
        // with sharp peaks, up to about 0.14.
        float b = 1.3f * t - 3.5f;
        float c = (0.5f * stable::Sin(6 * b) + 1) * (0.6f * stable::Sin(19 * b) + 1);
        auto* sprites = engine.world->Manager<SpriteManager>(0, CSprite);
        if (Sprite* s = sprites ? sprites->Find(pictures[Maker]) : nullptr)
            s->parameter = 0.01f * c * c * c;
    }
    for (const Step& step : kSteps)
        if (t > step.from && t < step.to) {
            if (step.hide >= 0)
                Hide(step.hide);
            Alpha(step.picture, step.in ? t - step.from : 1 - (t - step.from));
        }

    // Tested before the skip below, so loading starts one Update after the skip. Otherwise the
    // blocking load would begin before the loading picture had a frame to appear in.
    if (start) {
        FinishContentLoading(hooks);
        if (engine.sceneManager)
            engine.sceneManager->RequestScene(SceneIndexMain);
    }
    if (SkipPressed()) {
        start = true;
        // Background is left out, so the loading picture stands on black.
        for (int p : {Maker, Team, AudioCredit, ControllerNotice, ClickToStart})
            Hide(p);
        SetColour(Loading, 1, 1, 1, 1);
    }
}

void SceneLogo::Unload() { GetEngine().world->Clear(); }

void SceneLogo::Free() {
    Engine& engine = GetEngine();
    if (engine.messageSystem)
        engine.messageSystem->Post(Message(MsgSceneFreed));
    engine.systemMask |= MaskGroup::Menu;
}
