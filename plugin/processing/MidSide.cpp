#include "plugin/processing/MidSide.h"

#include <cfloat>
#include <cmath>

namespace {

// Denormals become a zero of their own sign; zeros of either sign and NaN pass
// unchanged, so only the values that must change do. The plug-in must never
// output a denormal, and the decode writes its output; a denormal entering the
// band filters would also slow every sample of their arithmetic badly.
inline float FlushDenormal(float x) noexcept { return std::fabs(x) < FLT_MIN ? std::copysign(0.0f, x) : x; }

}  // namespace

void EncodeMidSide(float* mid, float* side, const float* left, const float* right, int32_t count) noexcept {
    for (int32_t i = 0; i < count; ++i) {
        // In double the sum cannot overflow, and rounding it to float gives
        // the bits of the float sum halved wherever the result is normal.
        const double l = left[i];
        const double r = right[i];
        mid[i] = FlushDenormal(static_cast<float>((l + r) * 0.5));
        side[i] = FlushDenormal(static_cast<float>((l - r) * 0.5));
    }
}

void DecodeMidSide(float* left, float* right, const float* mid, const float* side, int32_t count) noexcept {
    for (int32_t i = 0; i < count; ++i) {
        const float m = mid[i];
        const float s = side[i];
        left[i] = FlushDenormal(m + s);
        right[i] = FlushDenormal(m - s);
    }
}
