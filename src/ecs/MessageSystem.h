#pragma once
// The broadcast channel: messages posted during frame N reach every listener at
// the start of frame N + 1, in posting order, listeners in registration order.
#include "core/ISystem.h"
#include "ecs/Message.h"
#include "ecs/QueueAllocator.h"
#include <type_traits>
#include <vector>

class Listener;

class MessageSystem : public ISystem {
public:
    std::string GetName() override { return "Message System"; }
    void Update(float dt) override; // the drain
    void Shutdown() override { listeners.clear(); }

    template <typename T>
    void Post(const T& message) {
        static_assert(std::is_base_of_v<Message, T> && std::is_trivially_copyable_v<T>);
        PostRaw(&message, sizeof(T));
    }
    void AddListener(Listener* listener) { listeners.push_back(listener); }

    std::vector<Listener*> listeners;
    QueueAllocator queue{10240};

private:
    void PostRaw(const void* message, size_t size);
};
