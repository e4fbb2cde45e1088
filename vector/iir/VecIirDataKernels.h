#pragma once
// IIR kernels for 16-bit, 32-bit and complex data: one row of function pointers per SIMD code path,
// filled at compile time from the files named after each instruction set, and one table of the five
// rows indexed by the code path. The Generic path has none of these kernels: its row is null.
//
// No operation of the library drives them yet: there is no state kind, taps loader or filter entry
// for integer or complex data. They are the building blocks of such filters, with the contracts
// below, and their callers lay out the states and tables they read. Kernels check nothing, report
// nothing and allocate nothing; they use no fused multiply-add. On the Avx path they are 128-bit
// code, but for the complex float block kernels, which work on eight-float rows of their own layout.
//
// Element types, complex ones as two parts, real part first: S16 int16_t, S32 int32_t, CS16 two
// int16_t, CS32 two int32_t, CF32 two floats, CF64 two doubles. A name carries the data type, then
// the precision of the state when it differs (S16F64: 16-bit samples, double state).
//
// Integer outputs (the argument scaleFactor is also known as scaleExponent: the power of two it takes
// off). The output y is multiplied by 2^-scaleFactor, the factor formed by subtracting
// scaleFactor from the exponent field of 1.0 (exact for scaleFactor in -1023..1022 with double state,
// -127..126 with float state; callers keep to these ranges). Double state: the product is limited to
// the output type's range (the minimum with the upper bound first, so that NaN gives the upper bound)
// and converted in the current rounding mode. Float state: converted in the current rounding mode and
// saturated to -32768..32767 at any magnitude; NaN gives -32768. The kernels never change the rounding
// mode (round to nearest, ties to even, unless the caller has set another).
//
// Complex coefficients of the double-state kernels are stored as four doubles (re, im, im, re), and
// the feedback coefficients everywhere as ck = -ak (negated, normalised), so that every term is added.

#include <cstdint>

#include "vector/VecStatus.h"
#include "vector/iir/VecIir.h"

