#include "vector/fft/VecFft.h"

#include <cmath>
#include <cstdint>

#include "vector/VecDispatch.h"
#include "vector/VecEntry.h"
#include "vector/basic/VecBasic.h"
#include "vector/basic/VecBasicKernels.h"
#include "vector/memory/VecMemory.h"
#include "vector/fft/VecFftKernels.h"
#include "vector/fft/VecFftTables.h"

// ---------------------------------------------------------------------------------------------------
// Order classes and split tables.

namespace {

constexpr VecFftOrderClasses GenericClasses = {5, 6, 6, 11, 10, 99};
constexpr VecFftOrderClasses Sse3Classes = {4, 6, 16, 17, 16, 20};
constexpr VecFftOrderClasses LaterClasses = {4, 6, 17, 18, 17, 19};

// T and U by complex order 11 .. 26 (0 where the path has no split of that order); set-up refuses the
// orders above (VecFftMaxOrder), whose specification would not fit its int32 byte count.
// Also known as VecFftLargeSplitOrders_<P> (Split<P>) and VecFftLargeBlockOrders_<P> (Tile<P>).
constexpr int8_t SplitGeneric[16] = {0, 0, 6, 6, 7, 8, 8, 8, 10, 10, 10, 10, 10, 10, 10, 10};
constexpr int8_t SplitSse3[16] = {0, 0, 0, 0, 0, 0, 3, 4, 4, 4, 5, 8, 8, 8, 8, 8};
constexpr int8_t TileSse3[16] = {0, 0, 0, 0, 0, 0, 9, 10, 10, 10, 13, 15, 15, 15, 15, 15};
constexpr int8_t SplitSsse3[16] = {0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 5, 8, 8, 8, 8, 8};
constexpr int8_t TileSsse3[16] = {0, 0, 0, 0, 0, 0, 0, 10, 10, 10, 13, 15, 15, 15, 15, 15};
constexpr int8_t SplitSse41[16] = {0, 0, 0, 0, 0, 0, 0, 4, 4, 6, 6, 6, 8, 8, 8, 8};
constexpr int8_t TileSse41[16] = {0, 0, 0, 0, 0, 0, 0, 10, 10, 13, 13, 13, 14, 14, 14, 14};

constexpr int32_t Lookup(const int8_t* table, int32_t k) { return (k >= 11 && k <= 26) ? table[k - 11] : 0; }

// The kernels unroll their split recursion over VecFftLevelCount levels and have no branch past the
// last one: a row that would need another level would stay untransformed without a failure. So every
// split order's rows must end in leaves within that many levels.
// The levels a vector path's order k takes (a row above the leaf limit that no split takes counts as
// too deep).
constexpr int32_t VectorLevels(const int8_t* split, int32_t leafLimit, int32_t k) {
    const int32_t a = Lookup(split, k);
    if (a == 0) return VecFftLevelCount + 1;
    const int32_t r = k - a;
    return 1 + (r > leafLimit ? VectorLevels(split, leafLimit, r) : 0);
}
// The generic path's rows end in a leaf (order 10 or less), a further split, or the unsplit blocks.
constexpr int32_t GenericLevels(int32_t k) {
    const int32_t r = k - Lookup(SplitGeneric, k);
    return 1 + (r > 10 && Lookup(SplitGeneric, r) > 0 ? GenericLevels(r) : 0);
}
constexpr bool SplitLevelsFit() {
    for (int32_t k = 11; k <= 26; ++k) {
        if (Lookup(SplitGeneric, k) > 0 && GenericLevels(k) > VecFftLevelCount) return false;
        if (Lookup(SplitSse3, k) > 0 && VectorLevels(SplitSse3, Sse3Classes.leafLimit, k) > VecFftLevelCount)
            return false;
        if (Lookup(SplitSsse3, k) > 0 && VectorLevels(SplitSsse3, LaterClasses.leafLimit, k) > VecFftLevelCount)
            return false;
        if (Lookup(SplitSse41, k) > 0 && VectorLevels(SplitSse41, LaterClasses.leafLimit, k) > VecFftLevelCount)
            return false;
    }
    return true;
}
static_assert(SplitLevelsFit(), "a split order needs more levels than the kernels unroll");

}  // namespace

