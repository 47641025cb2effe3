/*
 * Builds an RGBA8 mip chain inside one vector, each level written straight after the one it is
 * made from. BuildMipChain sizes the vector through MipChainBytes, then calls HalveLevel once per
 * further level. HalveLevel blends four source texels per result, using lookup tables to go
 * between sRGB bytes and linear light. Width and height must be at least 1.
 */
#include "render/MipChain.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace {
float DecodeSrgb(float s) { return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f); }

// The tables spare a power function for each channel of each texel.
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
        // Counts the thresholds at or below the light, which is the byte itself: light under the
        // first gives 0, light at or above the last gives 255.
        return static_cast<uint8_t>(std::upper_bound(thresholds.begin(), thresholds.end(), light) -
                                    thresholds.begin());
    }
};
const SrgbTables& Tables() {
    // A local static is initialised once even when several threads arrive together, and is only
    // read afterwards.
    static const SrgbTables tables;
    return tables;
}

// Where a destination texel's centre falls in the source, as the two source
// texels around it and the weight of the second.
struct Tap {
    uint32_t a, b;
    float weight;
};
Tap TapAt(uint32_t i, uint32_t source, uint32_t destination) {
    // Halving 4 texels to 2 puts texel 0 at 0.5, an even mix of texels 0 and 1. Going from 5 to 2
    // puts it at 0.75, so texel 1 weighs 0.75.
    const float at = (static_cast<float>(i) + 0.5f) * static_cast<float>(source) / static_cast<float>(destination) - 0.5f;
    const float clamped = std::clamp(at, 0.0f, static_cast<float>(source - 1));
    const uint32_t a = static_cast<uint32_t>(clamped);
    // The second index stops at the last texel, so a side of one texel reads the same texel twice.
    return {a, std::min(a + 1, source - 1), clamped - static_cast<float>(a)};
}

void HalveLevel(const uint8_t* src, uint32_t w, uint32_t h, uint8_t* dst, uint32_t dw, uint32_t dh) {
    const SrgbTables& t = Tables();
    for (uint32_t y = 0; y < dh; ++y) {
        const Tap ty = TapAt(y, h, dh);
        for (uint32_t x = 0; x < dw; ++x) {
            const Tap tx = TapAt(x, w, dw);
            const uint8_t* q[4] = {src + (static_cast<size_t>(ty.a) * w + tx.a) * 4,
                                   src + (static_cast<size_t>(ty.a) * w + tx.b) * 4,
                                   src + (static_cast<size_t>(ty.b) * w + tx.a) * 4,
                                   src + (static_cast<size_t>(ty.b) * w + tx.b) * 4};
            // The four weights add up to 1, so an area of one colour keeps its brightness.
            const float weights[4] = {(1 - tx.weight) * (1 - ty.weight), tx.weight * (1 - ty.weight),
                                      (1 - tx.weight) * ty.weight, tx.weight * ty.weight};
            uint8_t* out = dst + (static_cast<size_t>(y) * dw + x) * 4;
            for (int c = 0; c < 3; ++c) {
                float light = 0;
                for (int k = 0; k < 4; ++k)
                    light += weights[k] * t.linear[q[k][c]];
                out[c] = t.Encode(light);
            }
            float alpha = 0;
            for (int k = 0; k < 4; ++k)
                alpha += weights[k] * static_cast<float>(q[k][3]);
            out[3] = static_cast<uint8_t>(std::lround(alpha));
        }
    }
}
} // namespace

// The longer side decides: 5 x 3 goes through 5, 2 and 1, which makes three levels.
uint32_t MipLevelCount(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    for (uint32_t size = std::max(width, height); size > 1; size /= 2)
        ++levels;
    return levels;
}

// For 4 x 2 the levels take 32, 8 and 4 bytes, 44 in all. The shorter side stays at 1 while the
// longer one goes on halving.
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
    // Resizing may move the storage, so pointers into it are taken only afterwards, and earlier
    // ones held by the caller are no longer valid.
    rgba.resize(MipChainBytes(width, height));
    size_t at = 0;
    for (uint32_t level = 1, w = width, h = height; level < levels; ++level) {
        const uint32_t dw = std::max(w / 2, 1u), dh = std::max(h / 2, 1u);
        const size_t next = at + static_cast<size_t>(w) * h * 4;
        // Source and destination lie side by side without overlapping, so the level being read is
        // never overwritten.
        HalveLevel(rgba.data() + at, w, h, rgba.data() + next, dw, dh);
        at = next;
        w = dw;
        h = dh;
    }
    return levels;
}