// Also known as: member m of a path's row is the kernel VecIir<M>Kernel_<Path>, <M> being m with a capital
// first letter (sampleDirectS16F32 is VecIirSampleDirectS16F32Kernel_Sse3 in the Sse3 row,
// blockRecursiveCS16CF32 is VecIirBlockRecursiveCS16CF32Kernel_Avx in the Avx row).
struct VecIirDataKernels {
    // ---------------------------------------------------------------------------------------------
    // One sample through a state: src one input element, dst one output element; the delay line
    // advances by one sample. Real kernels read the states the library lays out (direct form: taps
    // b0..bN a1..aN and N + 1 delay values, the last one 0; biquad: expandedTaps and two delay values
    // per section). Complex kernels read a state of the same shape holding complex values:
    //  - double state: expandedTaps holds, direct form, b0 then bk, ck for k = 1..N, biquad b0 b1 b2
    //    c1 c2 per section (each coefficient four doubles); delayLine N + 1 (2 per section) CF64;
    //  - float state: taps holds the compact complex taps (b0..bN a1..aN, or b0 b1 b2 a1 a2 per
    //    section) for orders below 4 and fewer than 5 sections; expandedTaps, for orders of 4 and more
    //    and 5 sections and more: direct form (b0.re, b0.re, -b0.im, b0.im), then for k = 1, 3, 5, ..
    //    sixteen floats (bk.re, bk.re, bk+1.re, bk+1.re), (-bk.im, bk.im, -bk+1.im, bk+1.im),
    //    (ck.re, ck.im, ck+1.re, ck+1.im), (-ck.im, ck.re, -ck+1.im, ck+1.re) (an odd last tap alone in
    //    the low halves); biquad twenty floats per section (b0.re, b0.im, -b0.im, b0.re), (b1.re,
    //    b1.im, b2.re, b2.im), (-b1.im, b1.re, -b2.im, b2.re), the same two rows for c1, c2.
    // The History forms also store y, unscaled, at the state's precision.
    void (*sampleDirectS16F32)(const int16_t* src, int16_t* dst, VecIirState* state, int32_t scaleFactor);
    void (*sampleDirectHistoryS16F32)(const int16_t* src, int16_t* dst, float* history, VecIirState* state,
                                      int32_t scaleFactor);
    void (*sampleBiquadS16F32)(const int16_t* src, int16_t* dst, VecIirState* state, int32_t scaleFactor);
    void (*sampleDirectCF32)(const float* src, float* dst, VecIirState* state);
    void (*sampleBiquadCF32)(const float* src, float* dst, VecIirState* state);
    void (*sampleDirectCS16CF32)(const int16_t* src, int16_t* dst, VecIirState* state, int32_t scaleFactor);
    void (*sampleDirectHistoryCS16CF32)(const int16_t* src, int16_t* dst, float* history, VecIirState* state,
                                        int32_t scaleFactor);
    void (*sampleBiquadCS16CF32)(const int16_t* src, int16_t* dst, VecIirState* state, int32_t scaleFactor);
    void (*sampleDirectS16F64)(const int16_t* src, int16_t* dst, VecIirState* state, int32_t scaleFactor);
    void (*sampleDirectHistoryS16F64)(const int16_t* src, int16_t* dst, double* history, VecIirState* state,
                                      int32_t scaleFactor);
    void (*sampleBiquadS16F64)(const int16_t* src, int16_t* dst, VecIirState* state, int32_t scaleFactor);
    void (*sampleDirectS32F64)(const int32_t* src, int32_t* dst, VecIirState* state, int32_t scaleFactor);
    void (*sampleDirectHistoryS32F64)(const int32_t* src, int32_t* dst, double* history, VecIirState* state,
                                      int32_t scaleFactor);
    void (*sampleBiquadS32F64)(const int32_t* src, int32_t* dst, VecIirState* state, int32_t scaleFactor);
    void (*sampleDirectCF64)(const double* src, double* dst, VecIirState* state);
    void (*sampleBiquadCF64)(const double* src, double* dst, VecIirState* state);
    void (*sampleDirectCS16CF64)(const int16_t* src, int16_t* dst, VecIirState* state, int32_t scaleFactor);
    void (*sampleDirectHistoryCS16CF64)(const int16_t* src, int16_t* dst, double* history, VecIirState* state,
                                        int32_t scaleFactor);
    void (*sampleBiquadCS16CF64)(const int16_t* src, int16_t* dst, VecIirState* state, int32_t scaleFactor);
    void (*sampleDirectCS32CF64)(const int32_t* src, int32_t* dst, VecIirState* state, int32_t scaleFactor);
    void (*sampleDirectHistoryCS32CF64)(const int32_t* src, int32_t* dst, double* history, VecIirState* state,
                                        int32_t scaleFactor);
    void (*sampleBiquadCS32CF64)(const int32_t* src, int32_t* dst, VecIirState* state, int32_t scaleFactor);
    void (*sampleDirectCF32CF64)(const float* src, float* dst, VecIirState* state);
    void (*sampleDirectHistoryCF32CF64)(const float* src, float* dst, double* history, VecIirState* state);
    void (*sampleBiquadCF32CF64)(const float* src, float* dst, VecIirState* state);