const VecFftOrderClasses& VecFftClassesOf(int32_t path) {
    if (path == VecPathGeneric) return GenericClasses;
    return path == VecPathSse3 ? Sse3Classes : LaterClasses;
}

int32_t VecFftSplitOf(int32_t path, int32_t k) {
    switch (path) {
    case VecPathGeneric: return Lookup(SplitGeneric, k);
    case VecPathSse3: return Lookup(SplitSse3, k);
    case VecPathSsse3: return Lookup(SplitSsse3, k);
    default: return Lookup(SplitSse41, k);
    }
}

int32_t VecFftTileOf(int32_t path, int32_t k) {
    switch (path) {
    case VecPathGeneric: return 0;
    case VecPathSse3: return Lookup(TileSse3, k);
    case VecPathSsse3: return Lookup(TileSsse3, k);
    default: return Lookup(TileSse41, k);
    }
}

// ---------------------------------------------------------------------------------------------------
// Builders and kernel sets by path. The Avx path has twiddle tables and medium kernels of its own; its
// large orders use the Sse41 splits and column tables around its own leaf transforms.

namespace {

template <int P>
VecStatus ZeroBytes(void* dst, int32_t len) {
    if (dst == nullptr) return VecErrNullPointer;
    if (len < 1) return VecErrBadLength;
    VecMoveKernelTable[P]->zero(dst, len);
    return VecOk;
}

float* Twiddles_Sse3(int32_t e, const float* sine, int32_t p, float* dst) {
    return VecFftBuildTwiddles_Vector(VecFftPlanSse3, e, sine, p, dst);
}
float* Twiddles_Ssse3(int32_t e, const float* sine, int32_t p, float* dst) {
    return VecFftBuildTwiddles_Vector(VecFftPlanSsse3, e, sine, p, dst);
}
float* LargeTables_Sse3(VecFftRealSpec* spec, int32_t m, const float* sine, int32_t p, float* area, void*) {
    return VecFftBuildLargeTables_Vector(VecPathSse3, VecFftPlanSse3, spec, m, sine, p, area);
}
float* LargeTables_Ssse3(VecFftRealSpec* spec, int32_t m, const float* sine, int32_t p, float* area, void*) {
    return VecFftBuildLargeTables_Vector(VecPathSsse3, VecFftPlanSsse3, spec, m, sine, p, area);
}
float* LargeTables_Sse41(VecFftRealSpec* spec, int32_t m, const float* sine, int32_t p, float* area, void*) {
    return VecFftBuildLargeTables_Vector(VecPathSse41, VecFftPlanSsse3, spec, m, sine, p, area);
}
// The Avx path splits its large orders as the Sse41 path does; its leaf transforms are its own.
float* LargeTables_Avx(VecFftRealSpec* spec, int32_t m, const float* sine, int32_t p, float* area, void*) {
    return VecFftBuildLargeTables_Vector(VecPathSse41, VecFftPlanAvx, spec, m, sine, p, area);
}

const VecFftTableBuilders BuildersGeneric = {&ZeroBytes<VecPathGeneric>,
                                             &VecFftBuildSineTable,
                                             &VecFftBuildRecombineForwardTable_Generic,
                                             &VecFftBuildRecombineInverseTable_Generic,
                                             &VecBitReverseBuildPairList,
                                             &VecFftBuildTwiddles_Generic,
                                             &VecFftBuildLargeTables_Generic};
const VecFftTableBuilders BuildersSse3 = {&ZeroBytes<VecPathSse3>,
                                          &VecFftBuildSineTable,
                                          &VecFftBuildRecombineForwardTable_Vector,
                                          &VecFftBuildRecombineInverseTable_Vector,
                                          &VecBitReverseBuildBlockTable,
                                          &Twiddles_Sse3,
                                          &LargeTables_Sse3};
const VecFftTableBuilders BuildersSsse3 = {&ZeroBytes<VecPathSsse3>,
                                           &VecFftBuildSineTable,
                                           &VecFftBuildRecombineForwardTable_Vector,
                                           &VecFftBuildRecombineInverseTable_Vector,
                                           &VecBitReverseBuildBlockTable,
                                           &Twiddles_Ssse3,
                                           &LargeTables_Ssse3};
const VecFftTableBuilders BuildersSse41 = {&ZeroBytes<VecPathSse41>,
                                           &VecFftBuildSineTable,
                                           &VecFftBuildRecombineForwardTable_Vector,
                                           &VecFftBuildRecombineInverseTable_Vector,
                                           &VecBitReverseBuildBlockTable,
                                           &Twiddles_Ssse3,
                                           &LargeTables_Sse41};
const VecFftTableBuilders BuildersAvx = {&ZeroBytes<VecPathAvx>,
                                         &VecFftBuildSineTable,
                                         &VecFftBuildRecombineForwardTable_Vector,
                                         &VecFftBuildRecombineInverseTable_Vector,
                                         &VecBitReverseBuildBlockTable,
                                         &VecFftBuildTwiddles_Avx,
                                         &LargeTables_Avx};

}  // namespace

