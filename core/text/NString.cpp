#include "core/text/NString.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/containers/NDataBlock.h"
#include "core/NFailure.h"
#include "core/containers/NSortedSearch.h"
#include "core/text/NStringList.h"
#include "core/text/NUnicode.h"

namespace {

void WidenInto(char16_t* dst, const char* src, int32_t count) noexcept {
    for (int32_t i = 0; i < count; ++i) dst[i] = NString::Widen(src[i]);
}

int32_t CheckedLength(int64_t n) {
    // Block sizes are kept in 32 bits; a text this long cannot get a block.
    if (n > 0x3FFFFFF0) NThrowOutOfMemory();
    return static_cast<int32_t>(n);
}

}  // namespace

// ---- Blocks -------------------------------------------------------------

int32_t NString::BlockSizeFor(int32_t n) {
    int64_t v = 2 * static_cast<int64_t>(n) + static_cast<int64_t>(HeaderSize);
    if (v > 0x40000000) NThrowOutOfMemory();
    uint32_t u = static_cast<uint32_t>(v);
    if (u > 2) {
        // Next power of two; a power of two is kept.
        u -= 1;
        u |= u >> 1;
        u |= u >> 2;
        u |= u >> 4;
        u |= u >> 8;
        u |= u >> 16;
        u += 1;
    }
    return static_cast<int32_t>(u);
}

char16_t* NString::AllocateBlock(int32_t n) {
    // A block always has room for at least the terminator.
    if (n < 1) n = 1;
    int32_t size = BlockSizeFor(n);
    auto* h = static_cast<BlockHeader*>(std::malloc(static_cast<size_t>(size)));
    if (h == nullptr) NThrowOutOfMemory();
    h->capacity = size;
    h->references = 1;
    return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(h) + HeaderSize);
}

int32_t NString::ReferenceCount() const noexcept {
    if (IsLiteral()) return 0;
    return std::atomic_ref<int32_t>(CountingHeader(Header())->references).load(std::memory_order_acquire);
}

// ---- Construction -------------------------------------------------------

NString::NString(const char16_t* text) : NString() {
    if (text == nullptr) return;
    // A copy even when empty: only a null pointer gives the shared empty text.
    const int32_t n = CheckedLength(static_cast<int64_t>(std::char_traits<char16_t>::length(text)));
    char16_t* p = AllocateBlock(n + 1);
    std::memcpy(p, text, static_cast<size_t>(n + 1) * sizeof(char16_t));
    text_ = p;
    length_ = n;
    flags_ = 0;
}

NString::NString(const char16_t* text, int32_t length) : NString() {
    if (text == nullptr || length <= 0) return;
    char16_t* p = AllocateBlock(length + 1);
    std::memcpy(p, text, static_cast<size_t>(length) * sizeof(char16_t));
    p[length] = 0;
    text_ = p;
    length_ = length;
    flags_ = 0;
}

NString::NString(char16_t c) : NString() {
    char16_t* p = AllocateBlock(c != 0 ? 2 : 1);
    p[0] = c;
    p[1] = 0;
    text_ = p;
    length_ = c != 0 ? 1 : 0;
    flags_ = 0;
}

NString& NString::operator=(const NString& other) noexcept {
    if (this == &other) return *this;
    // Take the new reference before dropping the old one: both may share a block.
    if (!other.IsLiteral()) other.AddReference();
    Release();
    text_ = other.text_;
    length_ = other.length_;
    flags_ = other.flags_;
    return *this;
}

NString& NString::operator=(NString&& other) noexcept {
    if (this == &other) return *this;
    Release();
    text_ = other.text_;
    length_ = other.length_;
    flags_ = other.flags_;
    other.InitLiteral(NStringEmptyText);
    return *this;
}

NString& NString::operator=(const char* literal) noexcept {
    Release();
    InitLiteral(literal != nullptr ? literal : NStringEmptyText);
    return *this;
}

