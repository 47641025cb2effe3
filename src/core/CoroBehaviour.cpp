#include "core/CoroBehaviour.h"
#include "platform/StackfulCoroutine.h"
#include <algorithm>
#include <limits>

namespace coro_detail {

// The body's frame-time source over the coroutine it runs on.
class CoroutineSource final : public FrameTimeSource {
public:
    explicit CoroutineSource(StackfulCoroutine& coroutine) : m_coroutine(coroutine) {}
    float get() const override { return m_coroutine.Value(); }
    void operator()() override { m_coroutine.Suspend(); }

private:
    StackfulCoroutine& m_coroutine;
};

struct Coroutine {
    explicit Coroutine(CoroutineBody body)
        : stack(CreateStackfulCoroutine([body = std::move(body)](StackfulCoroutine& self) {
              CoroutineSource source(self);
              body(source);
          })) {}
    void Resume(float dt) { stack->Resume(dt); }
    bool ended() const { return stack->Ended(); }

    std::unique_ptr<StackfulCoroutine> stack;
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
