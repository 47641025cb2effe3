/*
 * Stands in for a GPU where none is wanted: state changes, uploads and draws do nothing, and
 * device creation reports success. Creation calls still return non-zero handles, so callers take
 * their usual path.
 */
#include "platform/GraphicsDevice.h"

namespace {
// Hands out distinct handles and draws nothing, so logic that checks for a texture
// or a buffer behaves as on a GPU.
class NullGraphicsDevice final : public GraphicsDevice {
public:
    void Release() override {}
    void SetViewports(const Viewport*, int, int) override {}
    void SetBlendState(BlendState) override {}
    void SetRasterState(RasterState) override {}
    void Clear(RenderTarget, int, Vec4) override {}
    uint32_t TargetTexture(RenderTarget target, int index) const override {
        // Each target gets a block of 16 ids starting at 0x10000: target value 2 with index 3
        // gives 0x10023. The counter below reaches that range only after 65535 handles.
        return 0x10000u + static_cast<uint32_t>(target) * 16u + static_cast<uint32_t>(index);
    }
    uint32_t CreateTexture(uint32_t, uint32_t, TextureFormat, const void*) override { return ++m_next; }
    void GenerateMips(uint32_t) override {}
    void DestroyTexture(uint32_t) override {}
    uint32_t CreateBuffer(const void*, uint32_t, bool, bool) override { return ++m_next; }
    void UpdateBuffer(uint32_t, const void*, uint32_t) override {}
    void DestroyBuffer(uint32_t) override {}
    void BindMesh(const Mesh&) override {}
    uint32_t CreateProgram(const ProgramDesc&) override { return ++m_next; }
    void DestroyProgram(uint32_t) override {}
    void UseProgram(uint32_t) override {}
    void SetConstants(const ObjectConstants&, const UVConstants*) override {}
    void BindTexture(int, uint32_t, bool) override {}
    void Draw(uint32_t, uint32_t) override {}
    void DrawSpriteQuads(uint32_t, const SpriteVertex*, uint32_t) override {}
    void Present() override {}

protected:
    bool CreateDevice(void*) override { return true; }
    void CreateTargets(bool) override {}
    void BindTarget(RenderTarget, int) override {}

private:
    // Shared by textures, buffers and programs, and raised before use, so the first handle is 1
    // and 0 stays free.
    uint32_t m_next = 0;
};
} // namespace

GraphicsDevice* CreateNullGraphicsDevice() { return new NullGraphicsDevice(); }
