#include "vector/iir/VecIir.h"

#include <cstring>

#include "vector/VecDispatch.h"
#include "vector/VecEntry.h"
#include "vector/basic/VecBasic.h"
#include "vector/iir/VecIirKernels.h"
#include "vector/memory/VecMemory.h"

const VecIirKernels* const VecIirKernelTable[VecPathCount] = {
    &VecIirKernels_Generic, &VecIirKernels_Sse3, &VecIirKernels_Ssse3, &VecIirKernels_Sse41, &VecIirKernels_Avx};

namespace {

constexpr int64_t MaxBlock = 0x7FFFFFFF;

constexpr int64_t Round16(int64_t v) { return (v + 15) & ~int64_t{15}; }
constexpr int64_t Round32(int64_t v) { return (v + 31) & ~int64_t{31}; }

// The record's share of a block: its size padded to a multiple of 32, so that the arrays behind it
// start on 16-byte boundaries.
constexpr int64_t RecordBytes = Round32(sizeof(VecIirState));

// Byte offsets of the arrays of a biquad state, from the state's start; every one a multiple of 16.
struct BiquadLayout {
    int64_t taps, delay, numerator, recursion, expanded, work, history, size;
};

// Sizes are formed in 64 bits, so that no section count can wrap them into a small block; create
// refuses any that does not fit the allocator's signed 32-bit count.
BiquadLayout LayoutF64(bool simd, int64_t n, uint32_t tag) {
    BiquadLayout l{};
    l.taps = RecordBytes;
    l.delay = l.taps + Round16(40 * n);
    l.numerator = l.delay + 16 * n;
    if (!simd) {
        l.size = l.numerator;
        return l;
    }
    l.recursion = l.numerator + 48 * n;
    l.expanded = l.recursion + 160 * n;
    l.work = l.expanded + 48 * n;
    l.history = l.work + 8 * VecIirChunk;
    l.size = l.history + (tag == VecIirTagF64Biquad ? 0 : 8 * VecIirChunk);
    return l;
}

BiquadLayout LayoutF32(bool simd, int64_t n, uint32_t tag) {
    BiquadLayout l{};
    l.taps = RecordBytes;
    l.delay = l.taps + Round16(20 * n);
    l.numerator = l.delay + Round16(8 * n);
    if (!simd) {
        l.size = l.numerator + 32;  // alignment slack
        return l;
    }
    l.recursion = l.numerator + 48 * n;
    l.expanded = l.recursion + 80 * n;
    l.work = l.expanded + 32 * n;
    l.history = l.work + 4 * VecIirChunk;
    l.size = l.history + (tag == VecIirTagF32Biquad ? 0 : 4 * VecIirChunk) + 40 + 32;  // reserve and slack
    return l;
}

// A section is refused when its a0 or b0 compares equal to 0 (so -0 too; NaN passes). Every section
// is checked before anything is stored, so a refused load changes nothing.
template <class T>
VecStatus CheckBiquadTaps(const T* taps, int64_t sections, bool needB0) {
    for (int64_t s = 0; s < sections; ++s) {
        if (taps[6 * s + 3] == T(0) || (needB0 && taps[6 * s] == T(0))) return VecErrDivideByZero;
    }
    return VecOk;
}

template <class T>
T* At(void* base, int64_t offset) {
    return reinterpret_cast<T*>(static_cast<unsigned char*>(base) + offset);
}

template <int P>
void* Allocate(int32_t bytes) {
    return P == VecPathAvx ? VecInternalAlloc_Avx(bytes) : VecInternalAlloc(bytes);
}
template <int P>
void Release(void* block) {
    if (P == VecPathAvx) {
        VecInternalFree_Avx(block);
    } else {
        VecInternalFree(block);
    }
}

// Size, allocate, lay out, load the delay line and the taps. On refused taps the block is released
// and *stateOut cleared, so that the caller is never left holding freed memory.
template <int P, class T>
VecStatus CreateBiquad(VecIirState** stateOut, const T* taps, int32_t sectionCount, const T* delay, uint32_t tag) {
    if (stateOut == nullptr || taps == nullptr) return VecErrNullPointer;
    if (sectionCount < 1) return VecErrFilterOrder;
    constexpr bool simd = P != VecPathGeneric;
    const BiquadLayout l = sizeof(T) == 8 ? LayoutF64(simd, sectionCount, tag) : LayoutF32(simd, sectionCount, tag);
    if (l.size > MaxBlock) return VecErrNoMemory;
    void* block = Allocate<P>(static_cast<int32_t>(l.size));
    if (block == nullptr) return VecErrNoMemory;
    if (const VecStatus s = CheckBiquadTaps(taps, sectionCount, true)) {
        Release<P>(block);
        *stateOut = nullptr;
        return s;
    }

    VecIirState* state = static_cast<VecIirState*>(block);
    std::memset(state, 0, sizeof(VecIirState));
    state->tag = tag;
    state->taps = At<T>(block, l.taps);
    state->delayLine = At<T>(block, l.delay);
    state->delayLength = 2 * sectionCount;
    state->sectionCount = sectionCount;
    if (simd) {
        state->blockNumeratorTaps = At<T>(block, l.numerator);
        state->blockRecursionTable = At<T>(block, l.recursion);
        state->expandedTaps = At<T>(block, l.expanded);
        state->workBuffer = At<T>(block, l.work);
        const bool history = sizeof(T) == 8 ? tag != VecIirTagF64Biquad : tag != VecIirTagF32Biquad;
        state->historyBuffer = history ? At<T>(block, l.history) : nullptr;
    }
    // The delay line through the path's own copy or zero entry; their status is not needed (the
    // arguments are valid).
    T* line = static_cast<T*>(state->delayLine);
    const int32_t delayCount = 2 * sectionCount;
    if constexpr (sizeof(T) == 8) {
        static VecStatus (*const copy[VecPathCount])(const double*, double*, int32_t) = {
            &VecCopyF64_Generic, &VecCopyF64_Sse3, &VecCopyF64_Ssse3, &VecCopyF64_Sse41, &VecCopyF64_Avx};
        static VecStatus (*const zero[VecPathCount])(double*, int32_t) = {
            &VecZeroF64_Generic, &VecZeroF64_Sse3, &VecZeroF64_Ssse3, &VecZeroF64_Sse41, &VecZeroF64_Avx};
        static_cast<void>(delay != nullptr ? copy[P](delay, line, delayCount) : zero[P](line, delayCount));
    } else {
        static VecStatus (*const copy[VecPathCount])(const float*, float*, int32_t) = {
            &VecCopyF32_Generic, &VecCopyF32_Sse3, &VecCopyF32_Ssse3, &VecCopyF32_Sse41, &VecCopyF32_Avx};
        static VecStatus (*const zero[VecPathCount])(float*, int32_t) = {
            &VecZeroF32_Generic, &VecZeroF32_Sse3, &VecZeroF32_Ssse3, &VecZeroF32_Sse41, &VecZeroF32_Avx};
        static_cast<void>(delay != nullptr ? copy[P](delay, line, delayCount) : zero[P](line, delayCount));
    }
    if constexpr (sizeof(T) == 8) {
        VecIirKernelTable[P]->setTapsBiquadF64(taps, state);
    } else {
        VecIirKernelTable[P]->setTapsBiquadF32(taps, state);
    }
    state->owned = 1;
    *stateOut = state;
    return VecOk;
}

// Direct form I taps are stored unchanged when a0 is exactly 1, else times 1/a0; b0 may be 0.
void SetTapsBiquadDf1F32(const float* in, VecIirState* state) {
    float* taps = static_cast<float*>(state->taps);
    for (int64_t s = 0; s < state->sectionCount; ++s) {
        const float* t = in + 6 * s;
        float* out = taps + 5 * s;
        if (t[3] == 1.0f) {
            out[0] = t[0];
            out[1] = t[1];
            out[2] = t[2];
            out[3] = t[4];
            out[4] = t[5];
        } else {
            const float r = 1.0f / t[3];
            out[0] = t[0] * r;
            out[1] = t[1] * r;
            out[2] = t[2] * r;
            out[3] = t[4] * r;
            out[4] = t[5] * r;
        }
    }
}

template <int P, class T>
VecStatus SetTaps(const T* taps, VecIirState* state, uint32_t directTag, uint32_t biquadTag) {
    if (taps == nullptr || state == nullptr) return VecErrNullPointer;
    const VecIirKernels& k = *VecIirKernelTable[P];
    if (state->tag == directTag) {
        if (taps[state->delayLength + 1] == T(0)) return VecErrDivideByZero;
        if constexpr (sizeof(T) == 8) {
            k.setTapsDirectF64(taps, state);
        } else {
            k.setTapsDirectF32(taps, state);
        }
        return VecOk;
    }
    if (state->tag == biquadTag) {
        if (const VecStatus s = CheckBiquadTaps(taps, state->sectionCount, true)) return s;
        if constexpr (sizeof(T) == 8) {
            k.setTapsBiquadF64(taps, state);
        } else {
            k.setTapsBiquadF32(taps, state);
        }
        return VecOk;
    }
    if constexpr (sizeof(T) == 4) {
        if (state->tag == VecIirTagF32BiquadDf1) {
            if (const VecStatus s = CheckBiquadTaps(taps, state->sectionCount, false)) return s;
            SetTapsBiquadDf1F32(taps, state);
            return VecOk;
        }
    }
    return VecErrWrongObject;
}

template <int P>
VecStatus Free(VecIirState* state, uint32_t tag1, uint32_t tag2, uint32_t tag3) {
    if (state == nullptr) return VecErrNullPointer;
    if (state->tag != tag1 && state->tag != tag2 && state->tag != tag3) return VecErrWrongObject;
    if (state->owned != 0) Release<P>(state);
    return VecOk;
}

template <int P>
VecStatus CreateBiquadF64(VecIirState** stateOut, const double* taps, int32_t sectionCount, const double* delay) {
    return CreateBiquad<P>(stateOut, taps, sectionCount, delay, VecIirTagF64Biquad);
}
template <int P>
VecStatus CreateBiquadF32F64(VecIirState** stateOut, const double* taps, int32_t sectionCount, const double* delay) {
    return CreateBiquad<P>(stateOut, taps, sectionCount, delay, VecIirTagF32F64Biquad);
}
template <int P>
VecStatus CreateBiquadF32(VecIirState** stateOut, const float* taps, int32_t sectionCount, const float* delay) {
    return CreateBiquad<P>(stateOut, taps, sectionCount, delay, VecIirTagF32Biquad);
}
template <int P>
VecStatus SetTapsF64(const double* taps, VecIirState* state) {
    return SetTaps<P>(taps, state, VecIirTagF64Direct, VecIirTagF64Biquad);
}
template <int P>
VecStatus SetTapsF32F64(const double* taps, VecIirState* state) {
    return SetTaps<P>(taps, state, VecIirTagF32F64Direct, VecIirTagF32F64Biquad);
}
template <int P>
VecStatus SetTapsF32(const float* taps, VecIirState* state) {
    return SetTaps<P>(taps, state, VecIirTagF32Direct, VecIirTagF32Biquad);
}

template <int P>
VecStatus FilterF64(const double* src, double* dst, int32_t len, VecIirState* state) {
    if (const VecStatus s = VecCheckArgs(len, state, src, dst)) return s;
    const VecIirKernels& k = *VecIirKernelTable[P];
    switch (state->tag) {
    case VecIirTagF64Biquad: k.filterBiquadF64(src, dst, len, state); return VecOk;
    case VecIirTagF64Direct: k.filterDirectF64(src, dst, len, state); return VecOk;
    default: return VecErrWrongObject;
    }
}
template <int P>
VecStatus PackLanesF64(const double* const* taps, int32_t lanes, int32_t sections, double* packed) {
    if (taps == nullptr || packed == nullptr) return VecErrNullPointer;
    if (lanes < 1 || lanes > VecIirMaxLanes) return VecErrBadLength;
    if (sections < 1) return VecErrFilterOrder;
    const int64_t count = int64_t{lanes} * sections;
    for (int64_t i = 0; i < count; ++i)
        if (taps[i] == nullptr) return VecErrNullPointer;
    for (int64_t i = 0; i < count; ++i)
        if (const VecStatus s = CheckBiquadTaps(taps[i], 1, true)) return s;
    VecIirKernelTable[P]->packLanesF64(taps, lanes, sections, packed);
    return VecOk;
}
template <int P>
VecStatus FilterLanesF64(const double* const* src, double* const* dst, const double* packed, double* const* delay,
                         int32_t lanes, int32_t sections, int32_t len, double addend) {
    if (src == nullptr || dst == nullptr || packed == nullptr || delay == nullptr) return VecErrNullPointer;
    if (lanes < 1 || lanes > VecIirMaxLanes) return VecErrBadLength;
    if (sections < 1) return VecErrFilterOrder;
    for (int32_t l = 0; l < lanes; ++l)
        if (src[l] == nullptr || dst[l] == nullptr) return VecErrNullPointer;
    const int64_t count = int64_t{lanes} * sections;
    for (int64_t i = 0; i < count; ++i)
        if (delay[i] == nullptr) return VecErrNullPointer;
    if (len < 1) return VecErrBadLength;
    VecIirKernelTable[P]->filterLanesF64(src, dst, packed, delay, lanes, sections, len, addend);
    return VecOk;
}
template <int P>
VecStatus FilterF32F64(const float* src, float* dst, int32_t len, VecIirState* state) {
    if (const VecStatus s = VecCheckArgs(len, state, src, dst)) return s;
    const VecIirKernels& k = *VecIirKernelTable[P];
    switch (state->tag) {
    case VecIirTagF32F64Biquad: k.filterBiquadF32F64(src, dst, len, state); return VecOk;
    case VecIirTagF32F64Direct: k.filterDirectF32F64(src, dst, len, state); return VecOk;
    default: return VecErrWrongObject;
    }
}
template <int P>
VecStatus FilterF32(const float* src, float* dst, int32_t len, VecIirState* state) {
    if (const VecStatus s = VecCheckArgs(len, state, src, dst)) return s;
    const VecIirKernels& k = *VecIirKernelTable[P];
    switch (state->tag) {
    case VecIirTagF32Biquad: k.filterBiquadF32(src, dst, len, state); return VecOk;
    case VecIirTagF32Direct: k.filterDirectF32(src, dst, len, state); return VecOk;
    case VecIirTagF32BiquadDf1: k.filterBiquadDf1F32(src, dst, len, state); return VecOk;
    default: return VecErrWrongObject;
    }
}

template <int P>
VecStatus FreeF64(VecIirState* state) {
    return Free<P>(state, VecIirTagF64Direct, VecIirTagF64Biquad, VecIirTagF64Biquad);
}
template <int P>
VecStatus FreeF32F64(VecIirState* state) {
    return Free<P>(state, VecIirTagF32F64Direct, VecIirTagF32F64Biquad, VecIirTagF32F64Biquad);
}
template <int P>
VecStatus FreeF32(VecIirState* state) {
    return Free<P>(state, VecIirTagF32Direct, VecIirTagF32Biquad, VecIirTagF32BiquadDf1);
}

}  // namespace

