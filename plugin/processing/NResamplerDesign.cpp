#include "plugin/processing/NResamplerDesign.h"

#include <cmath>

#include "vector/windows/NSignalWindow.h"

void UpsampleZeroStuffed(const float* in, float* out, int32_t n, int32_t k) noexcept {
    constexpr float tiny = 1e-15f;
    if (k < 1) k = 1;
    const float gain = static_cast<float>(k);
    if (k == 2 || k == 4) {
        // Four inputs at a time, then the rest one by one.
        auto frame = [&](int32_t i) {
            float* f = out + static_cast<int64_t>(i) * k;
            f[0] = (in[i] + tiny) * gain;
            for (int32_t j = 1; j < k; ++j) f[j] = tiny;
        };
        int32_t i = 0;
        for (; i + 4 <= n; i += 4) {
            frame(i);
            frame(i + 1);
            frame(i + 2);
            frame(i + 3);
        }
        for (; i < n; ++i) frame(i);
    } else {
        for (int32_t i = 0; i < n; ++i) {
            float* frame = out + static_cast<int64_t>(i) * k;
            frame[0] = (in[i] + tiny) * gain;
            for (int32_t j = 1; j < k; ++j) frame[j] = tiny;
        }
    }
}

int32_t DesignLowPassFir(float* taps, int32_t requested, int32_t capacity, double cutoff, double rate,
                         NSignalWindow& window) {
    int32_t n = requested | 1;
    const int32_t limit = (capacity & 1) != 0 ? capacity : capacity - 1;
    if (n > limit) n = limit;
    if (n < 1) return 0;
    const double pi = 3.14159265358979323846;
    const int32_t centre = (n - 1) / 2;
    taps[centre] = static_cast<float>(2.0 * cutoff / rate);
    for (int32_t j = 1; j <= centre; ++j) {
        const float t = static_cast<float>(std::sin(j * 2.0 * pi * cutoff / rate) / (j * pi));
        taps[centre + j] = t;
        taps[centre - j] = t;
    }
    if (window.size != n || window.type != 8 || window.values.Count() != n) ComputeSignalWindow(window, n, 8, false);
    for (int32_t i = 0; i < n; ++i) taps[i] *= window.values[i];
    return n;
}

int32_t ResamplerLatency(int32_t factor, bool longFilter) noexcept {
    if (factor < 2) return 0;
    return (longFilter ? 6144 : 1536) / factor;
}
