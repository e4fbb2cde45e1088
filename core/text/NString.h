#pragma once
// NString: the text value of the class library.
//
// A string either refers to a static 8-bit text built into the program (a
// "literal": never copied, never written, never freed) or shares a
// reference-counted heap block of UTF-16 code units. Copies share; the first
// write makes the text private (copy on write). A literal's bytes read as
// code units by sign extension (byte 0x80 and up read as 0xFF80 and up);
// built-in 8-bit texts are meant to hold ASCII.
//
// Heap block layout, found from the text pointer alone:
//   int32 capacity (bytes of the whole block, header included)
//   int32 references (atomic)
//   char16_t text[...]   <- the string's text pointer; always 0-terminated
// Block sizes are 2n + 8 bytes for n code units (terminator included),
// rounded up to a power of two.
//
// A text may also sit inside a larger block shared by many texts (an
// NStringArena: a document's values read in one go cost no allocation each).
// Its own 8-byte header then holds, in place of the capacity, the negative
// distance to the shared block's header, whose count covers every such text;
// such a text is never written in place (the first write makes a private
// copy), and the shared block goes with the last text in it.
//
// Thread safety: blocks may be copied, read and released from several
// threads at once; one NString variable is used by one thread at a time.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/NAssert.h"
#include "core/containers/NDataBlock.h"

class NStringList;
class NStringArena;

// One row of the accent-folding table.
struct NAccentFoldPair {
    char16_t character;
    char16_t base;
};
// The accent-folding table: characters from U+00C0 up whose canonical
// decomposition (Unicode 3.2) is two or more characters long, each with the
// first character of its full decomposition; ascending by character.
extern const NAccentFoldPair NAccentFoldTable[];
extern const int32_t NAccentFoldTableCount;

// The one process-wide empty text that every empty literal refers to.
inline constexpr char NStringEmptyText[1] = {0};

class NString {
public:
    // Bit 0 of the flags: the text is a static 8-bit literal.
    static constexpr uint8_t LiteralFlag = 1;
    // Largest count for the comparison family: "the whole texts".
    static constexpr int32_t WholeText = 0x7FFFFFFF;

    // ---- Construction and lifetime -------------------------------------

    // The shared empty text.
    constexpr NString() noexcept : text_(NStringEmptyText), length_(0), flags_(LiteralFlag) {}
    // Refers to a static 8-bit text without copying it; the text must outlive
    // every copy (string literals, static tables). Null gives the empty text.
    // Use CopyText for 8-bit text that is not static.
    NString(const char* literal) noexcept { InitLiteral(literal != nullptr ? literal : NStringEmptyText); }
    // Refers to a static 8-bit text whose length is known (text[length] is
    // 0), as the constructor from a literal does without measuring it.
    static NString Literal(const char* text, int32_t length) noexcept {
        NString s;
        s.text_ = text;
        s.length_ = length;
        return s;
    }
    // Private copy of a 0-terminated UTF-16 text (an empty text too: a
    // private empty block); null gives the shared empty text. UTF-16 text is
    // char16_t throughout, wchar_t only at the Win32 boundary, so this and the
    // one-unit constructor below take char16_t where a Win32 build would take
    // wchar_t.
    NString(const char16_t* text);
    // Private copy of length code units (no terminator needed in the source);
    // null or length <= 0 gives the empty text.
    NString(const char16_t* text, int32_t length);
    // Private text of one code unit; the unit 0 gives a private empty text.
    explicit NString(char16_t c);

    // Shares the other's text (one more reference on a heap block).
    // Also known as NString::CopyTo (the copy made in place).
    NString(const NString& other) noexcept : text_(other.text_), length_(other.length_), flags_(other.flags_) {
        if (!IsLiteral()) AddReference();
    }
    // Takes over the other's text; the other becomes the empty text.
    NString(NString&& other) noexcept : text_(other.text_), length_(other.length_), flags_(other.flags_) {
        other.InitLiteral(NStringEmptyText);
    }
    ~NString() { Release(); }

    NString& operator=(const NString& other) noexcept;
    NString& operator=(NString&& other) noexcept;
    // Drops the old text and refers to the static 8-bit text (null: empty).
    NString& operator=(const char* literal) noexcept;

