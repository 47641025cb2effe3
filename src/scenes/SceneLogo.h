#pragma once
// The logo sequence: maker, team and audio credits, the controller notice and
// the click-to-start picture fade in and out on a clock that advances at most
// 5 ms a frame. A key or button skips to the loading picture; once the texture
// loaders are done the prefabs are read and the main menu is requested.
#include "content/ContentServices.h"
#include "core/Scene.h"
#include "scenes/SceneHooks.h"
#include <vector>

class SceneLogo : public Scene {
public:
    SceneLogo();
    void Enter() override;
    void Load() override;
    void Update(float dt) override;
    void Unload() override;
    void Free() override;

    // The seven pictures, in creation order.
    enum Picture { Maker, Team, AudioCredit, ClickToStart, Loading, ControllerNotice, Background, PictureCount };

    float clock = 0;       // sequence seconds
    bool start = false;    // a skip was seen; leave on the next frame
    bool logoSoundPlayed = false;
    Entity pictures[PictureCount] = {};
    SceneHooks hooks;
    ContentServices services;

private:
    void SetColour(int picture, float r, float g, float b, float a);
    void Hide(int picture) { SetColour(picture, 1, 1, 1, 0); }
    void Alpha(int picture, float a) { SetColour(picture, 1, 1, 1, a); }
    bool SkipPressed() const;
};
