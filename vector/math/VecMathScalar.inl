// The per-element kernels and the block formulas of the elementwise math operations in scalar form,
// and the frame's floating-point mode step. Included by the Generic file and by every instruction-set
// file, so that each path has its own copy (everything here has internal linkage: the linker must
// never share one path's copy with another). Only intrinsics, our own helpers and memcpy are used.
//
// Arithmetic is IEEE single or double precision rounded to nearest, in the order written; the build
// contracts no multiply-add.

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "vector/VecStatus.h"
#include "vector/math/VecMathTables.h"

namespace {

inline uint32_t F2U(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
inline float U2F(uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}
inline uint64_t D2U(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}
inline double U2D(uint64_t b) {
    double d;
    std::memcpy(&d, &b, 8);
    return d;
}
inline uint32_t Upper32(double d) { return static_cast<uint32_t>(D2U(d) >> 32); }

constexpr uint32_t DefaultNaN = 0xFFC00000u;

// The float a NaN operand gives when it passes through an arithmetic instruction (quieted, sign and
// payload kept). Done by the instruction, so that the value is the processor's own.
inline float QuietProduct(float x, float y) { return _mm_cvtss_f32(_mm_mul_ss(_mm_set_ss(x), _mm_set_ss(y))); }

// ---------------------------------------------------------------------------------------------------
// Floating-point mode of a call

// MXCSR bits: flush-to-zero, the rounding control and denormals-are-zero; the six exception masks;
// the six sticky flags.
constexpr uint32_t MxcsrModeBits = 0xE040u;
constexpr uint32_t MxcsrMasks = 0x1F80u;
constexpr uint32_t MxcsrFlags = 0x003Fu;

// Taken at the entry of every variant: round to nearest, denormals honoured, and every exception
// masked (where the caller's masks would be kept as they are), so that no special argument can trap in
// the caller's thread: a host that has unmasked an exception would be ended by the trap. Restore() at exit brings the
// caller's register back. When the caller's rounding and denormal mode had to be changed the flags
// come back as they were at entry; otherwise the conditions raised during the call are added to them.
// (No destructor: the instruction-set files must need no unwinding tables.)
class VecMathModeGuard {
public:
    VecMathModeGuard() : entry_(_mm_getcsr()) {
        const uint32_t work = (entry_ & ~MxcsrModeBits) | MxcsrMasks;
        changed_ = work != entry_;
        if (changed_) _mm_setcsr(work);
    }
    void Restore() const {
        if (!changed_) return;
        if (entry_ & MxcsrModeBits) {
            _mm_setcsr(entry_);
        } else {
            _mm_setcsr(entry_ | (_mm_getcsr() & MxcsrFlags));
        }
    }

private:
    uint32_t entry_;
    bool changed_;
};

// The sticky flags of a warning (invalid; divide by zero; overflow and inexact; underflow and inexact).
// Set in MXCSR directly rather than by evaluating 0/0, 1/0 and the overflowing and underflowing
// squares: writing a flag never traps, where the evaluation would end a host that has unmasked the
// exception.
inline void RaiseWarningCondition(VecStatus status) {
    uint32_t flags = 0;
    switch (status) {
    case VecWarnDomain: flags = 0x01u; break;
    case VecWarnSingularity: flags = 0x04u; break;
    case VecWarnOverflow: flags = 0x08u | 0x20u; break;
    case VecWarnUnderflow: flags = 0x10u | 0x20u; break;
    default: break;
    }
    if (flags != 0) _mm_setcsr(_mm_getcsr() | flags);
}

// ---------------------------------------------------------------------------------------------------
// Sine and cosine

constexpr float TwoOverPiF = 0.63661975f;
constexpr float Round23 = 12582912.0f;                 // 1.5·2^23
constexpr uint32_t SinCosFastLimitBits = 0x461C4000u;  // 10000.0
constexpr double PiOver2Hi = 1.5707963267923333;
constexpr double PiOver2Lo = 2.563344151594519e-12;
constexpr double SinP1 = -0.16666654612881793, SinP2 = 0.008332160761521766, SinP3 = -0.00019515283190447318;
constexpr double CosP2 = 0.04166664568297557, CosP3 = -0.0013887316254360454, CosP4 = 2.443315705834904e-05;
constexpr float PiOver2F1 = 1.5703125f, PiOver2F2 = 0.0004837512969970703f, PiOver2F3 = 7.549790126404332e-08f;
constexpr float T1 = -0.16663390398025513f, T2 = 0.008163281716406345f;
constexpr float U1 = -0.49976056814193726f, U2 = 0.040458451956510544f;

// The sine and cosine from the two polynomials and the quadrant word m (n modulo 2^23).
inline void SinCosQuadrant(uint32_t m, float s, float c, float* sinOut, float* cosOut) {
    const uint32_t odd = m & 1u;
    uint32_t sb = F2U(odd ? c : s), cb = F2U(odd ? s : c);
    if ((m - odd) & 2u) sb ^= 0x80000000u;
    if ((m + odd) & 2u) cb ^= 0x80000000u;
    *sinOut = U2F(sb);
    *cosOut = U2F(cb);
}

// Block formula of the high form, one element (|x| at most 10000).
inline void SinCosFastHigh(float x, float* sinOut, float* cosOut) {
    const float t = x * TwoOverPiF + Round23;
    const uint32_t m = F2U(t) & 0x7FFFFFu;
    const double n = static_cast<double>(t - Round23);
    const double r = (n * -PiOver2Hi + static_cast<double>(x)) - n * PiOver2Lo;
    const double r2 = r * r;
    const float s = static_cast<float>(r * (1.0 + r2 * (SinP1 + r2 * (SinP2 + r2 * SinP3))));
    const float c = static_cast<float>(1.0 + r2 * (-0.5 + r2 * (CosP2 + r2 * (CosP3 + r2 * CosP4))));
    SinCosQuadrant(m, s, c, sinOut, cosOut);
}

// Block formula of the low form, one element, in single precision.
inline void SinCosFastLow(float x, float* sinOut, float* cosOut) {
    const float t = x * TwoOverPiF + Round23;
    const uint32_t m = F2U(t) & 0x7FFFFFu;
    const float n = t - Round23;
    const float r = ((x - n * PiOver2F1) - n * PiOver2F2) - n * PiOver2F3;
    const float r2 = r * r;
    const float s = r * (1.0f + r2 * (T1 + r2 * T2));
    const float c = 1.0f + r2 * (U1 + r2 * U2);
    SinCosQuadrant(m, s, c, sinOut, cosOut);
}

inline bool SinCosNeedsKernel(float x) { return (F2U(x) & 0x7FFFFFFFu) > SinCosFastLimitBits; }

// Fast two-sum step: *sum += b, the rounding error added to *err.
inline void TwoSumInto(double* sum, double b, double* err) {
    const double s = *sum + b;
    *err += (*sum - s) + b;
    *sum = s;
}

// x = (q + 4m)·pi/2 + out[0] + out[1] with |out[0] + out[1]| <= pi/4; |x| >= 2^17.
// Also known as VecSinCosReduceLarge_<Path> (each path's file holds its own copy).
inline int32_t SinCosReduceLarge(double x, double* out) {
    const uint64_t bits = D2U(x);
    const int32_t s = static_cast<int32_t>(bits >> 63);
    const double sigma = s ? -1.0 : 1.0;
    const double X = U2D(bits & 0x7FFFFFFFFFFFFFFFull);
    const int32_t E = static_cast<int32_t>((bits >> 52) & 0x7FF);
    if (E < 1053) {
        const double P = X * 1.2732395447351628;
        const int64_t d = static_cast<int64_t>(P);
        const double f = static_cast<double>(d + (d & 1));
        const int32_t q = static_cast<int32_t>(((1 - 2 * s) * ((d + 1) >> 1)) & 3);
        double hi, lo;
        if (E < 1046) {
            const double K1 = 0.7853981629014015, K2 = 4.960467904491228e-10, K3 = -6.088525906594782e-19,
                         K4 = 1.7607799325916e-27;
            const double a = X - K1 * f;
            const double b = a - K2 * f;
            const double e1 = (a - b) - K2 * f;
            const double c = b - K3 * f;
            const double e2 = (b - c) - K3 * f;
            hi = c;
            lo = (e1 + e2) - f * K4;
        } else {
            const double L1 = 0.7853975296020508, L2 = 6.337954800983425e-07, L3 = -8.256991011063031e-14,
                         L4 = -6.675151087907452e-20, L5 = 8.223128468162129e-27;
            const double a = X - L1 * f;
            const double b = a - L2 * f;
            const double e1 = (a - b) - L2 * f;
            const double c = b - L3 * f;
            const double e2 = (b - c) - L3 * f;
            const double c2 = c + (e1 + e2);
            const double e3 = (c - c2) + (e1 + e2);
            const double c3 = c2 - L4 * f;
            const double e4 = (c2 - c3) - L4 * f;
            hi = c3;
            lo = (e3 + e4) - f * L5;
        }
        const double H = sigma * hi, L = sigma * lo;
        out[0] = H + L;
        out[1] = L + (H - out[0]);
        return q;
    }
    // Payne-Hanek: X·4/pi with the whole turns dropped, from 25-bit pieces of 4/pi.
    const double* T = VecFourOverPiTable;
    const double Xs = X * 0x1p-200;
    const double B = U2D(D2U(Xs) & ~((uint64_t{1} << 27) - 1));
    const double Cx = Xs - B;
    const int32_t u = ((E - 1052) * 83886) >> 21;
    const int32_t c = E - 1052 - 25 * u;
    double sm = T[u] * Cx, err = 0.0;
    TwoSumInto(&sm, B * T[u + 1], &err);
    const double G = U2D(D2U(sm + err) & ~((uint64_t{1} << (38 - c)) - 1));
    double run = sm - G;
    double acc = err;
    TwoSumInto(&run, T[u + 1] * Cx, &acc);
    TwoSumInto(&run, B * T[u + 2], &acc);
    const double V = ((run + acc) + T[u + 2] * Cx) + B * T[u + 3];
    const int64_t j = static_cast<int64_t>(V);
    const int32_t q = static_cast<int32_t>(((1 - 2 * s) * ((j + 1) >> 1)) & 3);
    run -= static_cast<double>(j);
    double Ef = 0.0;
    TwoSumInto(&run, acc, &Ef);
    if (j & 1) run -= 1.0;
    TwoSumInto(&run, T[u + 2] * Cx, &Ef);
    TwoSumInto(&run, B * T[u + 3], &Ef);
    TwoSumInto(&run, T[u + 3] * Cx, &Ef);
    TwoSumInto(&run, B * T[u + 4], &Ef);
    TwoSumInto(&run, T[u + 4] * Cx, &Ef);
    TwoSumInto(&run, B * T[u + 5], &Ef);
    TwoSumInto(&run, T[u + 5] * Cx + B * T[u + 6], &Ef);
    TwoSumInto(&run, T[u + 6] * Cx + B * T[u + 7], &Ef);
    const double p = T[u + 7] * Cx + B * T[u + 8];
    const double Sf = run + p;
    const double split = Sf * 100663296.0;
    const double Y = (Sf + split) - split;
    const double R = (p + (run - Y)) + Ef;
    const double PH = 0.7853981256484985, PL = 3.774894977445941e-08;
    const double Z = Y * PH;
    const double W = PH * R + (Y + R) * PL;
    out[0] = sigma * (Z + W);
    out[1] = sigma * ((Z - (Z + W)) + W);
    return q;
}

// The exact kernel: sine and cosine of x rounded once from double-double arithmetic. Returns
// VecWarnDomain for an infinity, else VecOk; the variant stores the status and reports it.
// Also known as VecSinCosKernel_<Path>, shared by the high and the low operation of a path.
inline VecStatus SinCosExact(float xf, float* sinOut, float* cosOut) {
    const uint32_t ab = F2U(xf) & 0x7FFFFFFFu;
    if (ab == 0x7F800000u) {
        *sinOut = U2F(DefaultNaN);
        *cosOut = U2F(DefaultNaN);
        return VecWarnDomain;
    }
    if (ab > 0x7F800000u) {
        const float q = QuietProduct(xf, xf);
        *sinOut = q;
        *cosOut = q;
        return VecOk;
    }
    if (ab == 0) {
        *sinOut = xf;
        *cosOut = 1.0f;
        return VecOk;
    }
    double x = xf, xlo = 0.0;
    int32_t q = 0;
    if (((D2U(x) >> 52) & 0x7FF) >= 1040) {
        double red[2];
        q = SinCosReduceLarge(x, red);
        x = red[0];
        xlo = red[1];
    }
    const double Round52 = 6755399441055744.0;
    const double t = x * 10.185916357881302 + Round52;
    const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(D2U(t)));
    const double nd = t - Round52;
    const double P1 = 0.09817477042088285, P2 = 3.798187816439979e-12, P3 = 1.2639164054974691e-22;
    const double a = x - nd * P1;
    const double r = a - nd * P2;
    const double corr = (((a - r) - nd * P2) - nd * P3) + xlo;
    const double r2 = r * r;
    const double S1 = -0.16666666666666666, S2 = 0.008333333333333333, S3 = -0.0001984126984126984,
                 S4 = 2.7557319223985893e-06;
    const double C1 = -0.5, C2 = 0.041666666666666664, C3 = -0.001388888888888889, C4 = 2.48015873015873e-05;
    const double sp = (((S4 * r2 + S3) * r2 + S2) * r2 + S1) * r2 * r;
    const double cp = (((C4 * r2 + C3) * r2 + C2) * r2 + C1) * r2;
    const auto value = [&](uint32_t i) {
        const double* e = VecSinCosTable[i & 63u];
        const double Clo = e[0], Shi = e[1], Slo = e[2], Chi = e[3];
        const double Cf = Clo + Chi;
        const double A1 = Shi + Chi * r;
        const double e1 = (Shi - A1) + Chi * r;
        const double A2 = A1 + Clo * r;
        const double e2 = (A1 - A2) + Clo * r;
        const double tail = (((Cf * sp + Shi * cp) + ((Cf - Shi * r) * corr + Slo)) + e1) + e2;
        return static_cast<float>(A2 + tail);
    };
    const uint32_t base = static_cast<uint32_t>(n) + 16u * static_cast<uint32_t>(q);
    *sinOut = value(base);
    *cosOut = value(base + 16u);
    return VecOk;
}

// ---------------------------------------------------------------------------------------------------
// Square root

constexpr uint32_t SplitMask = 0xFFFF8000u;

inline bool PositiveNormal(uint32_t bits) { return bits - 0x00800000u < 0x7F000000u; }

inline float RsqrtEstimate(float x) { return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x))); }
inline float SqrtInstruction(float x) { return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x))); }

