// The Ssse3 path's kernels, compiled with this instruction set's flags only.
#define VEC_PATH Ssse3
#include "vector/basic/VecSimdKernels.inl"
