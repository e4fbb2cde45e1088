#include "vector/basic/VecBlockPeak.h"

#include <algorithm>
#include <cmath>

#include "vector/sse/VecSseRoutines.h"

double VecBlockPeakF32(const float* samples, int32_t n) noexcept {
    if (samples == nullptr || n <= 0) return 0.0;
    if (n >= 4 && CpuHasSse != 0) {
        float peak = 0.0f;
        SseAbsMaxF32(samples, n, &peak);
        return peak;
    }
    double peak = 0.0;
    for (int32_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(static_cast<double>(samples[i])));
    return peak;
}
