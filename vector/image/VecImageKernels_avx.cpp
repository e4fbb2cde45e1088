// The Avx path's pixel kernels, compiled with this instruction set's flags only.
#define VEC_PATH Avx
#include "vector/image/VecImageSimd.inl"
