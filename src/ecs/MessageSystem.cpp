#include "ecs/MessageSystem.h"
#include "ecs/Observer.h"
#include <cstdio>

void MessageSystem::PostRaw(const void* message, size_t size) {
    // A frame's budget is the fixed block; a message that does not fit is dropped.
    if (!queue.Push(message, size))
        std::printf("Message System: queue full, message %d dropped\n",
                    static_cast<const Message*>(message)->id);
}

void MessageSystem::Update(float) {
    // Listeners may post during the drain; those messages are delivered in this drain.
    while (const void* front = queue.Front()) {
        const Message& message = *static_cast<const Message*>(front);
        for (size_t i = 0; i < listeners.size(); ++i)
            listeners[i]->Receive(message);
        queue.PopFront();
    }
    queue.Reset();
}
