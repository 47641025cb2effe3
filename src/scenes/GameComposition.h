#pragma once
// Varnhold as the engine runs it: the one place that knows every concrete
// system. It builds them into the registry in the start-up order and answers
// the core systems' requests by calling the systems that serve them.
#include "core/Game.h"
#include <memory>

class GameComposition : public Game {
public:
    StartupSystems CreateStartupSystems(Engine& engine) override;
    void LoadCatalogues(Engine& engine) override;
    void CreateWorld(Engine& engine) override;
    void CreateFrameSystems(Engine& engine, ISystem* (&frame)[FrameSystemCount]) override;
    void ReleaseCatalogues(Engine& engine) override;

    void BeginFrame() override;
    void PresentFrame(const std::function<void()>& readBack) override;
    void ResizeFrame(int width, int height) override;

    void PlaySound(const std::string& name) override;
    void PauseSounds(bool pause) override;
    bool UIBack(bool openPause) override;
    void SetUIPointerActive(bool active) override;
    bool UIPanelStackEmpty() override;
    void ShowResetLevelConfirmation() override;
    void ShowQuitConfirmation() override;
    bool UISequencePanelOpen() override;
    void ClearUISequencePanel() override;
    void OverlayEvent(const PlatformEvent& event) override;
    bool FullScreenSetting() override;
    bool ControllerSetting() override;

private:
    ISystem* m_achievements = nullptr; // made with the start-up systems, registered as a frame system
};

std::unique_ptr<Game> MakeGame();