// The reciprocal-square-root estimate refined to a root within one unit in the last place.
inline float SqrtRefined(float x) {
    const float y = U2F(F2U(RsqrtEstimate(x)) & SplitMask);
    const float xh = U2F(F2U(x) & SplitMask);
    const float xl = x - xh;
    const float y2 = y * y;
    const float e = xl * y2 + (xh * y2 - 1.0f);
    const float p = ((-0.3125f * e + 0.375f) * e - 0.5f) * e;
    return ((p * y) * x + xl * y) + xh * y;
}

// Kind of the root: 0 refined estimate, 1 square-root instruction, 2 bare estimate (low form).
template <int Kind>
inline float SqrtOf(float x) {
    if (Kind == 0) return SqrtRefined(x);
    if (Kind == 1) return SqrtInstruction(x);
    return RsqrtEstimate(x) * x * 1.0f;
}

// Also known as VecSqrtF32Kernel_<Path> (Kind 0 or 1) and VecSqrtLowF32Kernel_<Path> (Kind 2; on the
// Generic path the Kind 0 form).
template <int Kind>
inline VecStatus SqrtExact(float x, float* out) {
    const uint32_t b = F2U(x);
    if (PositiveNormal(b)) {
        *out = SqrtOf<Kind>(x);
        return VecOk;
    }
    if ((b & 0x7FFFFFFFu) == 0 || b == 0x7F800000u) {
        *out = x;
        return VecOk;
    }
    if (b == 0xFF800000u) {
        *out = U2F(DefaultNaN);
        return VecWarnDomain;
    }
    if ((b & 0x7FFFFFFFu) > 0x7F800000u) {
        *out = QuietProduct(x, 1.0f);
        return VecOk;
    }
    if (b & 0x80000000u) {
        *out = U2F(DefaultNaN);
        return VecWarnDomain;
    }
    // A positive denormal: the root of x·2^26, times 2^-13.
    if (Kind == 1) {
        *out = SqrtInstruction(x);
    } else if (Kind == 0) {
        *out = SqrtRefined(x * 67108864.0f) * 0.0001220703125f;
    } else {
        const float xs = x * 67108864.0f;
        *out = RsqrtEstimate(xs) * xs * 0.0001220703125f;
    }
    return VecOk;
}

