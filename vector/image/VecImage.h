#pragma once
// Copy and fill of rectangles of 4-byte pixels (any byte order; bytes are moved as they are).
//
// A rectangle is the address of its top-left pixel, a row step in bytes (negative for bottom-up images;
// smaller than the row when rows overlap) and a size. Rows that lie back to back are handled as one
// run; large rectangles are written with streaming stores (a fill from 512 KiB when it reaches the
// largest cache, a copy above 1 MiB on the Sse3 path and from 2 MiB when it reaches half the leaf-2
// cache size on the higher paths), ending with a store fence. Every path writes the same bytes.

#include <cstdint>

#include "vector/VecStatus.h"

// A size in pixels, passed by value.
struct VecSize {
    int32_t width;
    int32_t height;
};

// Copies size.width pixels of each of size.height rows from src + r·srcStep to dst + r·dstStep.
// VecErrNullPointer for a null src or dst (tested first), VecErrBadLength for a width or height below 1;
// nothing is written then. Source and destination rectangles that overlap in memory are copied as
// through a temporary when their steps are equal (scrolling within one image), rows in the order that
// reads every source row before it is overwritten; with different steps, overlapping rows are copied
// one after the other from the top.
VecStatus VecImageCopy32(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, VecSize size);
// Writes the 4 bytes at value into every pixel of the rectangle. VecErrNullPointer for a null dst or
// value, VecErrBadLength for a width or height below 1.
VecStatus VecImageSet32(const uint8_t* value, uint8_t* dst, int32_t dstStep, VecSize size);

#define VEC_IMAGE_ENTRIES(P)                                                                                        \
    VecStatus VecImageCopy32_##P(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, VecSize size); \
    VecStatus VecImageSet32_##P(const uint8_t* value, uint8_t* dst, int32_t dstStep, VecSize size);
VEC_IMAGE_ENTRIES(Generic)
VEC_IMAGE_ENTRIES(Sse3)
VEC_IMAGE_ENTRIES(Ssse3)
VEC_IMAGE_ENTRIES(Sse41)
VEC_IMAGE_ENTRIES(Avx)
#undef VEC_IMAGE_ENTRIES

// The kernels of the SIMD paths (they check nothing).
//   Set32: one run of bytes from a 32-byte pattern of eight copies of the value; bytes is a multiple
//     of 4.
//   Copy32 (Sse3): one run of bytes, streaming or not.
//   Copy32 (higher paths): rows of rowBytes each; streaming copies touch each 256 KiB source chunk
//     before copying it.
#define VEC_IMAGE_SET_KERNEL(P) \
    void VecImageSet32Kernel_##P(const uint8_t* pattern, uint8_t* dst, int64_t bytes, bool stream);
#define VEC_IMAGE_KERNELS(P)                                                                          \
    VEC_IMAGE_SET_KERNEL(P)                                                                           \
    void VecImageCopy32Kernel_##P(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, \
                                  int64_t rowBytes, int32_t rows, bool stream);
VEC_IMAGE_SET_KERNEL(Sse3)
void VecImageCopy32Kernel_Sse3(const uint8_t* src, uint8_t* dst, int64_t bytes, bool stream);
VEC_IMAGE_KERNELS(Ssse3)
VEC_IMAGE_KERNELS(Sse41)
VEC_IMAGE_KERNELS(Avx)
#undef VEC_IMAGE_KERNELS
#undef VEC_IMAGE_SET_KERNEL