NString NString::CopyText(const char* text) {
    if (text == nullptr) return NString();
    int32_t n = CheckedLength(static_cast<int64_t>(std::strlen(text)));
    char16_t* p = AllocateBlock(n + 1);
    WidenInto(p, text, n);
    p[n] = 0;
    return Adopt(p, n);
}

NString NString::Printf(const char* format, ...) {
    if (format == nullptr) return NString();
    char buffer[8192];
    buffer[0] = 0;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    buffer[sizeof buffer - 1] = 0;
    return CopyText(buffer);
}

// ---- Capacity and appending ---------------------------------------------

NString& NString::Reserve(int32_t n) {
    // Room for the terminator at least; a smaller request would overrun the block.
    if (n < 1) n = 1;
    if (IsLiteral()) {
        int32_t keep = length_ < n - 1 ? length_ : n - 1;
        char16_t* p = AllocateBlock(n);
        WidenInto(p, static_cast<const char*>(text_), keep);
        p[keep] = 0;
        text_ = p;
        length_ = keep;
        flags_ = 0;
        return *this;
    }
    BlockHeader* h = Header();
    // A text inside a shared block is copied out like a shared one.
    if (h->capacity < 0 || std::atomic_ref<int32_t>(h->references).load(std::memory_order_acquire) >= 2) {
        int32_t keep = length_ < n - 1 ? length_ : n - 1;
        char16_t* p = AllocateBlock(n);
        std::memcpy(p, text_, static_cast<size_t>(keep) * sizeof(char16_t));
        p[keep] = 0;
        text_ = p;
        length_ = keep;
        h = CountingHeader(h);
        if (std::atomic_ref<int32_t>(h->references).fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(h);
        return *this;
    }
    int32_t size = BlockSizeFor(n);
    if (h->capacity < size) {
        auto* grown = static_cast<BlockHeader*>(std::realloc(h, static_cast<size_t>(size)));
        if (grown == nullptr) NThrowOutOfMemory();
        grown->capacity = size;
        text_ = reinterpret_cast<char*>(grown) + HeaderSize;
    }
    return *this;
}

NString& NString::Append(const NString& other) {
    // other may be *this: take its length now and its text after Reserve.
    int32_t addLength = other.length_;
    int32_t total = CheckedLength(static_cast<int64_t>(length_) + addLength);
    Reserve(total + 1);
    char16_t* dst = Buffer() + length_;
    if (other.IsLiteral())
        WidenInto(dst, static_cast<const char*>(other.text_), addLength);
    else
        std::memcpy(dst, other.text_, static_cast<size_t>(addLength) * sizeof(char16_t));
    SetLength(total);
    return *this;
}

NString& NString::AppendSlow(char16_t c) {
    int32_t total = CheckedLength(static_cast<int64_t>(length_) + 1);
    Reserve(total + 1);
    Buffer()[length_] = c;
    SetLength(total);
    return *this;
}

NString& NString::AppendText(const char* text) {
    if (text == nullptr) return *this;
    int32_t addLength = CheckedLength(static_cast<int64_t>(std::strlen(text)));
    int32_t total = CheckedLength(static_cast<int64_t>(length_) + addLength);
    Reserve(total + 1);
    WidenInto(Buffer() + length_, text, addLength);
    SetLength(total);
    return *this;
}

NString operator+(const NString& a, const NString& b) {
    NString result(a);
    result.Append(b);
    return result;
}

NString operator+(const char* a, const NString& b) {
    NString result(a);
    result.Append(b);
    return result;
}

NString NString::Mid(int32_t index, int32_t count) const {
    if (index < 0) return NString();
    int64_t available = static_cast<int64_t>(length_) - index;
    if (count > available) count = static_cast<int32_t>(available);
    if (count <= 0) return NString();
    if (index == 0 && count == length_) return *this;
    char16_t* p = AllocateBlock(count + 1);
    if (IsLiteral())
        WidenInto(p, static_cast<const char*>(text_) + index, count);
    else
        std::memcpy(p, static_cast<const char16_t*>(text_) + index, static_cast<size_t>(count) * sizeof(char16_t));
    p[count] = 0;
    return Adopt(p, count);
}

bool operator==(const NString& a, const NString& b) noexcept {
    if (a.length_ != b.length_) return false;
    if (a.text_ == b.text_ && a.flags_ == b.flags_) return true;
    if (a.IsLiteral() == b.IsLiteral()) {
        size_t unit = a.IsLiteral() ? 1 : sizeof(char16_t);
        return std::memcmp(a.text_, b.text_, static_cast<size_t>(a.length_) * unit) == 0;
    }
    for (int32_t i = 0; i < a.length_; ++i)
        if (a.CharAt(i) != b.CharAt(i)) return false;
    return true;
}

// ---- Conversions --------------------------------------------------------

NDataBlockHolder NString::ToAscii(bool terminate) const {
    NDataBlockHolder block(NDataBlock::Create());
    int32_t size = length_ + (terminate ? 1 : 0);
    if (IsLiteral()) {
        block->Borrow(text_, size);
        return block;
    }
    block->Allocate(size);
    const auto* src = static_cast<const char16_t*>(text_);
    for (int32_t i = 0; i < length_; ++i) {
        char16_t c = src[i];
        if (c >= 192) c = FoldAccent(c);
        block->data[i] = static_cast<uint8_t>(c & 0xFF);
    }
    if (terminate) block->data[length_] = 0;
    return block;
}

NDataBlockHolder NString::ToUTF8(bool terminate) const {
    NDataBlockHolder block(NDataBlock::Create());
    // At most 3 bytes per unit (a pair gives 4 for 2 units), plus the terminator.
    block->Allocate(CheckedLength(3 * static_cast<int64_t>(length_) + 1));
    uint8_t* out = block->data;
    int32_t written = IsLiteral() ? NUnicode::EncodeUTF8(static_cast<const char*>(text_), length_, out)
                                  : NUnicode::EncodeUTF8(static_cast<const char16_t*>(text_), length_, out);
    if (terminate) out[written++] = 0;
    block->Resize(written);
    return block;
}

NDataBlockHolder NString::ToUTF16Data(bool terminate) const {
    if (IsLiteral()) return WidenToUTF16Data(*this, terminate);
    NDataBlockHolder block(NDataBlock::Create());
    block->Borrow(text_, 2 * (length_ + (terminate ? 1 : 0)));
    return block;
}

NDataBlockHolder NString::WidenToUTF16Data(const NString& s, bool terminate) {
    NDataBlockHolder block(NDataBlock::Create());
    int32_t units = s.length_ + (terminate ? 1 : 0);
    block->Allocate(CheckedLength(2 * static_cast<int64_t>(units)));
    auto* out = reinterpret_cast<char16_t*>(block->data);
    if (s.IsLiteral())
        WidenInto(out, static_cast<const char*>(s.text_), s.length_);
    else if (s.length_ > 0)  // an empty block has no bytes to copy into
        std::memcpy(out, s.text_, static_cast<size_t>(s.length_) * sizeof(char16_t));
    if (terminate) out[s.length_] = 0;
    return block;
}

NString NString::FromWideBuffer(const NDataBlock* buffer) {
    if (buffer == nullptr || buffer->data == nullptr) return NString();
    const int32_t limit = buffer->size / 2;
    const uint8_t* bytes = buffer->data;
    int32_t n = 0;
    // The bytes need not be aligned for 16-bit reads.
    for (char16_t unit; n < limit; ++n) {
        std::memcpy(&unit, bytes + 2 * static_cast<size_t>(n), sizeof unit);
        if (unit == 0) break;
    }
    NString text;
    if (n == 0) return text;
    text.Reserve(n + 1);
    std::memcpy(text.Buffer(), bytes, static_cast<size_t>(n) * sizeof(char16_t));
    text.SetLength(n);
    return text;
}

// ---- Accent folding, comparison and hash -------------------------------------

// Defined constexpr so that its order is checked while compiling.
extern constexpr NAccentFoldPair NAccentFoldTable[] = {
#include "core/text/tools/NAccentFoldTable.inc"
};

namespace {

constexpr const NAccentFoldPair* kTable = NAccentFoldTable;
constexpr int32_t kTableCount = static_cast<int32_t>(sizeof NAccentFoldTable / sizeof NAccentFoldTable[0]);

constexpr bool IsAscending() {
    for (int32_t i = 1; i < kTableCount; ++i)
        if (kTable[i - 1].character >= kTable[i].character) return false;
    return true;
}
static_assert(kTableCount == 988);
static_assert(IsAscending(), "the folding table is searched by bisection");

inline char16_t Fold(char16_t c) noexcept {
    if (c < 192) return c;
    const int32_t at = NFindSorted(kTable, kTableCount, 0, kTableCount - 1,
                                   [c](const NAccentFoldPair& pair) { return pair.character - c; });
    return at >= 0 ? kTable[at].base : c;
}

inline char16_t Unit(char c) noexcept { return NString::Widen(c); }
inline char16_t Unit(char16_t c) noexcept { return c; }

template <bool NoCase, class A, class B>
int32_t CompareUnits(const A* a, const B* b, int32_t count) noexcept {
    while (count > 0) {
        char16_t ca = Unit(*a);
        char16_t cb = Unit(*b);
        if (ca == cb) {
            // Equal units stay equal after folding: no table access.
            --count;
            if (ca == 0) return 0;
            ++a;
            ++b;
            continue;
        }
        ca = Fold(ca);
        cb = Fold(cb);
        if constexpr (NoCase) {
            if (ca >= 65 && ca <= 90) ca = static_cast<char16_t>(ca + 32);
            if (cb >= 65 && cb <= 90) cb = static_cast<char16_t>(cb + 32);
        }
        if (ca != cb) return static_cast<int32_t>(ca) - static_cast<int32_t>(cb);
        --count;
        if (ca == 0) return 0;  // both texts ended together
        ++a;
        ++b;
    }
    return 0;
}

template <bool NoCase>
int32_t CompareStrings(const NString& a, int32_t startA, const NString& b, int32_t startB, int32_t count) noexcept {
    // A start outside the text reads nothing past its terminator.
    startA = startA < 0 ? 0 : (startA > a.Length() ? a.Length() : startA);
    startB = startB < 0 ? 0 : (startB > b.Length() ? b.Length() : startB);
    if (a.IsLiteral()) {
        if (b.IsLiteral()) return CompareUnits<NoCase>(a.LiteralText() + startA, b.LiteralText() + startB, count);
        return CompareUnits<NoCase>(a.LiteralText() + startA, b.Text16() + startB, count);
    }
    if (b.IsLiteral()) return CompareUnits<NoCase>(a.Text16() + startA, b.LiteralText() + startB, count);
    return CompareUnits<NoCase>(a.Text16() + startA, b.Text16() + startB, count);
}

// One sampled unit of the hash: A-Z folded, the low byte as a signed value.
inline uint32_t HashUnit(char16_t c) noexcept {
    if (c >= 65 && c <= 90) c = static_cast<char16_t>(c + 32);
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(static_cast<uint8_t>(c & 0xFF))));
}

}  // namespace

