#pragma once
// IIR filter states of the vector library and the operations that create, re-tune, run and release
// them.
//
// A state (VecIirState) holds a filter's normalised coefficients (its taps), its delay line and, on
// the SIMD code paths, tables that the block method derives from the taps, all in one 32-byte-aligned
// block. Seven kinds exist, named by their tag:
//
//   tag                      form                          data    state and taps
//   VecIirTagF64Direct       direct form of order N        double  double
//   VecIirTagF64Biquad       cascade of biquad sections    double  double
//   VecIirTagF32F64Direct    direct form of order N        float   double
//   VecIirTagF32F64Biquad    cascade of biquad sections    float   double
//   VecIirTagF32Direct       direct form of order N        float   float
//   VecIirTagF32Biquad       cascade of biquad sections    float   float
//   VecIirTagF32BiquadDf1    biquad cascade, direct form I float   float
//
// All but the last are transposed direct form II: the delay line holds the partial sums the next
// sample needs. The library creates only the three biquad kinds with transposed direct form II;
// set-taps, filter and free accept every kind of their family, given a state laid out as the fields
// below describe.
//
// Every operation X is a stub that jumps to X_<Path> for the current VecCodePath. A state is laid out
// for the code path that created it (the Generic path's states carry no derived tables), so the code
// path must not change while states exist. The entries check their arguments before anything is
// written: a null pointer gives VecErrNullPointer (-8), then a count below 1 VecErrBadLength (-6) or
// a section count below 1 VecErrFilterOrder (-25), then a state of another kind VecErrWrongObject
// (-17). Nothing allocates but create; nothing takes a lock or throws. A state is used by one thread
// at a time; different states may be used at once.

#include <cstdint>

#include "vector/VecEntry.h"
#include "vector/VecStatus.h"

// Kind tags: four letters read as one big-endian number ("II14" is 0x49493134).
enum : uint32_t {
    VecIirTagF32Direct = 0x49493031,
    VecIirTagF32Biquad = 0x49493032,
    VecIirTagF32BiquadDf1 = 0x49493239,
    VecIirTagF64Direct = 0x49493133,
    VecIirTagF64Biquad = 0x49493134,
    VecIirTagF32F64Direct = 0x49493137,
    VecIirTagF32F64Biquad = 0x49493138,
};

// The largest number of samples the SIMD paths filter at once; workBuffer and historyBuffer hold as
// many elements.
enum : int32_t { VecIirChunk = 1024 };

// One filter state. Arrays hold doubles for the kinds with double state, floats for the F32 kinds;
// every array starts on a 16-byte boundary inside the state's own block.
//
// The block layout of the SIMD kernels names some fields differently; they are these fields:
// order = delayLength, forwardVectors = blockNumeratorTaps, recursiveMatrix = blockRecursionTable,
// numBiquads = sectionCount, sampleCoeffs = expandedTaps, work = workBuffer, work2 = historyBuffer,
// ownedByLibrary = owned.
struct VecIirState {
    uint32_t tag;
    // Normalised taps (every coefficient times 1/a0). Direct form: b0..bN, a1..aN (2N + 1 values).
    // Biquad kinds: b0, b1, b2, a1, a2 per section.
    void* taps;
    // Direct form: s0..s(N-1) and a last element that is always 0. Biquad: s0, s1 per section.
    // Direct form I: x(n-2), x(n-1), y(n-2), y(n-1) per section.
    void* delayLine;
    int32_t delayLength;  // direct form: the order N; biquad kinds: 2 x sectionCount
    // SIMD paths only. Double kinds: each numerator tap twice (B0 B0 B1 B1 ...); float kinds: four
    // times.
    void* blockNumeratorTaps;
    // SIMD paths only: the recursion unrolled four outputs ahead. Direct form: N rows of four (row j
    // weighs y[t-1-j] in y[t..t+3]) and a tail of twelve (the weights of the numerator sums); biquad
    // kinds: one such table of order 2 (20 values) per section. On the Avx path a float direct form
    // of order 2 holds a 12 x 8 matrix instead (at least 120 floats of room).
    void* blockRecursionTable;
    int32_t sectionCount;  // biquad kinds: the number of sections (at least 1)
    // SIMD paths, biquad kinds only: the one-sample rows, per section B0 B0 B1 B2 c1 c2 (doubles) or
    // B0 B1 B2 0 c1 c2 0 0 (floats), with ck = -ak the negated normalised feedback taps.
    void* expandedTaps;
    void* workBuffer;     // SIMD paths: VecIirChunk elements of scratch
    void* historyBuffer;  // SIMD paths, float data with double state: VecIirChunk doubles; else null
    uint32_t owned;       // nonzero when the library allocated the block and releases it
};

// Creates a biquad cascade of sectionCount sections from taps (b0, b1, b2, a0, a1, a2 per section)
// and delay (s0, s1 per section; null for zeros) and stores its address in *stateOut. Fails with
// -8 for a null stateOut or taps, -25 for sectionCount below 1, VecErrNoMemory (-9) when the block
// cannot be had (also when its size would not fit 31 bits), VecErrDivideByZero (-10) when a section
// has a0 or b0 equal to 0; on -10 the block is released and *stateOut set to null, on the others
// *stateOut is not touched. F64: double data; F32F64: float data with double state; F32: floats.
VEC_PATH_ENTRIES(VecIirCreateBiquadF64,
                 (VecIirState * *stateOut, const double* taps, int32_t sectionCount, const double* delay))
