#pragma once
// Helpers of the value tests: XML snippets read by the library's reader, and
// UTF-8 views of texts for readable failure messages.

#include <cstring>
#include <memory>
#include <string>

#include "core/NString.h"
#include "streams/NXMLItem.h"

namespace values_test {

// The element of a one-element document such as <value min="0" max="10"/>:
// its name and its double-quoted attributes (no entities).
inline std::unique_ptr<NXMLItem> Xml(const char* text) {
    std::string t = text;
    size_t i = t.find('<') + 1;
    size_t nameEnd = t.find_first_of(" />", i);
    auto item = std::make_unique<NXMLItem>(NString::CopyText(t.substr(i, nameEnd - i).c_str()));
    i = nameEnd;
    for (;;) {
        i = t.find_first_not_of(' ', i);
        if (i == std::string::npos || t[i] == '/' || t[i] == '>') break;
        size_t eq = t.find('=', i);
        size_t open = t.find('"', eq);
        size_t close = t.find('"', open + 1);
        item->SetAttribute(NString::CopyText(t.substr(i, eq - i).c_str()),
                           NString::CopyText(t.substr(open + 1, close - open - 1).c_str()));
        i = close + 1;
    }
    return item;
}

inline std::string Utf8(const NString& s) {
    std::string out;
    for (int32_t i = 0; i < s.Length(); ++i) {
        char16_t c = s.CharAt(i);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace values_test
