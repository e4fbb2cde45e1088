#pragma once
// The markup reader behind NXMLItem::Load (and the rich-text documents):
//   NMLReader  scans text line by line through a text stream's codec and
//              hands out tokens, single special characters and delimited
//              stretches of text;
//   NMLParser  recognises start, end and empty-element tags with their
//              attributes, text, comments, CDATA sections, declarations and
//              processing instructions, decodes entities, and reports
//              elements and text to two virtual handlers.
//
// The format is our own reading of XML, lenient in places (unquoted values,
// elements left open at the end, stray special characters) and strict in
// others (every attribute needs "=", an end tag must name the open element).
// Syntax failures throw NException code 256 with the message
// "Invalid file contents. " followed by the particular reason.
//
// Character classes: codes 0 to 32 are separators; the six characters of
// "<>\"/!=" are special; every other character is a name character.

#include <array>
#include <cstdint>
#include <memory>

#include "core/NObject.h"
#include "core/text/NString.h"
#include "core/text/NStringArena.h"
#include "streams/codecs/NEncoding.h"
#include "streams/xml/NEntityTable.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLPages.h"
#include "streams/xml/NXMLStack.h"

struct NTextStream;

class NMLReader {
public:
    static constexpr uint8_t Separator = 0;
    static constexpr uint8_t Special = 1;
    static constexpr uint8_t NameCharacter = 2;

    // Reads from the text stream (not owned), whose codec may change while
    // reading (an encoding declaration).
    explicit NMLReader(NTextStream* stream);
    ~NMLReader();
    NMLReader(const NMLReader&) = delete;
    NMLReader& operator=(const NMLReader&) = delete;

    // Fills the 256-entry class table.
    void FillClassTable();
    uint8_t ClassOf(char16_t c) const noexcept { return c < 256 ? classes_[c] : NameCharacter; }

    NTextStream* Stream() const noexcept { return stream_; }

    // Reads the rest of the input at once (the text stream's buffered bytes,
    // then its stream to the end) and decodes it as UTF-8, as one long line
    // whose line ends are line feeds. The tokens, words and texts read are
    // those of reading line by line. For a text stream whose codec is UTF-8
    // and of which nothing was read yet.
    //
    // The units are decoded a piece of about pieceBytes bytes at a time, as
    // the reading nears the end of the last piece, into a buffer that drops
    // the units read before: a few pieces' room instead of two bytes for
    // each byte of the input (fresh memory, costly on a first load), and
    // units read from the caches they were just written to. Without a size
    // (0), pieces are a sixteenth of the input, from 32 KB to 512 KB: a
    // piece's decoding starts reading the input's bytes afresh, which costs
    // more the shorter the piece.
    void ReadWholeInput(int32_t pieceBytes = 0);
    // The codec of the lines after the current one (an encoding declaration).
    void SetCodec(const NEncoding::Codec* codec);
    // Set once a line was needed and none was left.
    bool AtEnd() const noexcept { return end_; }

    // Skips separators; at the end of the input the empty text. A special
    // character comes back as a one-character text, not consumed. Otherwise
    // the run of name characters (never past its line's end); a separator
    // ending it is consumed.
    NString ReadToken();
    // Skips separators; a special character is consumed and returned; 0 when
    // a name character comes first (nothing consumed) or at the end.
    char16_t ReadSpecial() {
        if (!SkipSeparators()) return 0;
        const char16_t c = Peek();
        if (ClassOf(c) != Special) return 0;
        ++position_;
        return c;
    }
    // Skips codes 0 to 32; the next character, consumed; 0 at the end.
    char16_t ReadNonBlank();
    // Text up to the delimiter, which is consumed; whitespace runs and line
    // ends become one space (a leading and a trailing one included: the end
    // of a line counts as whitespace like any other). At the end of the
    // input, what was collected.
    NString ReadWords(char16_t delimiter);
    // With no line left at the start: the empty text (end set). Collapse: as
    // ReadWords, but the end of the input fails. Raw: every character up to
    // the delimiter, lines joined without a separator; the end of the input
    // fails. Failure: "No ending delimiter found.".
    NString ReadDelimited(char16_t delimiter, bool collapse);
    // The whitespace-separated words before the terminator (found without
    // regard to ASCII case inside one word), joined by single spaces; the
    // position is left after the terminator. With no line left at the start:
    // the empty text. The end of the input fails: "No ending delimiter found.".
    NString ReadUntilSequence(const NString& terminator);