const int32_t NAccentFoldTableCount = kTableCount;

char16_t NString::FoldAccent(char16_t c) noexcept { return Fold(c); }

int32_t NString::Compare8To8(const char* a, const char* b, int32_t count) noexcept {
    return CompareUnits<false>(a, b, count);
}
int32_t NString::Compare8To16(const char* a, const char16_t* b, int32_t count) noexcept {
    return CompareUnits<false>(a, b, count);
}
int32_t NString::Compare16To8(const char16_t* a, const char* b, int32_t count) noexcept {
    return CompareUnits<false>(a, b, count);
}
int32_t NString::Compare16To16(const char16_t* a, const char16_t* b, int32_t count) noexcept {
    return CompareUnits<false>(a, b, count);
}
int32_t NString::CompareNoCase8To8(const char* a, const char* b, int32_t count) noexcept {
    return CompareUnits<true>(a, b, count);
}
int32_t NString::CompareNoCase8To16(const char* a, const char16_t* b, int32_t count) noexcept {
    return CompareUnits<true>(a, b, count);
}
int32_t NString::CompareNoCase16To8(const char16_t* a, const char* b, int32_t count) noexcept {
    return CompareUnits<true>(a, b, count);
}
int32_t NString::CompareNoCase16To16(const char16_t* a, const char16_t* b, int32_t count) noexcept {
    return CompareUnits<true>(a, b, count);
}

