#pragma once
// Stream reading steps the audio-file readers share.

#include <cstdint>

#include "streams/NStream.h"  // ReadFully

// Bytes between the position and the end (0 when the position lies beyond it); the largest
// int64 when the stream cannot tell its size or position, so that only the reads decide.
int64_t RemainingBytes(NStream& stream);

// Moves count bytes forward (count >= 0), at most to the end of the data: a size from a file
// must never reach a stream as an offset it cannot take (a memory stream takes 32 bits).
void SkipBytes(NStream& stream, int64_t count);
