#include "streams/NXMLTextSupport.h"

namespace NXMLText {

NString Trim(const NString& text) {
    int32_t length = text.Length();
    int32_t start = 0;
    while (start < length && text.CharAt(start) <= 32) ++start;
    int32_t end = length;
    while (end > start && text.CharAt(end - 1) <= 32) --end;
    return text.Mid(start, end - start);
}

int32_t FindNoCase(const NString& text, const NString& needle, int32_t start) {
    auto lower = [](char16_t c) -> char16_t { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    int32_t n = needle.Length();
    int32_t length = text.Length();
    if (n == 0 || start < 0 || start > length) return -1;
    for (int32_t i = start; i + n <= length; ++i) {
        int32_t k = 0;
        while (k < n && lower(text.CharAt(i + k)) == lower(needle.CharAt(k))) ++k;
        if (k == n) return i;
    }
    return -1;
}

NString FromInteger(int32_t value) {
    char buffer[16];
    char* p = buffer + sizeof buffer;
    *--p = 0;
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--p = '-';
    return NString::CopyText(p);
}

NString Format(const NString& format, const NString& argument) {
    NString result;
    int32_t length = format.Length();
    for (int32_t i = 0; i < length; ++i) {
        if (i + 2 < length && format.CharAt(i) == u'{' && format.CharAt(i + 1) == u'0' && format.CharAt(i + 2) == u'}') {
            result.Append(argument);
            i += 2;
        } else {
            result.Append(format.CharAt(i));
        }
    }
    return result;
}

}  // namespace NXMLText
