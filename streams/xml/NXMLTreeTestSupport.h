#pragma once
// A readable dump of an item tree for the document and resource tests: one
// line per item, indented by depth, "<name>", then " [name=value]" per
// attribute and " {text}". Built by appending only (the Windows compiler
// warns spuriously about concatenated temporaries here).

#include <string>

#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace NXMLTreeTestSupport {

inline std::string TreeText(const NXMLItem& top) {
    std::string out;
    NXMLTestSupport::ForEachItem(top, [&](const NXMLItem& item, int32_t depth) {
        out.append(static_cast<size_t>(depth) * 2, ' ');
        out += '<';
        out += NXMLTestSupport::Utf8(item.name);
        out += '>';
        for (const auto& a : item.Attributes()) {
            out += " [";
            out += NXMLTestSupport::Utf8(a.name);
            out += '=';
            out += NXMLTestSupport::Utf8(a.value);
            out += ']';
        }
        if (!item.text.IsEmpty()) {
            out += " {";
            out += NXMLTestSupport::Utf8(item.text);
            out += '}';
        }
        out += '\n';
    });
    return out;
}

}  // namespace NXMLTreeTestSupport
