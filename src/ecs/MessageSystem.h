#pragma once
// The broadcast channel: messages posted during frame N reach every listener at
// the start of frame N + 1, in posting order, listeners in registration order.
#include "core/ISystem.h"
#include "ecs/Message.h"
#include "ecs/QueueAllocator.h"
#include <type_traits>
#include <vector>

class Listener;

// The frame's budget is the fixed 10 KiB block. When it runs out, what goes is
// what will come again: proximity reports (id 9) are sent anew every frame a
// proximity box overlaps, so they may fill the block only up to a reserve, and a
// message of any other id that does not fit takes the place of the newest
// proximity report. Past that, records of one event in one frame (a trigger
// change saying the same, a collision of the same pair resolved again) become
// one, keeping the larger impact; an event is dropped only when the block holds
// nothing but distinct events. Drops are said in one line per frame, with their
// count by id.
class MessageSystem : public ISystem {
public:
    static constexpr size_t EventReserve = 2560; // bytes proximity reports leave to the rest
    static constexpr int TrackedIds = 32;         // drop counts by id; higher ids count as 0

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

    // Messages dropped since the last drain, by id.
    int32_t dropped[TrackedIds] = {};

private:
    void PostRaw(const void* message, size_t size);
    bool MakeRoom(const void* message, size_t size);
    bool FoldQueuedRepeat();
    void ReportDrops();
};