int64_t VecIirBiquadStateSizeF64(int32_t path, int32_t sectionCount, uint32_t tag) {
    const int64_t size = LayoutF64(path != VecPathGeneric, sectionCount, tag).size;
    return size > MaxBlock ? -1 : size;
}
int64_t VecIirBiquadStateSizeF32(int32_t path, int32_t sectionCount, uint32_t tag) {
    const int64_t size = LayoutF32(path != VecPathGeneric, sectionCount, tag).size;
    return size > MaxBlock ? -1 : size;
}

VEC_DEFINE_PATH_ENTRIES(VecIirCreateBiquadF64, CreateBiquadF64,
                        (VecIirState * *stateOut, const double* taps, int32_t sectionCount, const double* delay),
                        (stateOut, taps, sectionCount, delay))
VEC_DEFINE_PATH_ENTRIES(VecIirCreateBiquadF32F64, CreateBiquadF32F64,
                        (VecIirState * *stateOut, const double* taps, int32_t sectionCount, const double* delay),
                        (stateOut, taps, sectionCount, delay))
VEC_DEFINE_PATH_ENTRIES(VecIirCreateBiquadF32, CreateBiquadF32,
                        (VecIirState * *stateOut, const float* taps, int32_t sectionCount, const float* delay),
                        (stateOut, taps, sectionCount, delay))
