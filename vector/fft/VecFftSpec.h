#pragma once
// The real FFT's specification record and the per-path constants that size and lay it out.
//
// A specification is one block: the header below at the block's first 32-byte boundary, then the
// tables its order needs (bit reversal directly behind the header, then the complex-transform tables,
// the forward and the inverse recombination table, each on a 32-byte boundary). Set-up fills it once;
// afterwards nothing writes it, so any number of transforms may read it at the same time.
//
// Throughout: N = 2^order real points, M = N/2 = 2^m complex points of the half-size complex
// transform (m = order - 1).

#include <cstdint>

#include "vector/VecStatus.h"

enum : int32_t {
    VecFftRealTag = 6,  // a live real-FFT specification
    // The largest order set-up accepts; the real transform refuses the orders above it with the order
    // error. From order 28 on the record alone (the top level's complex table of
    // 8·2^(order-1) bytes and the two recombination tables) would pass 2^31 bytes, more than the int32
    // byte counts of the size query and the allocator hold. So the large kernels and their split tables
    // end at complex order 26.
    VecFftMaxOrder = 27,
    VecFftLevelCount = 3,  // split levels of the large-order decompositions
};

struct VecFftRealSpec {
    int32_t tag;             // VecFftRealTag while live; 0 after VecFftRealFree or a refused flag
    int32_t order;           // log2 N, 0..27
    int32_t scaleForward;    // 1: the forward result is multiplied by scaleFactor
    int32_t scaleInverse;    // 1: the inverse result is multiplied by scaleFactor
    float scaleFactor;       // 1/N or 1/sqrt(N) by the flag; 0 when neither switch is set
    int32_t hint;            // the caller's hint, stored and never read
    int32_t workBufferSize;  // bytes of work buffer one transform needs; 0 = none
    int32_t owned;           // 1 when VecFftRealCreate allocated the block
    int32_t* bitReverseTable;
    float* twiddleTable;    // middle orders: the M-point twiddles; large orders: the leaf's
    float* blockJoinTable;  // generic large orders without a split: the radix-2 join twiddles
    float* recombineForwardTable;
    float* recombineInverseTable;
    float* levelTwiddleTables[VecFftLevelCount];  // generic path: the first-factor twiddles per level
    float* levelCrossTables[VecFftLevelCount];    // per level: cross (generic) or column-pass twiddles
};

// The order classes of one code path: which method a transform of each order takes.
struct VecFftOrderClasses {
    int32_t lastRoutineOrder;   // orders 0..this: one small-order routine, header only
    int32_t lastHalfSizeOrder;  // up to this: a complex small-order routine and the recombination
    int32_t lastFusedOrder;     // up to this: one kernel with the bit reversal fused (none: lastHalfSizeOrder)
    int32_t lastMiddleOrder;    // up to this: a separate bit reversal and a kernel; above: large orders
    int32_t leafLimit;          // large orders: the largest complex order of a leaf transform
    int32_t tiledFromM;         // large orders: complex orders from this on reverse in 64 x 64 tiles
};

// The classes of path (VecPathGeneric .. VecPathAvx).
const VecFftOrderClasses& VecFftClassesOf(int32_t path);

// The split table T(k): the exponent of the first factor of a large complex transform of order k
// (0 = no split; generic path: k = 11 and 12). The tile table U(k) (vector paths): the exponent of the
// number of complex values in one column tile. Both answer 0 outside the path's large orders.
int32_t VecFftSplitOf(int32_t path, int32_t k);
int32_t VecFftTileOf(int32_t path, int32_t k);

inline int64_t VecFftAlign32(int64_t x) { return (x + 31) & ~int64_t{31}; }

// The header's size as the size rules count it.
constexpr int32_t VecFftHeaderBytes = static_cast<int32_t>(sizeof(VecFftRealSpec));
