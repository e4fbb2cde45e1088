#pragma once
// Case-changed copies into a result and joining of NString texts. The
// searching, editing and splitting operations are members of NString
// (core/text/NString.h). None of these operations throws (beyond running out of
// memory).

#include <cstdint>

#include "core/text/NString.h"

// ---- Copies with changed case into result (ASCII letters only; private) ----

void MakeUpperCaseCopy(const NString& text, NString& result);
void MakeLowerCaseCopy(const NString& text, NString& result);

// ---- Joining ---------------------------------------------------------------

// first + " - " + second; an empty first gives second, an empty second first.
NString JoinNonEmptyWithDash(const NString& first, const NString& second);
// The same into result.
void JoinWithDash(NString& result, const NString& first, const NString& second);
