// The Sse41 path's window kernels, compiled with this instruction set's flags only.
#define VEC_PATH Sse41
#include "vector/windows/VecWindowSimd.inl"
