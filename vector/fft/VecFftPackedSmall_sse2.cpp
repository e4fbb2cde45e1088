// The small-order routines of the Sse3, Ssse3 and Sse41 rows of the routine tables, compiled as SSE2
// code: these rows use SSE and SSE2 operations only, the path name selecting the row.
#define VEC_PATH Sse3
#include "vector/fft/VecFftPackedSmall.inl"
#undef VEC_PATH
#define VEC_PATH Ssse3
#include "vector/fft/VecFftPackedSmall.inl"
#undef VEC_PATH
#define VEC_PATH Sse41
#include "vector/fft/VecFftPackedSmall.inl"
#undef VEC_PATH
