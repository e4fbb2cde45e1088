#pragma once
// The argument checks of the vector library's entries, in the order every entry makes them: a null
// pointer gives VecErrNullPointer, then a count below 1 VecErrBadLength, then a state object of another
// kind VecErrWrongObject. Nothing is written before they pass.

#include <cstdint>

#include "vector/VecStatus.h"

template <class... P>
inline VecStatus VecCheckArgs(int32_t len, const P*... pointers) {
  if (((pointers == nullptr) || ...)) {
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
