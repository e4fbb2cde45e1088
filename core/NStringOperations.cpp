#include "core/NStringOperations.h"

#include <cstring>

#include "core/NStringList.h"

namespace {

bool IsWhite(char16_t c) { return c <= 32; }

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Makes text private and writable without changing it.
char16_t* MakePrivate(NString& text) {
    text.Reserve(text.Length() + 1);
    return text.Buffer();
}

template <class Map>
NString MapCopy(const NString& text, Map map) {
    NString copy(text);
    char16_t* units = MakePrivate(copy);
    const int32_t length = copy.Length();
    for (int32_t i = 0; i < length; ++i) units[i] = map(units[i]);
    return copy;
}

// Appends units [from, to) of source to target, which must be private.
void AppendRange(NString& target, const NString& source, int32_t from, int32_t to) {
    const int32_t count = to - from;
    if (count <= 0) return;
    const int32_t length = target.Length();
    target.Reserve(length + count + 1);
    char16_t* units = target.Buffer();
    for (int32_t i = 0; i < count; ++i) units[length + i] = source[from + i];
    target.SetLength(length + count);
}

}  // namespace

int32_t NString::FindLastChar(char16_t c, int32_t start) const {
    if (start < 0) return -1;
    if (start >= Length()) start = Length() - 1;
    for (int32_t i = start; i >= 0; --i) {
        if (CharAt(i) == c) return i;
    }
    return -1;
}

namespace {

// FindNoCase with the needle already in lower case (a private 16-bit text), so
// that loops over many occurrences turn it to lower case once.
int32_t FindLowered(const NString& text, const NString& lower, int32_t start) {
    const int32_t length = text.Length();
    if (start > length) return -1;
    if (start < 0) start = 0;
    const int32_t needleLength = lower.Length();
    if (needleLength == 0) return -1;
    const char16_t* n = lower.Text16();
    for (int32_t i = start; i <= length - needleLength; ++i) {
        int32_t k = 0;
        while (k < needleLength && LowerAscii(text[i + k]) == n[k]) ++k;
        if (k == needleLength) return i;
    }
    return -1;
}

}  // namespace

int32_t NString::FindNoCase(const NString& needle, int32_t start) const {
    if (start > Length()) return -1;
    NString lower;
    MakeLowerCaseCopy(needle, lower);
    return FindLowered(*this, lower, start);
}

void NString::Remove(int32_t index, int32_t count) {
    if (index < 0) return;
    const int32_t length = Length();
    if (count > length - index) count = length - index;
    if (count <= 0) return;
    char16_t* units = MakePrivate(*this);
    // The tail with its terminator moves left.
    std::memmove(units + index, units + index + count,
                 static_cast<size_t>(length - index - count + 1) * sizeof(char16_t));
    SetLength(length - count);
}

int32_t NString::ReplaceChar(char16_t c, const NString& replacement) {
    // Replacing from the left and searching on after each replacement is the
    // same as replacing every c of the original text: build that text once.
    const NString& text = *this;
    const int32_t length = text.Length();
    int32_t count = 0;
    NString result;
    int32_t copied = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] != c) continue;
        if (count == 0) result.Reserve(length + replacement.Length() + 1);
        AppendRange(result, text, copied, i);
        AppendRange(result, replacement, 0, replacement.Length());
        copied = i + 1;
        ++count;
    }
    if (count == 0) return 0;
    AppendRange(result, text, copied, length);
    // Every replacement may have been empty: the result is still a private text.
    MakePrivate(result);
    *this = result;
    return count;
}

int32_t NString::ReplaceNoCase(const NString& needle, const NString& replacement) {
    const int32_t needleLength = needle.Length();
    if (needleLength == 0) return 0;
    const NString& text = *this;
    const int32_t length = text.Length();
    int32_t count = 0;
    NString result;
    int32_t copied = 0;
    NString lower;
    MakeLowerCaseCopy(needle, lower);
    for (int32_t found = FindLowered(text, lower, 0); found >= 0; found = FindLowered(text, lower, copied)) {
        if (count == 0) result.Reserve(length + 1);
        AppendRange(result, text, copied, found);
        AppendRange(result, replacement, 0, replacement.Length());
        copied = found + needleLength;
        ++count;
    }
    if (count == 0) return 0;
    AppendRange(result, text, copied, length);
    MakePrivate(result);
    *this = result;
    return count;
}

void NString::TrimLeft() {
    char16_t* units = MakePrivate(*this);
    const int32_t length = Length();
    int32_t start = 0;
    while (start < length && IsWhite(units[start])) ++start;
    if (start > 0) {
        std::memmove(units, units + start, static_cast<size_t>(length - start) * sizeof(char16_t));
        SetLength(length - start);
    }
}

void NString::Trim() {
    TrimLeft();
    char16_t* units = Buffer();
    int32_t length = Length();
    while (length > 0 && IsWhite(units[length - 1])) --length;
    SetLength(length);
}

NString NString::ToUpperCase() const { return MapCopy(*this, UpperAscii); }

NString NString::ToLowerCase() const { return MapCopy(*this, LowerAscii); }

void MakeUpperCaseCopy(const NString& text, NString& result) { result = text.ToUpperCase(); }

void MakeLowerCaseCopy(const NString& text, NString& result) { result = text.ToLowerCase(); }

void NString::Split(char16_t separator, NStringList& list) const {
    const NString& text = *this;
    const int32_t length = text.Length();
    int32_t start = 0;
    while (start < length && text[start] == separator) ++start;
    while (start < length) {
        int32_t end = start;
        while (end < length && text[end] != separator) ++end;
        if (end == length) {
            list.Add(text.Mid(start, length - start));
            return;
        }
        list.Add(end == start ? NString() : text.Mid(start, end - start));
        start = end + 1;
    }
}

void NString::SplitByText(const NString& separator, NStringList& list) const {
    const NString& text = *this;
    const int32_t length = text.Length();
    if (separator.Length() == 0) {
        if (length > 0) list.Add(text);
        return;
    }
    int32_t start = 0;
    NString lower;
    MakeLowerCaseCopy(separator, lower);
    for (;;) {
        const int32_t found = FindLowered(text, lower, start);
        if (found < 0) {
            if (start < length) list.Add(text.Mid(start, length - start));
            return;
        }
        list.Add(text.Mid(start, found - start));
        start = found + separator.Length();
    }
}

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

void NString::AppendExtension(NString& result, const NString& base, const NString& extension) {
    NString joined(base);
    joined.Append(u'.');
    joined.Append(extension);
    result = joined;
}
