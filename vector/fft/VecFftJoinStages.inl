#pragma once
// The radix-2 join stages of the large orders, shared by the Generic kernels and the Avx path's copies,
// each compiled with its own file's flags; both perform the same operations in the same order.

#include <algorithm>
#include <cstdint>

#include "vector/fft/VecFftSmallRoutines.inl"

namespace {
namespace VecFftSmall {

inline Cx JoinLoad(const float* d, int64_t i) { return {d[2 * i], d[2 * i + 1]}; }
inline void JoinStore(float* d, int64_t i, Cx v) {
    d[2 * i] = v.re;
    d[2 * i + 1] = v.im;
}

// Radix-2 stages joining total/L0 transformed blocks of L0 values into one transform of total values.
// Each stage cuts its blocks into tiles of tile/2 values of the lower half and the matching tile/2 of
// the upper half, and runs every block pair on one tile before the next, so that the tile's twiddles
// serve all pairs. Within a pair the tile's run of the lower half comes first, then its run of the
// upper half; each step combines one value of the first block with its partner of the second: two
// values. Every value is combined once per stage, so the order gives no other bits.
template <bool Inverse>
void JoinStages(float* data, int32_t total, int32_t L0, const float* w, int32_t tile) {
    for (int32_t L = L0; L < total; L *= 2) {
        const int32_t stride = total / (2 * L);
        const int32_t half = std::clamp(tile / 2, 1, L / 2);
        for (int32_t k0 = 0; k0 < L / 2; k0 += half) {
            const int32_t k1 = std::min(k0 + half, L / 2);
            for (int32_t base = 0; base < total; base += 2 * L) {
                float* P = data + 2 * static_cast<int64_t>(base);
                float* Q = P + 2 * static_cast<int64_t>(L);
                for (int32_t k = k0; k < k1; ++k) {
                    const float* t = w + 2 * static_cast<int64_t>(k) * stride;
                    const Cx v = MulTwiddle<Inverse>(JoinLoad(Q, k), t[0], t[1]);
                    const Cx p = JoinLoad(P, k);
                    JoinStore(P, k, Add(p, v));
                    JoinStore(Q, k, Sub(p, v));
                }
                // W_2L^(L/2 + k) = -i·W_2L^k (+i for the inverse).
                for (int32_t k = k0; k < k1; ++k) {
                    const float* t = w + 2 * static_cast<int64_t>(k) * stride;
                    const Cx r = MulTwiddle<Inverse>(JoinLoad(Q, L / 2 + k), t[0], t[1]);
                    const Cx v = Inverse ? Cx{0.0f - r.im, r.re} : Cx{r.im, 0.0f - r.re};
                    const Cx p = JoinLoad(P, L / 2 + k);
                    JoinStore(P, L / 2 + k, Add(p, v));
                    JoinStore(Q, L / 2 + k, Sub(p, v));
                }
            }
        }
    }
}

}  // namespace VecFftSmall
}  // namespace
