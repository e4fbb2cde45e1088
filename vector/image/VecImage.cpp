#include "vector/image/VecImage.h"

#include <cstring>

#include "vector/VecDispatch.h"
#include "vector/basic/VecBasicKernels.h"
#include "vector/cpu/VecCpu.h"

namespace {

constexpr int64_t FillStreamMin = 0x80000;    // a fill streams above 512 KiB ...
constexpr int64_t CopyStreamSse3 = 0x100000;  // the Sse3 copy above 1 MiB
constexpr int64_t CopyStreamMin = 0x200000;   // the higher copies from 2 MiB

struct ImageEntries {
    VecStatus (*copy)(const uint8_t*, int32_t, uint8_t*, int32_t, VecSize);
    VecStatus (*set)(const uint8_t*, uint8_t*, int32_t, VecSize);
};
#define VEC_IMAGE_ROW(P) \
    { &VecImageCopy32_##P, &VecImageSet32_##P }
const ImageEntries ImageTable[VecPathCount] = {VEC_IMAGE_ROW(Generic), VEC_IMAGE_ROW(Sse3), VEC_IMAGE_ROW(Ssse3),
                                               VEC_IMAGE_ROW(Sse41), VEC_IMAGE_ROW(Avx)};
#undef VEC_IMAGE_ROW

using SetKernel = void (*)(const uint8_t*, uint8_t*, int64_t, bool);
using CopyKernel = void (*)(const uint8_t*, int32_t, uint8_t*, int32_t, int64_t, int32_t, bool);

// The bytes a rectangle spans: [lo, hi).
void Span(const uint8_t* p, int32_t step, int64_t rowBytes, int32_t rows, uintptr_t* lo, uintptr_t* hi) {
    const intptr_t lastRow = static_cast<intptr_t>(step) * (rows - 1);
    const uintptr_t first = reinterpret_cast<uintptr_t>(p);
    const uintptr_t last = first + static_cast<uintptr_t>(lastRow);
    *lo = lastRow < 0 ? last : first;
    *hi = (lastRow < 0 ? first : last) + static_cast<uintptr_t>(rowBytes);
}

bool Overlap(const uint8_t* src, int32_t srcStep, const uint8_t* dst, int32_t dstStep, int64_t rowBytes, int32_t rows) {
    uintptr_t slo, shi, dlo, dhi;
    Span(src, srcStep, rowBytes, rows, &slo, &shi);
    Span(dst, dstStep, rowBytes, rows, &dlo, &dhi);
    return slo < dhi && dlo < shi;
}

// Overlapping rectangles: each row moved as through a temporary, the rows taken in the order that
// reads a source row before a destination row covers it (for equal steps). A bitmap drawer's copy
// blit may take its own bitmap as the source, moving a region within one picture; the block and
// streaming copies read ahead of what they have written, so overlapping rows would come out smeared.
void CopyOverlapping(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, int64_t rowBytes,
                     int32_t rows) {
    const bool upward = (dst > src) == (dstStep > 0);  // last row first
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t r = upward ? rows - 1 - i : i;
        std::memmove(dst + static_cast<intptr_t>(dstStep) * r, src + static_cast<intptr_t>(srcStep) * r,
                     static_cast<size_t>(rowBytes));
    }
}

// The checks of both operations; *rowBytes gets width·4.
VecStatus Check(const void* a, const void* b, VecSize size, int64_t* rowBytes) {
    if (a == nullptr || b == nullptr) return VecErrNullPointer;
    if (size.width < 1 || size.height < 1) return VecErrBadLength;
    *rowBytes = int64_t{size.width} * 4;
    return VecOk;
}

// The fill's streaming rule: above 512 KiB, when the largest cache is known and the fill reaches it.
bool FillStreams(int64_t total) {
    if (total <= FillStreamMin) return false;
    int32_t cache = 0;
    const VecCpuProbe* probe = VecKernelCpuProbe();
    const VecStatus status =
        probe == VecHardwareCpuProbe() ? VecGetCacheSize(&cache) : VecDetermineCacheSize(*probe, &cache);
    return status == VecOk && total >= cache;
}

VecStatus SetSimd(SetKernel kernel, const uint8_t* value, uint8_t* dst, int32_t dstStep, VecSize size) {
    int64_t rowBytes;
    if (VecStatus s = Check(value, dst, size, &rowBytes)) return s;
    uint8_t pattern[32];
    for (int i = 0; i < 32; i += 4) std::memcpy(pattern + i, value, 4);
    const int64_t total = rowBytes * size.height;
    const bool stream = FillStreams(total);
    if (dstStep == rowBytes) {
        kernel(pattern, dst, total, stream);
    } else {
        for (int32_t r = 0; r < size.height; ++r)
            kernel(pattern, dst + static_cast<intptr_t>(dstStep) * r, rowBytes, stream);
    }
    return VecOk;
}

// The higher paths: contiguous rows merged; streaming from 2 MiB when the leaf-2 cache is known and the
// copy reaches half of it.
VecStatus CopySimd(CopyKernel kernel, const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                   VecSize size) {
    int64_t rowBytes;
    if (VecStatus s = Check(src, dst, size, &rowBytes)) return s;
    int32_t rows = size.height;
    if (Overlap(src, srcStep, dst, dstStep, rowBytes, rows)) {
        CopyOverlapping(src, srcStep, dst, dstStep, rowBytes, rows);
        return VecOk;
    }
    const int64_t total = rowBytes * rows;
    if (srcStep == rowBytes && dstStep == rowBytes) {
        rowBytes = total;
        rows = 1;
    }
    bool stream = false;
    if (total >= CopyStreamMin) {
        const int64_t cache = VecFillCacheSizeForKernels();
        stream = cache > 0 && total >= cache / 2;
    }
    kernel(src, srcStep, dst, dstStep, rowBytes, rows, stream);
    return VecOk;
}

}  // namespace

