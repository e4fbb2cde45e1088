// The Avx path's window kernels, compiled with this instruction set's flags only.
#define VEC_PATH Avx
#include "vector/windows/VecWindowSimd.inl"
