// Coroutines on Boost.Coroutine2: a push coroutine of float on a fixed-size stack.
#include "platform/StackfulCoroutine.h"
#include <boost/coroutine2/coroutine.hpp>
#include <boost/coroutine2/fixedsize_stack.hpp>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#define VARNHOLD_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNHOLD_ASAN 1
#endif
#endif
#ifdef VARNHOLD_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

using Push = boost::coroutines2::coroutine<float>::push_type;
using Pull = boost::coroutines2::coroutine<float>::pull_type;

// AddressSanitizer must be told of every switch between a host's stack and a
// coroutine's, or it takes frames on the other stack for overflows (and an
// exception unwinding a coroutine for a wild jump). Each side announces the
// stack it switches to and, once there, learns the one it came from. Without
// the sanitizer these do nothing.
struct SwitchNotes {
    const void* stackBottom = nullptr; // the coroutine's stack
    size_t stackSize = 0;
    const void* hostBottom = nullptr;  // the stack that resumed it last
    size_t hostSize = 0;
    void* hostFake = nullptr;          // the sanitizer's per-stack state of each side
    void* coroutineFake = nullptr;

#ifdef VARNHOLD_ASAN
    void ToCoroutine() { __sanitizer_start_switch_fiber(&hostFake, stackBottom, stackSize); }
    void BackInHost() { __sanitizer_finish_switch_fiber(hostFake, nullptr, nullptr); }
    void InCoroutine() { __sanitizer_finish_switch_fiber(coroutineFake, &hostBottom, &hostSize); }
    // `ending`: the coroutine's stack is not coming back.
    void ToHost(bool ending) { __sanitizer_start_switch_fiber(ending ? nullptr : &coroutineFake, hostBottom, hostSize); }
    // The last frame of a finished body is unwound without a word from its side:
    // finish the switch, then point the sanitizer back at this stack.
    void BackAfterLastFrame() {
        const void* bottom = nullptr;
        size_t size = 0;
        __sanitizer_finish_switch_fiber(hostFake, &bottom, &size);
        __sanitizer_start_switch_fiber(&hostFake, bottom, size);
        __sanitizer_finish_switch_fiber(hostFake, nullptr, nullptr);
    }
#else
    void ToCoroutine() {}
    void BackInHost() {}
    void BackAfterLastFrame() {}
    void InCoroutine() {}
    void ToHost(bool) {}
#endif
};

// Boost's fixed-size stack, telling the notes where it lies.
struct NotedStack {
    boost::context::fixedsize_stack stack{StackfulCoroutine::StackSize};
    SwitchNotes* notes;
    boost::context::stack_context allocate() {
        boost::context::stack_context context = stack.allocate();
        notes->stackBottom = static_cast<char*>(context.sp) - context.size;
        notes->stackSize = context.size;
        return context;
    }
    void deallocate(boost::context::stack_context& context) noexcept { stack.deallocate(context); }
};

class BoostCoroutine final : public StackfulCoroutine {
public:
    explicit BoostCoroutine(Body body) {
        m_push.emplace(NotedStack{boost::context::fixedsize_stack(StackSize), &m_notes},
                       [this, body = std::move(body)](Pull& pull) {
                           m_notes.InCoroutine();
                           // However the body leaves (returning, throwing, unwound), the stack is done.
                           struct Leave {
                               SwitchNotes& notes;
                               ~Leave() { notes.ToHost(true); }
                           } leave{m_notes};
                           m_pull = &pull;
                           body(*this);
                       });
    }
    ~BoostCoroutine() override {
        // Destruction switches to the coroutine once more, to unwind what is left on
        // its stack: the suspended body, or the last frame of a finished one.
        if (!m_push)
            return;
        bool suspended = !Ended();
        m_notes.ToCoroutine();
        m_push.reset();
        if (suspended)
            m_notes.BackInHost();
        else
            m_notes.BackAfterLastFrame();
    }
    void Resume(float value) override {
        if (Ended())
            return;
        struct Back {
            SwitchNotes& notes;
            ~Back() { notes.BackInHost(); }
        } back{m_notes};
        m_notes.ToCoroutine();
        (*m_push)(value);
    }
    bool Ended() const override { return !*m_push; }
    float Value() const override { return m_pull->get(); }
    void Suspend() override {
        m_notes.ToHost(false);
        try {
            (*m_pull)();
        } catch (...) { // the unwinding of a destroyed coroutine arrives here
            m_notes.InCoroutine();
            throw;
        }
        m_notes.InCoroutine();
    }

private:
    SwitchNotes m_notes;
    Pull* m_pull = nullptr; // the body's side, once it runs
    std::optional<Push> m_push;
};

} // namespace

std::unique_ptr<StackfulCoroutine> CreateStackfulCoroutine(StackfulCoroutine::Body body) {
    return std::make_unique<BoostCoroutine>(std::move(body));
}
