/*
 * Hands out slots of one shared array by index. An emitter's list must keep its live particles at
 * the back, since trimming takes from there. assignedCount follows the assigned flags, so both
 * change together.
 */
#include "render/ParticlePool.h"
#include "render/EmitterBehaviour.h"
#include <algorithm>
#include <cstdio>

void ParticlePool::Fill(uint32_t size) {
    if (!particles.empty())
        return;
    if (size == 0) {
        std::printf("Settings.json: \"ParticlePoolSize\" is 0, using %u\n", FallbackSize);
        size = FallbackSize;
    } else if (size > MaxSize) {
        std::printf("Settings.json: \"ParticlePoolSize\" %u is too large, using %u\n", size, MaxSize);
        size = MaxSize;
    }
    particles.resize(size);
}

void ParticlePool::Release(EmitterBehaviour& emitter) {
    for (uint32_t i : emitter.particles) {
        particles[i].alive = false;
        particles[i].assigned = false;
    }
    assignedCount -= std::min<uint32_t>(assignedCount, static_cast<uint32_t>(emitter.particles.size()));
    emitter.particles.clear();
    emitter.liveCount = 0;
}

// Shrinking may drop live particles, hence the liveCount adjustment. Growing claims the lowest
// free slots; on false, those already claimed stay with the emitter until the caller takes them
// back. The count must not be negative.
bool ParticlePool::Assign(EmitterBehaviour& emitter, int32_t count) {
    if (particles.empty())
        Fill(0);
    int32_t delta = count - static_cast<int32_t>(emitter.particles.size());
    for (; delta < 0; ++delta) {
        Particle& p = particles[emitter.particles.back()];
        if (p.alive)
            --emitter.liveCount;
        p.alive = false;
        p.assigned = false;
        emitter.particles.pop_back();
        --assignedCount;
    }
    size_t at = 0;
    for (; delta > 0; --delta) {
        while (at < particles.size() && particles[at].assigned)
            ++at;
        if (at == particles.size())
            return false;
        Particle& p = particles[at];
        p.assigned = true;
        p.alive = false;
        // Dead particles go first in the list.
        emitter.particles.push_front(static_cast<uint32_t>(at));
        ++assignedCount;
        ++at;
    }
    return true;
}

void ParticlePool::Grow() {
    // The size goes from 5000 to 10000, but from 600000 only to MaxSize, 1048576. Assigning fresh
    // particles clears all flags, so assignedCount restarts at zero.
    size_t size = std::max<size_t>(particles.size(), 1) * 2;
    if (size > MaxSize)
        size = std::max<size_t>(MaxSize, particles.size());
    particles.assign(size, Particle{});
    assignedCount = 0;
}
