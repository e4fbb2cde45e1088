#pragma once
// A delay line through a sample queue: a queue that holds L samples delays
// the signal passed through it by L samples, across blocks of any length.

#include <cstdint>

#include "core/containers/NArrayQueue.h"

// With samples in the queue: appends count input samples and reads count
// from the head into output (output may be input). With an empty queue:
// copies input to output unless they are the same buffer. Allocates only
// when the queue must grow past its storage (the first block of a length).
void DelayThroughQueue(NArrayQueue<float>& queue, float* output, const float* input, int32_t count);
