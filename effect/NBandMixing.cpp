#include "effect/NBandMixing.h"

#include <cmath>
#include <cstring>

#include "core/text/NStringList.h"
#include "vector/basic/VecBasic.h"
#include "vector/sse/VecSseRoutines.h"

void ApplyStereoPan(float* leftOut, float* rightOut, const float* leftIn, const float* rightIn, int32_t count,
                    float gain, float pan) {
    float ll, lr, rl, rr;
    if (std::isnan(pan)) {
        ll = lr = rl = rr = pan;
    } else if (pan < 0.0f) {
        ll = gain;
        lr = -(gain * pan);
        rl = 0.0f;
        rr = (pan + 1.0f) * gain;
    } else {
        ll = (1.0f - pan) * gain;
        lr = 0.0f;
        rl = gain * pan;
        rr = gain;
    }
    if (count <= 0) return;
    if (CpuHasSse) {
        SseMatrix2x2F32(leftOut, rightOut, leftIn, rightIn, count, ll, lr, rl, rr);
        return;
    }
    const auto one = [&](int32_t i) {
        const float l = leftIn[i], r = rightIn[i];
        leftOut[i] = l * ll + r * lr;
        rightOut[i] = l * rl + r * rr;
    };
    // Groups of four, then the rest one by one.
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) one(i), one(i + 1), one(i + 2), one(i + 3);
    for (; i < count; ++i) one(i);
}

void CopyWithGainRamp(float* dst, const float* src, int32_t count, float g0, float step) {
    if (count <= 0) return;
    if (std::fabs(step) < 1e-20f) {
        if (std::fabs(g0 - 1.0f) < 1e-20f) {
            if (dst != src) std::memmove(dst, src, sizeof(float) * static_cast<size_t>(count));
        } else {
            VecAssertDone(VecMulConstF32(src, g0, dst, count));
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i) dst[i] = src[i] * (g0 + static_cast<float>(i) * step);
}

void CopyWithGainRamp(float* dst, const double* src, int32_t count, float g0, float step) {
    if (count <= 0) return;
    const bool constant = std::fabs(step) < 1e-20f;
    if (constant && std::fabs(g0 - 1.0f) < 1e-20f) {
        VecAssertDone(VecConvertF64ToF32(src, dst, count));
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        dst[i] = static_cast<float>(src[i]) * (constant ? g0 : g0 + static_cast<float>(i) * step);
}

void AddScaledBlock(float* dst, const float* src, int32_t count, float g) {
    if (count <= 0) return;
    if (CpuHasSse && count >= 4) {
        SseAddScaledF32(dst, src, count, g);
        return;
    }
    for (int32_t i = 0; i < count; ++i) dst[i] += src[i] * g;
}

void SortDoubles(double* values, int32_t count) {
    if (values == nullptr || count < 2) return;
    NSortRange(values, 0, count - 1, [](double a, double b) { return a < b - 1e-50 ? -1 : (a > b + 1e-50 ? 1 : 0); });
}
