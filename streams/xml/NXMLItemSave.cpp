// NXMLItem::Save and its two layouts: an NXMLItem tree as XML text, the
// declaration line and then the tree indented (one element per line, one
// tab per level up to 32, texts wrapped at spaces after 60 characters) or
// compact (no indentation; a line feed only after the top element and its
// direct sub-elements). Lines end in a line feed alone. Attribute values and
// texts escape the characters of the entity table, the line feed and the
// carriage return among them (reading drops every carriage return of the
// input, so only a reference brings one back); names are written as they
// are.

#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/NException.h"
#include "core/text/NUnicode.h"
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

// Splits the escaped units of a text into the lines of the indented layout:
// at least 60 units each, running on to the next space, which is dropped at
// the break. line(units, count) gets each line; tabs() comes before each.
template <class Tabs, class Line>
void ForEachWrappedLine(const char16_t* e, int32_t length, Tabs&& tabs, Line&& line) {
    int32_t s = 0;
    for (;;) {
        tabs();
        int32_t k = s + WrapColumn;
        if (k >= length) {
            line(e + s, length - s);
            return;
        }
        while (k < length && e[k] != u' ') ++k;
        line(e + s, k - s);
        if (k >= length) return;
        s = k + 1;
        if (s >= length) return;
    }
}