    // Drops the text and becomes the shared empty text.
    void Clear() noexcept {
        Release();
        InitLiteral(NStringEmptyText);
    }
    // The same as Clear; used on clean-up paths.
    void Dispose() noexcept { Clear(); }

    // Private 16-bit copy of a 0-terminated 8-bit text (bytes sign-extended);
    // null gives the empty text.
    static NString CopyText(const char* text);
    // Run-time library formatting (percent conversions) into an 8192-byte
    // buffer: at most 8191 characters are kept. The result is a private copy.
    static NString Printf(const char* format, ...)
#if defined(__GNUC__) && !defined(__clang__)
        __attribute__((format(gnu_printf, 1, 2)))
#endif
        ;

    // ---- Capacity and appending (each returns *this) --------------------

    // Makes the string private and writable with room for n code units,
    // terminator included. A literal or shared text is copied (cut to n - 1
    // units when shorter); an own block only grows, its length unchanged.
    NString& Reserve(int32_t n);
    // Appends the other text (may be *this).
    NString& Append(const NString& other);
    // Appends one code unit (0 is stored as a unit and ends the text for
    // readers that stop at the terminator; avoid it).
    NString& Append(char16_t c) {
        // The fields are read before the reference count: after its acquiring
        // load the compiler would have to read them again, which puts those
        // reads on the path of every append.
        if (!IsLiteral()) {
            const int32_t length = length_;
            char16_t* p = Buffer();
            if (HasRoomAt(p, length + 2)) {
                // Own block with room: no Reserve round trip.
                p[length] = c;
                p[length + 1] = 0;
                length_ = length + 1;
                return *this;
            }
        }
        return AppendSlow(c);
    }
    // Appends a 0-terminated 8-bit text, bytes sign-extended (null: nothing).
    NString& AppendText(const char* text);
    // Appends a line feed (10).
    NString& AppendLineBreak() { return Append(u'\n'); }
    NString& operator+=(const NString& other) { return Append(other); }
    NString& operator+=(char16_t c) { return Append(c); }

    // ---- New strings ----------------------------------------------------

    friend NString operator+(const NString& a, const NString& b);
    // A literal of the 8-bit text (null: empty) followed by b.
    friend NString operator+(const char* a, const NString& b);

    // count characters from index: a negative index or a count cut to 0 or
    // less gives the empty text; the whole string gives a shared copy.
    NString Mid(int32_t index, int32_t count) const;

    // ---- Reading --------------------------------------------------------

    int32_t Length() const noexcept { return length_; }
    bool IsEmpty() const noexcept { return length_ == 0; }
    bool IsLiteral() const noexcept { return (flags_ & LiteralFlag) != 0; }
    // The code unit at i (0 <= i <= Length(); i == Length() reads the
    // terminator 0). A literal's byte is sign-extended.
    char16_t CharAt(int32_t i) const noexcept {
        return IsLiteral() ? Widen(static_cast<const char*>(text_)[i]) : static_cast<const char16_t*>(text_)[i];
    }
    char16_t operator[](int32_t i) const noexcept { return CharAt(i); }
    // The static 8-bit text of a literal (null for a 16-bit string).
    const char* LiteralText() const noexcept { return IsLiteral() ? static_cast<const char*>(text_) : nullptr; }
    // The 0-terminated UTF-16 text of a 16-bit string (null for a literal).
    const char16_t* Text16() const noexcept { return IsLiteral() ? nullptr : static_cast<const char16_t*>(text_); }
    // Either form, as the flags tell.
    const void* RawText() const noexcept { return text_; }