// ---------------------------------------------------------------------------------------------------
// Common logarithm

constexpr float LogCHi = 0.43359375f;
constexpr float L2Hi = 0.3125f;
constexpr float L2Lo = -0x1.77d95ep-7f;
constexpr float LogP1 = 0x1.a7a6ccp-10f, LogP2 = -0x1.27af2ep+0f, LogP3 = 0x1.c6a13ep+0f, LogP4 = -0x1.8931dp+1f;
constexpr float S23 = 8388608.0f;
constexpr float E23 = 0x1.bb1dbcp+2f;
constexpr float Q1 = 0x1.bcb35ep-2f, Q2 = -0x1.bc2774p-3f, Q3 = 0x1.2b54f2p-3f, Q4 = -0x1.e4e7dap-4f,
                Q5 = 0x1.3c68b4p-4f;
constexpr float LowL2 = 0x1.344136p-2f;
constexpr float S126 = 0x1p+126f;
constexpr float E126 = -0x1.2f703p+5f;

// Positive, normal and finite: the arguments of the block formulas.
inline bool LogOrdinary(float x) { return F2U(x) - 0x00800000u < 0x7F000000u; }

// The table-driven method; e is subtracted at the end (23 log10 2 for a scaled denormal).
inline float Log10HighMethod(float x, float e) {
    const uint32_t b = F2U(x);
    const uint32_t M = b & 0x7FFFFFu;
    const float k = static_cast<float>(static_cast<int32_t>(b - 0x3F3F8000u) >> 23);
    const uint32_t j = ((M & 0x7F8000u) + 0x8000u) >> 16;
    const float y = U2F(M | 0x3F800000u);
    const float yhi = U2F(F2U(y) & SplitMask);
    const float ylo = y - yhi;
    const float* row = VecLog10Table[j];
    const float a = yhi * row[0] - LogCHi;
    const float d = ylo * row[0];
    const float u = d + a;
    float H = a + (k * L2Hi + row[1]);
    const float L = k * L2Lo + row[2];
    float D = d;
    if (L == 0.0f) {
        H = H + d;
        D = 0.0f;
    }
    const float p = ((LogP4 * u + LogP3) * u + LogP2) * u + LogP1;
    return ((((u * p) + L) + D) - e) + H;
}

