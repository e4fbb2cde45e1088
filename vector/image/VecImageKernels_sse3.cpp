// The Sse3 path's pixel kernels, compiled with this instruction set's flags only.
#define VEC_PATH Sse3
#define VEC_IMAGE_RUN_COPY 1
#include "vector/image/VecImageSimd.inl"

void VecImageCopy32Kernel_Sse3(const uint8_t* src, uint8_t* dst, int64_t bytes, bool stream) {
    CopyRun(src, dst, bytes, stream);
    if (stream) _mm_sfence();
}
