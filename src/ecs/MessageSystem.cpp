/*
 * Queues posted messages as raw records in one fixed block and hands them to the listeners on the
 * next Update. A post that does not fit goes through MakeRoom, which gives up proximity reports
 * first and then folds repeated events together. Whatever still finds no room is counted by id,
 * and the next Update prints those counts before it drains the queue.
 */
#include "ecs/MessageSystem.h"
#include "ecs/Observer.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
bool Repeated(int32_t id) { return id == MsgCollisionDetected; }
int Slot(int32_t id) { return id >= 0 && id < MessageSystem::TrackedIds ? id : 0; }
bool IsEvent(const void* queued, size_t size) {
    int32_t id = static_cast<const Message*>(queued)->id;
    return size == sizeof(PlayerCollision) && (id == MsgTriggerChanged || id == MsgCollisionResolved);
}
// Two records of one thing that happened in one frame: a trigger change saying
// the same, or a collision of the same pair resolved again.
bool SameEvent(const PlayerCollision& a, const PlayerCollision& b) {
    // The pair is compared in order, so A with B and B with A are different events, and so are
    // entering and leaving a trigger.
    return a.id == b.id && a.entity == b.entity && a.other == b.other &&
           (a.id == MsgCollisionResolved || a.extra.b == b.extra.b);
}
void Fold(PlayerCollision& into, const PlayerCollision& repeat) {
    if (into.id == MsgCollisionResolved && repeat.extra.f > into.extra.f)
        into.extra.f = repeat.extra.f; // the larger impact
}
} // namespace

void MessageSystem::PostRaw(const void* message, size_t size) {
    const int32_t id = static_cast<const Message*>(message)->id;
    // A 96-byte report takes 104 bytes with its header, so an empty block accepts 73 of them: a
    // 74th would bring the total to 7696 and leave 2544 bytes free, less than the 2560 reserved.
    if (queue.Push(message, size, Repeated(id) ? EventReserve : 0))
        return;
    if (!Repeated(id) && MakeRoom(message, size))
        return;
    ++dropped[Slot(id)];
}

bool MessageSystem::MakeRoom(const void* message, size_t size) {
    // The newest proximity reports go first...
    auto isRepeated = [](const void* queued, size_t) { return Repeated(static_cast<const Message*>(queued)->id); };
    while (void* report = queue.FindNewest(isRepeated)) {
        queue.Remove(report);
        ++dropped[MsgCollisionDetected];
        if (queue.Push(message, size))
            return true;
    }
    if (!IsEvent(message, size))
        return false;
    // ...then a record of the same event already queued takes this one in...
    PlayerCollision incoming;
    std::memcpy(static_cast<void*>(&incoming), message, sizeof(incoming));
    void* same = queue.FindNewest([&](const void* queued, size_t queuedSize) {
        return IsEvent(queued, queuedSize) && SameEvent(*static_cast<const PlayerCollision*>(queued), incoming);
    });
    if (same) {
        Fold(*static_cast<PlayerCollision*>(same), incoming);
        return true;
    }
    // ...or two queued records of one event become one.
    while (FoldQueuedRepeat())
        if (queue.Push(message, size))
            return true;
    return false;
}

// Remembers each distinct event passed and stops at the first record that matches one. The older
// record stays, so its place in the order is kept. The fold frees 104 bytes, just what one more
// event needs.
bool MessageSystem::FoldQueuedRepeat() {
    // 10240 / 104 gives 98 records, plus one spare.
    constexpr size_t Most = 10240 / (QueueAllocator::HeaderSize + sizeof(PlayerCollision)) + 1;
    PlayerCollision* seen[Most];
    size_t count = 0;
    PlayerCollision* older = nullptr;
    void* repeat = nullptr;
    queue.ForEachAfterFront([&](void* object, size_t size) {
        if (repeat || !IsEvent(object, size))
            return;
        auto* record = static_cast<PlayerCollision*>(object);
        for (size_t i = 0; i < count && !repeat; ++i)
            if (SameEvent(*seen[i], *record)) {
                older = seen[i];
                repeat = object;
            }
        if (!repeat && count < Most)
            seen[count++] = record;
    });
    if (!repeat)
        return false;
    Fold(*older, *static_cast<PlayerCollision*>(repeat));
    queue.Remove(repeat);
    return true;
}

void MessageSystem::ReportDrops() {
    int total = 0;
    char byId[256] = "";
    size_t used = 0;
    for (int id = 0; id < TrackedIds; ++id) {
        if (dropped[id] == 0)
            continue;
        total += dropped[id];
        int n = std::snprintf(byId + used, sizeof(byId) - used, "%sid %d: %d", used ? ", " : "", id, dropped[id]);
        // snprintf returns the length it wanted, not what it wrote, so the clamp to 255 keeps the
        // remaining size from wrapping below zero.
        used = std::min(sizeof(byId) - 1, used + static_cast<size_t>(n > 0 ? n : 0));
        dropped[id] = 0;
    }
    if (total > 0)
        std::printf("Message System: queue full, %d messages of the last frame dropped (%s)\n", total, byId);
}

void MessageSystem::Update(float) {
    ReportDrops();
    // Listeners may post during the drain; those messages are delivered in this drain.
    while (const void* front = queue.Front()) {
        // The front record stays in place until the listeners have seen it; making room during a
        // post skips it, so this reference stays valid.
        const Message& message = *static_cast<const Message*>(front);
        for (size_t i = 0; i < listeners.size(); ++i)
            listeners[i]->Receive(message);
        queue.PopFront();
    }
    queue.Reset();
}