    // Widening of an 8-bit unit: sign extension, so 0x80..0xFF give 0xFF80..0xFFFF.
    static constexpr char16_t Widen(char c) noexcept {
        return static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c)));
    }

    // ---- Direct writing -------------------------------------------------
    // For code that fills a string in place: Reserve(n) first, then write
    // through Buffer() and end with SetLength.

    // The writable units of an own block. Precondition: Reserve was called
    // since the last copy was taken (the block is private).
    char16_t* Buffer() noexcept { return const_cast<char16_t*>(static_cast<const char16_t*>(text_)); }
    // Sets the length and writes the terminator. Precondition: own block
    // with room for n + 1 units.
    void SetLength(int32_t n) noexcept {
        QD_ASSERT(n >= 0 && !IsLiteral() && HasRoomAt(Buffer(), n + 1), "an own block with room for n + 1 units");
        length_ = n;
        Buffer()[n] = 0;
    }

    // Size in bytes of the heap block (0 for a literal or a text inside a
    // shared block).
    int32_t BlockCapacity() const noexcept { return IsLiteral() || Header()->capacity < 0 ? 0 : Header()->capacity; }
    // References of the heap block (0 for a literal); for a text inside a
    // shared block, those of the shared block.
    int32_t ReferenceCount() const noexcept;

    // ---- Conversions: each returns a holder of a new NDataBlock ----

    // 8-bit form. A literal lends its static bytes (nothing copied); a 16-bit
    // text is converted: units below 192 give their low byte; from 192 up the
    // accent-folded base character's low byte (or the unit's own low byte).
    NDataBlockHolder ToAscii(bool terminate) const;
    // UTF-8 form by the library's one rule (core/text/NUnicode.h): surrogate pairs
    // become 4-byte sequences, unpaired surrogates U+FFFD.
    NDataBlockHolder ToUTF8(bool terminate) const;
    // UTF-16 form. A 16-bit string lends its own block: the result is valid
    // only while this string lives unchanged. A literal is widened into an
    // owned block.
    NDataBlockHolder ToUTF16Data(bool terminate) const;
    // The UTF-16 units (literal bytes sign-extended) copied into an owned
    // block of 2 * (length (+1 with terminator)) bytes.
    static NDataBlockHolder WidenToUTF16Data(const NString& s, bool terminate);
    // The text held in a block of UTF-16 units in memory order: at most
    // size / 2 units (an odd last byte is left out), ending early at a zero
    // unit. A null block gives the empty text.
    static NString FromWideBuffer(const NDataBlock* buffer);

    // ---- Comparison and hashing -----------------------------------------
    // Every comparison folds accents (a unit from 192 up with an entry in the
    // accent-folding table becomes its base character); the NoCase variants
    // also fold A-Z to a-z. The result is the difference of the first
    // differing units (negative, 0 or positive); count limits the units
    // compared (0 or less gives 0); a text that is a prefix of the other is
    // smaller. 8-bit units are sign-extended.

    // Accent folding of one unit (units below 192 are returned unchanged).
    static char16_t FoldAccent(char16_t c) noexcept;

    static int32_t Compare8To8(const char* a, const char* b, int32_t count) noexcept;
    static int32_t Compare8To16(const char* a, const char16_t* b, int32_t count) noexcept;
    static int32_t Compare16To8(const char16_t* a, const char* b, int32_t count) noexcept;
    static int32_t Compare16To16(const char16_t* a, const char16_t* b, int32_t count) noexcept;
    static int32_t CompareNoCase8To8(const char* a, const char* b, int32_t count) noexcept;
    static int32_t CompareNoCase8To16(const char* a, const char16_t* b, int32_t count) noexcept;
    static int32_t CompareNoCase16To8(const char16_t* a, const char* b, int32_t count) noexcept;
    static int32_t CompareNoCase16To16(const char16_t* a, const char16_t* b, int32_t count) noexcept;

    // Compares a from startA with b from startB, up to count units, without
    // regard to case. Starts are clamped into 0..length.
    static int32_t CompareNoCase(const NString& a, int32_t startA, const NString& b, int32_t startB,
                                 int32_t count) noexcept;
    // The same with case kept.
    static int32_t Compare(const NString& a, int32_t startA, const NString& b, int32_t startB, int32_t count) noexcept;
    // Whole texts.
    int32_t CompareNoCase(const NString& other) const noexcept { return CompareNoCase(*this, 0, other, 0, WholeText); }
    int32_t Compare(const NString& other) const noexcept { return Compare(*this, 0, other, 0, WholeText); }

    // Hash for the library's 32-bucket tables (ASCII case ignored; at most
    // 15 units of a short text and 8 units of a long one are sampled).
    uint32_t Hash() const noexcept;

    // Exact equality of the code units (no folding); a literal equals the
    // 16-bit text of its sign-extended bytes.
    friend bool operator==(const NString& a, const NString& b) noexcept;

    // ---- Text operations ------------------------------------------------
    // Every operation that modifies the string first makes it private
    // (Reserve), so a literal or shared text is never written. Searches take
    // literals and 16-bit texts alike. White space here means every code unit
    // from 0 to 32. Out-of-range indexes and counts are clipped; nothing
    // throws (beyond running out of memory).

    // Index of the last c at or before start, or -1. A start below 0 gives -1;
    // a start at or beyond the end searches from the last unit.
    int32_t FindLastChar(char16_t c, int32_t start) const;
    // Index of the first occurrence of needle at or after start, with ASCII
    // case ignored (accents are not folded), or -1. A start beyond the length
    // gives -1, a negative start counts as 0; an empty needle is never found.
    int32_t FindNoCase(const NString& needle, int32_t start = 0) const;

    // Removes count units from index: a negative index, or a count that is 0
    // or less once cut to the end, changes nothing.
    void Remove(int32_t index, int32_t count);
    // Replaces every c with replacement, from the left; a replacement that
    // holds c is not replaced again. Returns the number of replacements.
    int32_t ReplaceChar(char16_t c, const NString& replacement);
    // Replaces every occurrence of needle (found as FindNoCase does) with
    // replacement, searching on after each inserted replacement. An empty
    // needle replaces nothing. Returns the number of replacements.
    int32_t ReplaceNoCase(const NString& needle, const NString& replacement);
    // Makes the text private, then removes its leading white space.
    void TrimLeft();
    // Makes the text private, then removes leading and trailing white space.
    void Trim();

    // Copies with changed case (ASCII letters only; always private).
    NString ToUpperCase() const;
    NString ToLowerCase() const;

    // Splitting: pieces are appended; the list is not emptied first.
    // Leading separators are skipped; then each separator ends a piece, so two
    // adjacent separators give an empty piece; the piece after the last
    // separator is added when it is not empty. ";;a;;b;" gives "a", "", "b";
    // ";;;" nothing.
    void Split(char16_t separator, NStringList& list) const;
    // Separators found as FindNoCase does; the text before each separator is
    // added (empty when the separator stands at the current position, also at
    // the very start); the rest after the last separator when it is not empty.
    // An empty separator adds the whole text (when not empty). ";a" gives "",
    // "a".
    void SplitByText(const NString& separator, NStringList& list) const;

    // result = base + "." + extension.
    static void AppendExtension(NString& result, const NString& base, const NString& extension);

    // ---- Numbers as text (defined in NNumberText.cpp) ---------------------
    // No conversion looks at the process locale: the decimal point is
    // always ".".

    // Digits of value in base (2 to 16; other bases are clamped into that
    // range), upper-case letters above 9. When width (0 to 62, larger taken as
    // 62: NMaxIntegerTextWidth) exceeds the number of digits, fill characters
    // go in front of them. A negative value gets "-" in front of everything,
    // fill included: -5, width 3, fill "0" gives "-005". The most negative
    // value is written in full. With a width this is also the padded form (FormatIntegerPadded).
    static NString FormatInteger(int64_t value, uint8_t base, int8_t width = 0, char16_t fill = u' ');
    // The same for unsigned values (no sign; FormatUnsignedPadded).
    static NString FormatUnsigned(uint64_t value, uint8_t base, int8_t width = 0, char16_t fill = u' ');
    // FormatInteger into result; returns result.
    static NString& FromInteger(NString& result, int64_t value, uint8_t base, int8_t width = 0, char16_t fill = u' ');
    // FormatUnsigned into result; returns result.
    static NString& FromUnsigned(NString& result, uint64_t value, uint8_t base, int8_t width = 0, char16_t fill = u' ');

    // Text of a double. decimals below 10: fixed notation with that many
    // decimals ("%.2f" style: 2.5 with 3 gives "2.500"). decimals 10 to 99:
    // general notation with that many significant digits, trailing zeros
    // dropped and an exponent ("1.23456789012e+12") when the decimal exponent
    // is below -4 or not below the digit count ("%.12g" style). Larger counts
    // are taken as 99. Correctly rounded (ties of exactly representable halves
    // to even). Infinities and NaN give "inf", "-inf", "nan" and "-nan".
    static NString FormatDouble(double value, uint8_t decimals);
    // FormatDouble into result; returns result.
    static NString& FromDouble(NString& result, double value, uint8_t decimals);

    // Value of the integer at the start of the text. A leading "-" negates
    // (and counts as one character used). Base 10 takes the digits 0 to 9;
    // any other base (2 to 16, others clamped) takes 0-9, A-F and a-f as long
    // as the digit is below the base. Overflow wraps silently. No leading
    // white space and no "+" (they end the number at once: 0). When used is
    // given it receives the count of characters taken, sign included.
    int64_t ToInteger(uint8_t base, int32_t* used = nullptr) const;
    // Value of the decimal number at the start of the text: leading white
    // space (tab to carriage return, space), an optional sign, digits with an
    // optional "." and fraction, an optional exponent; "inf", "infinity" and
    // "nan" in any case. The first character that cannot continue the number
    // ends it, and so does any character beyond ASCII: reading the 8-bit
    // copy of the text instead would take the low byte or the folded base of
    // such a character, so that "1\u00E95" (folded to "1e5") or U+0131 (low
    // byte "1") would read as digits, a plainly wrong number. No number gives 0.
    // Values too large give an infinity, values too small a zero of the same
    // sign.
    double ToDouble() const;

    // The 64-bit value as exactly 16 upper-case hexadecimal digits,
    // zero-filled.
    static NString FromPointerHex(uint64_t value);
    // Decimal text of a 16-bit unsigned value, no padding.
    static NString FromUInt16(uint16_t value);

