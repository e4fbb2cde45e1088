// The Ssse3 path's window kernels, compiled with this instruction set's flags only.
#define VEC_PATH Ssse3
#include "vector/windows/VecWindowSimd.inl"
