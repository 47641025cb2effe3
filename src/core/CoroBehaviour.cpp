#include "core/CoroBehaviour.h"
#include <algorithm>
#include <boost/coroutine2/coroutine.hpp>
#include <boost/coroutine2/fixedsize_stack.hpp>
#include <limits>

namespace coro_detail {

using Push = boost::coroutines2::coroutine<float>::push_type;
using Pull = boost::coroutines2::coroutine<float>::pull_type;

class PullSource final : public FrameTimeSource {
public:
    explicit PullSource(Pull& pull) : m_pull(pull) {}
    float get() const override { return m_pull.get(); }
    void operator()() override { m_pull(); }

private:
    Pull& m_pull;
};

struct Coroutine {
    explicit Coroutine(CoroutineBody body)
        : push(boost::coroutines2::fixedsize_stack(131072), [body = std::move(body)](Pull& pull) {
              PullSource source(pull);
              body(source);
          }) {}
    Push push;
    bool ended() const { return !push; }
};

} // namespace coro_detail

using coro_detail::Coroutine;

CoroBehaviour::CoroBehaviour() = default;
CoroBehaviour::~CoroBehaviour() = default;

CoroutineHandle CoroBehaviour::StartCoroutine(CoroutineBody body) {
    auto coroutine = std::make_unique<Coroutine>(std::move(body));
    // The first push starts the body inside this call with a frame time of 0.
    // An exception from the body leaves through here to the caller.
    coroutine->push(0.0f);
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
        c->push(dt);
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
        handle->push(std::numeric_limits<float>::max());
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
