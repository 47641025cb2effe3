#include "core/Engine.h"

int main() {
    Engine& engine = GetEngine();
    if (engine.Init())
        engine.Run();
    engine.Shutdown();
    return 0;
}
