#pragma once
// The benchmarks' scalar peer for biquad cascades: one sample at a time through every section in
// transposed direct form II. S is the state type, D the data type; taps are b0, b1, b2, a1, a2 per
// section (a0 = 1), delay two values per section. Built with the benchmark's own flags.

#include <cstdint>

template <class D, class S>
void ScalarCascade(const D* src, D* dst, int64_t len, const S* taps, S* delay, int64_t sections) {
    for (int64_t i = 0; i < len; ++i) {
        S x = static_cast<S>(src[i]);
        for (int64_t s = 0; s < sections; ++s) {
            const S* t = taps + 5 * s;
            S* d = delay + 2 * s;
            const S y = t[0] * x + d[0];
            d[0] = (t[1] * x + d[1]) - t[3] * y;
            d[1] = t[2] * x - t[4] * y;
            x = y;
        }
        dst[i] = static_cast<D>(x);
    }
}