// Gathers the pieces of the output and hands them to the codec in runs of a
// few thousand units; the bytes are the same as piece by piece, since a run
// never ends inside a piece (so never between the two halves of a surrogate
// pair).
class UnitWriter {
public:
    UnitWriter(NTextStream& stream, const NEntityTable& table) : stream_(stream), table_(table) {}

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
    void Escaped(const NString& text) {
        table_.AppendEncoded(text, pending_);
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
                Escaped(a.value);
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

    // The tabs, the start tag closed by "/>" (empty) or ">", a line feed when
    // asked.
    void OpenTag(const NXMLItem& item, int32_t tabs, bool empty, bool lineEnd) {
        Tabs(tabs);
        StartTag(item);
        if (empty)
            Markup("/>");
        else
            Markup(">");
        if (lineEnd) LineEnd();
    }
    // The tabs, the end tag, a line feed when asked.
    void CloseTag(const NXMLItem& item, int32_t tabs, bool lineEnd) {
        Tabs(tabs);
        EndTag(item);
        if (lineEnd) LineEnd();
    }

    // The escaped text in lines of at least 60 characters, each running on
    // to the next space, which is dropped at the break; each line after
    // depth tabs.
    void WrappedText(const NString& text, int32_t depth) {
        escaped_.Clear();
        table_.AppendEncoded(text, escaped_);
        ForEachWrappedLine(
            escaped_.Units(), escaped_.Length(), [&] { Tabs(depth); },
            [&](const char16_t* units, int32_t n) { Line(units, n); });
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

// The same pieces written straight as UTF-8 bytes: escaping and encoding in
// one pass over each text, no UTF-16 copy of the output. The bytes are those
// the UTF-8 codec makes of the UnitWriter's units: every piece is bounded by
// ASCII markup, so a surrogate pair is never split between two pieces, and
// a run of non-ASCII units goes through the library's one encoder. The
// bytes reach the text stream's buffer in the same whole-buffer writes.
class Utf8Writer {
public:
    // The references are the texts of the save's lookup, taken once as
    // bytes (all the escaped characters are ASCII); without a lookup, the
    // table's entries.
    Utf8Writer(NTextStream& stream, const NEntityTable& table) : stream_(stream) {
        std::memset(references_, 0, sizeof references_);
        for (const NEntityTable::Entry& e : NEntityTable::Entries) {
            Reference& r = references_[e.character];
            int32_t n = 0;
            if (const NString* text = table.LookupText(e.character)) {
                for (int32_t k = 0; k < text->Length(); ++k) r.bytes[n++] = static_cast<uint8_t>(text->CharAt(k));
            } else {
                r.bytes[n++] = '&';
                for (const char* c = e.name; *c != 0; ++c) r.bytes[n++] = static_cast<uint8_t>(*c);
                r.bytes[n++] = ';';
            }
            r.length = static_cast<uint8_t>(n);
        }
        for (int32_t c = 0; c < 128; ++c) plain_[c] = references_[c].length == 0 ? 1 : 0;
#if defined(__SSE2__)
        for (int32_t k = 0; k < NEntityTable::EntryCount; ++k)
            escaped_[k] = _mm_set1_epi8(static_cast<char>(NEntityTable::Entries[k].character));
#endif
    }
    Utf8Writer(const Utf8Writer&) = delete;
    Utf8Writer& operator=(const Utf8Writer&) = delete;
    ~Utf8Writer() { std::free(bytes_); }

    void Text(const NString& text) { Done(EncodeText(text, Room(3 * static_cast<int64_t>(text.Length())))); }
    template <size_t Size>
    void Markup(const char (&text)[Size]) {
        constexpr int32_t n = static_cast<int32_t>(Size) - 1;
        uint8_t* d = Room(n);
        std::memcpy(d, text, n);
        Done(d + n);
    }
    void LineEnd() { Markup("\n"); }
    void Tabs(int32_t n) {
        if (n <= 0) return;
        Done(PutTabs(Room(TabsRoom(n)), n));
    }
    void Escaped(const NString& text) {
        const int32_t n = text.Length();
        // A reference is copied as 7 bytes: one byte spare after the last.
        uint8_t* d = Room(static_cast<int64_t>(NEntityTable::LongestReference) * n + 1);
        if (const char16_t* units = text.Text16())
            d = EscapeUnits(units, n, d);
        else
            d = EscapeUnits(text.LiteralText(), n, d);
        Done(d);
    }

    void Flush() {
        if (length_ == 0) return;
        stream_.PutBytes(bytes_, length_);
        length_ = 0;
    }

    void CheckName(const NXMLItem& item) {
        if (!item.name.IsEmpty()) return;
        Flush();
        throw NException(NString(), TranslateText(NString("XML entity cannot have empty name."), NString()),
                         NException::General);
    }

    // The tag with its tabs and line feed is encoded straight into the
    // gathered bytes, room made for one name or attribute at a time.
    void OpenTag(const NXMLItem& item, int32_t tabs, bool empty, bool lineEnd) {
        uint8_t* d = PutTabs(Room(TabsRoom(tabs) + 1 + 3 * static_cast<int64_t>(item.name.Length())), tabs);
        *d++ = '<';
        d = EncodeText(item.name, d);
        const int32_t count = item.AttributeCount();
        for (int32_t i = 0; i < count; ++i) {
            const NAttribute& a = item.AttributeAt(i);
            // ' name="value"', a reference copied as 7 bytes: one byte spare.
            d = RoomAt(d, 5 + 3 * static_cast<int64_t>(a.name.Length()) +
                              static_cast<int64_t>(NEntityTable::LongestReference) * a.value.Length());
            *d++ = ' ';
            d = EncodeText(a.name, d);
            *d++ = '=';
            *d++ = '"';
            if (const char16_t* units = a.value.Text16())
                d = EscapeUnits(units, a.value.Length(), d);
            else
                d = EscapeUnits(a.value.LiteralText(), a.value.Length(), d);
            *d++ = '"';
        }
        d = RoomAt(d, 3);
        if (empty) *d++ = '/';
        *d++ = '>';
        if (lineEnd) *d++ = '\n';
        Done(d);
    }

    void CloseTag(const NXMLItem& item, int32_t tabs, bool lineEnd) {
        uint8_t* d = PutTabs(Room(TabsRoom(tabs) + 4 + 3 * static_cast<int64_t>(item.name.Length())), tabs);
        *d++ = '<';
        *d++ = '/';
        d = EncodeText(item.name, d);
        *d++ = '>';
        if (lineEnd) *d++ = '\n';
        Done(d);
    }

    // The lines ForEachWrappedLine makes of the escaped text, found on the
    // text itself: a line reaches past its 60th escaped unit at the unit
    // holding the 61st, and breaks at the next space. No character that
    // escapes to more than itself is a space, so the break is the same.
    void WrappedText(const NString& text, int32_t depth) {
        if (const char16_t* units = text.Text16())
            WrapUnits(units, text.Length(), depth);
        else
            WrapUnits(text.LiteralText(), text.Length(), depth);
    }

private:
    static constexpr int32_t FlushLength = 4096;

    struct Reference {
        uint8_t bytes[7];
        uint8_t length;  // 0: the character is not escaped
    };

    static char16_t UnitOf(char16_t u) noexcept { return u; }
    static char16_t UnitOf(char c) noexcept { return NString::Widen(c); }

    // Tabs go out eight at a time (indentation is rarely deeper): room for
    // n tabs is room for the next multiple of 8.
    static int64_t TabsRoom(int32_t n) noexcept { return n > 0 ? (static_cast<int64_t>(n) + 7) & ~int64_t{7} : 0; }
    static uint8_t* PutTabs(uint8_t* d, int32_t n) noexcept {
        for (int32_t k = 0; k < n; k += 8) std::memcpy(d + k, "\t\t\t\t\t\t\t\t", 8);
        return d + (n > 0 ? n : 0);
    }

    // A new line's escaped units, one unit at a time.
    int32_t EscapedWidth(char16_t c) const noexcept {
        return c < 0x80 && references_[c].length != 0 ? references_[c].length : 1;
    }

    // Whether one of the n units at u is a character escaped by a reference.
    template <class U>
    bool AnyReferenced(const U* u, int32_t n) const noexcept {
        int32_t i = 0;
#if defined(__SSE2__)
        for (; n - i >= 16; i += 16) {
            int special = 0;
            Sixteen(u + i, escaped_, special);
            if (special == 0) continue;
            // Some are not ASCII: those are one escaped unit each.
            for (int32_t k = i; k < i + 16; ++k)
                if (EscapedWidth(UnitOf(u[k])) != 1) return true;
        }
#endif
        for (; i < n; ++i)
            if (EscapedWidth(UnitOf(u[i])) != 1) return true;
        return false;
    }

    // The index of the first space from i on, or n.
    static int32_t FindSpace(const char16_t* u, int32_t i, int32_t n) noexcept {
#if defined(__SSE2__)
        const __m128i space = _mm_set1_epi16(u' ');
        for (; n - i >= 8; i += 8) {
            const int hit =
                _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i)), space));
            if (hit != 0) return i + __builtin_ctz(static_cast<unsigned>(hit)) / 2;
        }
#endif
        while (i < n && u[i] != u' ') ++i;
        return i;
    }
    static int32_t FindSpace(const char* u, int32_t i, int32_t n) noexcept {
        if (i >= n) return n;
        const void* hit = std::memchr(u + i, ' ', static_cast<size_t>(n - i));
        return hit != nullptr ? static_cast<int32_t>(static_cast<const char*>(hit) - u) : n;
    }

    template <class U>
    void WrapUnits(const U* units, int32_t n, int32_t depth) {
        const int32_t tabs = depth > 0 ? depth : 0;
        int32_t s = 0;
        for (;;) {
            int32_t k = s;
            if (n - s > WrapColumn && !AnyReferenced(units + s, WrapColumn + 1)) {
                // Each of the first 61 units is one escaped unit.
                k = s + WrapColumn;
            } else {
                int32_t width = 0;
                while (k < n) {
                    width += EscapedWidth(UnitOf(units[k]));
                    if (width > WrapColumn) break;
                    ++k;
                }
            }
            k = FindSpace(units, k, n);
            // Tabs, the escaped units (a reference is copied as 7 bytes: one
            // byte spare) and the line feed.
            uint8_t* d = Room(TabsRoom(tabs) + static_cast<int64_t>(NEntityTable::LongestReference) * (k - s) + 2);
            d = EscapeUnits(units + s, k - s, PutTabs(d, tabs));
            *d++ = '\n';
            Done(d);
            if (k >= n) return;
            s = k + 1;
            if (s >= n) return;
        }
    }

    uint8_t* EncodeText(const NString& text, uint8_t* d) const {
        if (const char16_t* units = text.Text16()) return Encode(units, text.Length(), d);
        return EncodeLiteral(text.LiteralText(), text.Length(), d);
    }

    // When the eight units at u are ASCII: their bytes in memory order
    // (the first in the lowest byte), true.
    static bool AsciiEight(const char16_t* u, uint64_t& bytes) noexcept {
        uint64_t low;
        uint64_t high;
        std::memcpy(&low, u, sizeof low);
        std::memcpy(&high, u + 4, sizeof high);
        if (((low | high) & 0xFF80FF80FF80FF80u) != 0) return false;
        bytes = PackFour(low) | PackFour(high) << 32;
        return true;
    }
    static bool AsciiEight(const char* u, uint64_t& bytes) noexcept {
        std::memcpy(&bytes, u, sizeof bytes);
        return (bytes & 0x8080808080808080u) == 0;
    }
    // Four 16-bit units below 256 as four bytes.
    static uint64_t PackFour(uint64_t w) noexcept {
        static_assert(std::endian::native == std::endian::little, "units are packed in little-endian order");
        w = (w | w >> 8) & 0x0000FFFF0000FFFFu;
        return (w | w >> 16) & 0x00000000FFFFFFFFu;
    }

