#pragma once
// The argument checks of the vector library's entries, in the order every entry makes them: a null
// pointer gives VecErrNullPointer, then a count below 1 VecErrBadLength, then a state object of another
// kind VecErrWrongObject. Nothing is written before they pass. Also the macros that declare and
// define an operation's five per-path entries and its stub.

#include <cstdint>

#include "core/NAssert.h"
#include "vector/VecDispatch.h"
#include "vector/VecStatus.h"

template <class... P>
inline VecStatus VecCheckArgs(int32_t len, const P*... pointers) {
    if ((... || !pointers)) {
        return VecErrNullPointer;
    }
    return len < 1 ? VecErrBadLength : VecOk;
}

// For entries that take a state object: the state is one of the pointers, and its tag is checked last.
template <class State, class... P>
inline VecStatus VecCheckStateArgs(const State* state, uint32_t expectedTag, int32_t len, const P*... pointers) {
    const VecStatus status = VecCheckArgs(len, state, pointers...);
    if (status != VecOk) {
        return status;
    }
    return state->tag == expectedTag ? VecOk : VecErrWrongObject;
}

// The rule for every destination of len elements and a source of as many: the same vector, or no shared
// element (a shifted overlap gives results that depend on the code path). Checked where contracts are.
template <class T>
inline bool VecSameOrApart(const T* a, const T* b, int32_t len) {
    const uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    const uintptr_t bytes = static_cast<uintptr_t>(len) * sizeof(T);
    return x == y || x + bytes <= y || y + bytes <= x;
}

// The declarations of an operation's stub and its five per-path entries.
#define VEC_PATH_ENTRIES(name, params) \
    VecStatus name params;             \
    VecStatus name##_Generic params;   \
    VecStatus name##_Sse3 params;      \
    VecStatus name##_Ssse3 params;     \
    VecStatus name##_Sse41 params;     \
    VecStatus name##_Avx params;

// The five named per-path entries of an operation and its stub, which jumps through the operation's
// own table at VecCodePath.
#define VEC_DEFINE_PATH_ENTRIES(name, impl, params, args)                                        \
    VecStatus name##_Generic params { return impl<VecPathGeneric> args; }                        \
    VecStatus name##_Sse3 params { return impl<VecPathSse3> args; }                              \
    VecStatus name##_Ssse3 params { return impl<VecPathSsse3> args; }                            \
    VecStatus name##_Sse41 params { return impl<VecPathSse41> args; }                            \
    VecStatus name##_Avx params { return impl<VecPathAvx> args; }                                \
    VecStatus name params {                                                                      \
        static VecStatus(*const Entries[VecPathCount])                                           \
            params = {&name##_Generic, &name##_Sse3, &name##_Ssse3, &name##_Sse41, &name##_Avx}; \
        return Entries[VecCurrentCodePath()] args;                                               \
    }
