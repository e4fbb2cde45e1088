#include "editors/NShapeSmoothingKernel.h"

#include <cmath>

void NShapeSmoothingKernel::SetRadius(double r) {
    if (static_cast<double>(radius) == r) return;
    if (!(r > 0.0) || !std::isfinite(r)) {
        radius = 0;
        taps.assign(1, 1.0f);
        weight = 1.0;
        return;
    }
    radius = static_cast<int32_t>(std::ceil(r));
    taps.assign(static_cast<size_t>(2 * radius + 1), 0.0f);
    taps[static_cast<size_t>(radius)] = 1.0f;
    const double step = 2.0 / r;
    double x = step, sum = 0.0;
    for (int32_t k = 1; k <= radius; ++k) {
        const float t = static_cast<float>(std::exp(-x * x));
        taps[static_cast<size_t>(radius - k)] = taps[static_cast<size_t>(radius + k)] = t;
        sum += t;
        x += step;
    }
    weight = 1.0 + 2.0 * sum;
    const float scale = static_cast<float>(1.0 / weight);
    for (float& t : taps) t *= scale;
}

void NShapeSmoothingKernel::Convolve(float* dst, const float* src, int32_t count) {
    if (count <= 0) return;
    const int32_t n = radius;
    const size_t length = static_cast<size_t>(count) + 2 * static_cast<size_t>(n);
    if (padded_.size() < length) padded_.resize(length);
    // Circular padding: the last n source samples, the source, then its first samples again.
    for (size_t i = 0; i < length; ++i) {
        const int64_t j = (static_cast<int64_t>(i) - n) % count;
        padded_[i] = src[j < 0 ? j + count : j];
    }
    const int32_t width = 2 * n + 1;
    for (int32_t i = 0; i < count; ++i) {
        double acc = 0.0;
        const float* p = padded_.data() + i;
        for (int32_t j = 0; j < width; ++j) acc += static_cast<double>(taps[static_cast<size_t>(j)]) * p[j];
        dst[i] = static_cast<float>(acc);
    }
}
