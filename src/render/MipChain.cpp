#include "render/MipChain.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace {
float DecodeSrgb(float s) { return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f); }

struct SrgbTables {
    std::array<float, 256> linear;     // byte -> linear light
    std::array<float, 255> thresholds; // linear light half way between two bytes
    SrgbTables() {
        for (int i = 0; i < 256; ++i)
            linear[i] = DecodeSrgb(static_cast<float>(i) / 255.0f);
        for (int i = 0; i < 255; ++i)
            thresholds[i] = DecodeSrgb((static_cast<float>(i) + 0.5f) / 255.0f);
    }
    // The byte whose sRGB value is nearest to the encoded light.
    uint8_t Encode(float light) const {
        return static_cast<uint8_t>(std::upper_bound(thresholds.begin(), thresholds.end(), light) -
                                    thresholds.begin());
    }
};
const SrgbTables& Tables() {
    static const SrgbTables tables;
    return tables;
}

void HalveLevel(const uint8_t* src, uint32_t w, uint32_t h, uint8_t* dst, uint32_t dw, uint32_t dh) {
    const SrgbTables& t = Tables();
    for (uint32_t y = 0; y < dh; ++y) {
        const uint32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (uint32_t x = 0; x < dw; ++x) {
            const uint32_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            const uint8_t* q[4] = {src + (static_cast<size_t>(y0) * w + x0) * 4, src + (static_cast<size_t>(y0) * w + x1) * 4,
                                   src + (static_cast<size_t>(y1) * w + x0) * 4, src + (static_cast<size_t>(y1) * w + x1) * 4};
            uint8_t* out = dst + (static_cast<size_t>(y) * dw + x) * 4;
            for (int c = 0; c < 3; ++c)
                out[c] = t.Encode((t.linear[q[0][c]] + t.linear[q[1][c]] + t.linear[q[2][c]] + t.linear[q[3][c]]) * 0.25f);
            out[3] = static_cast<uint8_t>((q[0][3] + q[1][3] + q[2][3] + q[3][3] + 2) / 4);
        }
    }
}
} // namespace

uint32_t MipLevelCount(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    for (uint32_t size = std::max(width, height); size > 1; size /= 2)
        ++levels;
    return levels;
}

size_t MipChainBytes(uint32_t width, uint32_t height) {
    size_t bytes = 0;
    for (uint32_t level = 0, w = width, h = height; level < MipLevelCount(width, height); ++level) {
        bytes += static_cast<size_t>(w) * h * 4;
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
    }
    return bytes;
}

uint32_t BuildMipChain(uint32_t width, uint32_t height, std::vector<uint8_t>& rgba) {
    const uint32_t levels = MipLevelCount(width, height);
    rgba.resize(MipChainBytes(width, height));
    size_t at = 0;
    for (uint32_t level = 1, w = width, h = height; level < levels; ++level) {
        const uint32_t dw = std::max(w / 2, 1u), dh = std::max(h / 2, 1u);
        const size_t next = at + static_cast<size_t>(w) * h * 4;
        HalveLevel(rgba.data() + at, w, h, rgba.data() + next, dw, dh);
        at = next;
        w = dw;
        h = dh;
    }
    return levels;
}