VecStatus VecImageCopy32(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, VecSize size) {
    return ImageTable[VecCurrentCodePath()].copy(src, srcStep, dst, dstStep, size);
}

VecStatus VecImageSet32(const uint8_t* value, uint8_t* dst, int32_t dstStep, VecSize size) {
    return ImageTable[VecCurrentCodePath()].set(value, dst, dstStep, size);
}

VecStatus VecImageCopy32_Generic(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, VecSize size) {
    int64_t rowBytes;
    if (VecStatus s = Check(src, dst, size, &rowBytes)) return s;
    if (Overlap(src, srcStep, dst, dstStep, rowBytes, size.height)) {
        CopyOverlapping(src, srcStep, dst, dstStep, rowBytes, size.height);
        return VecOk;
    }
    for (int32_t r = 0; r < size.height; ++r) {
        const uint8_t* s = src + static_cast<intptr_t>(srcStep) * r;
        uint8_t* d = dst + static_cast<intptr_t>(dstStep) * r;
        for (int64_t i = 0; i < rowBytes; ++i) d[i] = s[i];
    }
    return VecOk;
}

VecStatus VecImageSet32_Generic(const uint8_t* value, uint8_t* dst, int32_t dstStep, VecSize size) {
    int64_t rowBytes;
    if (VecStatus s = Check(value, dst, size, &rowBytes)) return s;
    uint8_t v[4];
    std::memcpy(v, value, 4);
    for (int32_t r = 0; r < size.height; ++r) {
        uint8_t* d = dst + static_cast<intptr_t>(dstStep) * r;
        for (int32_t x = 0; x < size.width; ++x) std::memcpy(d + 4 * x, v, 4);
    }
    return VecOk;
}

VecStatus VecImageCopy32_Sse3(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, VecSize size) {
    int64_t rowBytes;
    if (VecStatus s = Check(src, dst, size, &rowBytes)) return s;
    if (Overlap(src, srcStep, dst, dstStep, rowBytes, size.height)) {
        CopyOverlapping(src, srcStep, dst, dstStep, rowBytes, size.height);
        return VecOk;
    }
    const int64_t total = rowBytes * size.height;
    const bool stream = total > CopyStreamSse3;
    if (srcStep == rowBytes && dstStep == rowBytes) {
        VecImageCopy32Kernel_Sse3(src, dst, total, stream);
    } else {
        for (int32_t r = 0; r < size.height; ++r) {
            VecImageCopy32Kernel_Sse3(src + static_cast<intptr_t>(srcStep) * r,
                                      dst + static_cast<intptr_t>(dstStep) * r, rowBytes, stream);
        }
    }
    return VecOk;
}

VecStatus VecImageCopy32_Ssse3(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, VecSize size) {
    return CopySimd(&VecImageCopy32Kernel_Ssse3, src, srcStep, dst, dstStep, size);
}
VecStatus VecImageCopy32_Sse41(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, VecSize size) {
    return CopySimd(&VecImageCopy32Kernel_Sse41, src, srcStep, dst, dstStep, size);
}
VecStatus VecImageCopy32_Avx(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, VecSize size) {
    return CopySimd(&VecImageCopy32Kernel_Avx, src, srcStep, dst, dstStep, size);
}
VecStatus VecImageSet32_Sse3(const uint8_t* value, uint8_t* dst, int32_t dstStep, VecSize size) {
    return SetSimd(&VecImageSet32Kernel_Sse3, value, dst, dstStep, size);
}
VecStatus VecImageSet32_Ssse3(const uint8_t* value, uint8_t* dst, int32_t dstStep, VecSize size) {
    return SetSimd(&VecImageSet32Kernel_Ssse3, value, dst, dstStep, size);
}
VecStatus VecImageSet32_Sse41(const uint8_t* value, uint8_t* dst, int32_t dstStep, VecSize size) {
    return SetSimd(&VecImageSet32Kernel_Sse41, value, dst, dstStep, size);
}
VecStatus VecImageSet32_Avx(const uint8_t* value, uint8_t* dst, int32_t dstStep, VecSize size) {
    return SetSimd(&VecImageSet32Kernel_Avx, value, dst, dstStep, size);
}
