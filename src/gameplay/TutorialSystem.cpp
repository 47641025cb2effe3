/*
 * Turns level, trigger and input-device messages into changes on hint sprites: which are active,
 * which icon frame they show and which texture the aim icon uses. A level load fills the hint
 * list; the icon swap, the hiding of other regions' hints and the aim picture all walk that list,
 * so it has to come first. Frames and visibility change on messages, while the per-frame update
 * only watches the aim button when a gamepad is in use.
 */
#include "gameplay/TutorialSystem.h"
#include "core/Engine.h"
#include "core/Input.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/LevelGroups.h"
#include "gameplay/Tutorial.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "render/TextureLoader.h"
#include "settings/SettingsLoader.h"
#include <algorithm>
#include <cstring>

namespace {

// Keyboard frame, gamepad frame.
constexpr int32_t IconPairs[][2] = {{7, 0}, {8, 1}, {6, 4}};
constexpr int32_t AimFrame = 0;        // the gamepad aim icon
constexpr int32_t MouseAimFrame = 7;
constexpr float WideAimHint = 1.8f;    // x over y of the two-trigger picture

Sprite* SpriteOf(Entity entity) {
    World* world = GetEngine().world;
    return world ? static_cast<Sprite*>(world->FindComponent(entity, CSprite)) : nullptr;
}

// Without a texture a sprite counts as one frame, so SwitchIcons can then move it to frame 0 and
// nowhere else.
int32_t FrameCount(const Sprite& sprite) { return sprite.texture ? sprite.texture->frameCount : 1; }

} // namespace

bool TutorialSystem::Init() {
    if (MessageSystem* messages = GetEngine().messageSystem)
        messages->AddListener(this);
    return true;
}

bool TutorialSystem::Enabled() {
    SettingsLoader* settings = GetEngine().settings;
    return settings && settings->inGameHints;
}

void TutorialSystem::Receive(const Message& message) {
    // With hints off even a level load is ignored, so the list and the device flag keep their last
    // values.
    if (!Enabled())
        return;
    switch (message.id) {
    case MsgLevelLoaded: OnLevelStarted(); break;
    case MsgTriggerChanged: OnTrigger(As<PlayerCollision>(message)); break;
    case MsgInputDevice:
        SwitchIcons(message.entity != 0);
        gamepadActive = message.entity != 0;
        break;
    default: break;
    }
}

void TutorialSystem::OnLevelStarted() {
    Engine& engine = GetEngine();
    hints.clear();
    if (auto* tutorials = engine.world ? engine.world->Manager<ComponentManager<Tutorial, true>>(0, CTutorial) : nullptr)
        for (const Tutorial& t : tutorials->components)
            hints.push_back(t.entity);
    if (engine.textures) {
        m_triggers = engine.textures->Find("Gamepad_Left_RightTrigger.png", false);
        m_buttons = engine.textures->Find("uiTutorialButtons.png", false);
    }
    // The device is asked of Input afresh, because a device message only swaps the hints listed
    // when it arrives. The swap walks the new list, so it follows the fill above.
    gamepadActive = engine.input && engine.input->gamepadMode;
    SwitchIcons(gamepadActive);
}

void TutorialSystem::SwitchIcons(bool gamepad) {
    for (Entity hint : hints) {
        Sprite* sprite = SpriteOf(hint);
        if (!sprite)
            continue;
        // Each hint is swapped at most once: with a gamepad, 7 becomes 0 and the loop stops.
        // Frames outside the source column stay, so switching twice to the same device changes
        // nothing more.
        for (const auto& pair : IconPairs) {
            int32_t from = pair[gamepad ? 0 : 1], to = pair[gamepad ? 1 : 0];
            if (sprite->frame == from) {
                if (to < FrameCount(*sprite))
                    sprite->frame = to;
                break;
            }
        }
    }
}

void TutorialSystem::OnTrigger(const PlayerCollision& message) {
    bool clone = std::strcmp(message.nameA, "Clone") == 0;
    if (std::strcmp(message.nameB, "Tutorial Trigger") != 0 || (!clone && std::strcmp(message.nameA, "Player") != 0))
        return;
    // A trigger with no group leaves every hint as it is, those of other regions included.
    const std::vector<Entity>* group = GroupMembers(message.other);
    if (!group)
        return;
    const std::vector<Entity>& members = *group;
    Engine& engine = GetEngine();
    bool entered = message.extra.b;
    for (Entity member : members) {
        Sprite* sprite = SpriteOf(member);
        // The clone cannot aim: the aim hints stay as they are for it.
        if (!sprite || (clone && (sprite->frame == AimFrame || sprite->frame == MouseAimFrame)))
            continue;
        engine.world->SetActive(member, entered);
    }
    // Walking into a region hides the hints of every other region. (Only the hints of
    // this group are spared, wherever the group lists them.)
    if (entered)
        for (Entity hint : hints)
            if (std::find(members.begin(), members.end(), hint) == members.end())
                engine.world->SetActive(hint, false);
}

void TutorialSystem::ShowAimHint(Texture* texture, bool wide) {
    World* world = GetEngine().world;
    TransformManager* transforms = world ? world->Transforms(0) : nullptr;
    for (Entity hint : hints) {
        Sprite* sprite = SpriteOf(hint);
        if (!sprite || sprite->frame != AimFrame)
            continue;
        sprite->texture = texture;
        if (Transform* t = transforms ? transforms->Find(hint) : nullptr) {
            // The width is worked out from the height, not from the old width, so repeated calls
            // do not stack up: a height of 50 gives 90 across when wide and 50 again afterwards.
            t->scale = {wide ? WideAimHint * t->scale.y : t->scale.y, t->scale.y, wide ? 0.0f : t->scale.z};
            t->dirty = true;
        }
    }
}

void TutorialSystem::Update(float) {
    Input* input = GetEngine().input;
    if (!gamepadActive || !input || !Enabled())
        return;
    if (input->pressed & PressedRecall) // the left trigger went down
        ShowAimHint(m_triggers, true);
    if (input->pressed & PressedCancelAim) // and came up again
        ShowAimHint(m_buttons, false);
}
