#pragma once
// The read-only tables of the elementwise math operations, shared by every code path. They are made by
// VecMathTables.py (beside this file) from their defining rules.

#include <cstdint>

// For a = j·pi/32: {cos a - Chi, sin a, sin a - (double) sin a to 24 bits, Chi}, Chi the power of two
// nearest cos a (0 where cos a is 0).
extern const double VecSinCosTable[64][4];
// Entry k (1..49): the k-th 25-bit piece of 4/pi, bits of weight 2^-(25k-25) to 2^-(25k-1), times 2^200.
extern const double VecFourOverPiTable[50];
// {R_j, Thi_j, Tlo_j}: R_j = 0.43359375 / (1 + j/128) to 8 bits, Thi + Tlo = log10(0.43359375 / R_j)
// (less log10 2 from row 64 on).
extern const float VecLog10Table[129][3];
// {ln(1 + j/256), 1/(1 + j/256)}.
extern const double VecPowLogTable[257][2];
// The fraction bits of 2^(j/128).
extern const uint64_t VecPowExpTable[128];
// {T_j, L_j}: 2^(j/128) truncated to float, and 2^(j/128)/T_j - 1.
extern const float VecPowExpTableF32[128][2];