const VecFftKernelSet* const VecFftKernelSetTable[VecPathCount] = {
    &VecFftKernels_Generic, &VecFftKernels_Sse3, &VecFftKernels_Ssse3, &VecFftKernels_Sse41, &VecFftKernels_Avx};
const VecFftTableBuilders* const VecFftTableBuilderTable[VecPathCount] = {&BuildersGeneric, &BuildersSse3,
                                                                          &BuildersSsse3, &BuildersSse41, &BuildersAvx};

// ---------------------------------------------------------------------------------------------------
// Sizes, set-up and creation.

namespace {

// The path whose split tables a path's specifications use.
constexpr int32_t TablePath(int P) { return P == VecPathAvx ? VecPathSse41 : P; }

void* Allocate(int P, int32_t bytes) { return P == VecPathAvx ? VecInternalAlloc_Avx(bytes) : VecInternalAlloc(bytes); }
void Release(int P, void* block) {
    if (P == VecPathAvx) {
        VecInternalFree_Avx(block);
    } else {
        VecInternalFree(block);
    }
}

bool ValidFlag(int32_t flag) { return flag == 1 || flag == 2 || flag == 4 || flag == 8; }

struct LargeSizes {
    int64_t complexRoom = 0;  // R_C
    int64_t setupRoom = 0;    // B_L
    int64_t work = 0;         // W0
};

// Also known as VecFftGetLargeSizes_Generic and, for its recursion, VecFftGetLargeSizesLevel_Generic.
void GenericLargeSizes(int32_t k, LargeSizes* s) {
    const int32_t a = VecFftSplitOf(VecPathGeneric, k);
    if (a == 0) {
        s->complexRoom += VecFftAlign32(2 * (int64_t{1} << k)) + 8224;
        return;
    }
    const int32_t r = k - a;
    const int64_t A = int64_t{1} << a;
    if (r <= 10) {
        s->complexRoom += VecFftAlign32(8 * (int64_t{1} << r) + 8);
    } else if (VecFftSplitOf(VecPathGeneric, r) != 0) {
        GenericLargeSizes(r, s);
    } else {
        s->complexRoom += VecFftAlign32(2 * (int64_t{1} << r)) + 8224;
    }
    s->complexRoom += VecFftAlign32(8 * A + 8) + 8 * (int64_t{1} << k);
    s->setupRoom += VecFftAlign32(A + 4) + 32 * A;
    if (s->work < 32 * A) s->work = 32 * A;
}

// Also known as VecFftGetLargeSizes_<Path> and, for its recursion, VecFftGetLargeSizesLevel_<Path> (the
// vector paths; the top-level tile minimum is added by the caller).
void VectorLargeSizes(int32_t path, int32_t k, LargeSizes* s) {
    const int32_t r = k - VecFftSplitOf(path, k);
    if (r <= VecFftClassesOf(path).leafLimit) {
        s->complexRoom += VecFftAlign32(8 * (int64_t{1} << r) + 8);
        const int64_t leafWork = VecFftAlign32(8 * (int64_t{1} << r));
        if (s->work < leafWork) s->work = leafWork;
    } else {
        VectorLargeSizes(path, r, s);
    }
    s->complexRoom += 8 * (int64_t{1} << k);
    const int64_t tile = 8 * (int64_t{1} << VecFftTileOf(path, k));
    if (s->work < tile) s->work = tile;
}

template <int P>
VecStatus GetSizes(int32_t order, int32_t flag, int32_t, int32_t* specBytes, int32_t* setupBytes, int32_t* workBytes) {
    if (order < 0 || order > 30) return VecErrFftOrder;
    if (specBytes == nullptr || setupBytes == nullptr || workBytes == nullptr) return VecErrNullPointer;
    if (!ValidFlag(flag)) return VecErrFftFlag;
    if (order > VecFftMaxOrder) return VecErrFftOrder;
    const VecFftOrderClasses& classes = VecFftClassesOf(TablePath(P));
    if (order <= classes.lastRoutineOrder) {
        *specBytes = VecFftHeaderBytes + 32;
        *setupBytes = 0;
        *workBytes = 0;
        return VecOk;
    }
    const int64_t N = int64_t{1} << order;
    const int64_t M = N / 2;
    const int32_t m = order - 1;
    int64_t bitReverseRoom = 0;
    LargeSizes large;
    if (order > classes.lastHalfSizeOrder) {
        bitReverseRoom = VecFftAlign32(M + 4);
        if (order <= classes.lastMiddleOrder) {
            large.complexRoom = VecFftAlign32(8 * M + 8);
            large.work = P == VecPathGeneric ? 0 : VecFftAlign32(8 * M);
        } else if (P == VecPathGeneric) {
            GenericLargeSizes(m, &large);
        } else {
            VectorLargeSizes(TablePath(P), m, &large);
            if (m >= classes.tiledFromM && large.work < 65536) large.work = 65536;
        }
    }
    const int64_t spec =
        VecFftAlign32(VecFftHeaderBytes) + 32 + bitReverseRoom + large.complexRoom + 2 * VecFftAlign32(2 * N);
    *specBytes = static_cast<int32_t>(spec);
    *setupBytes = order <= 10 ? 0 : static_cast<int32_t>(VecFftAlign32(N + 4) + large.setupRoom + 32);
    *workBytes = large.work <= 0 ? 0 : static_cast<int32_t>(large.work + 32);
    return VecOk;
}

template <class T>
T* AlignUp(T* p) {
    return reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(p) + 31) & ~uintptr_t{31});
}

