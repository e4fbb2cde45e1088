// The Sse3 path's IIR kernels (those for integer and complex data included), compiled with this instruction set's flags only.
#define VEC_PATH Sse3
#define VEC_PATH_IS_AVX 0
#include "vector/iir/VecIirSimdKernels.inl"
#include "vector/iir/VecIirDataKernels.h"
#include "vector/iir/VecIirDataKernels.inl"
