// The Sse3 path's window kernels, compiled with this instruction set's flags only.
#define VEC_PATH Sse3
#include "vector/windows/VecWindowSimd.inl"