    // For the tokenizer: skips separators; false at the end of the input.
    bool SkipSeparators() {
        // Most calls find the next character at once.
        if (position_ < line_.Length() && line_.Units()[position_] > 32) return true;
        return SkipSeparatorsOnward();
    }
    // The next character (after SkipSeparators returned true).
    char16_t Peek() const noexcept { return line_.Units()[position_]; }
    void Consume() noexcept { ++position_; }

private:
    // The texts read: names shared, since a document repeats a few names
    // thousands of times and each repetition then costs a reference instead
    // of a text of its own (direct-mapped by a hash of the units; a slot
    // holds the name seen last); values and texts cut from the document's
    // arena.
    class SharedTexts {
    public:
        // The text of the units; names may come from the process's pool of
        // names (as literals), other texts come from the document's arena.
        NString Get(const char16_t* units, int32_t count, bool name);
        // Get for a value.
        NString Value(const char16_t* units, int32_t count) { return arena_.Make(units, count); }
        // Value for units of which 16 can be read (any position of the
        // whole input).
        NString PaddedValue(const char16_t* units, int32_t count) {
            // Values of one ASCII character ("0", "1", flags) are the
            // commonest of all: they cost no text at all.
            if (count == 1 && units[0] - 1u < 127u) return NString::Literal(OneUnitTexts.data() + 2 * units[0], 1);
            return count > 0 && count <= NStringArena::ShortText ? arena_.MakeShort(units, count)
                                                                 : arena_.Make(units, count);
        }
        // Value for units with entity references, decoded (NEntityTable::Decode).
        NString Decoded(const char16_t* units, int32_t count) {
            return arena_.MakeWritten(count,
                                      [&](char16_t* out) { return NEntityTable::DecodeUnits(units, count, out); });
        }

        // Each ASCII character and a terminator.
        static constexpr std::array<char, 256> OneUnitTexts = [] {
            std::array<char, 256> texts{};
            for (int c = 0; c < 128; ++c) texts[2 * c] = static_cast<char>(c);
            return texts;
        }();

        // Longest name looked up (longer ones get texts of their own).
        static constexpr int32_t LongestShared = 24;

    private:
        NStringArena arena_;
        static constexpr int32_t SlotCount = 512;
        // Made when first needed: nearly every name comes from the pool,
        // and a small document should not pay for the slots.
        std::unique_ptr<NString[]> texts_;
    };

    // SkipSeparators past the line's end and through further lines.
    bool SkipSeparatorsOnward();
    // Makes a character available at the position, reading lines as needed;
    // false (and the end flag) when the input is exhausted.
    bool Fill();
    // Appends a space (when asked) and count characters of the line from
    // start to text, in one step and without a temporary text.
    void AppendFromLine(NString& text, bool space, int32_t start, int32_t count) const;

    // The parser reads plain tags straight from the whole input.
    friend class NMLParser;

    // After ReadWholeInput with a codec other than UTF-8 set: the text
    // stream reads on from the bytes after the current line.
    void LeaveWholeInput();
    // The text of a name (count > 0) as ReadToken gives it, through a small
    // cache of the pooled names met. The whole input only.
    NString NameText(const char16_t* units, int32_t count);
    struct NameSlot;
    // NameText for a name the cache did not hold (slot and first as NameText
    // found them).
    NString NewNameText(const char16_t* units, int32_t count, NameSlot& slot, uint64_t first);
    // The end of the run of name characters from start on (the whole input
    // only: it reads the units after the input's end, which are zeros).
    int32_t NameEnd(int32_t start) const noexcept;
    // The first unit from start on above 32, or the input's end (the whole
    // input only, as NameEnd).
    int32_t SeparatorsEnd(int32_t start) const noexcept;
    // NameEnd and SeparatorsEnd looked for first where the run before
    // ended (names and the separators between tags repeat their lengths:
    // reading on then does not wait for the scan, which only confirms it).
    int32_t NameEndAsBefore(int32_t start) noexcept;
    int32_t SeparatorsEndAsBefore(int32_t start) noexcept;
    int32_t nameRun_ = 0;
    int32_t separatorRun_ = 0;
    // The end of the word from start on: the first unit from 0 to 32 or
    // equal to the delimiter or to also (the whole input only, as NameEnd).
    int32_t WordEnd(int32_t start, char16_t delimiter, char16_t also) const noexcept;

