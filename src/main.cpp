/*
 * Installs the game before Init; Shutdown runs even when Init fails.
 */
#include "core/Engine.h"
#include "scenes/GameComposition.h"

int main() {
    Engine& engine = GetEngine();
    engine.SetGame(MakeGame());
    bool started = engine.Init();
    if (started)
        engine.Run();
    engine.Shutdown();
    return started ? 0 : 1;
}
