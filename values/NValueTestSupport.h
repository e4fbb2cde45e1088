#pragma once
// Helpers of the value tests: XML snippets read by the library's reader, and
// UTF-8 views of texts for readable failure messages.

#include <cstring>
#include <memory>
#include <string>

#include "core/NString.h"
#include "streams/NMemoryStream.h"
#include "streams/NXMLItem.h"

namespace NValueTestSupport {

// The root element of a small XML document read by the library's reader,
// such as <value min="0" max="10"/>.
inline std::unique_ptr<NXMLItem> Xml(const char* text) {
    NMemoryStream stream;
    stream.Write(text, static_cast<int32_t>(std::strlen(text)));
    stream.Seek(0, 0);
    auto item = std::make_unique<NXMLItem>();
    item->Load(stream);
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

}  // namespace NValueTestSupport
