#pragma once
// A body running on a stack of its own, switched to and from on the calling
// thread: the machinery under the coroutine hosts (core/CoroBehaviour). Two
// back ends: Boost.Context on Linux, Win32 fibers on Windows; both give each
// coroutine a fixed stack of 128 KiB taken from the heap.
#include <functional>
#include <memory>

class StackfulCoroutine {
public:
    static constexpr size_t StackSize = 131072;
    // The body reads the value of the latest Resume and calls Suspend to wait
    // for the next one.
    using Body = std::function<void(StackfulCoroutine&)>;

    // Destroying a suspended coroutine unwinds its body (its destructors run)
    // without running further steps.
    virtual ~StackfulCoroutine() = default;
    // Runs the body (the first call starts it) until it suspends or returns;
    // an exception it throws ends it and leaves through here. An ended body is
    // not entered again.
    virtual void Resume(float value) = 0;
    virtual bool Ended() const = 0;
    // From inside the body only.
    virtual float Value() const = 0;
    virtual void Suspend() = 0;
};

std::unique_ptr<StackfulCoroutine> CreateStackfulCoroutine(StackfulCoroutine::Body body);