VEC_PATH_ENTRIES(VecIirCreateBiquadF32F64,
                 (VecIirState * *stateOut, const double* taps, int32_t sectionCount, const double* delay))
VEC_PATH_ENTRIES(VecIirCreateBiquadF32,
                 (VecIirState * *stateOut, const float* taps, int32_t sectionCount, const float* delay))

// Loads new taps in the caller's layout of the state's kind (direct form: b0..bN, a0..aN; biquad
// kinds: six per section) and rebuilds the derived tables; the delay line is kept, so a running
// filter can be re-tuned. -10 when a0 (of the filter or of any section) or, for the transposed biquad
// kinds, b0 of any section is 0 (-0 too); every section is checked before anything is stored, so a
// refused load leaves the state as it was. A NaN coefficient is accepted.
VEC_PATH_ENTRIES(VecIirSetTapsF64, (const double* taps, VecIirState* state))
VEC_PATH_ENTRIES(VecIirSetTapsF32F64, (const double* taps, VecIirState* state))
VEC_PATH_ENTRIES(VecIirSetTapsF32, (const float* taps, VecIirState* state))

// Filters len samples from src to dst through state, continuing from its delay line and leaving it
// ready for the next call. src may equal dst; other overlaps are not allowed. The SIMD paths cut the
// call into chunks of at most VecIirChunk samples and filter a chunk longer than 4 x the order (4 x
// the section count) by the block method, shorter ones sample by sample; the paths and the methods
// associate sums differently and may differ in the last bits. F32F64 keeps every intermediate value
// in double and rounds only the stored outputs.
VEC_PATH_ENTRIES(VecIirFilterF64, (const double* src, double* dst, int32_t len, VecIirState* state))
VEC_PATH_ENTRIES(VecIirFilterF32F64, (const float* src, float* dst, int32_t len, VecIirState* state))
VEC_PATH_ENTRIES(VecIirFilterF32, (const float* src, float* dst, int32_t len, VecIirState* state))

// Lane banks: up to VecIirMaxLanes double signals (lanes) filtered side by side, each through a cascade
// of `sections` biquad sections of its own, with an addend added to every section's output (the next
// section takes the sum). Each lane gives exactly the samples and delay values that filtering it with
// a one-section F64 state per section (VecIirFilterF64 on this code path, over the same calls) and
// adding the addend after each section would give: the lanes only hide each other's recursion
// latency. A lane's taps come from the caller's packed record of the bank, its delay values (s0, s1
// per section, as a one-section state's delay line) from the caller's memory.
enum : int32_t {
    VecIirMaxLanes = 4,
    // Doubles of a packed record per section.
    VecIirLaneCoefficients = 48,
};

// Packs the taps of a bank: taps[section * lanes + lane] points to that lane's section as six taps
// b0, b1, b2, a0, a1, a2 (the layout of VecIirSetTapsF64), normalised the way a state of this code path
// normalises them; packed receives sections x VecIirLaneCoefficients doubles, laid out for this code
// path only. Fails with -8 for a null pointer, -6 for lanes outside 1..VecIirMaxLanes, -25 for sections
// below 1 and -10 for a section whose a0 or b0 is 0 (packed is then untouched). Allocates nothing.
VEC_PATH_ENTRIES(VecIirPackLanesF64, (const double* const* taps, int32_t lanes, int32_t sections, double* packed))
// Filters len samples of every lane from src[lane] to dst[lane] through the packed bank, continuing
// from the delay values (delay[section * lanes + lane] points to two doubles) and leaving them ready
// for the next call. A lane may filter in place; no other overlap of a lane's output with any input or
// output is allowed. Chunks and methods as VecIirFilterF64. Fails with -8 for a null pointer (the
// arrays and each pointer in them), -6 for lanes outside 1..VecIirMaxLanes or len below 1, -25 for
// sections below 1; nothing is written then. Allocates nothing.
VEC_PATH_ENTRIES(VecIirFilterLanesF64,
                 (const double* const* src, double* const* dst, const double* packed, double* const* delay,
                  int32_t lanes, int32_t sections, int32_t len, double addend))

// Releases a state the library allocated (a state with owned 0 is left alone); -8 for null, -17 for a
// state of another family.
VEC_PATH_ENTRIES(VecIirFreeF64, (VecIirState * state))
VEC_PATH_ENTRIES(VecIirFreeF32F64, (VecIirState * state))
VEC_PATH_ENTRIES(VecIirFreeF32, (VecIirState * state))

// Block sizes of a biquad state of sectionCount sections on a code path, for the kind tag; -1 when
// the size does not fit a signed 32-bit byte count. Used by create; tests read them.
int64_t VecIirBiquadStateSizeF64(int32_t path, int32_t sectionCount, uint32_t tag);
int64_t VecIirBiquadStateSizeF32(int32_t path, int32_t sectionCount, uint32_t tag);
