#pragma once
// Stream reading steps the audio-file readers share.

#include <cstdint>

#include "streams/NStream.h"  // ReadFully, RemainingBytes

// Moves count bytes forward with one seek from the current position (nothing for a count of 0 or less),
// at most to the end of the data: a size from a file must never reach a stream as an offset it cannot
// take (a memory stream takes 32 bits).
void SkipBytes(NStream& stream, int64_t count);
