#pragma once
// Test helpers: texts as std::string, so that failures print readably.

#include <cstdio>
#include <string>

#include "core/containers/NDataBlock.h"
#include "core/text/NString.h"

namespace NStringTestSupport {

// ASCII printable units as they are, every other unit as \uXXXX.
inline std::string Escaped(const NString& s) {
    std::string out;
    for (int32_t i = 0; i < s.Length(); ++i) {
        const char16_t c = s[i];
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out;
}

// The UTF-8 bytes of the text.
inline std::string Utf8(const NString& s) {
    NDataBlockHolder utf8(s.ToUTF8(false));
    return std::string(reinterpret_cast<const char*>(utf8->data), static_cast<size_t>(utf8->size));
}

}  // namespace NStringTestSupport