int32_t NString::CompareNoCase(const NString& a, int32_t startA, const NString& b, int32_t startB,
                               int32_t count) noexcept {
    return CompareStrings<true>(a, startA, b, startB, count);
}

int32_t NString::Compare(const NString& a, int32_t startA, const NString& b, int32_t startB, int32_t count) noexcept {
    return CompareStrings<false>(a, startA, b, startB, count);
}

uint32_t NString::Hash() const noexcept {
    uint32_t hash = 0;
    if (length_ < 16) {
        for (int32_t i = 0; i < length_; ++i) hash ^= HashUnit(CharAt(i)) << i;
    } else {
        int32_t samples = length_ / 4 < 8 ? length_ / 4 : 8;
        for (int32_t k = 0; k < samples; ++k) hash ^= HashUnit(CharAt(4 * k)) << (4 * k);
    }
    return hash;
}

// ---- Searching, editing and splitting ---------------------------------------

namespace {

bool IsWhite(char16_t c) { return c <= 32; }

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Makes text private and writable without changing it.
char16_t* MakePrivate(NString& text) {
    text.Reserve(text.Length() + 1);
    return text.Buffer();
}

template <class Map>
NString MapCopy(const NString& text, Map map) {
    NString copy(text);
    char16_t* units = MakePrivate(copy);
    const int32_t length = copy.Length();
    for (int32_t i = 0; i < length; ++i) units[i] = map(units[i]);
    return copy;
}

// Appends units [from, to) of source to target, which must be private.
void AppendRange(NString& target, const NString& source, int32_t from, int32_t to) {
    const int32_t count = to - from;
    if (count <= 0) return;
    const int32_t length = target.Length();
    target.Reserve(length + count + 1);
    char16_t* units = target.Buffer();
    for (int32_t i = 0; i < count; ++i) units[length + i] = source[from + i];
    target.SetLength(length + count);
}

}  // namespace

