#pragma once
// Helpers shared by the XML tests: readable dumps of item trees, a link
// checker, and text conversions. Header only; used by *_test.cpp files.

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/containers/NDataBlock.h"
#include "core/text/NString.h"
#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLItem.h"

namespace NXMLTestSupport {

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

// Why a test that checks our output with an outside tool skips: the Windows build, run under Wine,
// cannot start the Linux tool, so it is the native build that runs such checks.
// Whether an outside command starts and succeeds (its output dropped).
inline bool CanRun(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

inline std::string ToolOutOfReach(const char* tool) {
    return std::string(tool) +
           " cannot be started from this test executable (not installed, or out of reach of "
           "a Windows build under Wine); the native build runs this check";
}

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
        // Appended piece by piece: joining a literal to a temporary text trips a
        // false overlap warning of the Windows compiler.
        out.append("<").append(Utf8(item.name)).append(">");
        for (const auto& a : item.Attributes())
            out.append(" [").append(Utf8(a.name)).append("=").append(Utf8(a.value)).append("]");
        if (!item.text.IsEmpty()) out.append(" {").append(Utf8(item.text)).append("}");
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
            if (sub->Parent() != &item)
                problem = "parent of " + Utf8(sub->name);
            else if (sub->PreviousSibling() != prev)
                problem = "previous sibling of " + Utf8(sub->name);
            else if (sub->NextSibling() != next)
                problem = "next sibling of " + Utf8(sub->name);
            else if (sub->Level() != item.Level() + 1)
                problem = "level of " + Utf8(sub->name);
            if (!problem.empty()) return;
        }
    });
    return problem;
}

// Loads a document given as UTF-8 bytes; false when the reader refused it.
inline bool LoadBytes(NXMLItem& item, const std::string& bytes) {
    NMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.Seek(0, NStream::FromStart);
    return item.Load(stream);
}

// Random trees for round trips. Structure comes from a skeleton document
// (so that siblings may share names, which the item API alone cannot make);
// texts and attributes are then set through the API.
class RandomTrees {
public:
    // xmlSafe keeps to what a standard parser accepts: no control characters
    // other than tab, line feed and carriage return.
    RandomTrees(uint32_t seed, bool xmlSafe) : rng_(seed), xmlSafe_(xmlSafe) {}

    void Make(NXMLItem& top, int32_t maxDepth = 5) {
        std::string skeleton;
        Skeleton(skeleton, 0, maxDepth);
        LoadBytes(top, skeleton);
        ForEachItem(top, [&](const NXMLItem& constItem, int32_t) {
            NXMLItem& item = const_cast<NXMLItem&>(constItem);
            if (Below(10) < 6) item.text = Text(Below(3) == 0 ? 150 : 30);
            int32_t attributes = static_cast<int32_t>(Below(5));
            for (int32_t i = 0; i < attributes; ++i) item.SetAttribute(N(Name()), Text(Below(4) == 0 ? 90 : 12));
        });
    }

    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }

private:
    // Names that read back and that a standard parser accepts; few enough
    // that siblings often share one (in any case).
    std::u16string Name() {
        static const char16_t* const names[] = {
            u"a", u"A", u"b", u"item", u"Item", u"x_1", u"long-name.v2", u"\u00E9t\u00E9", u"\u03A9", u"\u4E2D\u6587",
            u"_"};
        return names[Below(sizeof names / sizeof names[0])];
    }

    NString Text(uint32_t maxLength) {
        static const char16_t* const pieces[] = {
            u" ",      u" ",      u" ",          u"  ",     u"word",  u"x",     u"0123456789ABCDEF",
            u"&",      u"<",      u">",          u"'",      u"\"",    u"\n",    u"\t",
            u"\r",     u";",      u"#",          u"=",      u"/",     u"!",     u"?",
            u"[",      u"]]>",    u"-->",        u"&amp;",  u"&#10;", u"&#65;", u"\u00E9",
            u"\u20AC", u"\u4E2D", u"\U0001F600", u"\u00A0", u"\uFFFD"};
        static const char16_t* const unsafe[] = {u"\x01", u"\x1F", u"\x0B"};
        std::u16string s;
        uint32_t length = Below(maxLength + 1);
        while (s.size() < length) {
            if (!xmlSafe_ && Below(20) == 0)
                s += unsafe[Below(3)];
            else
                s += pieces[Below(sizeof pieces / sizeof pieces[0])];
        }
        return N(s);
    }

    void Skeleton(std::string& out, int32_t depth, int32_t maxDepth) {
        std::string name = Utf8(N(Name()));
        out += "<" + name + ">";
        int32_t children = depth >= maxDepth ? 0 : static_cast<int32_t>(Below(depth == 0 ? 6 : 4));
        for (int32_t i = 0; i < children; ++i) Skeleton(out, depth + 1, maxDepth);
        out += "</" + name + ">";
    }

    std::mt19937 rng_;
    bool xmlSafe_;
};

}  // namespace NXMLTestSupport
