/*
 * Unpacks one whole block in a single call and accepts it only when its length matches the
 * caller's figure. DecompressExactly picks the decoder by format. A failed call can leave partial
 * output in `out`, so the return value decides whether the bytes count.
 */
#include "platform/Decompress.h"
#include <climits>
#include <cstring>
#include <zlib.h>
#ifndef VARNHOLD_NO_ZSTD
#include <zstd.h>
#endif

namespace {
// zlib and gzip streams; one byte of room past `expected` tells a longer stream.
bool Inflate(bool gzip, const uint8_t* data, size_t size, size_t expected, std::vector<uint8_t>& out) {
    // zlib counts in 32 bits. `>=` keeps `expected + 1` within that range too; UINT_MAX + 1 would
    // be cast to 0.
    if (size > UINT_MAX || expected >= UINT_MAX)
        return false;
    z_stream z;
    // Null allocator fields make zlib use its own malloc and free.
    std::memset(&z, 0, sizeof(z));
    // 15 is the largest window, so any valid stream fits; adding 16 selects the gzip wrapper.
    if (inflateInit2(&z, gzip ? 15 + 16 : 15) != Z_OK)
        return false;
    out.resize(expected + 1);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int result = inflate(&z, Z_FINISH);
    size_t produced = out.size() - z.avail_out;
    inflateEnd(&z);
    out.resize(produced);
    // With `expected` 10 the buffer holds 11: an 11-byte stream may end properly but fails the
    // length test, and a longer one never reaches Z_STREAM_END.
    return result == Z_STREAM_END && produced == expected;
}

bool Unzstd(const uint8_t* data, size_t size, size_t expected, std::vector<uint8_t>& out) {
#ifdef VARNHOLD_NO_ZSTD
    out.clear();
    return false;
#else
    out.resize(expected + 1);
    // One-shot decoding writes straight into `out`: no window is allocated for
    // whatever size a frame header claims.
    size_t produced = ZSTD_decompress(out.data(), out.size(), data, size);
    // An error code is a huge size_t, so it must be caught before the resize.
    if (ZSTD_isError(produced)) {
        out.clear();
        return false;
    }
    out.resize(produced);
    return produced == expected;
#endif
}
} // namespace

bool CompressionAvailable(Compression format) {
#ifdef VARNHOLD_NO_ZSTD
    return format != Compression::Zstd;
#else
    (void)format;
    return true;
#endif
}

bool DecompressExactly(Compression format, const uint8_t* data, size_t size, size_t expected,
                       std::vector<uint8_t>& out) {
    switch (format) {
    case Compression::None:
        out.assign(data, data + size);
        return size == expected;
    case Compression::Zlib: return Inflate(false, data, size, expected, out);
    case Compression::Gzip: return Inflate(true, data, size, expected, out);
    case Compression::Zstd: return Unzstd(data, size, expected, out);
    }
    return false;
}
