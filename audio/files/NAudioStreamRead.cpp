#include "audio/files/NAudioStreamRead.h"

#include <cstdint>

#include "streams/NStream.h"

namespace {
// Skips up to this long are read: a buffered file stream serves them from its buffer.
constexpr int32_t ReadSkip = 256;
}  // namespace

void SkipBytes(NStream& stream, int64_t count) {
    if (count <= 0) return;
    if (count <= ReadSkip) {
        // Reading stops at the end of the data by itself.
        uint8_t ignored[ReadSkip];
        ReadFully(stream, ignored, static_cast<int32_t>(count));
        return;
    }
    const int64_t remaining = RemainingBytes(stream);
    if (count > remaining) count = remaining;
    if (count > 0) stream.Seek(count, NStream::FromCurrent);
}