int32_t NString::FindLastChar(char16_t c, int32_t start) const {
    if (start < 0) return -1;
    if (start >= Length()) start = Length() - 1;
    for (int32_t i = start; i >= 0; --i) {
        if (CharAt(i) == c) return i;
    }
    return -1;
}

namespace {

// FindNoCase with the needle already in lower case (a private 16-bit text), so
// that loops over many occurrences turn it to lower case once.
int32_t FindLowered(const NString& text, const NString& lower, int32_t start) {
    const int32_t length = text.Length();
    if (start > length) return -1;
    if (start < 0) start = 0;
    const int32_t needleLength = lower.Length();
    if (needleLength == 0) return -1;
    const char16_t* n = lower.Text16();
    for (int32_t i = start; i <= length - needleLength; ++i) {
        int32_t k = 0;
        while (k < needleLength && LowerAscii(text[i + k]) == n[k]) ++k;
        if (k == needleLength) return i;
    }
    return -1;
}

}  // namespace

int32_t NString::FindNoCase(const NString& needle, int32_t start) const {
    if (start > Length()) return -1;
    const NString lower = needle.ToLowerCase();
    return FindLowered(*this, lower, start);
}

void NString::Remove(int32_t index, int32_t count) {
    if (index < 0) return;
    const int32_t length = Length();
    if (count > length - index) count = length - index;
    if (count <= 0) return;
    char16_t* units = MakePrivate(*this);
    // The tail with its terminator moves left.
    std::memmove(units + index, units + index + count,
                 static_cast<size_t>(length - index - count + 1) * sizeof(char16_t));
    SetLength(length - count);
}

