// NXMLItem::Save and its two layouts: an NXMLItem tree as XML text, the
// declaration line and then the tree indented (one element per line, one
// tab per level up to 32, texts wrapped at spaces after 60 characters) or
// compact (no indentation; a line feed only after the top element and its
// direct sub-elements). Lines end in a line feed alone; a carriage return
// inside a text goes out as a space. Attribute values and texts escape the
// six characters of the entity table; names are written as they are.

#include <cstddef>
#include <cstring>

#include "core/NException.h"
#include "streams/codecs/NEncoding.h"
#include "streams/xml/NEntityTable.h"
#include "streams/NStream.h"
#include "streams/codecs/NTextStream.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLStack.h"

namespace {

// Indentation deeper than this stays at this many tabs.
constexpr int32_t MaxIndentDepth = 32;
// A text line holds at least this many characters before it may break.
constexpr int32_t WrapColumn = 60;

// Gathers the pieces of the output and hands them to the codec in runs of a
// few thousand units; the bytes are the same as piece by piece, since a run
// never ends inside a piece (so never between the two halves of a surrogate
// pair).
//
// A carriage return in a text goes out as a space. Reading drops carriage
// returns with the line ends, before any text is seen, so one standing
// between two words would join them; as a space it separates them, as the
// other whitespace of a text does. Attribute values are written as they are.
class Writer {
public:
    Writer(NTextStream& stream, const NEntityTable& table) : stream_(stream), table_(table) {}

    void Text(const NString& text) {
        const int32_t n = text.Length();
        char16_t* d = pending_.Reserve(n);
        if (const char16_t* units = text.Text16())
            std::memcpy(d, units, static_cast<size_t>(n) * sizeof(char16_t));
        else
            for (int32_t i = 0; i < n; ++i) d[i] = text.CharAt(i);
        pending_.SetLength(pending_.Length() + n);
        FlushWhenFull();
    }
    // An ASCII piece of the markup.
    template <size_t Size>
    void Markup(const char (&text)[Size]) {
        constexpr int32_t n = static_cast<int32_t>(Size) - 1;
        char16_t* d = pending_.Reserve(n);
        for (int32_t i = 0; i < n; ++i) d[i] = static_cast<char16_t>(text[i]);
        pending_.SetLength(pending_.Length() + n);
        FlushWhenFull();
    }
    void LineEnd() { Markup("\n"); }
    void Tabs(int32_t n) {
        if (n <= 0) return;
        char16_t* d = pending_.Reserve(n);
        for (int32_t i = 0; i < n; ++i) d[i] = u'\t';
        pending_.SetLength(pending_.Length() + n);
        FlushWhenFull();
    }
    void Escaped(const NString& text, bool spaceForCarriageReturn) {
        table_.AppendEncoded(text, pending_, spaceForCarriageReturn);
        FlushWhenFull();
    }

    void Flush() {
        if (pending_.Length() == 0) return;
        stream_.codec->WriteUnits(stream_, pending_.Units(), pending_.Length());
        pending_.Clear();
    }

    // Fails for an item without a name, after writing out what came before.
    void CheckName(const NXMLItem& item) {
        if (!item.name.IsEmpty()) return;
        Flush();
        throw NException(NString(), TranslateText(NString("XML entity cannot have empty name."), NString()),
                         NException::General);
    }

    // "<name" and the attributes as ' name="value"', written in one piece
    // when it cannot be huge.
    void StartTag(const NXMLItem& item) {
        int64_t need = 1 + item.name.Length();
        for (int32_t i = 0; i < item.AttributeCount(); ++i) {
            const NAttribute& a = item.AttributeAt(i);
            need += 4 + a.name.Length() + static_cast<int64_t>(NEntityTable::LongestReference) * a.value.Length();
        }
        if (need > LargestPiece) {
            Markup("<");
            Text(item.name);
            for (int32_t i = 0; i < item.AttributeCount(); ++i) {
                const NAttribute& a = item.AttributeAt(i);
                Markup(" ");
                Text(a.name);
                Markup("=\"");
                Escaped(a.value, false);
                Markup("\"");
            }
            return;
        }
        char16_t* const first = pending_.Reserve(static_cast<int32_t>(need));
        char16_t* d = first;
        *d++ = u'<';
        d = Copy(d, item.name);
        for (int32_t i = 0; i < item.AttributeCount(); ++i) {
            const NAttribute& a = item.AttributeAt(i);
            *d++ = u' ';
            d = Copy(d, a.name);
            *d++ = u'=';
            *d++ = u'"';
            d = table_.EncodeInto(a.value, 0, a.value.Length(), d, false);
            *d++ = u'"';
        }
        pending_.SetLength(pending_.Length() + static_cast<int32_t>(d - first));
        FlushWhenFull();
    }

    void EndTag(const NXMLItem& item) {
        Markup("</");
        Text(item.name);
        Markup(">");
    }