// The short polynomial without table; e is added at the end (-126 log10 2 for a scaled denormal).
inline float Log10LowMethod(float x, float e) {
    const uint32_t b = F2U(x);
    const uint32_t M = b & 0x7FFFFFu;
    const uint32_t E = (b >> 23) & 0xFFu;
    const uint32_t s = ((M + 0x004AFB0Du) & 0x00800000u) >> 23;
    const float k = static_cast<float>(static_cast<int32_t>(E + s) - 127);
    const float f = U2F(M | ((127u - s) << 23)) - 1.0f;
    const float p = ((((Q5 * f + Q4) * f + Q3) * f + Q2) * f + Q1) * f;
    return (p + k * LowL2) + e;
}

// Also known as VecLog10HighF32Kernel_<Path> (High) and VecLog10LowF32Kernel_<Path> (on the Generic
// path the High form).
template <bool High>
inline VecStatus Log10Exact(float x, float* out) {
    const uint32_t b = F2U(x);
    if (LogOrdinary(x)) {
        *out = High ? Log10HighMethod(x, 0.0f) : Log10LowMethod(x, 0.0f);
        return VecOk;
    }
    if ((b & 0x7FFFFFFFu) > 0x7F800000u) {
        if (High) {
            volatile float sink = QuietProduct(x, 1.0f);  // a signalling NaN raises invalid operation
            (void)sink;
            *out = x;
        } else {
            *out = QuietProduct(x, S126);
        }
        return VecOk;
    }
    if ((b & 0x7FFFFFFFu) == 0) {
        *out = U2F(0xFF800000u);
        return VecWarnSingularity;
    }
    if (b & 0x80000000u) {
        *out = U2F(DefaultNaN);
        return VecWarnDomain;
    }
    if (b == 0x7F800000u) {
        *out = x;
        return VecOk;
    }
    *out = High ? Log10HighMethod(x * S23, E23) : Log10LowMethod(x * S126, E126);
    return VecOk;
}

