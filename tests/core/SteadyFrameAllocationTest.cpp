// A steady frame allocates nothing on the heap, in every room the level list
// ships: the real engine (null graphics, fixed 60 Hz clock) skips the logo, then
// enters each room in turn, lets it settle and counts the engine's allocations
// (operator new on the main thread) over a few hundred frames. A room added to
// the list later is covered without touching this test.
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "core/SceneManager.h"
#include "support/EngineDriver.h"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <sstream>

namespace {
// Set on the main thread while frames are counted; worker threads (texture
// decoding, the sound mixer) are not the frame's.
thread_local bool t_counting = false;
std::atomic<long> g_allocations{0};

void* Allocate(std::size_t size) {
    if (t_counting)
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (t_counting)
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

constexpr int SettleFrames = 240; // music fades, boxes land, emitters fill their pools
constexpr int CountedFrames = 300;

long AllocationsOver(EngineDriver& driver, int frames) {
    g_allocations = 0;
    t_counting = true;
    driver.Step(frames);
    t_counting = false;
    return g_allocations.load();
}

TEST(SteadyFrameAllocationTest, NoShippedRoomAllocatesInASteadyFrame) {
    EngineDriver driver;
    driver.Step();
    driver.TapKey(SDLK_SPACE); // past the logo: textures finished, prefabs read
    Engine& engine = GetEngine();
    SceneManager& scenes = *engine.sceneManager;
    ASSERT_TRUE(driver.StepUntil([&] { return scenes.current == scenes.scenes[SceneIndexMain]; }));
    LevelLoader& levels = *engine.levelLoader;
    ASSERT_FALSE(levels.levelNames.empty());

    std::ostringstream faults;
    int rooms = 0;
    for (const std::string& room : levels.levelNames) {
        // The main menu is its own scene; every other room is played in gameplay.
        if (room == "MainMenu") {
            scenes.RequestScene(SceneIndexMain);
        } else {
            levels.startLevel = room;
            scenes.RequestScene(SceneIndexGameplay);
        }
        driver.Step(SettleFrames);
        ASSERT_EQ(levels.currentLevel, room);
        const long allocations = AllocationsOver(driver, CountedFrames);
        // One line a room, for the benchmarks' report (bench/run).
        std::printf("steady frame allocations: room \"%s\": %.2f a frame (%ld in %d frames)\n", room.c_str(),
                    static_cast<double>(allocations) / CountedFrames, allocations, CountedFrames);
        if (allocations)
            faults << "room \"" << room << "\": " << allocations << " heap allocations in " << CountedFrames
                   << " steady frames\n";
        ++rooms;
    }
    EXPECT_GT(rooms, 1);
    EXPECT_TRUE(faults.str().empty()) << faults.str();
}

} // namespace
