#pragma once
#include <string>

// Every system of the engine. The engine calls Init once after construction,
// Update and Draw once per frame while the system's mask bit is set, and
// Shutdown once at exit in reverse registration order.
class ISystem {
public:
    virtual ~ISystem() = default;
    virtual std::string GetName() { return "later"; }
    virtual bool Init() { return true; }
    virtual void Update(float dt) {}
    virtual void Draw() {}
    virtual void Shutdown() {}
};