private:
    friend class NStringArena;

    struct BlockHeader {
        int32_t capacity;
        int32_t references;
    };

    static constexpr size_t HeaderSize = sizeof(BlockHeader);
    static_assert(HeaderSize == 8);

    void InitLiteral(const char* literal) noexcept {
        text_ = literal;
        length_ = static_cast<int32_t>(std::strlen(literal));
        flags_ = LiteralFlag;
    }
    BlockHeader* Header() const noexcept {
        return reinterpret_cast<BlockHeader*>(static_cast<char*>(const_cast<void*>(text_)) - HeaderSize);
    }
    // The header that counts the references: the text's own, or for a text
    // inside a shared block that block's.
    static BlockHeader* CountingHeader(BlockHeader* h) noexcept {
        return h->capacity >= 0 ? h : reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(h) + h->capacity);
    }
    void AddReference() const noexcept;
    // True when the block whose text starts at p (not a literal) is own
    // (references 1) and has room for n units.
    static bool HasRoomAt(const char16_t* p, int32_t n) noexcept;
    NString& AppendSlow(char16_t c);
    // Drops this string's reference (nothing for a literal); the fields are left stale.
    void Release() noexcept;
    // A new block for n units (terminator included); capacity stored,
    // references 1. Returns the text pointer.
    static char16_t* AllocateBlock(int32_t n);
    // Takes over a block made by AllocateBlock whose text has the given length.
    static NString Adopt(char16_t* text, int32_t length) noexcept {
        NString s;
        s.text_ = text;
        s.length_ = length;
        s.flags_ = 0;
        return s;
    }
    static int32_t BlockSizeFor(int32_t n);

    const void* text_;
    int32_t length_;
    uint8_t flags_;
};

// ---- Inline reference counting -------------------------------------------

inline void NString::AddReference() const noexcept {
    std::atomic_ref<int32_t>(CountingHeader(Header())->references).fetch_add(1, std::memory_order_relaxed);
}

inline bool NString::HasRoomAt(const char16_t* p, int32_t n) noexcept {
    auto* h = reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(const_cast<char16_t*>(p)) - HeaderSize);
    // A text inside a shared block has a negative capacity here: never room.
    return static_cast<int64_t>(h->capacity) >= 2 * static_cast<int64_t>(n) + static_cast<int64_t>(HeaderSize) &&
           std::atomic_ref<int32_t>(h->references).load(std::memory_order_acquire) == 1;
}

inline void NString::Release() noexcept {
    if (IsLiteral()) return;
    BlockHeader* h = CountingHeader(Header());
    // The holder whose decrement takes the count from 1 to 0 frees the block.
    if (std::atomic_ref<int32_t>(h->references).fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(h);
}
