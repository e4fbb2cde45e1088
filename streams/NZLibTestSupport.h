#pragma once
// Test helpers around zlib itself (the outside reference) and memory streams.

#include <zlib.h>

#include <string>

#include "streams/NMemoryStream.h"

namespace NZLibTestSupport {

// The bytes a memory stream holds.
inline std::string Contents(NMemoryStream& m) {
    if (m.GetSize() == 0) return {};
    return std::string(reinterpret_cast<const char*>(m.Block()->data), static_cast<size_t>(m.GetSize()));
}

// Inflates with zlib; *complete tells whether the stream ended exactly at the end of the input.
inline std::string ZlibInflate(const std::string& compressed, bool* complete) {
    z_stream z{};
    inflateInit(&z);
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    char buf[16384];
    int r;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        r = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    } while (r == Z_OK);
    *complete = r == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return out;
}

}  // namespace NZLibTestSupport
