// The Sse3 path of the elementwise math operations, compiled with this instruction set's flags only.
#define VEC_PATH Sse3
#define VEC_MATH_SQRT_INSTRUCTION 0
#include "vector/math/VecMathSimd.inl"
