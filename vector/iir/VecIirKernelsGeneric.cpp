// The Generic path of the IIR filters: the reference recurrences, one sample at a time (a direct form
// of order 2 or more two samples per step), with no chunks and no derived tables.

#include <cstdint>
#include <type_traits>

#include "vector/iir/VecIirKernels.h"

namespace {

// Normalised taps only: b0·r, b1·r, b2·r, a1·r, a2·r per section with r = 1/a0 of the section.
template <class T>
void SetTapsBiquad(const T* in, VecIirState* state) {
    T* taps = static_cast<T*>(state->taps);
    for (int64_t s = 0; s < state->sectionCount; ++s) {
        const T* t = in + 6 * s;
        const T r = T(1) / t[3];
        T* out = taps + 5 * s;
        out[0] = t[0] * r;
        out[1] = t[1] * r;
        out[2] = t[2] * r;
        out[3] = t[4] * r;
        out[4] = t[5] * r;
    }
}

// b0·r .. bN·r, a1·r .. aN·r with r = 1/a0.
template <class T>
void SetTapsDirect(const T* in, VecIirState* state) {
    const int64_t order = state->delayLength;
    T* taps = static_cast<T*>(state->taps);
    const T r = T(1) / in[order + 1];
    taps[0] = in[0] * r;
    for (int64_t i = 1; i <= order; ++i) {
        taps[i] = in[i] * r;
        taps[order + i] = in[order + 1 + i] * r;
    }
}

// Transposed direct form II per section: y = B0 x + s0, s0 = (B1 x + s1) - A1 y, s1 = B2 x + (-A2) y.
// D is the data type, S the state type; the cascade stays in S between sections. The feedback factor
// of s1 is 0 - A2 with double state and the negated A2 with float state (they differ for A2 = 0 in
// the sign of the zero they give).
template <class D, class S>
void FilterBiquad(const D* src, D* dst, int32_t len, VecIirState* state) {
    const S* taps = static_cast<const S*>(state->taps);
    S* delay = static_cast<S*>(state->delayLine);
    const int64_t sections = state->sectionCount;
    for (int64_t i = 0; i < len; ++i) {
        S x = static_cast<S>(src[i]);
        for (int64_t s = 0; s < sections; ++s) {
            const S* t = taps + 5 * s;
            S* d = delay + 2 * s;
            const S y = t[0] * x + d[0];
            d[0] = (t[1] * x + d[1]) - t[3] * y;
            d[1] = t[2] * x + (std::is_same_v<S, float> ? -t[4] : S(0) - t[4]) * y;
            x = y;
        }
        dst[i] = static_cast<D>(x);
    }
}

// Direct form of order N: a plain gain for order 0, one sample at a time for order 1, two samples
// per step above.
template <class D, class S>
void FilterDirect(const D* src, D* dst, int32_t len, VecIirState* state) {
    const int64_t order = state->delayLength;
    const S* b = static_cast<const S*>(state->taps);
    const S* a = b + order;  // a[k] = Ak for k = 1 .. N
    S* s = static_cast<S*>(state->delayLine);
    if (order <= 0) {
        // Single-precision state: four at a time when more than six samples come and the arrays share
        // none of them (the same products; in place or overlapping, one at a time).
        int64_t i = 0;
        const uintptr_t from = reinterpret_cast<uintptr_t>(src), to = reinterpret_cast<uintptr_t>(dst);
        const uintptr_t bytes = static_cast<uintptr_t>(len) * sizeof(D);
        if (std::is_same_v<S, float> && len > 6 && (from + bytes <= to || to + bytes <= from)) {
            for (; i + 4 <= len; i += 4) {
                const S y0 = static_cast<S>(src[i]) * b[0], y1 = static_cast<S>(src[i + 1]) * b[0];
                const S y2 = static_cast<S>(src[i + 2]) * b[0], y3 = static_cast<S>(src[i + 3]) * b[0];
                dst[i] = static_cast<D>(y0);
                dst[i + 1] = static_cast<D>(y1);
                dst[i + 2] = static_cast<D>(y2);
                dst[i + 3] = static_cast<D>(y3);
            }
        }
        for (; i < len; ++i) dst[i] = static_cast<D>(static_cast<S>(src[i]) * b[0]);
        return;
    }
    int64_t i = 0;
    if (order >= 2) {
        for (; i + 2 <= len; i += 2) {
            const S x0 = static_cast<S>(src[i]), x1 = static_cast<S>(src[i + 1]);
            const S y0 = b[0] * x0 + s[0];
            const S y1 = ((b[0] * x1 + s[1]) + b[1] * x0) - a[1] * y0;
            for (int64_t j = 0; j <= order - 2; ++j) {
                s[j] = ((((b[j + 1] * x1 - a[j + 1] * y1) + b[j + 2] * x0) - a[j + 2] * y0) + s[j + 2]);
            }
            s[order - 1] = b[order] * x1 - a[order] * y1;
            dst[i] = static_cast<D>(y0);
            dst[i + 1] = static_cast<D>(y1);
        }
    }
    if (std::is_same_v<S, double> && order == 1) {
        // Double state: s0 = x·B1 - A1·y with no term beyond it; adding the always-zero s1 would turn a
        // -0 in the delay line into +0, and so the sign of a zero output.
        for (; i < len; ++i) {
            const S x = static_cast<S>(src[i]);
            const S y = b[0] * x + s[0];
            s[0] = x * b[1] - a[1] * y;
            dst[i] = static_cast<D>(y);
        }
        return;
    }
    for (; i < len; ++i) {
        const S x = static_cast<S>(src[i]);
        const S y = b[0] * x + s[0];
        for (int64_t j = 0; j < order; ++j) s[j] = (b[j + 1] * x - a[j + 1] * y) + s[j + 1];
        dst[i] = static_cast<D>(y);
    }
}

// Direct form I, one section at a time over the whole block: the first from src to dst, the others
// in place. Also known as VecIirDf1CascadeF32_Generic; its loop over one section's samples as
// VecIirDf1SectionF32Kernel_Generic.
void FilterBiquadDf1F32(const float* src, float* dst, int32_t len, VecIirState* state) {
    const float* taps = static_cast<const float*>(state->taps);
    float* delay = static_cast<float*>(state->delayLine);
    for (int64_t s = 0; s < state->sectionCount; ++s) {
        const float* t = taps + 5 * s;
        float* d = delay + 4 * s;
        float x2 = d[0], x1 = d[1], y2 = d[2], y1 = d[3];
        const float* in = s == 0 ? src : dst;
        for (int64_t i = 0; i < len; ++i) {
            const float x = in[i];
            const float y = (((t[1] * x1 + t[2] * x2) - t[3] * y1) - t[4] * y2) + t[0] * x;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            dst[i] = y;
        }
        d[0] = x2;
        d[1] = x1;
        d[2] = y2;
        d[3] = y1;
    }
}

// Lane banks. The packed record holds, per section, the rows b0, b1, b2, a1 and (0 - a2) of four lanes
// (lanes past the bank's count repeat lane 0); a lane runs the recurrence of FilterBiquad.
constexpr int32_t GenericB0 = 0, GenericB1 = 1, GenericB2 = 2, GenericA1 = 3, GenericNegA2 = 4;

void PackLanesF64(const double* const* taps, int32_t lanes, int32_t sections, double* packed) {
    for (int64_t s = 0; s < sections; ++s) {
        double* rows = packed + s * VecIirLaneCoefficients;
        for (int32_t l = 0; l < VecIirMaxLanes; ++l) {
            const double* t = taps[s * lanes + (l < lanes ? l : 0)];
            const double r = 1.0 / t[3];
            rows[GenericB0 * VecIirMaxLanes + l] = t[0] * r;
            rows[GenericB1 * VecIirMaxLanes + l] = t[1] * r;
            rows[GenericB2 * VecIirMaxLanes + l] = t[2] * r;
            rows[GenericA1 * VecIirMaxLanes + l] = t[4] * r;
            rows[GenericNegA2 * VecIirMaxLanes + l] = 0.0 - t[5] * r;
        }
    }
}

// Sample by sample, every section of every lane; the lanes of one section side by side, so that their
// recursions overlap. The delay values stay in local arrays for the call, a group of sections at a
// time (the first group from src to dst, the others in place in dst).
constexpr int64_t GenericLaneGroup = 64;

void FilterLanesF64(const double* const* src, double* const* dst, const double* packed, double* const* delay,
                    int32_t lanes, int32_t sections, int32_t len, double addend) {
    for (int64_t first = 0; first < sections; first += GenericLaneGroup) {
        const int64_t count = sections - first < GenericLaneGroup ? sections - first : GenericLaneGroup;
        const double* in[VecIirMaxLanes];
        for (int32_t l = 0; l < lanes; ++l) in[l] = first == 0 ? src[l] : dst[l];
        double d0[GenericLaneGroup][VecIirMaxLanes], d1[GenericLaneGroup][VecIirMaxLanes];
        for (int64_t s = 0; s < count; ++s)
            for (int32_t l = 0; l < lanes; ++l) {
                d0[s][l] = delay[(first + s) * lanes + l][0];
                d1[s][l] = delay[(first + s) * lanes + l][1];
            }
        for (int64_t i = 0; i < len; ++i) {
            double x[VecIirMaxLanes];
            for (int32_t l = 0; l < lanes; ++l) x[l] = in[l][i];
            for (int64_t s = 0; s < count; ++s) {
                const double* rows = packed + (first + s) * VecIirLaneCoefficients;
                for (int32_t l = 0; l < lanes; ++l) {
                    const double y = rows[GenericB0 * VecIirMaxLanes + l] * x[l] + d0[s][l];
                    d0[s][l] = (rows[GenericB1 * VecIirMaxLanes + l] * x[l] + d1[s][l]) -
                               rows[GenericA1 * VecIirMaxLanes + l] * y;
                    d1[s][l] =
                        rows[GenericB2 * VecIirMaxLanes + l] * x[l] + rows[GenericNegA2 * VecIirMaxLanes + l] * y;
                    x[l] = y + addend;
                }
            }
            for (int32_t l = 0; l < lanes; ++l) dst[l][i] = x[l];
        }
        for (int64_t s = 0; s < count; ++s)
            for (int32_t l = 0; l < lanes; ++l) {
                delay[(first + s) * lanes + l][0] = d0[s][l];
                delay[(first + s) * lanes + l][1] = d1[s][l];
            }
    }
}

}  // namespace

const VecIirKernels VecIirKernels_Generic = {
    &SetTapsBiquad<double>,
    &SetTapsDirect<double>,
    &SetTapsBiquad<float>,
    &SetTapsDirect<float>,
    &FilterBiquad<double, double>,
    &FilterDirect<double, double>,
    &FilterBiquad<float, double>,
    &FilterDirect<float, double>,
    &FilterBiquad<float, float>,
    &FilterDirect<float, float>,
    &FilterBiquadDf1F32,
    &PackLanesF64,
    &FilterLanesF64,
};
