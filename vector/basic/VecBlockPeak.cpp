#include "vector/basic/VecBlockPeak.h"

#include <algorithm>
#include <cmath>

#include "vector/basic/VecBasic.h"

double VecBlockPeakF32(const float* samples, int32_t n) noexcept {
    if (samples == nullptr || n <= 0) return 0.0;
    if (n >= 4) {
        float lo = 0.0f, hi = 0.0f;
        VecAssertDone(VecMinMaxF32(samples, n, &lo, &hi));
        return std::max(std::fabs(static_cast<double>(lo)), std::fabs(static_cast<double>(hi)));
    }
    double peak = 0.0;
    for (int32_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(static_cast<double>(samples[i])));
    return peak;
}
