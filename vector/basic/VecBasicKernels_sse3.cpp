// The Sse3 path's kernels, compiled with this instruction set's flags only.
#define VEC_PATH Sse3
#include "vector/basic/VecSimdKernels.inl"

uint16_t* VecSetS16Kernel_Sse3(const uint16_t* value, uint16_t* dst, uint32_t count) {
    Fill<2>(value, dst, static_cast<int32_t>(count));
    return dst;
}