#if defined(__SSE2__)
    // The n units at u (n 2, 4 or 8) as the low bytes (those of ASCII units
    // exact), and a mask with a bit set for each unit that is not its own
    // byte (not ASCII, or escaped when escaped is given).
    template <int N>
    static __m128i Block(const char16_t* u, const __m128i* escaped, int& special) noexcept {
        __m128i v;
        if constexpr (N == 8) {
            v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
        } else if constexpr (N == 4) {
            v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u));
        } else {
            int32_t two;
            std::memcpy(&two, u, sizeof two);
            v = _mm_cvtsi32_si128(two);
        }
        const __m128i ascii =
            _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), _mm_setzero_si128());
        __m128i plain = _mm_packs_epi16(ascii, ascii);
        const __m128i bytes = _mm_packus_epi16(v, v);
        if (escaped != nullptr) plain = _mm_andnot_si128(Hits(bytes, escaped), plain);
        special = ~_mm_movemask_epi8(plain) & ((1 << N) - 1);
        return bytes;
    }
    template <int N>
    static __m128i Block(const char* u, const __m128i* escaped, int& special) noexcept {
        __m128i v;
        if constexpr (N == 8) {
            v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u));
        } else {
            int32_t four = 0;
            std::memcpy(&four, u, N);
            v = _mm_cvtsi32_si128(four);
        }
        if (escaped != nullptr) v = _mm_or_si128(v, Hits(v, escaped));
        special = _mm_movemask_epi8(v) & ((1 << N) - 1);
        return v;
    }
    template <int N>
    static void StoreLow(uint8_t* d, __m128i bytes) noexcept {
        if constexpr (N == 8) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d), bytes);
        } else {
            const int32_t low = _mm_cvtsi128_si32(bytes);
            std::memcpy(d, &low, N);
        }
    }
    // A short run (2 to 15 units) as two overlapping blocks: when every unit
    // is its own byte, their bytes at d (exactly n of them), true.
    template <int N, class U>
    static bool TwoBlocks(const U* u, int32_t n, uint8_t* d, const __m128i* escaped) noexcept {
        int first = 0;
        int last = 0;
        const __m128i a = Block<N>(u, escaped, first);
        const __m128i b = Block<N>(u + n - N, escaped, last);
        if ((first | last) != 0) return false;
        StoreLow<N>(d, a);
        StoreLow<N>(d + n - N, b);
        return true;
    }
    template <class U>
    static bool ShortRun(const U* u, int32_t n, uint8_t* d, const __m128i* escaped) noexcept {
        if (n >= 8) return TwoBlocks<8>(u, n, d, escaped);
        if (n >= 4) return TwoBlocks<4>(u, n, d, escaped);
        return n >= 2 && TwoBlocks<2>(u, n, d, escaped);
    }
