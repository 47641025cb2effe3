#pragma once
#include <string>

// One mode of the game: logo, main menu, gameplay or editor.
class Scene {
public:
    explicit Scene(std::string name_) : name(std::move(name_)) {}
    virtual ~Scene() = default;
    virtual void Enter() {}
    virtual void Load() {}
    virtual void Update(float dt) {}
    virtual void Unload() {}
    virtual void Free() {}

    std::string name;
};

// Scene indices: the identity of a scene everywhere in the game.
enum SceneIndex : int { SceneIndexEditor = 0, SceneIndexMain = 1, SceneIndexGameplay = 2, SceneIndexLogo = 3 };
