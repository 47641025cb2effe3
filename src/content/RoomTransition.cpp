/*
 * Runs the room change as three message steps, with inProgress and the engine's system mask as the
 * state between them. The transit message stops the simulation, the end of the pan swaps and
 * cleans the slots, and the MsgLevelLoaded it posts starts the simulation again.
 */
#include "content/RoomTransition.h"
#include "content/LevelLoader.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "core/Scene.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "render/Sprite.h"

void RoomTransition::Receive(const Message& message) {
    Engine& engine = GetEngine();
    switch (message.id) {
    case MsgRoomTransit: {
        const auto& transit = As<RoomTransitMessage>(message);
        offset = {transit.offsetX, transit.offsetY};
        if (offset.x == 0 && offset.y == 0)
            offset = {3840, 0}; // no direction: the next room sits two screens to the right
        inProgress = true;
        engine.systemMask &= ~MaskGroup::Simulation;
        break;
    }
    case MsgLevelLoaded:
        if (engine.GetCurrentSceneIndex() == SceneIndexGameplay) {
            if (Camera* view = engine.cameras ? engine.cameras->View() : nullptr) {
                float width = engine.levelLoader ? engine.levelLoader->GetCurrentLevelSize().x : 0;
                // Lines up the left edge of a level centred on the origin with the left edge of a
                // 1920-unit view: a width of 3840 gives x = -960, a width of 1920 gives 0.
                view->position = {(1920 - width) * 0.5f, 0, 0};
                view->panTarget = view->position;
                view->dirty = true;
            }
            engine.systemMask |= MaskGroup::Simulation;
        }
        break;
    case MsgTransitPanDone: {
        // A pan that ends outside a transition must not swap the rooms.
        if (!inProgress || !engine.world)
            break;
        World& world = *engine.world;
        // After the swap the room left behind is slot 1, which is why slot 1 is compacted below,
        // once its entities are destroyed.
        world.ExchangeSlots();
        if (LevelLoader* loader = engine.levelLoader) {
            for (std::vector<Entity>* list : {&loader->previousTiles, &loader->previousObjects}) {
                for (Entity e : *list)
                    world.DestroyEntity(e);
                list->clear();
            }
        }
        if (TransformManager* transforms = world.Transforms(1))
            transforms->Compact();
        if (auto* sprites = dynamic_cast<SpriteManager*>(world.GetManager(1, CSprite)))
            sprites->Compact();
        inProgress = false;
        if (engine.messageSystem)
            engine.messageSystem->Post(Message(MsgLevelLoaded));
        break;
    }
    default:
        break;
    }
}
