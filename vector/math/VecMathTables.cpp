#include "vector/math/VecMathTables.h"

#include "vector/math/VecMathTables.inc"
