#include "platform/OverlayBackend.h"

namespace {
// Dear ImGui is not part of the Windows build: the overlay has nothing to feed
// or draw.
class NoOverlayBackend final : public OverlayBackend {
public:
    void ProcessEvent(const PlatformEvent&) override {}
    void NewFrame(float) override {}
    void Render() override {}
};
} // namespace

std::unique_ptr<OverlayBackend> CreateOverlayBackend(Window*, bool) { return std::make_unique<NoOverlayBackend>(); }
