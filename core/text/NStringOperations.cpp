#include "core/text/NStringOperations.h"

void MakeUpperCaseCopy(const NString& text, NString& result) { result = text.ToUpperCase(); }

void MakeLowerCaseCopy(const NString& text, NString& result) { result = text.ToLowerCase(); }

NString JoinNonEmptyWithDash(const NString& first, const NString& second) {
    if (first.IsEmpty()) return second;
    if (second.IsEmpty()) return first;
    NString result(first);
    result.AppendText(" - ");
    result.Append(second);
    return result;
}

void JoinWithDash(NString& result, const NString& first, const NString& second) {
    result = JoinNonEmptyWithDash(first, second);
}
