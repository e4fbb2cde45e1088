#pragma once
// What the image readers share: exact reads from a stream that may deliver its bytes in pieces, and
// the invalid-contents failure.

#include <cstdint>

#include "core/NException.h"
#include "streams/NStream.h"

namespace NImageFileReading {

// Reads until length bytes arrived or the data ended; returns the count read.
inline int32_t ReadUpTo(NStream& source, void* buffer, int32_t length) {
    int32_t done = 0;
    while (done < length) {
        const int32_t n = source.Read(static_cast<uint8_t*>(buffer) + done, length - done);
        if (n <= 0) break;
        done += n;
    }
    return done;
}

// Reads exactly length bytes; the stream's read error when the data ends first.
inline void ReadExactly(NStream& source, void* buffer, int32_t length) {
    if (ReadUpTo(source, buffer, length) != length) NStream::ThrowReadError();
}

// "Invalid file contents. " followed by the reason, both translated; code 256.
[[noreturn]] inline void ThrowInvalidContents(const char* reason) {
    NThrowStreamFailure(TranslateText("Invalid file contents. ") + TranslateText(NString(reason)));
}

}  // namespace NImageFileReading
