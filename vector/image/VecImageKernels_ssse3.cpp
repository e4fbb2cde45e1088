// The Ssse3 path's pixel kernels, compiled with this instruction set's flags only.
#define VEC_PATH Ssse3
#include "vector/image/VecImageSimd.inl"
