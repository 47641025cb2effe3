#pragma once
// Mip chains made on the CPU, so that the texture loader's workers build them
// beside the decoding and the main thread only uploads. Each level halves the
// one before (rounded down, at least one texel) down to 1 x 1. Each texel is the
// level above sampled bilinearly at the texel's centre, as a GPU's mip
// generation draws it: the average of the 2 x 2 texels under it where the size
// is even, and a blend that stretches the level across where it is odd. Colour
// is filtered as light (sRGB decoded, filtered, encoded again), alpha as it is.
#include <cstddef>
#include <cstdint>
#include <vector>

uint32_t MipLevelCount(uint32_t width, uint32_t height);
// Bytes of the whole RGBA8 chain of an image of this size.
size_t MipChainBytes(uint32_t width, uint32_t height);
// `rgba` holds level 0 (width x height RGBA8, rows top first); the other levels
// are appended, one after another. Returns the number of levels.
uint32_t BuildMipChain(uint32_t width, uint32_t height, std::vector<uint8_t>& rgba);