    NTextStream* stream_;
    uint8_t classes_[256];
    // Set while the whole input is read (ReadWholeInput): line_ holds its
    // units from origin_ on, as far as they are decoded, and input_ points
    // at its bytes, decoded a piece at a time and read again for a change
    // of codec: in bytes_, or in the memory stream read (which lives
    // through the load).
    bool whole_ = false;
    std::unique_ptr<uint8_t[]> bytes_;
    uint8_t* input_ = nullptr;
    int32_t byteCount_ = 0;
    // The bytes' first piece decoded into line_ (ReadWholeInput).
    void DecodeWholeInput(uint8_t* bytes, int32_t count);
    // Appends the next piece's units to line_ (and the padding); false when
    // all the input was decoded. Every scan of the general reading that
    // meets the end of line_ asks for more before it takes it for the
    // input's end (the plain reading declines a tag that reaches it).
    bool DecodePiece();
    // Between tags, when fewer than AheadUnits are left: drops the units
    // before the position (nothing else refers to them then: the tags read
    // hold copies of what they took) and appends the next piece.
    bool NearDecodedEnd() const noexcept {
        return decodedBytes_ < byteCount_ && line_.Length() - position_ < AheadUnits;
    }
    void DecodeAhead();
    static constexpr int32_t AheadUnits = 2048;
    // As ReadWholeInput was given it, until the input's size chooses it.
    int32_t pieceBytes_ = 0;
    // The input's bytes decoded so far, and where line_ begins in the whole
    // input's units.
    int32_t decodedBytes_ = 0;
    int32_t origin_ = 0;
    // Direct-mapped by the hash; a slot holds the pooled name seen last,
    // with its first four units for a quick comparison and its next eight
    // bytes (zeros after its end) for a comparison in one step. Pooled names live as
    // long as the process, so the slots stay true from one load to the next:
    // a reader of the whole input takes a table kept between readers, and
    // gives it back when it goes.
    struct NameSlot {
        const char* text = nullptr;
        int32_t length = 0;
        uint64_t first = 0;
        uint64_t next = 0;
    };
    static constexpr uint32_t NameSlotCount = 1024;
    struct NameSlots {
        NameSlot slot[NameSlotCount];
    };
    std::unique_ptr<NameSlots> nameSlots_;
    // The current line, as the codec's ReadLineUnits gave it.
    NEncoding::UnitBuffer line_;
    int32_t position_ = 0;
    bool end_ = false;
    // Set once a line was read: until then there is no line end to pass.
    bool lineRead_ = false;
    SharedTexts shared_;
};

// Also known as NMLParser<NAttribute, NList<NAttribute,2>>.
class NMLParser : public NObject {
public:
    NMLParser() = default;
    // Deletes the pairs of a tag that was being read.
    ~NMLParser() override;
    NMLParser(const NMLParser&) = delete;
    NMLParser& operator=(const NMLParser&) = delete;

    // Reads the whole input (or until a handler asks to stop). True when at
    // least one piece of markup was read, false for input without markup.
    bool Parse(NMLReader& reader);

protected:
    // A start tag (end false; the handler may take the pairs out of the
    // list), an end tag, or the end of an empty-element tag (end true).
    // Returns true to stop the parse.
    virtual bool OnElement(const NString& name, NAttributeList& attributes, bool end) = 0;
    // An empty-element tag ("<name/>"): by default its start and its end
    // through OnElement, as two tags would be. True to stop.
    virtual bool OnEmptyElement(const NString& name, NAttributeList& attributes);
    // A piece of text (entities decoded, except in CDATA). True to stop.
    virtual bool OnText(const NString& text) = 0;