    // The escaped text in lines of at least 60 characters, each running on
    // to the next space, which is dropped at the break; each line after
    // depth tabs.
    void WrappedText(const NString& text, int32_t depth) {
        escaped_.Clear();
        table_.AppendEncoded(text, escaped_, true);
        const char16_t* e = escaped_.Units();
        const int32_t length = escaped_.Length();
        int32_t s = 0;
        for (;;) {
            Tabs(depth);
            int32_t k = s + WrapColumn;
            if (k >= length) {
                Line(e + s, length - s);
                return;
            }
            while (k < length && e[k] != u' ') ++k;
            Line(e + s, k - s);
            if (k >= length) return;
            s = k + 1;
            if (s >= length) return;
        }
    }

private:
    static constexpr int32_t FlushLength = 4096;
    // A start tag longer than this (in units, escaped values counted at
    // their longest) is gathered piece by piece.
    static constexpr int64_t LargestPiece = 1 << 16;

    static char16_t* Copy(char16_t* d, const NString& text) {
        const int32_t n = text.Length();
        if (const char16_t* units = text.Text16()) {
            for (int32_t i = 0; i < n; ++i) d[i] = units[i];
        } else {
            const char* bytes = text.LiteralText();
            for (int32_t i = 0; i < n; ++i) d[i] = NString::Widen(bytes[i]);
        }
        return d + n;
    }

    void FlushWhenFull() {
        if (pending_.Length() >= FlushLength) Flush();
    }
    void Line(const char16_t* units, int32_t n) {
        char16_t* d = pending_.Reserve(n + 1);
        if (n > 0) std::memcpy(d, units, static_cast<size_t>(n) * sizeof(char16_t));
        d[n] = u'\n';
        pending_.SetLength(pending_.Length() + n + 1);
        FlushWhenFull();
    }

    NTextStream& stream_;
    const NEntityTable& table_;
    NEncoding::UnitBuffer pending_;
    NEncoding::UnitBuffer escaped_;
};

// One element being written: the sub-item to write next, -1 before the
// element's own start tag.
struct Frame {
    const NXMLItem* item;
    int32_t depth;
    int32_t next;
};

// The one walk of both layouts. Indented: each tag on its own line after
// depth tabs, the text on lines of its own one tab deeper. Compact: nothing
// added but a line feed after the elements at depth 0 and 1.
void WriteTree(const NXMLItem& top, NTextStream& stream, const NEntityTable& table, int32_t depth, bool compact) {
    Writer w(stream, table);
    auto indent = [&](int32_t d) {
        if (!compact) w.Tabs(d);
    };
    auto lineEnd = [&](int32_t d) {
        if (!compact || d <= 1) w.LineEnd();
    };
    NXMLStack<Frame> frames;
    frames.Push({&top, depth, -1});
    while (!frames.IsEmpty()) {
        Frame& f = frames.Top();
        const NXMLItem& item = *f.item;
        if (f.next < 0) {
            w.CheckName(item);
            indent(f.depth);
            w.StartTag(item);
            if (item.SubItemCount() == 0 && item.text.IsEmpty()) {
                w.Markup("/>");
                lineEnd(f.depth);
                frames.Pop();
                continue;
            }
            w.Markup(">");
            if (!compact) w.LineEnd();
            if (!item.text.IsEmpty()) {
                if (compact)
                    w.Escaped(item.text, true);
                else
                    w.WrappedText(item.text, f.depth + 1);
            }
            f.next = 0;
        }
        if (f.next < item.SubItemCount()) {
            const NXMLItem* sub = item.SubItem(f.next++);
            // Deeper levels keep the deepest indentation (and, compact, need
            // no line end either way).
            int32_t d = f.depth + 1 < MaxIndentDepth ? f.depth + 1 : MaxIndentDepth;
            frames.Push({sub, d, -1});  // f is not used after this push
            continue;
        }
        indent(f.depth);
        w.EndTag(item);
        lineEnd(f.depth);
        frames.Pop();
    }
    w.Flush();
}

}  // namespace

void NXMLItem::WriteIndented(NTextStream& stream, const NEntityTable& table, int32_t depth) const {
    WriteTree(*this, stream, table, depth, false);
}

void NXMLItem::WriteCompact(NTextStream& stream, const NEntityTable& table, int32_t depth) const {
    WriteTree(*this, stream, table, depth, true);
}

void NXMLItem::Save(NStream& stream, bool compact, const NString& encoding) const {
    // An unknown encoding fails here, before anything is written. Ending the
    // text stream writes out what is buffered, also when a failure (an
    // unnamed item) interrupts the tree.
    NTextStream textStream(stream, encoding, NTextStream::Writing);

    NString declaration("<?xml version=\"1.0\" encoding=\"");
    declaration.Append(encoding);
    declaration.AppendText("\"?>");
    textStream.codec->WriteLine(textStream, declaration);

    NEntityTable table;
    table.PrepareLookup();
    if (compact)
        WriteCompact(textStream, table, 0);
    else
        WriteIndented(textStream, table, 0);
    table.FreeLookup();
    // Detached here, so that a failure of the last write reaches the caller.
    textStream.Detach();
}
