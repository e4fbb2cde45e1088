#pragma once
// Stream reading steps the audio-file readers share.

#include <cstdint>

class NStream;

// Reads until count bytes are in or the stream delivers nothing more; returns the count read.
// A count below 1 reads nothing.
int32_t ReadFully(NStream& stream, void* buffer, int32_t count);

// Bytes between the position and the end (0 when the position lies beyond it); the largest
// int64 when the stream cannot tell its size or position, so that only the reads decide.
int64_t RemainingBytes(NStream& stream);