#endif

    // ASCII units as their bytes; each run of other units through the encoder.
    static uint8_t* Encode(const char16_t* units, int32_t n, uint8_t* d) {
#if defined(__SSE2__)
        if (n < 16 && ShortRun(units, n, d, nullptr)) return d + n;
#endif
        int32_t i = 0;
        while (i < n) {
            // Eight ASCII units at a time while they last.
            uint64_t bytes = 0;
            while (n - i >= 8 && AsciiEight(units + i, bytes)) {
                std::memcpy(d, &bytes, sizeof bytes);
                d += 8;
                i += 8;
            }
            if (i == n) break;
            if (units[i] < 0x80) {
                *d++ = static_cast<uint8_t>(units[i++]);
                continue;
            }
            int32_t k = i + 1;
            while (k < n && units[k] >= 0x80) ++k;
            d += NUnicode::EncodeUTF8(units + i, k - i, d);
            i = k;
        }
        return d;
    }

    // A literal's ASCII bytes as they are; from the first other byte on, the
    // encoder's widening and encoding.
    static uint8_t* EncodeLiteral(const char* bytes, int32_t n, uint8_t* d) {
#if defined(__SSE2__)
        if (n < 16 && ShortRun(bytes, n, d, nullptr)) return d + n;
#endif
        int32_t i = 0;
        uint64_t eight = 0;
        while (n - i >= 8 && AsciiEight(bytes + i, eight)) {
            std::memcpy(d + i, &eight, sizeof eight);
            i += 8;
        }
        while (i < n && static_cast<signed char>(bytes[i]) >= 0) {
            d[i] = static_cast<uint8_t>(bytes[i]);
            ++i;
        }
        d += i;
        if (i < n) d += NUnicode::EncodeUTF8(bytes + i, n - i, d);
        return d;
    }

