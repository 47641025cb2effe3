#include "core/CoroBehaviour.h"
#include <algorithm>
#include <boost/coroutine2/coroutine.hpp>
#include <boost/coroutine2/fixedsize_stack.hpp>
#include <limits>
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

namespace coro_detail {

using Push = boost::coroutines2::coroutine<float>::push_type;
using Pull = boost::coroutines2::coroutine<float>::pull_type;

constexpr size_t StackSize = 131072;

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
    boost::context::fixedsize_stack stack{StackSize};
    SwitchNotes* notes;
    boost::context::stack_context allocate() {
        boost::context::stack_context context = stack.allocate();
        notes->stackBottom = static_cast<char*>(context.sp) - context.size;
        notes->stackSize = context.size;
        return context;
    }
    void deallocate(boost::context::stack_context& context) noexcept { stack.deallocate(context); }
};

class PullSource final : public FrameTimeSource {
public:
    PullSource(Pull& pull, SwitchNotes& notes) : m_pull(pull), m_notes(notes) {}
    float get() const override { return m_pull.get(); }
    void operator()() override {
        m_notes.ToHost(false);
        try {
            m_pull();
        } catch (...) { // the unwinding of a destroyed coroutine arrives here
            m_notes.InCoroutine();
            throw;
        }
        m_notes.InCoroutine();
    }

private:
    Pull& m_pull;
    SwitchNotes& m_notes;
};

struct Coroutine {
    explicit Coroutine(CoroutineBody body) {
        push.emplace(NotedStack{boost::context::fixedsize_stack(StackSize), &notes},
                     [this, body = std::move(body)](Pull& pull) {
                         notes.InCoroutine();
                         // However the body leaves (returning, throwing, unwound), the stack is done.
                         struct Leave {
                             SwitchNotes& notes;
                             ~Leave() { notes.ToHost(true); }
                         } leave{notes};
                         PullSource source(pull, notes);
                         body(source);
                     });
    }
    ~Coroutine() {
        // Destruction switches to the coroutine once more, to unwind what is left on
        // its stack: the suspended body, or the last frame of a finished one.
        if (!push)
            return;
        bool suspended = !ended();
        notes.ToCoroutine();
        push.reset();
        if (suspended)
            notes.BackInHost();
        else
            notes.BackAfterLastFrame();
    }
    void Resume(float dt) {
        struct Back {
            SwitchNotes& notes;
            ~Back() { notes.BackInHost(); }
        } back{notes};
        notes.ToCoroutine();
        (*push)(dt);
    }
    bool ended() const { return !*push; }

    SwitchNotes notes;
    std::optional<Push> push;
};

} // namespace coro_detail

using coro_detail::Coroutine;

CoroBehaviour::CoroBehaviour() = default;
CoroBehaviour::~CoroBehaviour() = default;

CoroutineHandle CoroBehaviour::StartCoroutine(CoroutineBody body) {
    auto coroutine = std::make_unique<Coroutine>(std::move(body));
    // The first push starts the body inside this call with a frame time of 0.
    // An exception from the body leaves through here to the caller.
    coroutine->Resume(0.0f);
    CoroutineHandle handle = coroutine.get();
    m_coroutines.push_back(std::move(coroutine));
    return handle;
}

void CoroBehaviour::ResumeAll(float dt) {
    // Only those listed when the pass begins; ones started during it wait a pass.
    size_t listed = m_coroutines.size();
    std::vector<bool> drop(listed, false);
    for (size_t i = 0; i < listed; ++i) {
        Coroutine* c = m_coroutines[i].get();
        if (c->ended()) {
            drop[i] = true;
            continue;
        }
        c->Resume(dt);
    }
    size_t out = 0;
    for (size_t i = 0; i < m_coroutines.size(); ++i) {
        if (i < listed && drop[i])
            continue;
        if (out != i)
            m_coroutines[out] = std::move(m_coroutines[i]);
        ++out;
    }
    m_coroutines.resize(out);
}

bool CoroBehaviour::HasEnded(CoroutineHandle handle) { return !handle || handle->ended(); }

void CoroBehaviour::Finish(CoroutineHandle handle) {
    while (handle && !handle->ended())
        handle->Resume(std::numeric_limits<float>::max());
}

void CoroBehaviour::FinishAll() {
    for (size_t i = 0; i < m_coroutines.size(); ++i)
        Finish(m_coroutines[i].get());
}

void CoroBehaviour::Destroy(CoroutineHandle handle) {
    // Destroying a suspended push coroutine unwinds its stack.
    auto it = std::find_if(m_coroutines.begin(), m_coroutines.end(),
                           [handle](const auto& c) { return c.get() == handle; });
    if (it != m_coroutines.end())
        m_coroutines.erase(it);
}

void CoroBehaviour::DestroyAll() { m_coroutines.clear(); }
