#include "vector/iir/VecIirDataKernels.h"

// The Generic path has no kernels for integer and complex data.
const VecIirDataKernels* const VecIirDataKernelTable[VecPathCount] = {
    nullptr, &VecIirDataKernels_Sse3, &VecIirDataKernels_Ssse3, &VecIirDataKernels_Sse41, &VecIirDataKernels_Avx};