#if defined(__SSE2__)
    // The sixteen units at u as bytes (those of ASCII units exact), and a
    // mask with a bit set for each unit that is not its own byte.
    static __m128i Sixteen(const char16_t* u, const __m128i* escaped, int& special) noexcept {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 8));
        const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
        const __m128i zero = _mm_setzero_si128();
        // 0xFF per ASCII unit.
        const __m128i ascii = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(a, high), zero),
                                              _mm_cmpeq_epi16(_mm_and_si128(b, high), zero));
        const __m128i bytes = _mm_packus_epi16(a, b);
        special = ~_mm_movemask_epi8(_mm_andnot_si128(Hits(bytes, escaped), ascii)) & 0xFFFF;
        return bytes;
    }
    static __m128i Sixteen(const char* u, const __m128i* escaped, int& special) noexcept {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
        special = _mm_movemask_epi8(_mm_or_si128(bytes, Hits(bytes, escaped)));
        return bytes;
    }
    // 0xFF for each byte that is an escaped character.
    static __m128i Hits(__m128i bytes, const __m128i* escaped) noexcept {
        __m128i hits = _mm_cmpeq_epi8(bytes, escaped[0]);
        for (int32_t k = 1; k < NEntityTable::EntryCount; ++k)
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, escaped[k]));
        return hits;
    }
#endif

    // The entity table's escaping and the encoding together.
    template <class U>
    uint8_t* EscapeUnits(const U* units, int32_t n, uint8_t* d) const {
        int32_t i = 0;
        while (i < n) {
#if defined(__SSE2__)
            // A short text or the end of a longer one in two overlapping
            // blocks, when none of it needs more than its own byte.
            if (n - i < 16 && ShortRun(units + i, n - i, d, escaped_)) {
                d += n - i;
                break;
            }
            // Sixteen units at a time up to the first that is not its own
            // byte (the room for a reference per unit covers the store).
            while (n - i >= 16) {
                int special = 0;
                const __m128i bytes = Sixteen(units + i, escaped_, special);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), bytes);
                if (special == 0) {
                    d += 16;
                    i += 16;
                    continue;
                }
                const int plain = __builtin_ctz(static_cast<unsigned>(special));
                d += plain;
                i += plain;
                break;
            }
            if (i == n) break;
#endif
            // Eight units at a time while none needs more than its own byte:
            // the usual case, tested without a branch per unit.
            uint64_t bytes = 0;
            while (n - i >= 8 && AsciiEight(units + i, bytes)) {
                uint32_t all = 1;
                for (int k = 0; k < 8; ++k) all &= plain_[(bytes >> (8 * k)) & 0x7F];
                if (all == 0) break;
                std::memcpy(d, &bytes, sizeof bytes);
                d += 8;
                i += 8;
            }
            if (i == n) break;
            const char16_t c = UnitOf(units[i]);
            if (c < 0x80) {
                const Reference& r = references_[c];
                if (r.length != 0) {
                    std::memcpy(d, r.bytes, sizeof r.bytes);
                    d += r.length;
                } else {
                    *d++ = static_cast<uint8_t>(c);
                }
                ++i;
                continue;
            }
            int32_t k = i + 1;
            while (k < n && UnitOf(units[k]) >= 0x80) ++k;
            d += NUnicode::EncodeUTF8(units + i, k - i, d);
            i = k;
        }
        return d;
    }

    // Room for n more bytes after the gathered ones.
    uint8_t* Room(int64_t n) {
        if (capacity_ - length_ < n) Grow(n);
        return bytes_ + length_;
    }
    // Room for n more bytes after those gathered up to d.
    uint8_t* RoomAt(uint8_t* d, int64_t n) {
        if (bytes_ + capacity_ - d >= n) return d;
        length_ = static_cast<int32_t>(d - bytes_);
        return Room(n);
    }
    void Done(uint8_t* end) {
        length_ = static_cast<int32_t>(end - bytes_);
        if (length_ >= FlushLength) Flush();
    }
    void Grow(int64_t n) {
        Flush();
        if (capacity_ >= n) return;
        int64_t capacity = capacity_ < 2 * FlushLength ? 2 * FlushLength : capacity_;
        while (capacity < n) capacity *= 2;
        if (capacity > 0x7FFFFFFF) NThrowOutOfMemory();
        void* fresh = std::realloc(bytes_, static_cast<size_t>(capacity));
        if (fresh == nullptr) NThrowOutOfMemory();
        bytes_ = static_cast<uint8_t*>(fresh);
        capacity_ = static_cast<int32_t>(capacity);
    }

    NTextStream& stream_;
    Reference references_[128];
    // 1 for the ASCII units that are their own byte.
    uint8_t plain_[128];
