// The Avx path's kernels, compiled with this instruction set's flags only.
#define VEC_PATH Avx
#include "vector/basic/VecSimdKernels.inl"
