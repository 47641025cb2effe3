#pragma once
// Unpacking of compressed blocks read from content files (the tile data of maps).
#include <cstddef>
#include <cstdint>
#include <vector>

enum class Compression { None, Zlib, Gzip, Zstd };

// Unpacks `size` bytes into `out`, which must come to exactly `expected` bytes:
// damaged data, or data that unpacks to more or fewer bytes, returns false. Never
// allocates more than `expected` + 1 bytes, whatever the input claims.
// False for a format this build cannot unpack (zstd where its library is not
// part of the build, on Windows).
bool CompressionAvailable(Compression format);

bool DecompressExactly(Compression format, const uint8_t* data, size_t size, size_t expected,
                       std::vector<uint8_t>& out);