VEC_DEFINE_PATH_ENTRIES(VecIirSetTapsF64, SetTapsF64, (const double* taps, VecIirState* state), (taps, state))
VEC_DEFINE_PATH_ENTRIES(VecIirSetTapsF32F64, SetTapsF32F64, (const double* taps, VecIirState* state), (taps, state))
VEC_DEFINE_PATH_ENTRIES(VecIirSetTapsF32, SetTapsF32, (const float* taps, VecIirState* state), (taps, state))
VEC_DEFINE_PATH_ENTRIES(VecIirFilterF64, FilterF64, (const double* src, double* dst, int32_t len, VecIirState* state),
                        (src, dst, len, state))
VEC_DEFINE_PATH_ENTRIES(VecIirPackLanesF64, PackLanesF64,
                        (const double* const* taps, int32_t lanes, int32_t sections, double* packed),
                        (taps, lanes, sections, packed))
VEC_DEFINE_PATH_ENTRIES(VecIirFilterLanesF64, FilterLanesF64,
                        (const double* const* src, double* const* dst, const double* packed, double* const* delay,
                         int32_t lanes, int32_t sections, int32_t len, double addend),
                        (src, dst, packed, delay, lanes, sections, len, addend))
VEC_DEFINE_PATH_ENTRIES(VecIirFilterF32F64, FilterF32F64,
                        (const float* src, float* dst, int32_t len, VecIirState* state), (src, dst, len, state))
VEC_DEFINE_PATH_ENTRIES(VecIirFilterF32, FilterF32, (const float* src, float* dst, int32_t len, VecIirState* state),
                        (src, dst, len, state))
VEC_DEFINE_PATH_ENTRIES(VecIirFreeF64, FreeF64, (VecIirState * state), (state))
VEC_DEFINE_PATH_ENTRIES(VecIirFreeF32F64, FreeF32F64, (VecIirState * state), (state))
VEC_DEFINE_PATH_ENTRIES(VecIirFreeF32, FreeF32, (VecIirState * state), (state))
