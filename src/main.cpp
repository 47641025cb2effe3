#include "core/Engine.h"
#include "scenes/GameComposition.h"

int main() {
    Engine& engine = GetEngine();
    engine.SetGame(MakeGame());
    if (engine.Init())
        engine.Run();
    engine.Shutdown();
    return 0;
}
