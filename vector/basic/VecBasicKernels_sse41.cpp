// The Sse41 path's kernels, compiled with this instruction set's flags only.
#define VEC_PATH Sse41
#define VEC_SCALE_KERNELS_OF Ssse3
#include "vector/basic/VecSimdKernels.inl"
