#pragma once
// The vector library's real FFT: N = 2^order float samples (order 0..27) to their spectrum in the
// packed layout, in place, and back.
//
// Packed spectrum (N floats): [0] = X[0], [1] = X[N/2], then Re X[k], Im X[k] for k = 1 .. N/2 - 1,
// with X[k] = s · sum x[n] e^(-2πi nk/N). For N = 1 it is x[0]; for N = 2 it is (x0 + x1, x0 - x1).
// The inverse sums X[k] e^(+2πi nk/N) over all N bins (the upper ones the conjugates of the stored).
//
// Scaling flag: 1 scales the forward result by 1/N, 2 the inverse result by 1/N, 4 both by 1/sqrt(N),
// 8 neither (the inverse of the forward result is then N times the signal).
//
// Like every vector operation, each entry jumps to its member for VecCodePath; a specification is
// valid only on the path that created it (the path is chosen once at start-up). A specification is
// read-only after creation: any number of threads may transform with it at once, each with its own
// work buffer. The entries never throw; only creation and a transform given no work buffer allocate.

#include <cstdint>

#include "vector/VecEntry.h"
#include "vector/VecStatus.h"
#include "vector/fft/VecFftSpec.h"

// Allocates and sets up a specification for order and flag and stores it in *spec. hint is stored
// and not used. Null spec: VecErrNullPointer; order outside 0..30: VecErrFftOrder; flag not 1, 2, 4
// or 8: VecErrFftFlag; order 28..30: VecErrFftOrder; an allocation failing: VecErrNoMemory. Nothing
// stays allocated after a failure.
VEC_PATH_ENTRIES(VecFftRealCreate, (VecFftRealSpec * *spec, int32_t order, int32_t flag, int32_t hint))

// Ends a specification: its tag is cleared, and a block VecFftRealCreate allocated is released.
// Null: VecErrNullPointer; not a live specification: VecErrWrongObject.
VEC_PATH_ENTRIES(VecFftRealFree, (VecFftRealSpec * spec))

// The work buffer a transform with spec needs, in bytes: 0 when none, else the transform record's
// workBufferSize plus 32 (the transforms use the buffer from its first 32-byte boundary, so any
// address serves). Null pointers: VecErrNullPointer; not a live specification: VecErrWrongObject.
VEC_PATH_ENTRIES(VecFftRealGetBufferSize, (VecFftRealSpec * spec, int32_t* bytes))

// Transforms the N floats of srcDst in place: forward to the packed spectrum, inverse back.
// workBuffer: null, or at least the bytes VecFftRealGetBufferSize reports, at any address (a buffer
// shared by two calls at the same time corrupts both). With a null buffer and a non-zero need the
// call allocates one for its duration (VecErrNoMemory when that fails, srcDst untouched). Null spec:
// VecErrNullPointer; not a live specification: VecErrWrongObject (tested before srcDst); null
// srcDst: VecErrNullPointer. The buffer's size is the caller's contract and cannot be tested from
// the pointer: debug and address-checked builds touch the last byte a transform will use at the
// entry, so that a short buffer faults (and an address checker names it) before any data is written.
VEC_PATH_ENTRIES(VecFftRealForward, (float* srcDst, const VecFftRealSpec* spec, void* workBuffer))
VEC_PATH_ENTRIES(VecFftRealInverse, (float* srcDst, const VecFftRealSpec* spec, void* workBuffer))

// The per-path sizes and set-up behind VecFftRealCreate, for callers that place specifications in
// memory of their own (such a block keeps owned = 0: VecFftRealFree only clears its tag).
// GetSizes writes the block size (32 bytes of alignment slack included), the set-up buffer size
// (0: none) and the work-buffer size VecFftRealGetBufferSize will report. Checks, in this order:
// order outside 0..30, a null size pointer, a bad flag, order 28..30.
VEC_PATH_ENTRIES(VecFftRealGetSizes, (int32_t order, int32_t flag, int32_t hint, int32_t* specBytes,
                                      int32_t* setupBytes, int32_t* workBytes))
// Sets up specBlock (specBytes bytes, any address) and stores the header's address in *spec.
// setupBuffer (setupBytes bytes, any address) is needed only for orders above 10. Checks: null spec,
// bad order, null specBlock, then the flag (the header is then left with tag 0), a missing set-up
// buffer.
VEC_PATH_ENTRIES(VecFftRealInit, (VecFftRealSpec * *spec, int32_t order, int32_t flag, int32_t hint, void* specBlock,
                                  void* setupBuffer))