    // ---------------------------------------------------------------------------------------------
    // One biquad section over a run of the block method, double state. Numerator: work[j] = b2 x[j] +
    // b1 x[j+1] + b0 x[j+2] for j < count, from the section's six blockNumeratorTaps (b0 b0 b1 b1 b2
    // b2); work 16-byte aligned. Recursive: y[j+2] = work[j] + c1 y[j+1] + c2 y[j], y[0] and y[1]
    // being history[0] and history[1], from the section's 20 blockRecursionTable values; dst[j+2]
    // receives y[j+2] converted. History receives the last two outputs (at count and count + 1) and
    // those formed one at a time past the last four-output step; dst[0] and dst[1] are not written.
    void (*blockNumeratorOrder2S16F64)(const int16_t* src, double* work, int64_t count, const double* sectionTaps);
    void (*blockNumeratorOrder2S32F64)(const int32_t* src, double* work, int64_t count, const double* sectionTaps);
    void (*blockNumeratorOrder2F32F64)(const float* src, double* work, int64_t count, const double* sectionTaps);
    void (*blockRecursiveOrder2S16F64)(const double* work, double* history, int64_t count, const double* sectionTable,
                                       int16_t* dst, int32_t scaleFactor);
    void (*blockRecursiveOrder2S32F64)(const double* work, double* history, int64_t count, const double* sectionTable,
                                       int32_t* dst, int32_t scaleFactor);
    void (*blockRecursiveOrder2F32F64)(const double* work, double* history, int64_t count, const double* sectionTable,
                                       float* dst);

    // ---------------------------------------------------------------------------------------------
    // The block method for a direct form of order N, double state. The source holds the N samples
    // before the run, then the run's own: numerator work[j] = sum over k = 0..N of bk src[j+N-k], the
    // sum from the oldest sample to the newest. History holds y[-N]..y[-1] in its first N elements
    // and receives the run's outputs behind them; the recursive parts form y[j] = work[j] + sum over
    // k = 1..N of ck y[j-k] (N >= 1) and store output j, converted, at dst[N + j].
    //  - Real: taps as blockNumeratorTaps (each bk twice), feedback as blockRecursionTable; work
    //    16-byte aligned. History receives every output.
    //  - Complex: taps b0..bN as complex coefficients; feedback N entries of 16 doubles, entry k - 1
    //    holding ck, then dk = c1 ck + c(k+1) (c(N+1) = 0), then 8 doubles not read; two outputs per
    //    step. Tables 16-byte aligned; complex double data's work and history may have any alignment
    //    (work off its 16-byte boundary takes the taps in groups of four instead of eight, which may
    //    change the last bits), the other kinds' are 16-byte aligned. The numerator parts of the complex
    //    integer and complex float data first convert all count + N samples into work when N >= 2 and
    //    count >= 2 (work must then hold count + N elements; its last N are left holding the run's last
    //    N samples). History receives every output, except with complex integer and complex float data
    //    of orders 1 and 2, which leave only the last N outputs there. CF32 output is rounded in the
    //    current mode, unscaled.
    void (*blockNumeratorS32F64)(const int32_t* src, double* work, int64_t count, const double* taps, int32_t order);
    void (*blockNumeratorS16F64)(const int16_t* src, double* work, int32_t count, const double* taps, int32_t order);
    void (*blockRecursiveS32F64)(const double* work, double* history, int64_t count, const double* feedback,
                                 int32_t order, int32_t* dst, int32_t scaleFactor);
    void (*blockRecursiveS16F64)(const double* work, double* history, int64_t count, const double* feedback,
                                 int32_t order, int16_t* dst, int32_t scaleFactor);
    void (*blockNumeratorCF64)(const double* src, double* work, int64_t count, const double* taps, int32_t order);
    void (*blockRecursiveCF64)(const double* work, double* history, int64_t count, const double* feedback,
                               int32_t order);
    void (*blockNumeratorCS32CF64)(const int32_t* src, double* work, int64_t count, const double* taps, int32_t order);
    void (*blockNumeratorCS16CF64)(const int16_t* src, double* work, int64_t count, const double* taps, int32_t order);
    void (*blockNumeratorCF32CF64)(const float* src, double* work, int32_t count, const double* taps, int32_t order);
    void (*blockRecursiveCS32CF64)(const double* work, double* history, int64_t count, const double* feedback,
                                   int32_t order, int32_t* dst, int32_t scaleFactor);
    void (*blockRecursiveCS16CF64)(const double* work, double* history, int64_t count, const double* feedback,
                                   int32_t order, int16_t* dst, int32_t scaleFactor);
    void (*blockRecursiveCF32CF64)(const double* work, double* history, int32_t count, const double* feedback,
                                   int32_t order, float* dst);