template <int P>
VecStatus Init(VecFftRealSpec** out, int32_t order, int32_t flag, int32_t hint, void* specBlock, void* setupBuffer) {
    if (out == nullptr) return VecErrNullPointer;
    if (order < 0 || order > VecFftMaxOrder) return VecErrFftOrder;
    if (specBlock == nullptr) return VecErrNullPointer;
    const VecFftTableBuilders& build = *VecFftTableBuilderTable[P];
    const VecFftOrderClasses& classes = VecFftClassesOf(TablePath(P));
    VecFftRealSpec* spec = AlignUp(static_cast<VecFftRealSpec*>(specBlock));
    VecAssertDone(build.zero(spec, VecFftHeaderBytes));
    spec->owned = 0;
    spec->order = order;
    spec->hint = hint;
    const int64_t N = int64_t{1} << order;
    switch (flag) {
    case 1:
        spec->scaleForward = 1;
        spec->scaleFactor = 1.0f / static_cast<float>(N);
        break;
    case 2:
        spec->scaleInverse = 1;
        spec->scaleFactor = 1.0f / static_cast<float>(N);
        break;
    case 4:
        spec->scaleForward = 1;
        spec->scaleInverse = 1;
        spec->scaleFactor = static_cast<float>(1.0 / std::sqrt(static_cast<double>(N)));
        break;
    case 8: break;
    default: spec->tag = 0; return VecErrFftFlag;
    }
    spec->tag = VecFftRealTag;
    if (order <= classes.lastRoutineOrder) {
        spec->workBufferSize = 0;
        *out = spec;
        return VecOk;
    }

    const float* sine = VecFftStoredSineTable;
    int32_t p = 10;
    void* scratch = nullptr;
    if (order > 10) {
        if (setupBuffer == nullptr) return VecErrNullPointer;
        float* table = AlignUp(static_cast<float*>(setupBuffer));
        scratch = build.sineTable(order, table);
        sine = table;
        p = order;
    }
    const int32_t m = order - 1;
    const int64_t M = N / 2;
    float* next;
    if (order <= classes.lastHalfSizeOrder) {
        spec->workBufferSize = 0;
        next = AlignUp(reinterpret_cast<float*>(spec + 1));
    } else if (order <= classes.lastMiddleOrder) {
        spec->bitReverseTable = reinterpret_cast<int32_t*>(spec + 1);
        spec->twiddleTable = reinterpret_cast<float*>(build.bitReverse(m, spec->bitReverseTable));
        next = build.twiddles(m, sine, p, spec->twiddleTable);
        spec->workBufferSize = P == VecPathGeneric ? 0 : static_cast<int32_t>(VecFftAlign32(8 * M));
    } else {
        spec->bitReverseTable = reinterpret_cast<int32_t*>(spec + 1);
        float* area =
            AlignUp(reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(spec->bitReverseTable) + VecFftAlign32(M + 4)));
        next = build.largeTables(spec, m, sine, p, area, scratch);
    }
    spec->recombineForwardTable = next;
    spec->recombineInverseTable = build.recombineForward(order, sine, p, next);
    build.recombineInverse(order, sine, p, spec->recombineInverseTable);
    *out = spec;
    return VecOk;
}

