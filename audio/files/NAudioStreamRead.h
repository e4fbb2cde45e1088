#pragma once
// Stream reading steps the audio-file readers share.

#include <cstdint>

#include "streams/NStream.h"  // ReadFully, RemainingBytes

// Moves count bytes forward (count >= 0), at most to the end of the data: a size from a file must never
// reach a stream as an offset it cannot take (a memory stream takes 32 bits). Short moves read past
// the bytes instead, so that a file of many small chunks costs no seek (and no size query) per chunk.
void SkipBytes(NStream& stream, int64_t count);
