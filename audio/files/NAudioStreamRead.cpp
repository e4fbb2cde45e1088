#include "audio/files/NAudioStreamRead.h"

#include <limits>

#include "core/NException.h"
#include "streams/NStream.h"

int64_t RemainingBytes(NStream& stream) {
    int64_t size, position;
    try {
        size = stream.GetSize();
        position = stream.GetPosition();
    } catch (const NException& e) {
        if (e.Code() != NException::NotImplemented) throw;
        return std::numeric_limits<int64_t>::max();
    }
    return size > position ? size - position : 0;
}

void SkipBytes(NStream& stream, int64_t count) {
    const int64_t remaining = RemainingBytes(stream);
    if (count > remaining) count = remaining;
    if (count > 0) stream.Seek(count, NStream::FromCurrent);
}
