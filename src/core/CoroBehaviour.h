#pragma once
// Timed sequences written as straight-line code: each coroutine runs one step per
// frame of its host. The body reads the frame time with source.get() and waits for
// the next frame with source(). The host's owner calls ResumeAll first thing in
// its Update; a host whose system is masked off holds its coroutines.
#include <functional>
#include <memory>
#include <vector>

namespace coro_detail {
struct Coroutine;
}

// The body's side of a coroutine: what the host pushed last, and the wait.
class FrameTimeSource {
public:
    virtual float get() const = 0;
    virtual void operator()() = 0; // suspend until the next resume

protected:
    ~FrameTimeSource() = default;
};

using CoroutineBody = std::function<void(FrameTimeSource&)>;
using CoroutineHandle = coro_detail::Coroutine*;

class CoroBehaviour {
public:
    CoroBehaviour();
    virtual ~CoroBehaviour();

    // Starts the body at once with a frame time of 0; it runs to its first wait.
    CoroutineHandle StartCoroutine(CoroutineBody body);
    // Advances every listed coroutine by one step; drops those that had ended.
    void ResumeAll(float dt);
    // Drives one coroutine to its end by pushing the largest float; it stays listed
    // until the next ResumeAll.
    void Finish(CoroutineHandle handle);
    void FinishAll();
    // Unwinds a coroutine without running further steps, for one whose wait no
    // pushed time can end (a walk waiting for ground while nothing simulates).
    void Destroy(CoroutineHandle handle);
    void DestroyAll();

    static bool HasEnded(CoroutineHandle handle);
    size_t CoroutineCount() const { return m_coroutines.size(); }

private:
    std::vector<std::unique_ptr<coro_detail::Coroutine>> m_coroutines;
};
