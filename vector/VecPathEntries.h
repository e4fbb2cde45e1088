#pragma once
// Declares a public operation of the vector library and its five per-path entries, X and X_Generic,
// X_Sse3, X_Ssse3, X_Sse41, X_Avx, all with the same parameters and a VecStatus result.

#include "vector/VecStatus.h"

#define VEC_PATH_ENTRIES(name, params) \
    VecStatus name params;             \
    VecStatus name##_Generic params;   \
    VecStatus name##_Sse3 params;      \
    VecStatus name##_Ssse3 params;     \
    VecStatus name##_Sse41 params;     \
    VecStatus name##_Avx params;