    // "Invalid file contents. " followed by the reason; code 256.
    [[noreturn]] static void Fail(const char* reason);
    // Where the document's items and list arrays are made.
    NLibraryInternals::NXMLPages& Pages() noexcept { return pages_; }
    // False when the pairs of the tag being reported came in strictly
    // ascending name order, so that no two of them have equal names.
    bool NamesMayRepeat() const noexcept { return namesMayRepeat_; }
    // For a handler that trims every text it is given (codes 0 to 32 at both
    // ends) and ignores texts of whitespace alone: the usual text between
    // tags, one word without entity references, may then be handed over
    // trimmed, cut straight from the input.
    void SetTextsTrimmed(bool trimmed) noexcept { textsTrimmed_ = trimmed; }

private:
    enum class PlainTag { Declined, Read, Stop };
    // After a less-than sign, on the whole input: a start, end or
    // empty-element tag in its plain form (names, double-quoted values on
    // the same line, no space before "=", a quote, "/>" or the end tag's
    // ">") read and reported as the general reading would. Anything else is
    // declined with the position unchanged and no pair kept.
    PlainTag ReadPlainTag(NMLReader& reader);
    // Adds a pair as the tag's attribute. order: whether the previous pair's
    // name is before this one's (1 or 0), or -1 when not known yet. Returns
    // that order (true for the first pair).
    bool AddAttribute(NString&& name, NString&& value, int order = -1);
    // Room for the tag's next pair (not counted yet).
    void* PairRoom();
    // Moves the tag's pairs to a larger place of their own (the page's room
    // is used up).
    void GrowPairs();
    // a's name is before b's (NString::CompareNoCase); pairs of pooled
    // names are remembered, since every element of a kind repeats them.
    bool Ascending(const NString& a, const NString& b);
    // Ascending for a pair not in the cache (compared, and remembered when
    // both names are pooled).
    bool NewOrder(const NString& a, const NString& b);
    static uint32_t OrderSlotIndex(const char* a, const char* b) noexcept {
        const auto key = reinterpret_cast<uintptr_t>(a) * 31 + reinterpret_cast<uintptr_t>(b);
        return static_cast<uint32_t>((key ^ (key >> 9)) & (OrderSlotCount - 1));
    }
    // Brings the tag's pairs into name order, as if each had been inserted
    // in turn before the first pair whose name is not smaller (so a repeated
    // name's later pair comes first), and hands them to attributes_ in the
    // array they were built in.
    void FinishAttributes();
    // Tags of up to this many pairs are ordered in place.
    static constexpr int32_t ShortTagPairs = 16;
    void DeleteAttributes() noexcept;

