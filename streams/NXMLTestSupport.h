#pragma once
// Helpers shared by the XML tests: readable dumps of item trees, a link
// checker, and text conversions. Header only; used by *_test.cpp files.

#include <cstdint>
#include <string>
#include <vector>

#include "core/NDataBlock.h"
#include "core/NString.h"
#include "streams/NXMLItem.h"

namespace xmltest {

inline std::string Utf8(const NString& s) {
    NDataBlockHolder block(s.ToUTF8(false));
    return std::string(reinterpret_cast<const char*>(block->data), static_cast<size_t>(block->size));
}

inline std::u16string U16(const NString& s) {
    std::u16string r;
    for (int32_t i = 0; i < s.Length(); ++i) r.push_back(s.CharAt(i));
    return r;
}

inline NString N(const std::u16string& s) { return NString(s.data(), static_cast<int32_t>(s.size())); }

// Every item in pre-order, without recursion.
template <class F>
void ForEachItem(const NXMLItem& top, F&& visit) {
    struct Entry {
        const NXMLItem* item;
        int32_t depth;
    };
    std::vector<Entry> stack{{&top, 0}};
    while (!stack.empty()) {
        Entry e = stack.back();
        stack.pop_back();
        visit(*e.item, e.depth);
        for (int32_t i = e.item->SubItemCount() - 1; i >= 0; --i) stack.push_back({e.item->SubItem(i), e.depth + 1});
    }
}

// One line per item: indentation by depth, the name, the attributes in list
// order and the text, with brackets around each so that spaces show.
inline std::string Dump(const NXMLItem& top) {
    std::string out;
    ForEachItem(top, [&](const NXMLItem& item, int32_t depth) {
        out.append(static_cast<size_t>(depth) * 2, ' ');
        out += "<" + Utf8(item.name) + ">";
        for (const NAttribute* a : item.Attributes()) out += " [" + Utf8(a->name) + "=" + Utf8(a->value) + "]";
        if (!item.text.IsEmpty()) out += " {" + Utf8(item.text) + "}";
        out += "\n";
    });
    return out;
}

// Parent, sibling and level links agree with the sub-item lists. Returns an
// empty text when they do, else the first disagreement.
inline std::string CheckLinks(const NXMLItem& top) {
    std::string problem;
    ForEachItem(top, [&](const NXMLItem& item, int32_t) {
        if (!problem.empty()) return;
        for (int32_t i = 0; i < item.SubItemCount(); ++i) {
            const NXMLItem* sub = item.SubItem(i);
            const NXMLItem* prev = i > 0 ? item.SubItem(i - 1) : nullptr;
            const NXMLItem* next = i + 1 < item.SubItemCount() ? item.SubItem(i + 1) : nullptr;
            if (sub->Parent() != &item) problem = "parent of " + Utf8(sub->name);
            else if (sub->PreviousSibling() != prev) problem = "previous sibling of " + Utf8(sub->name);
            else if (sub->NextSibling() != next) problem = "next sibling of " + Utf8(sub->name);
            else if (sub->Level() != item.Level() + 1) problem = "level of " + Utf8(sub->name);
            if (!problem.empty()) return;
        }
    });
    return problem;
}

}  // namespace xmltest
