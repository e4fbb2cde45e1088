// The Generic path of the elementwise math operations: the block formulas in scalar arithmetic, blocks
// of 4, and the exact kernels. The low forms compute what the high forms compute.

#include "vector/math/VecMath.h"
#include "vector/math/VecMathScalar.inl"

void VecMathReportError_Generic(VecStatus status, int32_t, const float*, const float*, float*, float*, const char*) {
    RaiseWarningCondition(status);
}

namespace {

const char SinCosHighName[] = "sSinCos_HA";
const char PowName[] = "";

VecStatus SinCosGeneric(const float* src, float* dstSin, float* dstCos, int32_t len) {
    if (src == nullptr || dstSin == nullptr || dstCos == nullptr) return VecErrNullPointer;
    if (len < 1) return VecErrBadLength;
    VecMathModeGuard guard;
    VecStatus status = VecOk;
    const auto kernel = [&](int32_t i) {
        const VecStatus s = SinCosExact(src[i], &dstSin[i], &dstCos[i]);
        if (s != VecOk) {
            VecMathReportError_Generic(s, i, src, src, dstSin, dstCos, SinCosHighName);
            status = s;
        }
    };
    int32_t i = 0;
    for (; i + 4 <= len; i += 4) {
        if (SinCosNeedsKernel(src[i]) || SinCosNeedsKernel(src[i + 1]) || SinCosNeedsKernel(src[i + 2]) ||
            SinCosNeedsKernel(src[i + 3])) {
            for (int32_t k = i; k < i + 4; ++k) kernel(k);
            continue;
        }
        float s[4], c[4];
        for (int k = 0; k < 4; ++k) SinCosFastHigh(src[i + k], &s[k], &c[k]);
        for (int k = 0; k < 4; ++k) {
            dstSin[i + k] = s[k];
            dstCos[i + k] = c[k];
        }
    }
    for (; i < len; ++i) {
        if (SinCosNeedsKernel(src[i])) {
            kernel(i);
        } else {
            float s, c;
            SinCosFastHigh(src[i], &s, &c);
            dstSin[i] = s;
            dstCos[i] = c;
        }
    }
    guard.Restore();
    return status;
}

VecStatus Log10Generic(const float* src, float* dst, int32_t len) {
    if (src == nullptr || dst == nullptr) return VecErrNullPointer;
    if (len < 1) return VecErrBadLength;
    VecMathModeGuard guard;
    VecStatus status = VecOk;
    const auto kernel = [&](int32_t i) {
        const VecStatus s = Log10Exact<true>(src[i], &dst[i]);
        if (s != VecOk) status = s;
    };
    int32_t i = 0;
    for (; i + 4 <= len; i += 4) {
        if (!LogOrdinary(src[i]) || !LogOrdinary(src[i + 1]) || !LogOrdinary(src[i + 2]) || !LogOrdinary(src[i + 3])) {
            for (int32_t k = i; k < i + 4; ++k) kernel(k);
            continue;
        }
        float r[4];
        for (int k = 0; k < 4; ++k) r[k] = Log10HighMethod(src[i + k], 0.0f);
        for (int k = 0; k < 4; ++k) dst[i + k] = r[k];
    }
    for (; i < len; ++i) kernel(i);
    guard.Restore();
    return status;
}

VecStatus SqrtGeneric(const float* src, float* dst, int32_t len) {
    if (src == nullptr || dst == nullptr) return VecErrNullPointer;
    if (len < 1) return VecErrBadLength;
    VecMathModeGuard guard;
    VecStatus status = VecOk;
    for (int32_t i = 0; i < len; ++i) {
        const VecStatus s = SqrtExact<0>(src[i], &dst[i]);
        if (s != VecOk) status = s;
    }
    guard.Restore();
    return status;
}

VecStatus PowGeneric(const float* src1, const float* src2, float* dst, int32_t len) {
    if (dst == nullptr || src2 == nullptr || src1 == nullptr) return VecErrNullPointer;
    if (len < 1) return VecErrBadLength;
    VecMathModeGuard guard;
    VecStatus status = VecOk;
    const auto kernel = [&](int32_t i) {
        const VecStatus s = PowExact(src1[i], src2[i], &dst[i]);
        if (s != VecOk) {
            status = s;
            VecMathReportError_Generic(s, i, src1, src2, dst, dst, PowName);
        }
    };
    const int32_t blocked = len / 8 * 8;
    int32_t i = 0;
    for (; i < blocked; i += 4) {
        double t[4] = {0.0, 0.0, 0.0, 0.0};
        bool fast = true;
        for (int k = 0; k < 4; ++k) fast = PowFastOk(src1[i + k], src2[i + k], &t[k]) && fast;
        if (!fast) {
            for (int32_t k = i; k < i + 4; ++k) kernel(k);
            continue;
        }
        for (int k = 0; k < 4; ++k) dst[i + k] = PowFastExp(t[k]);
    }
    for (; i < len; ++i) {
        double t = 0.0;
        if (PowFastOk(src1[i], src2[i], &t)) {
            dst[i] = PowFastExp(t);
        } else {
            kernel(i);
        }
    }
    guard.Restore();
    return status;
}

}  // namespace

VecStatus VecSinCosHighF32_Generic(const float* src, float* dstSin, float* dstCos, int32_t len) {
    return SinCosGeneric(src, dstSin, dstCos, len);
}
VecStatus VecSinCosLowF32_Generic(const float* src, float* dstSin, float* dstCos, int32_t len) {
    return SinCosGeneric(src, dstSin, dstCos, len);
}
VecStatus VecLog10HighF32_Generic(const float* src, float* dst, int32_t len) { return Log10Generic(src, dst, len); }
VecStatus VecLog10LowF32_Generic(const float* src, float* dst, int32_t len) { return Log10Generic(src, dst, len); }
VecStatus VecSqrtF32_Generic(const float* src, float* dst, int32_t len) { return SqrtGeneric(src, dst, len); }
VecStatus VecSqrtLowF32_Generic(const float* src, float* dst, int32_t len) { return SqrtGeneric(src, dst, len); }
VecStatus VecPowHighF32_Generic(const float* src1, const float* src2, float* dst, int32_t len) {
    return PowGeneric(src1, src2, dst, len);
}
VecStatus VecPowLowF32_Generic(const float* src1, const float* src2, float* dst, int32_t len) {
    return PowGeneric(src1, src2, dst, len);
}
