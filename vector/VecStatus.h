#pragma once
// Status codes and code-path numbers of the vector library.
//
// The vector library is C-style: every public operation returns a VecStatus, 0 for success, a negative
// value for an error (nothing was written), a positive value for a warning (the work was done). A status is
// never dropped silently: callers handle it, or assert it where their checked arguments rule errors out.

#include <cstdint>

#include "core/NAssert.h"

// The formatter would glue the brace to the type after the attribute.
// clang-format off
enum [[nodiscard]] VecStatus : int32_t {
    // clang-format on
    VecOk = 0,
    VecErrBadLength = -6,      // an element count below 1 (a window length below 3)
    VecErrNullPointer = -8,    // a required pointer is null
    VecErrNoMemory = -9,       // an allocation failed
    VecErrDivideByZero = -10,  // a filter section with a zero leading coefficient
    VecErrFftOrder = -15,      // an FFT order outside 0..30
    VecErrFftFlag = -16,       // an FFT scaling flag other than 1, 2, 4, 8
    VecErrWrongObject = -17,   // a state object of another kind
    VecErrFilterOrder = -25,   // fewer than one filter section
    VecWarnOverflow = 12,
    VecWarnUnderflow = 17,
    VecWarnSingularity = 18,
    VecWarnDomain = 19,
    VecWarnNotGenuineIntel = 20,   // VecInitDispatch on a processor of another vendor; the path is chosen anyway
    VecErrCpuidMissing = 36,       // no usable processor identification for the cache-size query
    VecWarnCacheSizeUnknown = 37,  // the processor names no data cache
};

// Code paths, the values of VecCodePath. Paths are ordered: each needs the instruction sets of the
// paths below it as well.
enum : int32_t {
    VecPathGeneric = 0,
    VecPathSse3 = 1,
    VecPathSsse3 = 2,
    VecPathSse41 = 3,
    VecPathAvx = 4,
    VecPathCount = 5,
};

// For a call whose arguments the caller has checked, so that no error can come back: asserts that the work
// was done (a warning about the values may still come back), at the caller's place. Costs nothing where
// contracts are not checked; the call itself always runs. The caller's place comes from the compiler's
// builtins rather than std::source_location, which the clang of the fuzzing build cannot give. Local to each
// file (static): a shared copy could be the one compiled for a higher instruction set.
static inline void VecAssertDone(VecStatus status, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if constexpr (NAssertionsChecked) {
        if (status < VecOk)
            NAssertionFailed("status >= VecOk", "vector operation refused checked arguments", file, line);
    } else {
        static_cast<void>(status);
        static_cast<void>(file);
        static_cast<void>(line);
    }
}
