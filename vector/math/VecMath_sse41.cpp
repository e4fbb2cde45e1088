// The Sse41 path of the elementwise math operations, compiled with this instruction set's flags only.
#define VEC_PATH Sse41
#define VEC_MATH_SQRT_INSTRUCTION 1
#include "vector/math/VecMathSimd.inl"
