#pragma once
// What the image readers share: exact reads from a stream that may deliver its bytes in pieces, and
// the invalid-contents failure.

#include <cstdint>

#include "core/NException.h"
#include "streams/NStream.h"

namespace NImageFileReading {

// Reads exactly length bytes; the stream's read error when the data ends first.
inline void ReadExactly(NStream& source, void* buffer, int32_t length) {
    if (ReadFully(source, buffer, length) != length) NStream::ThrowReadError();
}

// "Invalid file contents. " followed by the reason, both translated; code 256.
[[noreturn]] inline void ThrowInvalidContents(const char* reason) {
    NThrowStreamFailure(TranslateText("Invalid file contents. ") + TranslateText(NString(reason)));
}

}  // namespace NImageFileReading