template <int P>
VecStatus Create(VecFftRealSpec** out, int32_t order, int32_t flag, int32_t hint) {
    if (out == nullptr) return VecErrNullPointer;
    int32_t specBytes = 0, setupBytes = 0, workBytes = 0;
    if (VecStatus s = GetSizes<P>(order, flag, hint, &specBytes, &setupBytes, &workBytes)) return s;
    void* block = Allocate(P, specBytes);
    if (block == nullptr) return VecErrNoMemory;
    void* setup = nullptr;
    if (setupBytes > 0) {
        setup = Allocate(P, setupBytes);
        if (setup == nullptr) {
            Release(P, block);
            return VecErrNoMemory;
        }
    }
    VecFftRealSpec* spec = nullptr;
    const VecStatus status = Init<P>(&spec, order, flag, hint, block, setup);
    Release(P, setup);
    if (status != VecOk) {
        Release(P, block);
        return status;
    }
    spec->owned = 1;
    *out = spec;
    return VecOk;
}

template <int P>
VecStatus Free(VecFftRealSpec* spec) {
    if (spec == nullptr) return VecErrNullPointer;
    if (spec->tag != VecFftRealTag) return VecErrWrongObject;
    spec->tag = 0;
    if (spec->owned == 1) Release(P, spec);
    return VecOk;
}

template <int P>
VecStatus GetBufferSize(VecFftRealSpec* spec, int32_t* bytes) {
    if (spec == nullptr || bytes == nullptr) return VecErrNullPointer;
    if (spec->tag != VecFftRealTag) return VecErrWrongObject;
    *bytes = spec->workBufferSize <= 0 ? 0 : spec->workBufferSize + 32;
    return VecOk;
}

// ---------------------------------------------------------------------------------------------------
// Drivers.

// The work area of one transform: the caller's buffer from its first 32-byte boundary, or one
// allocated for the call.
template <int P>
class WorkArea {
public:
    WorkArea(const VecFftRealSpec* spec, void* buffer) {
        const int32_t need = spec->workBufferSize;
        if (need <= 0) return;
        if (buffer != nullptr) {
            area_ = AlignUp(static_cast<uint8_t*>(buffer));
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
            // The caller promised need + 32 bytes: touch the last byte used, so that a short buffer
            // faults here, where an address checker names the entry, rather than deep inside a kernel.
            volatile uint8_t* last = static_cast<uint8_t*>(area_) + need - 1;
            *last = *last;
#endif
        } else {
            area_ = Allocate(P, need);
            owned_ = area_ != nullptr;
            failed_ = area_ == nullptr;
        }
    }
    ~WorkArea() {
        if (owned_) Release(P, area_);
    }
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;

