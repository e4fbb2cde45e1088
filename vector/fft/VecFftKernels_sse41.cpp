// The Sse41 path's real-FFT kernels, compiled with this instruction set's flags only; they follow
// the Ssse3 stage plan, whose twiddle tables the Sse41 set-up builds.
#define VEC_PATH Sse41
#define VEC_FFT_PLAN VecFftPlanSsse3
#define VEC_FFT_SPLIT_KERNELS
#include "vector/fft/VecFftVectorKernels.inl"
