#pragma once
// The directly called float routines of the audio and drawing code, and the processor feature flags
// their call sites test.
//
// Unlike the dispatched vector library these take the destination first, check nothing and return
// nothing. A call site tests CpuHasSse and otherwise runs its own loop with the same formula. Counts
// are element counts (complex values for the complex routines) and never negative; no array needs any
// alignment; a destination may be a source of the same type, but no other overlap is allowed. Every
// product and sum is rounded to float on its own (no fused multiply-add), in the order written, so the
// elementwise results do not depend on the arrays' alignment. All routines are reentrant.

#include <cstdint>

// ---------------------------------------------------------------------------------------------------
// Processor feature flags (0 or 1), set once when the library is loaded, read-only afterwards.

extern uint8_t CpuHasSse;    // leaf 1 EDX bit 25
extern uint8_t CpuHasSse2;   // EDX bit 26
extern uint8_t CpuHasSse3;   // ECX bit 0
extern uint8_t CpuHasSsse3;  // ECX bit 9
extern uint8_t CpuHasSse41;  // ECX bit 19
extern uint8_t CpuHasSse42;  // ECX bit 20

// ECX and EDX of CPUID leaf 1.
uint32_t GetCpuidLeaf1Ecx();
uint32_t GetCpuidLeaf1Edx();

// Sets the six flags from the two words (also run once before anything else of the library).
void SetCpuFeatureFlags(uint32_t leaf1Ecx, uint32_t leaf1Edx);

// ---------------------------------------------------------------------------------------------------
// Reductions. Sums keep four partial sums s0..s3: the elements before the 16-byte boundary of src (of
// src2 for the dot product) and the elements after the last whole group of four (sixteen for the dot
// product) go to s0, aligned groups add element j to sj; the result is (s0 + s2) + (s1 + s3), +0 for
// no elements. The minimum and maximum need count >= 4: the first four elements seed four running
// values, and a running value is kept only when strictly beyond the new one (so a NaN replaces it).

void SseMaxF32(const float* src, int32_t count, float* result);
void SseMinF32(const float* src, int32_t count, float* result);
void SseMinMaxF32(const float* src, int32_t count, float* min, float* max);
void SseAbsMaxF32(const float* src, int32_t count, float* result);
void SseSumF32(const float* src, int32_t count, float* result);
void SseAbsSumF32(const float* src, int32_t count, float* result);
void SseSumSquaresF32(const float* src, int32_t count, float* result);
void SseDotProductF32(const float* src1, const float* src2, int32_t count, float* result);

// ---------------------------------------------------------------------------------------------------
// Elementwise arithmetic ("+=": the value is formed first, then added to the destination's value).

void SseAddConstInPlaceF32(float* srcDst, int32_t count, float k);          // x + k
void SseAddInPlaceF32(float* dst, const float* src, int32_t count);         // src + dst
void SseSubInPlaceF32(float* dst, const float* src, int32_t count);         // dst - src
void SseClipInPlaceF32(float* srcDst, int32_t count, float lo, float hi);   // min(max(x, lo), hi)
void SseMulConstInPlaceF32(float* srcDst, int32_t count, float k);          // x·k
void SseMulConstF32(float* dst, const float* src, int32_t count, float k);  // src·k
void SseMulConstDualF32(float* dst1, float* dst2, const float* src, int32_t count, float k);
void SseAddScaledF32(float* dst, const float* src, int32_t count, float k);  // dst += src·k
void SseAddScaledDualF32(float* dst1, float* dst2, const float* src, int32_t count, float k);
void SseMulF32(float* dst, const float* src1, const float* src2, int32_t count);
void SseMulScaledF32(float* dst, const float* src1, const float* src2, int32_t count, float k);  // (a·b)·k
void SseMulScaledDualF32(float* dst1, float* dst2, const float* src1, const float* src2, int32_t count, float k);
// Also known as SseMixScaledF32.
void SseWeightedSumF32(float* dst, const float* src1, float a, const float* src2, float b, int32_t count);
void SseAddProductF32(float* dst, const float* src1, const float* src2, int32_t count);
void SseAddScaledProductF32(float* dst, const float* src1, const float* src2, int32_t count, float k);
void SseAddScaledProductDualF32(float* dst1, float* dst2, const float* src1, const float* src2, int32_t count, float k);
void SseDecayMaxF32(float* dst, const float* src, int32_t count, float a, float b);  // max(dst·a + b, src)

// ---------------------------------------------------------------------------------------------------
// Complex (interleaved re, im): re = a.re·b.re - a.im·b.im, im = a.re·b.im + a.im·b.re.