#if defined(__SSE2__)
    // Each escaped character in every byte.
    __m128i escaped_[NEntityTable::EntryCount];
#endif
    uint8_t* bytes_ = nullptr;
    int32_t length_ = 0;
    int32_t capacity_ = 0;
};

// Asks for the memory bytes past p ahead of its use (a hint: never faults,
// wherever it points).
[[gnu::always_inline]] inline void XMLSavePrefetch(const void* p, uintptr_t bytes) noexcept {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) + bytes), 0, 3);
}

// A large tree is written from memory far beyond the caches, and the walk
// would wait for each item, pair array and text in turn. Trees are made in
// the order they are written, by code or by the reader, so each of those
// mostly lies in memory after the one before: the memory 16 KB past the
// item and past its first value, where the items about to be written lie,
// is asked for as each item begins (far enough for the memory to arrive in
// time, near enough for it to stay in the cache until used).
[[gnu::always_inline]] inline void XMLSaveFetchAhead(const NXMLItem& item) noexcept {
    constexpr uintptr_t ahead = 16384;
    for (uintptr_t b = 0; b < 384; b += 64) XMLSavePrefetch(&item, ahead + b);
    if (item.AttributeCount() > 0) {
        const NString& value = item.AttributeAt(0).value;
        const void* units = value.Text16() != nullptr ? static_cast<const void*>(value.Text16()) : value.LiteralText();
        XMLSavePrefetch(units, ahead);
        XMLSavePrefetch(units, ahead + 64);
    }
}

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
template <class Writer>
void WriteTreeWith(const NXMLItem& top, NTextStream& stream, const NEntityTable& table, int32_t depth, bool compact) {
    Writer w(stream, table);
    auto tabs = [&](int32_t d) { return compact ? 0 : d; };
    auto lineEnd = [&](int32_t d) { return !compact || d <= 1; };
    NXMLStack<Frame> frames;
    frames.Push({&top, depth, -1});
    // Trees that fit the caches are written without asking for memory
    // ahead, which would only cost them time: it starts after this many
    // items.
    constexpr int32_t fetchAfter = 16384;
    int32_t begun = 0;
    while (!frames.IsEmpty()) {
        Frame& f = frames.Top();
        const NXMLItem& item = *f.item;
        if (f.next < 0) {
            if (begun >= fetchAfter)
                XMLSaveFetchAhead(item);
            else
                ++begun;
            w.CheckName(item);
            if (item.SubItemCount() == 0 && item.text.IsEmpty()) {
                w.OpenTag(item, tabs(f.depth), true, lineEnd(f.depth));
                frames.Pop();
                continue;
            }
            w.OpenTag(item, tabs(f.depth), false, !compact);
            if (!item.text.IsEmpty()) {
                if (compact)
                    w.Escaped(item.text);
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
        w.CloseTag(item, tabs(f.depth), lineEnd(f.depth));
        frames.Pop();
    }
    w.Flush();
}

void WriteTree(const NXMLItem& top, NTextStream& stream, const NEntityTable& table, int32_t depth, bool compact) {
    if (stream.codec == &NEncoding::UTF8())
        WriteTreeWith<Utf8Writer>(top, stream, table, depth, compact);
    else
        WriteTreeWith<UnitWriter>(top, stream, table, depth, compact);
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
