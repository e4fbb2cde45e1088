#pragma once
// Helpers of the value tests: XML snippets read by the library's reader, and
// UTF-8 views of texts for readable failure messages.

#include <cstring>
#include <memory>
#include <string>

#include "core/containers/NDataBlock.h"
#include "core/text/NString.h"
#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLItem.h"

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
    NDataBlockHolder utf8(s.ToUTF8(false));
    return std::string(reinterpret_cast<const char*>(utf8->data), static_cast<size_t>(utf8->size));
}

}  // namespace NValueTestSupport