    // Declared first, so that it is destroyed last, after the pairs below.
    NLibraryInternals::NXMLPages pages_;
    // The pairs of the tag being read, in the order read, built where they
    // stay: in the room at the end of the current page (pairs_ in that
    // page), or, once a tag outgrows that room, in a block of their own.
    // The pages make no other allocation until the tag ends.
    NAttribute* pairs_ = nullptr;
    int32_t pairCount_ = 0;
    int32_t pairRoom_ = 0;
    bool pairsAlone_ = false;
    // The ended tag's pairs, in name order, for the handler.
    NAttributeList attributes_;
    bool attributesInOrder_ = true;
    bool namesMayRepeat_ = false;
    bool textsTrimmed_ = false;
    struct OrderSlot {
        const char* a = nullptr;
        const char* b = nullptr;
        bool ascending = false;
    };
    static constexpr uint32_t OrderSlotCount = 256;
    // The pooled attribute names of the last plain tags by their place in
    // the tag: elements of a kind follow one another and repeat their names
    // in the same order, so the name at a place is checked against the
    // units first, before the name is scanned and looked up. Each guess is
    // always checked, so a wrong one costs only time. previous and ascending:
    // the name that came before it there, and their order.
    struct RecentName {
        char16_t units[8] = {};
        const char* text = nullptr;
        const char* previous = nullptr;
        int32_t length = 0;
        bool ascending = false;
    };
    static constexpr int32_t RecentNameCount = 8;
    // The attribute layouts of the last plain tags that had pairs, the one
    // used last first: a document's tags of a kind repeat one another up to
    // the values, so a tag is first read against them. A layout holds, for
    // each of its pairs in the order read, the units from the end of what
    // came before (the tag's name or the value before) through the value's
    // opening quote: the separators, the pooled name, "=" and the quote.
    // Units equal to those are read exactly as the general reading reads
    // them, so a layout is always checked, never trusted.
    struct LayoutSlot {
        char16_t units[16];
        int32_t length;
        const char* name;
        int32_t nameLength;
        // Where the value's first quote, line feed or ampersand was in the
        // tag read last with this layout, from the value's start: where it
        // is looked for first, so that reading on does not wait for the
        // value to be scanned (the scan only confirms it).
        int32_t valueLength;
        // The name comes after the one of the slot before (NString::CompareNoCase).
        bool ascending;
    };
    static constexpr int32_t LayoutCount = 4;
    static constexpr int32_t LayoutSlotCount = 8;
    struct TagLayout {
        LayoutSlot slots[LayoutSlotCount];
        int32_t count = 0;
    };
    // What the reading of tags learns of a kind of document: the orders of
    // pairs of pooled names, the names by their place, the layouts. Every
    // entry refers only to pooled names (which live as long as the process)
    // and is used only once the units or the names' addresses showed that it
    // applies, so it stays good from one document to the next: a few sets
    // are kept between parses, each lent to one parse at a time, and a
    // document of a kind read before starts with its layouts known.
    // The sets are made on the heap, which on 32-bit Windows gives only
    // eight-byte alignment: no member asks for more, and the kept units are
    // compared with unaligned loads.
    struct Guesses {
        OrderSlot order[OrderSlotCount];
        RecentName recent[RecentNameCount];
        TagLayout layouts[LayoutCount];
        // The layouts by their last use, the latest first.
        int32_t layoutOrder[LayoutCount] = {0, 1, 2, 3};
    };
    static_assert(alignof(Guesses) <= 8, "any heap block holds a set");
    // A kept set lent to one parse.
    class GuessesLease;
    Guesses* guesses_ = nullptr;
    // Where a pair of the tag being read stands in the input, to make a
    // layout of the tag once it ended.
    struct PairSpan {
        int32_t start;
        int32_t valueStart;
        const char* name;
        int32_t nameLength;
        int32_t valueLength;
        bool ascending;
    };
    // The layout whose first slot the units from p on match, made the one
    // used last; none when no layout matches or fewer than sixteen units
    // are left.
    TagLayout* FindLayout(const char16_t* units, int32_t p, int32_t length);
    // Makes a layout of a tag's first pairs (count at most LayoutSlotCount),
    // in place of the one used longest ago, and makes it the one used last:
    // the first matchedCount pairs as the matched layout's slots, the others
    // from their spans.
    void RememberLayout(const TagLayout* matched, int32_t matchedCount, const char16_t* units, const PairSpan* spans,
                        int32_t count);
};

namespace NLibraryInternals {

// Builds an NXMLItem tree from the parser's reports.
class NXMLParser : public NMLParser {
public:
    explicit NXMLParser(NXMLItem* target) : target_(target) { SetTextsTrimmed(true); }
    // Hands the sub-items of elements still open (input that ends early, or
    // a syntax failure) to their parents, so that the target holds all that
    // was read.
    ~NXMLParser() override;
    NXMLParser(const NXMLParser&) = delete;
    NXMLParser& operator=(const NXMLParser&) = delete;

protected:
    bool OnElement(const NString& name, NAttributeList& attributes, bool end) override;
    // Below the top item, the item is made and linked without opening a
    // level that its end would close at once (most elements of a document
    // are empty); OnElement is not called for it.
    bool OnEmptyElement(const NString& name, NAttributeList& attributes) override;
    bool OnText(const NString& text) override;

private:
    // Makes the item of a start tag below open_, links it to its parent and
    // its previous sibling, and puts it among children_.
    NXMLItem* AddChild(const NString& name);
    // An open element and where its sub-items begin in children_.
    struct Level {
        NXMLItem* item;
        int32_t first;
    };
    // Moves the innermost open element's sub-items into its list, allocated
    // once at its final size, and closes the level.
    void CloseLevel();
    // Appends count elements, moved from elements, to the list; an empty
    // list gets them in an array from the pages, of exactly that size.
    template <class T, class Source>
    void AppendAsArray(NList<T>& into, Source* elements, int32_t count);

    NXMLItem* target_;
    NXMLItem* open_ = nullptr;
    // The sub-items read so far of every open element, the outermost
    // element's first; each is linked to its parent and siblings already.
    // The parser owns them until they are in their parents' lists.
    NXMLStack<NXMLItem*> children_;
    NXMLStack<Level> levels_;
};

}  // namespace NLibraryInternals
