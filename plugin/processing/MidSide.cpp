#include "plugin/processing/MidSide.h"

#include <cfloat>
#include <cmath>

namespace {

// Denormals become a zero of their own sign; zeros of either sign and NaN pass
// unchanged, so only the values that must change do. The plug-in must never
// output a denormal, and the decode writes its output; a denormal entering the
// band filters would also slow every sample of their arithmetic badly.
inline float FlushDenormal(float x) noexcept { return std::fabs(x) < FLT_MIN ? std::copysign(0.0f, x) : x; }

// One element: both inputs are read before either output is written.
inline void EncodeOne(float* mid, float* side, const float* left, const float* right, int32_t i) noexcept {
    // In double the sum cannot overflow, and rounding it to float gives
    // the bits of the float sum halved wherever the result is normal.
    const double l = left[i];
    const double r = right[i];
    mid[i] = FlushDenormal(static_cast<float>((l + r) * 0.5));
    side[i] = FlushDenormal(static_cast<float>((l - r) * 0.5));
}

inline void DecodeOne(float* left, float* right, const float* mid, const float* side, int32_t i) noexcept {
    const float m = mid[i];
    const float s = side[i];
    left[i] = FlushDenormal(m + s);
    right[i] = FlushDenormal(m - s);
}

}  // namespace

// Separate buffers take the same element-wise pass as shared ones: summing
// into the mid buffer in float first, as the vector library's add does, would
// turn a pair of near-maximum inputs into an infinite mid, and the flush needs
// each result as it is written. Groups of four elements, then the rest.
void EncodeMidSide(float* mid, float* side, const float* left, const float* right, int32_t count) noexcept {
    int32_t i = 0;
    for (; count - i >= 4; i += 4)
        for (int32_t j = i; j < i + 4; ++j) EncodeOne(mid, side, left, right, j);
    for (; i < count; ++i) EncodeOne(mid, side, left, right, i);
}

void DecodeMidSide(float* left, float* right, const float* mid, const float* side, int32_t count) noexcept {
    int32_t i = 0;
    for (; count - i >= 4; i += 4)
        for (int32_t j = i; j < i + 4; ++j) DecodeOne(left, right, mid, side, j);
    for (; i < count; ++i) DecodeOne(left, right, mid, side, i);
}