    // ---------------------------------------------------------------------------------------------
    // The block method with float state for 16-bit data, on the rows of a float state
    // (blockNumeratorTaps: each tap four times; blockRecursionTable: N rows of four and the tail of
    // twelve, or a section's 20 values), with the sums and brackets of the float block method, so that
    // they give its bits. w 16-byte aligned. Numerator: w[i] = sum over k of bk x[i+N-k]. Recursive:
    // y[k] = w[k-N] + sum of Aj y[k-j] for k = N..N+len-1, out[k] the converted y[k]; the direct form
    // stores every float output to y, the biquad section only those of its last four-output step and
    // those formed one at a time (y[len] and y[len+1] are always the newest two on return).
    // Also known as VecIirDirectForwardS16Kernel_<Path>, VecIirDirectRecursiveS16Kernel_<Path>,
    // VecIirBiquadForwardS16Kernel_<Path> and VecIirBiquadRecursiveS16Kernel_<Path>, in this order.
    void (*blockNumeratorS16F32)(const int16_t* x, float* w, int64_t len, const float* rows, int32_t order);
    void (*blockRecursiveS16F32)(const float* w, float* y, int64_t len, const float* table, int32_t order, int16_t* out,
                                 int32_t scaleFactor);
    void (*blockNumeratorOrder2S16F32)(const int16_t* u, float* w, int64_t len, const float* sectionRows);
    void (*blockRecursiveOrder2S16F32)(const float* w, float* y, int64_t len, const float* sectionTable, int16_t* out,
                                       int32_t scaleFactor);

    // ---------------------------------------------------------------------------------------------
    // The block method for a complex direct form of order N with float state. Numerator: dst[i] = sum
    // over k = 0..N of bk src[i+N-k]; recursive: y[N+i] = w[i] + sum over j = 1..N of Aj y[N+i-j]
    // (N >= 1), every output stored, and for 16-bit output out[N+i] its two converted parts (the
    // float outputs of orders 1 and 2 then reach y only for the last two, or four on the Avx path, of
    // the last four-output step and for those formed one at a time). Tables, with the impulse
    // response h of the recursion and Gj(k), the weight of y[n-1-j] in y[n+k]:
    //  - Sse3, Ssse3, Sse41 (rows of four floats, 16-byte aligned): numerator, for each bk the row
    //    (re, re, re, re) and the row (-im, im, -im, im); recursive, N + 1 groups of four rows, group j
    //    for y[n-1-j] the rows (Gj(0).re, Gj(0).im, Gj(1).re, Gj(1).im), (-Gj(0).im, Gj(0).re,
    //    -Gj(1).im, Gj(1).re) and the same for Gj(2), Gj(3); group N for h0 h1 and h2 h3.
    //  - Avx (rows of eight floats, 32-byte aligned): numerator as above with eight-float rows;
    //    recursive, for each j the two rows of Gj(0..3), then the two rows of (0, h1, h2, h3),
    //    (0, 0, h1, h2) and (0, 0, 0, h1).
    // dst and w 16-byte aligned (32-byte on the Avx path).
    void (*blockNumeratorCF32)(const float* src, float* dst, int64_t len, const float* table, int32_t order);
    void (*blockNumeratorCS16CF32)(const int16_t* src, float* dst, int64_t len, const float* table, int32_t order);
    void (*blockRecursiveCF32)(const float* w, float* y, int64_t len, const float* table, int32_t order);
    void (*blockRecursiveCS16CF32)(const float* w, float* y, int64_t len, const float* table, int32_t order,
                                   int16_t* out, int32_t scaleFactor);
};

extern const VecIirDataKernels* const VecIirDataKernelTable[VecPathCount];

extern const VecIirDataKernels VecIirDataKernels_Sse3;
extern const VecIirDataKernels VecIirDataKernels_Ssse3;
extern const VecIirDataKernels VecIirDataKernels_Sse41;
extern const VecIirDataKernels VecIirDataKernels_Avx;