    bool Failed() const { return failed_; }
    void* Get() const { return area_; }

private:
    void* area_ = nullptr;
    bool owned_ = false;
    bool failed_ = false;
};

// Entry `entry` of a routine-table row, or its scaled twin six entries on.
void RunRoutine(const VecFftSmallEntry* row, int32_t entry, bool scaled, const float* src, float* dst, float factor) {
    if (scaled) {
        row[entry + 6].scaled(src, dst, factor);
    } else {
        row[entry].plain(src, dst);
    }
}

template <int P>
VecStatus CheckTransform(const float* src, const float* dst, const VecFftRealSpec* spec) {
    if (spec == nullptr) return VecErrNullPointer;
    if (spec->tag != VecFftRealTag) return VecErrWrongObject;
    if (src == nullptr || dst == nullptr) return VecErrNullPointer;
    return VecOk;
}

template <int P>
VecStatus ForwardKernel(const float* src, float* dst, const VecFftRealSpec* spec, void* workBuffer) {
    if (VecStatus s = CheckTransform<P>(src, dst, spec)) return s;
    const VecFftOrderClasses& classes = VecFftClassesOf(TablePath(P));
    const VecFftKernelSet& kernels = *VecFftKernelSetTable[P];
    const int32_t order = spec->order;
    const bool scaled = spec->scaleForward == 1;
    if (order <= classes.lastRoutineOrder) {
        RunRoutine(VecFftSmallForwardTable[P], order, scaled, src, dst, spec->scaleFactor);
        return VecOk;
    }
    WorkArea<P> work(spec, workBuffer);
    if (work.Failed()) return VecErrNoMemory;
    const int32_t m = order - 1;
    const int32_t M = 1 << m;
    const int32_t N = 2 * M;
    if (order <= classes.lastHalfSizeOrder) {
        RunRoutine(VecFftSmallForwardTable[P], 12 + m, scaled, src, dst, spec->scaleFactor);
    } else if (order <= classes.lastFusedOrder) {
        kernels.forwardFused(src, dst, M, spec->twiddleTable, spec->bitReverseTable, work.Get());
        if (scaled) VecAssertDone(kernels.mulConstInPlace(spec->scaleFactor, dst, N));
    } else if (order <= classes.lastMiddleOrder) {
        if (src == dst) {
            kernels.bitReverseInPlace(dst, M, spec->bitReverseTable);
        } else {
            kernels.bitReverseCopy(src, dst, M, spec->bitReverseTable);
        }
        kernels.forwardBitRev(dst, M, spec->twiddleTable, work.Get(), 1);
        if (scaled) VecAssertDone(kernels.mulConstInPlace(spec->scaleFactor, dst, N));
    } else {
        kernels.forwardLarge(spec, src, dst, m, work.Get());
    }
    const float a = dst[0], b = dst[1];
    dst[0] = a + b;
    dst[1] = a - b;
    kernels.recombineForward(dst, M, 1, spec->recombineForwardTable);
    return VecOk;
}

