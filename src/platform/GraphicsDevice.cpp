/*
 * Derives target sizes and viewports from the window size and leaves the API work to the back
 * end's virtual calls. Create and Resize run ComputeSizes first, because target creation and
 * binding read the fields it fills. A bound viewport persists across target switches unless the
 * new target sets its own.
 */
#include "platform/GraphicsDevice.h"
#include <algorithm>

void GraphicsDevice::ComputeSizes(int w, int h) {
    // A window reported as 0 wide or high still gets a target of at least one pixel.
    width = std::max(w, 1);
    height = std::max(h, 1);
    clampedWidth = std::min(width, MaxTargetWidth);
    clampedHeight = std::min(height, MaxTargetHeight);
    mainViewport = {0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1};
    clampedViewport = {0, 0, static_cast<float>(clampedWidth), static_cast<float>(clampedHeight), 0, 1};
    // Dividing as integers keeps cell edges on whole pixels: a width of 1366 gives cells of 341,
    // leaving two columns uncovered.
    float cellW = static_cast<float>(clampedWidth / 4), cellH = static_cast<float>(clampedHeight / 4);
    // Cells run row by row: index 6 is column 2, row 1.
    for (int i = 0; i < LightViewportCount; ++i)
        lightViewports[i] = {static_cast<float>(i % 4) * cellW, static_cast<float>(i / 4) * cellH, cellW, cellH, 0, 1};
}

bool GraphicsDevice::Create(int w, int h, void* window) {
    ComputeSizes(w, h);
    auxWidth = width;
    auxHeight = height;
    if (!CreateDevice(window)) {
        Release();
        return false;
    }
    CreateTargets(true);
    environmentColour = {1, 1, 1, 1};
    SetRenderTarget(RenderTarget::BackBuffer);
    return true;
}

void GraphicsDevice::Resize(int w, int h) {
    ComputeSizes(w, h);
    CreateTargets(false);
    // Binding the scene sets no viewport, so the back buffer goes first to install the new
    // full-size one; the scene is left bound.
    SetRenderTarget(RenderTarget::BackBuffer);
    SetRenderTarget(RenderTarget::SceneBuffer);
}

void GraphicsDevice::TargetSize(RenderTarget target, int& w, int& h) const {
    switch (target) {
    case RenderTarget::Light:
    case RenderTarget::Blur:
        w = clampedWidth;
        h = clampedHeight;
        return;
    case RenderTarget::Auxiliary:
        w = auxWidth;
        h = auxHeight;
        return;
    default:
        w = width;
        h = height;
    }
}

void GraphicsDevice::SetRenderTarget(RenderTarget target, int index) {
    switch (target) {
    case RenderTarget::BackBuffer:
        SetBlendState(BlendState::Alpha);
        BindTarget(target, 0);
        SetViewports(&mainViewport, 1, height);
        break;
    case RenderTarget::Light:
        BindTarget(target, std::clamp(index, 0, LightTargetCount - 1));
        SetViewports(lightViewports, LightViewportCount, clampedHeight);
        break;
    case RenderTarget::Blur:
        // No viewport is set here, so the one bound before stays in force.
        BindTarget(target, std::clamp(index, 0, BlurTargetCount - 1));
        break;
    default: // scene and auxiliary keep the viewport
        BindTarget(target, 0);
    }
}
