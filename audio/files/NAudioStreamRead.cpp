#include "audio/files/NAudioStreamRead.h"

#include <cstdint>

#include "streams/NStream.h"

void SkipBytes(NStream& stream, int64_t count) {
    if (count <= 0) return;
    const int64_t remaining = RemainingBytes(stream);
    if (count > remaining) count = remaining;
    if (count > 0) stream.Seek(count, NStream::FromCurrent);
}