int32_t NString::ReplaceChar(char16_t c, const NString& replacement) {
    // Replacing from the left and searching on after each replacement is the
    // same as replacing every c of the original text: build that text once.
    const NString& text = *this;
    const int32_t length = text.Length();
    int32_t count = 0;
    NString result;
    int32_t copied = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] != c) continue;
        if (count == 0) result.Reserve(length + replacement.Length() + 1);
        AppendRange(result, text, copied, i);
        AppendRange(result, replacement, 0, replacement.Length());
        copied = i + 1;
        ++count;
    }
    if (count == 0) return 0;
    AppendRange(result, text, copied, length);
    // Every replacement may have been empty: the result is still a private text.
    MakePrivate(result);
    *this = result;
    return count;
}

int32_t NString::ReplaceNoCase(const NString& needle, const NString& replacement) {
    const int32_t needleLength = needle.Length();
    if (needleLength == 0) return 0;
    const NString& text = *this;
    const int32_t length = text.Length();
    int32_t count = 0;
    NString result;
    int32_t copied = 0;
    const NString lower = needle.ToLowerCase();
    for (int32_t found = FindLowered(text, lower, 0); found >= 0; found = FindLowered(text, lower, copied)) {
        if (count == 0) result.Reserve(length + 1);
        AppendRange(result, text, copied, found);
        AppendRange(result, replacement, 0, replacement.Length());
        copied = found + needleLength;
        ++count;
    }
    if (count == 0) return 0;
    AppendRange(result, text, copied, length);
    MakePrivate(result);
    *this = result;
    return count;
}

void NString::TrimLeft() {
    char16_t* units = MakePrivate(*this);
    const int32_t length = Length();
    int32_t start = 0;
    while (start < length && IsWhite(units[start])) ++start;
    if (start > 0) {
        std::memmove(units, units + start, static_cast<size_t>(length - start) * sizeof(char16_t));
        SetLength(length - start);
    }
}

void NString::Trim() {
    TrimLeft();
    char16_t* units = Buffer();
    int32_t length = Length();
    while (length > 0 && IsWhite(units[length - 1])) --length;
    SetLength(length);
}

NString NString::ToUpperCase() const { return MapCopy(*this, UpperAscii); }

NString NString::ToLowerCase() const { return MapCopy(*this, LowerAscii); }

void NString::Split(char16_t separator, NStringList& list) const {
    const NString& text = *this;
    const int32_t length = text.Length();
    int32_t start = 0;
    while (start < length && text[start] == separator) ++start;
    while (start < length) {
        int32_t end = start;
        while (end < length && text[end] != separator) ++end;
        if (end == length) {
            list.Add(text.Mid(start, length - start));
            return;
        }
        list.Add(end == start ? NString() : text.Mid(start, end - start));
        start = end + 1;
    }
}

void NString::SplitByText(const NString& separator, NStringList& list) const {
    const NString& text = *this;
    const int32_t length = text.Length();
    if (separator.Length() == 0) {
        if (length > 0) list.Add(text);
        return;
    }
    int32_t start = 0;
    const NString lower = separator.ToLowerCase();
    for (;;) {
        const int32_t found = FindLowered(text, lower, start);
        if (found < 0) {
            if (start < length) list.Add(text.Mid(start, length - start));
            return;
        }
        list.Add(text.Mid(start, found - start));
        start = found + separator.Length();
    }
}

void NString::AppendExtension(NString& result, const NString& base, const NString& extension) {
    NString joined(base);
    joined.Append(u'.');
    joined.Append(extension);
    result = joined;
}
