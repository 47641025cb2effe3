#pragma once
// A linear byte queue: each object is an 8-byte size followed by a raw copy of
// its fields. Filled during a frame, drained and reset at the start of the next.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

class QueueAllocator {
public:
    static constexpr size_t HeaderSize = 8;
    explicit QueueAllocator(size_t capacity = 10240);
    ~QueueAllocator();

    // Copies `size` bytes in; false (nothing written) when they do not fit with
    // `keepFree` bytes still free after them.
    bool Push(const void* object, size_t size, size_t keepFree = 0);
    // The newest stored object for which `match(object, size)` holds, or null;
    // the front object is never handed out (it may be being read).
    template <typename Match>
    void* FindNewest(Match match);
    // Calls `visit(object, size)` for every stored object after the front one, oldest first.
    template <typename Visit>
    void ForEachAfterFront(Visit visit);
    // Removes an object FindNewest or ForEachAfterFront gave, moving the ones after it up.
    void Remove(void* object);
    // The object at the front, or null when the queue is empty.
    const void* Front() const;
    void PopFront();
    void Reset();

    bool Empty() const { return m_front >= m_back; }
    int32_t Count() const { return m_count; }
    size_t Capacity() const { return m_capacity; }
    size_t Used() const { return static_cast<size_t>(m_back - m_head); }

private:
    size_t m_capacity;
    int32_t m_count = 0;
    std::unique_ptr<uint8_t[]> m_storage;
    uint8_t* m_head;
    uint8_t* m_front;
    uint8_t* m_back;
};

template <typename Visit>
void QueueAllocator::ForEachAfterFront(Visit visit) {
    for (uint8_t* at = m_front; at < m_back;) {
        uint64_t size;
        std::memcpy(&size, at, HeaderSize);
        if (at != m_front)
            visit(static_cast<void*>(at + HeaderSize), static_cast<size_t>(size));
        at += HeaderSize + size;
    }
}

template <typename Match>
void* QueueAllocator::FindNewest(Match match) {
    void* found = nullptr;
    ForEachAfterFront([&](void* object, size_t size) {
        if (match(static_cast<const void*>(object), size))
            found = object;
    });
    return found;
}