// ---------------------------------------------------------------------------------------------------
// Power

constexpr double Ln2 = 0.6931471805599453;
constexpr double PowC2 = -0x1.fffffffffcaaep-2, PowC3 = 0x1.55555555512c8p-2;
constexpr double Exp23 = 0x1.226af33b1fdc1p+33;  // e^23
constexpr double k128OverLn2 = 0x1.71547652b82fep+7;
constexpr double Ln2Over128 = 0x1.62e42fefa39efp-8;
constexpr double Round52 = 6755399441055744.0;
constexpr uint32_t PowFastLimit = 0x4055D55Cu;
constexpr uint32_t PowKernelLimit = 0x4086232Bu;
constexpr double PowHuge = 0x1.000007f8p+1017;  // overflows any float

// ln a for a positive normal double.
inline double PowLog(double a) {
    const uint64_t bits = D2U(a);
    const int32_t k = static_cast<int32_t>((bits >> 52) & 0x7FF) - 1023;
    const double m = U2D((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
    const uint32_t b = static_cast<uint32_t>((bits >> 43) & 0x1FF);
    const uint32_t j = (b + 1) >> 1;
    const double cj = 1.0 + static_cast<double>(j) * (1.0 / 256.0);
    const double r = (m - cj) * VecPowLogTable[j][1];
    const double p = ((PowC3 * r + PowC2) * r) * r;
    return (r + p) + (static_cast<double>(k) * Ln2 + VecPowLogTable[j][0]);
}

// The fast test; t receives y·ln x when x is a positive normal float.
inline bool PowFastOk(float x, float y, double* t) {
    if (!PositiveNormal(F2U(x)) || (F2U(y) & 0x7FFFFFFFu) > 0x7F800000u) return false;
    *t = static_cast<double>(y) * PowLog(static_cast<double>(x));
    return (Upper32(*t) & 0x7FFFFFFFu) <= PowFastLimit;
}

// The fast formula's single-precision exponential of t.
inline float PowFastExp(double t) {
    const double s = t * k128OverLn2 + Round52;
    const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(D2U(s)));
    const float r = static_cast<float>(t - (s - Round52) * Ln2Over128);
    const float* row = VecPowExpTableF32[n & 127];
    const float scale = U2F(((static_cast<uint32_t>(n) << 16) + 0x3F800000u) & 0x7F800000u);
    const float u = row[1] + r;
    float v = r * r;
    v = v * 0.5f;
    v = v + u;
    v = v * row[0];
    v = v + row[0];
    return v * scale;
}

// 0: not an integer (infinities and NaNs included), 1: odd integer, 2: even integer.
inline int PowIntegerClass(float y) {
    const uint32_t ab = F2U(y) & 0x7FFFFFFFu;
    if (ab >= 0x7F800000u) return 0;
    if (ab >= 0x4B800000u) return 2;  // 2^24 and up
    if (ab == 0) return 2;
    if (ab < 0x3F800000u) return 0;
    const int32_t e = static_cast<int32_t>(ab >> 23) - 127;  // 0..23
    const uint32_t fraction = ab & 0x7FFFFFu;
    if (e < 23 && (fraction & ((1u << (23 - e)) - 1u)) != 0) return 0;
    const uint32_t unit = e == 0 ? 1u : (e == 23 ? (fraction & 1u) : ((fraction >> (23 - e)) & 1u));
    return unit ? 1 : 2;
}

// The exact kernel. Returns VecWarnDomain for the domain cases, else VecOk; the variant stores the
// status and reports it. Also known as VecPowHighF32Kernel_<Path> and VecPowLowF32Kernel_<Path>.
inline VecStatus PowExact(float x, float y, float* out) {
    const uint32_t xb = F2U(x), yb = F2U(y);
    const uint32_t ax = xb & 0x7FFFFFFFu, ay = yb & 0x7FFFFFFFu;
    const bool xFinite = ax < 0x7F800000u, yFinite = ay < 0x7F800000u;
    const int yClass = PowIntegerClass(y);
    const bool xNeg = (xb & 0x80000000u) != 0;
    const float inf = U2F(0x7F800000u);
    if (yFinite && ay != 0 && xFinite && ax != 0 && (!xNeg || yClass != 0)) {
        double a = U2D(D2U(static_cast<double>(x)) & 0x7FFFFFFFFFFFFFFFull);
        const double sign = (xNeg && yClass == 1) ? -1.0 : 1.0;
        double d = 0.0;
        if (ax < 0x00800000u) {
            a = a * Exp23;
            d = 23.0;
        }
        const double L = PowLog(a) - d;
        const double t = static_cast<double>(y) * L;
        double result;
        if ((Upper32(t) & 0x7FFFFFFFu) > PowKernelLimit) {
            result = t > 0.0 ? PowHuge : 0.0;
        } else {
            const double s = t * k128OverLn2 + Round52;
            const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(D2U(s)));
            const double r = t - (s - Round52) * Ln2Over128;
            const double p = ((r * (1.0 / 6.0) + 0.5) * r) * r + r;
            const uint32_t upper = static_cast<uint32_t>(n >> 7) * (1u << 20) + 0x3FF00000u;
            const double E = U2D(VecPowExpTable[n & 127] | (static_cast<uint64_t>(upper) << 32));
            result = E + p * E;
        }
        *out = static_cast<float>(result * sign);
        return VecOk;
    }
    // The special-value rules, first match wins; also known as VecPowHighF32Special_Avx.
    const bool yInf = ay == 0x7F800000u;
    if (ay == 0) {
        *out = 1.0f;
        return VecOk;
    }
    if (xb == 0x3F800000u) {
        *out = 1.0f;
        return VecOk;
    }
    if (xb == 0xBF800000u && yInf) {
        *out = 1.0f;
        return VecOk;
    }
    if (ax > 0x7F800000u) {
        *out = x;
        return VecOk;
    }
    if (ay > 0x7F800000u) {
        *out = y;
        return VecOk;
    }
    if (ax == 0 && yb == 0xFF800000u) {
        *out = inf;
        return VecWarnDomain;
    }
    if (yInf) {
        const bool up = yb == 0x7F800000u;
        if (ax > 0x3F800000u)
            *out = up ? inf : 0.0f;
        else
            *out = up ? 0.0f : inf;
        return VecOk;
    }
    const bool yPos = (yb & 0x80000000u) == 0;
    if (xb == 0x7F800000u) {
        *out = yPos ? inf : 0.0f;
        return VecOk;
    }
    if (xb == 0) {
        if (yPos) {
            *out = 0.0f;
            return VecOk;
        }
        *out = inf;
        return VecWarnDomain;
    }
    if (xb == 0xFF800000u) {
        if (yPos)
            *out = yClass == 1 ? -inf : inf;
        else
            *out = yClass == 1 ? -0.0f : 0.0f;
        return VecOk;
    }
    if (xb == 0x80000000u) {
        if (yPos) {
            *out = yClass == 1 ? -0.0f : 0.0f;
            return VecOk;
        }
        *out = yClass == 1 ? -inf : inf;
        return VecWarnDomain;
    }
    // A negative finite base with a finite exponent that is not an integer.
    *out = U2F(DefaultNaN);
    return VecWarnDomain;
}

}  // namespace
