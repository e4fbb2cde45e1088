#include "core/NString.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/NDataBlock.h"
#include "core/NException.h"
#include "core/NUnicode.h"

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
    return std::atomic_ref<int32_t>(Header()->references).load(std::memory_order_acquire);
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
    if (std::atomic_ref<int32_t>(h->references).load(std::memory_order_acquire) >= 2) {
        int32_t keep = length_ < n - 1 ? length_ : n - 1;
        char16_t* p = AllocateBlock(n);
        std::memcpy(p, text_, static_cast<size_t>(keep) * sizeof(char16_t));
        p[keep] = 0;
        text_ = p;
        length_ = keep;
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

NDataBlock* NString::ToAscii(bool terminate) const {
    NDataBlockHolder block(NDataBlock::Create());
    int32_t size = length_ + (terminate ? 1 : 0);
    if (IsLiteral()) {
        block->Borrow(text_, size);
        return block.Release();
    }
    block->Allocate(size);
    const auto* src = static_cast<const char16_t*>(text_);
    for (int32_t i = 0; i < length_; ++i) {
        char16_t c = src[i];
        if (c >= 192) c = FoldAccent(c);
        block->data[i] = static_cast<uint8_t>(c & 0xFF);
    }
    if (terminate) block->data[length_] = 0;
    return block.Release();
}

NDataBlock* NString::ToUTF8(bool terminate) const {
    NDataBlockHolder block(NDataBlock::Create());
    // At most 3 bytes per unit (a pair gives 4 for 2 units), plus the terminator.
    block->Allocate(CheckedLength(3 * static_cast<int64_t>(length_) + 1));
    uint8_t* out = block->data;
    int32_t written = IsLiteral() ? NUnicode::EncodeUTF8(static_cast<const char*>(text_), length_, out)
                                  : NUnicode::EncodeUTF8(static_cast<const char16_t*>(text_), length_, out);
    if (terminate) out[written++] = 0;
    block->Resize(written);
    return block.Release();
}

NDataBlock* NString::ToUTF16Data(bool terminate) const {
    if (IsLiteral()) return WidenToUTF16Data(*this, terminate);
    NDataBlockHolder block(NDataBlock::Create());
    block->Borrow(text_, 2 * (length_ + (terminate ? 1 : 0)));
    return block.Release();
}

NDataBlock* NString::WidenToUTF16Data(const NString& s, bool terminate) {
    NDataBlockHolder block(NDataBlock::Create());
    int32_t units = s.length_ + (terminate ? 1 : 0);
    block->Allocate(CheckedLength(2 * static_cast<int64_t>(units)));
    auto* out = reinterpret_cast<char16_t*>(block->data);
    if (s.IsLiteral())
        WidenInto(out, static_cast<const char*>(s.text_), s.length_);
    else if (s.length_ > 0)  // an empty block has no bytes to copy into
        std::memcpy(out, s.text_, static_cast<size_t>(s.length_) * sizeof(char16_t));
    if (terminate) out[s.length_] = 0;
    return block.Release();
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
