#pragma once
// A linear byte queue: each object is an 8-byte size followed by a raw copy of
// its fields. Filled during a frame, drained and reset at the start of the next.
#include <cstddef>
#include <cstdint>
#include <memory>

class QueueAllocator {
public:
    static constexpr size_t HeaderSize = 8;
    explicit QueueAllocator(size_t capacity = 10240);
    ~QueueAllocator();

    // Copies `size` bytes in; false (nothing written) when they do not fit.
    bool Push(const void* object, size_t size);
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
