#include "plugin/processing/DelayThroughQueue.h"

#include <cstring>

void DelayThroughQueue(NArrayQueue<float>& queue, float* output, const float* input, int32_t count) {
    if (count <= 0) return;
    if (queue.Count() > 0) {
        queue.Append(input, count);
        queue.Read(output, count);
    } else if (output != input) {
        std::memmove(output, input, static_cast<size_t>(count) * sizeof(float));
    }
}