template <int P>
VecStatus InverseKernel(const float* src, float* dst, const VecFftRealSpec* spec, void* workBuffer) {
    if (VecStatus s = CheckTransform<P>(src, dst, spec)) return s;
    const VecFftOrderClasses& classes = VecFftClassesOf(TablePath(P));
    const VecFftKernelSet& kernels = *VecFftKernelSetTable[P];
    const int32_t order = spec->order;
    const bool scaled = spec->scaleInverse == 1;
    if (order <= classes.lastRoutineOrder) {
        RunRoutine(VecFftSmallInverseTable[P], order, scaled, src, dst, spec->scaleFactor);
        return VecOk;
    }
    WorkArea<P> work(spec, workBuffer);
    if (work.Failed()) return VecErrNoMemory;
    const int32_t m = order - 1;
    const int32_t M = 1 << m;
    const int32_t N = 2 * M;
    // The merge neither reads nor writes point 0, so DC and Nyquist may go first, also in place.
    const float p0 = src[0], p1 = src[1];
    dst[0] = p0 + p1;
    dst[1] = p0 - p1;
    kernels.recombineInverse(src, dst, M, -1, spec->recombineInverseTable);
    if (order <= classes.lastHalfSizeOrder) {
        RunRoutine(VecFftSmallInverseTable[P], 12 + m, scaled, dst, dst, spec->scaleFactor);
    } else if (order <= classes.lastFusedOrder) {
        kernels.inverseFused(dst, dst, M, spec->twiddleTable, spec->bitReverseTable, work.Get());
        if (scaled) VecAssertDone(kernels.mulConstInPlace(spec->scaleFactor, dst, N));
    } else if (order <= classes.lastMiddleOrder) {
        kernels.bitReverseInPlace(dst, M, spec->bitReverseTable);
        kernels.inverseBitRev(dst, M, spec->twiddleTable, work.Get(), 1);
        if (scaled) VecAssertDone(kernels.mulConstInPlace(spec->scaleFactor, dst, N));
    } else {
        kernels.inverseLarge(spec, dst, dst, m, work.Get());
    }
    return VecOk;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Entries.

VEC_DEFINE_PATH_ENTRIES(VecFftRealCreate, Create, (VecFftRealSpec * *spec, int32_t order, int32_t flag, int32_t hint),
                        (spec, order, flag, hint))
VEC_DEFINE_PATH_ENTRIES(VecFftRealFree, Free, (VecFftRealSpec * spec), (spec))
VEC_DEFINE_PATH_ENTRIES(VecFftRealGetBufferSize, GetBufferSize, (VecFftRealSpec * spec, int32_t* bytes), (spec, bytes))
VEC_DEFINE_PATH_ENTRIES(VecFftRealGetSizes, GetSizes,
                        (int32_t order, int32_t flag, int32_t hint, int32_t* specBytes, int32_t* setupBytes,
                         int32_t* workBytes),
                        (order, flag, hint, specBytes, setupBytes, workBytes))
VEC_DEFINE_PATH_ENTRIES(VecFftRealInit, Init,
                        (VecFftRealSpec * *spec, int32_t order, int32_t flag, int32_t hint, void* specBlock,
                         void* setupBuffer),
                        (spec, order, flag, hint, specBlock, setupBuffer))

namespace {

template <int P>
VecStatus Forward(float* srcDst, const VecFftRealSpec* spec, void* workBuffer) {
    return ForwardKernel<P>(srcDst, srcDst, spec, workBuffer);
}
template <int P>
VecStatus Inverse(float* srcDst, const VecFftRealSpec* spec, void* workBuffer) {
    return InverseKernel<P>(srcDst, srcDst, spec, workBuffer);
}

}  // namespace

VEC_DEFINE_PATH_ENTRIES(VecFftRealForward, Forward, (float* srcDst, const VecFftRealSpec* spec, void* workBuffer),
                        (srcDst, spec, workBuffer))
VEC_DEFINE_PATH_ENTRIES(VecFftRealInverse, Inverse, (float* srcDst, const VecFftRealSpec* spec, void* workBuffer),
                        (srcDst, spec, workBuffer))

// The drivers by name: separate source and destination allowed.
#define VEC_FFT_DEFINE_DRIVERS(P)                                                                                 \
    VecStatus VecFftRealForwardKernel_##P(const float* src, float* dst, const VecFftRealSpec* spec, void* work) { \
        return ForwardKernel<VecPath##P>(src, dst, spec, work);                                                   \
    }                                                                                                             \
    VecStatus VecFftRealInverseKernel_##P(const float* src, float* dst, const VecFftRealSpec* spec, void* work) { \
        return InverseKernel<VecPath##P>(src, dst, spec, work);                                                   \
    }
VEC_FFT_DEFINE_DRIVERS(Generic)
VEC_FFT_DEFINE_DRIVERS(Sse3)
VEC_FFT_DEFINE_DRIVERS(Ssse3)
VEC_FFT_DEFINE_DRIVERS(Sse41)
VEC_FFT_DEFINE_DRIVERS(Avx)