void SseMulComplexCF32(float* dst, const float* src1, const float* src2, int32_t count);
void SseAddProductComplexCF32(float* dst, const float* src1, const float* src2, int32_t count);
// The same; kept for callers that test CpuHasSse3.
void SseAddProductComplexCF32_Sse3(float* dst, const float* src1, const float* src2, int32_t count);
// dst = sqrt(im·im + re·re) for the first count rounded down to a multiple of 4 values.
void SseMagnitudeCF32(float* dst, const float* src, int32_t count);

// ---------------------------------------------------------------------------------------------------
// Conversions. R(v): to int32 by the current rounding (to nearest, ties to even, by default), NaN and
// values outside int32 giving -2147483648. The 16-bit forms keep the low 16 bits (no saturation).

void SseConvertScaleS16ToF32(float* dst, const int16_t* src, int32_t count, float k);  // float(src)·k
void SseConvertScaleS32ToF32(float* dst, const int32_t* src, int32_t count, float k);
void SseConvertScaleF32ToS16(int16_t* dst, const float* src, int32_t count, float k);  // R(src·k)
void SseConvertScaleF32ToS32(int32_t* dst, const float* src, int32_t count, float k);
void SseClipConvertScaleF32ToS16(int16_t* dst, const float* src, int32_t count, float k, float lo, float hi);
void SseClipConvertScaleF32ToS32(int32_t* dst, const float* src, int32_t count, float k, float lo, float hi);

// ---------------------------------------------------------------------------------------------------
// Polynomial segments sampled at x = *x0, *x0 + *dx, ... (x advanced by repeated addition), in double
// precision; the F32 forms round the double value once. Coefficients highest power first.

void SseEvalCubicF64(const double* c, double* dst, const double* x0, const double* dx, int32_t count);
void SseEvalCubicF32(const double* c, float* dst, const double* x0, const double* dx, int32_t count);
void SseEvalQuadraticF64(const double* c, double* dst, const double* x0, const double* dx, int32_t count);
void SseEvalQuadraticF32(const double* c, float* dst, const double* x0, const double* dx, int32_t count);
void SseEvalQuarticF64(const double* c, double* dst, const double* x0, const double* dx, int32_t count);
void SseEvalQuarticF32(const double* c, float* dst, const double* x0, const double* dx, int32_t count);
// The quadratic in t = m[3]·sqrt(max(m[2]·x + m[1], 0)) + m[0] (a NaN radicand counts as 0).
void SseEvalBezierF64(const double* c, const double* m, double* dst, const double* x0, const double* dx, int32_t count);
void SseEvalBezierF32(const double* c, const double* m, float* dst, const double* x0, const double* dx, int32_t count);

// ---------------------------------------------------------------------------------------------------
// Table interpolation at p = *pos, *pos + *step, ...: i = trunc(p) limited to maxIndex, f = p - i (above
// 1 past maxIndex + 1: extrapolation). The table must hold elements i - 1 .. i + 2 (Hermite) or i .. i + 1
// (linear); 16-bit samples stand for s/32768.

void SseInterpolateHermiteF32(const double* pos, const double* step, int32_t count, const float* table, float* dst,
                              int32_t maxIndex);
void SseInterpolateHermiteS16(const double* pos, const double* step, int32_t count, const int16_t* table, float* dst,
                              int32_t maxIndex);
void SseInterpolateLinearS16(const double* pos, const double* step, int32_t count, const int16_t* table, float* dst,
                             int32_t maxIndex);

// 2×2 mixing: dst1 = src1·a + src2·b, dst2 = src1·c + src2·d; the Gain forms scale both sources by
// gain[i] first, the Add forms add the results to the destinations' values.
void SseMatrix2x2F32(float* dst1, float* dst2, const float* src1, const float* src2, int32_t count, float a, float b,
                     float c, float d);
void SseMatrix2x2GainF32(float* dst1, float* dst2, const float* src1, const float* src2, const float* gain,
                         int32_t count, float a, float b, float c, float d);
void SseAddMatrix2x2F32(float* dst1, float* dst2, const float* src1, const float* src2, int32_t count, float a, float b,
                        float c, float d);
void SseAddMatrix2x2GainF32(float* dst1, float* dst2, const float* src1, const float* src2, const float* gain,
                            int32_t count, float a, float b, float c, float d);

// One direct-form-I section: y = ((k1·x(n-2) + k3·x(n-1)) + (k2·y(n-2) + k4·y(n-1))) + k0·x, plus 1e-15
// against denormals. state = {x(n-2), y(n-2), x(n-1), y(n-1)}, read at entry and written back at exit.
// A count of 0 or less processes nothing.
void SseBiquadF32(const float* k, float* state, const float* src, float* dst, int32_t count);
void SseBiquadF32F64(const double* k, double* state, const float* src, float* dst, int32_t count);
void SseBiquadF64(const double* k, double* state, const double* src, double* dst, int32_t count);
