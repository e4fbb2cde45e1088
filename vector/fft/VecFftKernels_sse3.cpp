// The Sse3 path's real-FFT kernels, compiled with this instruction set's flags only.
#define VEC_PATH Sse3
#define VEC_FFT_PLAN VecFftPlanSse3
#define VEC_FFT_SPLIT_KERNELS
#define VEC_FFT_SPLIT_MEDIUM_COUNT int64_t
#include "vector/fft/VecFftVectorKernels.inl"
