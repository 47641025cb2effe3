/*
 * Stores variable-sized records back to back in one block, with a front pointer for reading and a
 * back pointer for writing. Popping moves only the front, so the bytes of read records stay in use
 * until Reset.
 */
#include "ecs/QueueAllocator.h"
#include <cstdio>
#include <cstring>

QueueAllocator::QueueAllocator(size_t capacity)
    : m_capacity(capacity), m_storage(new uint8_t[capacity]), m_head(m_storage.get()),
      m_front(m_head), m_back(m_head) {}

QueueAllocator::~QueueAllocator() {
    if (m_count > 0)
        std::printf("objects remain in queue allocater\n");
}

bool QueueAllocator::Push(const void* object, size_t size, size_t keepFree) {
    // Compare remaining room rather than forming a pointer past the block.
    size_t room = m_capacity - Used();
    // The first test keeps the subtraction in the second from wrapping, since both sides are
    // unsigned.
    if (HeaderSize + size > room || room - (HeaderSize + size) < keepFree)
        return false;
    uint64_t header = size;
    std::memcpy(m_back, &header, HeaderSize);
    std::memcpy(m_back + HeaderSize, object, size);
    m_back += HeaderSize + size;
    ++m_count;
    return true;
}

const void* QueueAllocator::Front() const { return Empty() ? nullptr : m_front + HeaderSize; }

void QueueAllocator::PopFront() {
    if (Empty())
        return;
    uint64_t size;
    std::memcpy(&size, m_front, HeaderSize);
    m_front += HeaderSize + size;
    --m_count;
}

void QueueAllocator::Reset() {
    m_front = m_back = m_head;
    m_count = 0;
}

void QueueAllocator::Remove(void* object) {
    uint8_t* at = static_cast<uint8_t*>(object) - HeaderSize;
    uint64_t size;
    std::memcpy(&size, at, HeaderSize);
    uint8_t* next = at + HeaderSize + size;
    // The ranges can overlap, hence memmove; pointers to later objects no longer match their
    // records afterwards.
    std::memmove(at, next, static_cast<size_t>(m_back - next));
    m_back -= HeaderSize + size;
    --m_count;
}
