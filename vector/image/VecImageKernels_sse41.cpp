// The Sse41 path's pixel kernels, compiled with this instruction set's flags only.
#define VEC_PATH Sse41
#include "vector/image/VecImageSimd.inl"
