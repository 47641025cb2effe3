// Coroutines on Win32 fibers. The thread that resumes one becomes a fiber
// itself the first time. A fiber never returns from its procedure (that would
// end the thread): when its body is done it switches back for good, and the
// host deletes it.
//
// Destroying a suspended coroutine unwinds its body: the host switches to it
// once more and its Suspend throws an Unwind that only the fiber's procedure
// catches, so the body's destructors run on its own stack.
#include "platform/StackfulCoroutine.h"
// GetCurrentFiber reads the thread's block at a fixed offset of the gs
// segment, which GCC's bounds check takes for an empty array.
#pragma GCC diagnostic ignored "-Warray-bounds"
#include <windows.h>
#include <exception>

namespace {

struct Unwind {}; // not a std::exception: no body's handler takes it for an error

void* CurrentFiberOfThread() {
    if (!IsThreadAFiber())
        ConvertThreadToFiber(nullptr);
    return GetCurrentFiber();
}

class FiberCoroutine final : public StackfulCoroutine {
public:
    explicit FiberCoroutine(Body body) : m_body(std::move(body)) {
        // The whole stack committed up front, as a fixed-size stack is.
        m_fiber = CreateFiberEx(StackSize, StackSize, 0, &Run, this);
        if (!m_fiber)
            throw std::bad_alloc();
    }
    ~FiberCoroutine() override {
        if (m_started && !m_ended) {
            m_unwinding = true;
            SwitchIn();
        }
        DeleteFiber(m_fiber);
    }
    void Resume(float value) override {
        if (m_ended)
            return;
        m_value = value;
        m_started = true;
        SwitchIn();
        if (m_error) {
            std::exception_ptr error = m_error;
            m_error = nullptr;
            std::rethrow_exception(error);
        }
    }
    bool Ended() const override { return m_ended; }
    float Value() const override { return m_value; }
    void Suspend() override {
        SwitchToFiber(m_host);
        if (m_unwinding)
            throw Unwind{};
    }

private:
    void SwitchIn() {
        m_host = CurrentFiberOfThread(); // a coroutine may resume another
        SwitchToFiber(m_fiber);
    }
    static void CALLBACK Run(void* self) {
        auto* c = static_cast<FiberCoroutine*>(self);
        try {
            c->m_body(*c);
        } catch (const Unwind&) {
        } catch (...) {
            c->m_error = std::current_exception();
        }
        c->m_body = nullptr; // what the body held goes now, on this stack
        c->m_ended = true;
        SwitchToFiber(c->m_host);
    }

    Body m_body;
    void* m_fiber = nullptr;
    void* m_host = nullptr; // the fiber that resumed it last
    float m_value = 0;
    bool m_started = false, m_ended = false, m_unwinding = false;
    std::exception_ptr m_error;
};

} // namespace

std::unique_ptr<StackfulCoroutine> CreateStackfulCoroutine(StackfulCoroutine::Body body) {
    return std::make_unique<FiberCoroutine>(std::move(body));
}
