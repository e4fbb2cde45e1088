#pragma once
// Searching, editing, splitting and joining of NString texts.
//
// Every operation that modifies a string first makes it private
// (NString::Reserve), so a literal or shared text is never written. Reading
// operations take literals and 16-bit texts alike. White space here means
// every code unit from 0 to 32. None of these operations throws (beyond
// running out of memory); out-of-range indexes and counts are clipped.

#include <cstdint>

#include "core/NString.h"
#include "core/NStringList.h"

// ---- Searching -------------------------------------------------------------

// Index of the last c at or before start, or -1. A start below 0 gives -1;
// a start at or beyond the end searches from the last unit.
int32_t FindLastChar(const NString& text, char16_t c, int32_t start);

// Index of the first occurrence of needle at or after start, with ASCII case
// ignored (accents are not folded), or -1. A start beyond the length gives
// -1, a negative start counts as 0; an empty needle is never found.
int32_t FindNoCase(const NString& text, const NString& needle, int32_t start = 0);

// ---- Editing in place ------------------------------------------------------

// Removes count units from index: a negative index, or a count that is 0 or
// less once cut to the end, changes nothing.
void Remove(NString& text, int32_t index, int32_t count);

// Replaces every c with replacement, from the left; a replacement that holds
// c is not replaced again. Returns the number of replacements.
int32_t ReplaceChar(NString& text, char16_t c, const NString& replacement);

// Replaces every occurrence of needle (found as FindNoCase does) with
// replacement, searching on after each inserted replacement. An empty needle
// replaces nothing. Returns the number of replacements.
int32_t ReplaceNoCase(NString& text, const NString& needle, const NString& replacement);

// Makes the text private, then removes its leading white space.
void TrimLeft(NString& text);
// Makes the text private, then removes leading and trailing white space.
void Trim(NString& text);

// ---- Copies with changed case (ASCII letters only; always private) --------

NString ToUpperCase(const NString& text);
NString ToLowerCase(const NString& text);
void MakeUpperCaseCopy(const NString& text, NString& result);
void MakeLowerCaseCopy(const NString& text, NString& result);

// ---- Splitting (pieces are appended; the list is not emptied first) -------

// Leading separators are skipped; then each separator ends a piece, so two
// adjacent separators give an empty piece; the piece after the last separator
// is added when it is not empty. ";;a;;b;" gives "a", "", "b"; ";;;" nothing.
void Split(const NString& text, char16_t separator, NStringList& list);

// Separators found as FindNoCase does; the text before each separator is
// added (empty when the separator stands at the current position, also at
// the very start); the rest after the last separator when it is not empty.
// An empty separator adds the whole text (when not empty). ";a" gives "", "a".
void SplitByText(const NString& text, const NString& separator, NStringList& list);

// ---- Joining ---------------------------------------------------------------

// first + " - " + second; an empty first gives second, an empty second first.
NString JoinNonEmptyWithDash(const NString& first, const NString& second);
// The same into result.
void JoinWithDash(NString& result, const NString& first, const NString& second);
// result = base + "." + extension.
void AppendExtension(NString& result, const NString& base, const NString& extension);
