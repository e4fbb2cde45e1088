#include "core/text/format/NFormatter.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "core/NException.h"
#include "core/text/NString.h"
#include "core/text/format/NTextBuilder.h"

struct NFormatter::Block {
    std::atomic<int32_t> references{1};
    Record records[MaxPlaceholders];
    NString result;
    int32_t count = 0;  // highest placeholder number in the format + 1
    int32_t next = 0;   // number of the placeholder the next Add fills
};

namespace {

[[noreturn]] void ThrowFormatEnd() { NThrowGeneral("Formatting string ends in an argument specification."); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// An optional "-" and decimal digits, from at most maxChars characters at pos;
// no digits give 0. pos moves past what was used.
int32_t ReadNumber(const NString& text, int32_t& pos, int32_t maxChars) {
    const int32_t limit = text.Length() - pos < maxChars ? text.Length() : pos + maxChars;
    bool negative = false;
    if (pos < limit && text[pos] == u'-') {
        negative = true;
        ++pos;
    }
    int32_t value = 0;
    while (pos < limit && IsDigit(text[pos])) value = value * 10 + (text[pos++] - u'0');
    return negative ? -value : value;
}

}  // namespace

int32_t NFormatter::ReadPlaceholder(const NString& format, int32_t start, Specification& spec) {
    spec = Specification();
    int32_t pos = start + 1;
    spec.number = ReadNumber(format, pos, 3);
    for (;;) {
        if (pos >= format.Length()) ThrowFormatEnd();
        switch (format[pos++]) {
        case u'}': return pos;
        case u' ':
            spec.fill = u' ';
            spec.width = static_cast<int8_t>(ReadNumber(format, pos, 2));
            spec.widthGiven = true;
            break;
        case u'0':
            spec.fill = u'0';
            spec.width = static_cast<int8_t>(ReadNumber(format, pos, 2));
            spec.widthGiven = true;
            break;
        case u'+': spec.flags |= PlusFlag; break;
        case u'.':
            spec.precision = static_cast<int8_t>(ReadNumber(format, pos, 2));
            spec.precisionGiven = true;
            break;
        case u'x': spec.flags |= HexadecimalFlag; break;
        default: break;
        }
    }
}

NFormatter::NFormatter(const NString& format) {
    // Held until the format has been parsed; the shared reference count takes over then.
    auto block = std::make_unique<Block>();
    block_ = block.get();
    Parse(format);
    block.release();
}

NFormatter::NFormatter(const NFormatter& other) noexcept : block_(other.block_) {
    block_->references.fetch_add(1, std::memory_order_relaxed);
}

NFormatter& NFormatter::operator=(const NFormatter& other) noexcept {
    other.block_->references.fetch_add(1, std::memory_order_relaxed);
    if (block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    block_ = other.block_;
    return *this;
}

NFormatter::~NFormatter() {
    if (block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
}

void NFormatter::Parse(const NString& format) {
    Block& b = *block_;
    NTextBuilder builder(b.result);
    const int32_t length = format.Length();
    int32_t i = 0;
    while (i < length) {
        const char16_t c = format[i];
        if (c == u'{') {
            if (i + 1 < length && format[i + 1] == u'{') {
                builder.Push(u'{');
                i += 2;
                continue;
            }
            Specification spec;
            i = ReadPlaceholder(format, i, spec);
            if (spec.number < 0 || spec.number >= MaxPlaceholders) continue;
            const int32_t n = spec.number;
            if (b.count < n + 1) b.count = n + 1;
            const int32_t position = b.result.Length() + builder.Pending();
            // A number written twice moves to its last place and keeps what
            // its earlier place set: the order counts on, the flags add up, and
            // width, fill and precision change only where written again.
            Record& r = b.records[n];
            for (int32_t k = 0; k < b.count; ++k) {
                if (k != n && b.records[k].position == position) ++r.order;
            }
            r.position = position;
            r.flags |= spec.flags;
            if (spec.widthGiven) {
                r.width = spec.width;
                r.fill = spec.fill;
            }
            if (spec.precisionGiven) r.precision = spec.precision;
        } else if (c == u'}') {
            // Stands for the character after it; a lone one at the very end is kept.
            builder.Push(i + 1 < length ? format[i + 1] : u'}');
            i += 2;
        } else {
            builder.Push(c);
            ++i;
        }
    }
    builder.Flush();
}

const NFormatter::Record* NFormatter::NextRecord() const {
    const Block& b = *block_;
    if (b.next >= b.count || b.records[b.next].position < 0) return nullptr;
    return &b.records[b.next];
}

NFormatter& NFormatter::Insert(const NString& text) {
    Block& b = *block_;
    if (b.next >= b.count) return *this;  // more arguments than placeholders
    const int32_t k = b.next++;
    const Record& r = b.records[k];
    if (r.position < 0) return *this;  // a number the format does not use
    const int32_t added = text.Length();
    if (added == 0) return *this;

    NString& result = b.result;
    const int32_t length = result.Length();
    const int32_t p = r.position < length ? r.position : length;
    if (static_cast<int64_t>(length) + added + 1 > 0x3FFFFFF0) NThrowOutOfMemory();
    result.Reserve(length + added + 1);
    char16_t* units = result.Buffer();
    std::memmove(units + p + added, units + p, static_cast<size_t>(length - p) * sizeof(char16_t));
    for (int32_t i = 0; i < added; ++i) units[p + i] = text[i];
    result.SetLength(length + added);

    // Later placeholders behind the insertion point move with the text; one at
    // the same point stays in front of it when it was registered there first.
    for (int32_t i = k + 1; i < b.count; ++i) {
        Record& later = b.records[i];
        if (later.position > p || (later.position == p && later.order > r.order)) later.position += added;
    }
    return *this;
}

NFormatter& NFormatter::AddText(const char* text) {
    // Insert copies the units at once, so the caller's text need not be static.
    return Insert(NString(text));
}

NFormatter& NFormatter::AddString(const NString& text) { return Insert(text); }

NFormatter& NFormatter::AddInteger(int64_t value) {
    const Record* r = NextRecord();
    if (r == nullptr) return Insert(NString());
    NString text;
    if ((r->flags & PlusFlag) != 0 && value > 0) text = "+";
    text.Append(NString::FormatInteger(value, (r->flags & HexadecimalFlag) != 0 ? 16 : 10, r->width, r->fill));
    return Insert(text);
}

NFormatter& NFormatter::AddUnsigned(uint64_t value) {
    const Record* r = NextRecord();
    if (r == nullptr) return Insert(NString());
    NString text;
    if ((r->flags & PlusFlag) != 0 && value != 0) text = "+";
    text.Append(NString::FormatUnsigned(value, (r->flags & HexadecimalFlag) != 0 ? 16 : 10, r->width, r->fill));
    return Insert(text);
}

NFormatter& NFormatter::AddDouble(double value) {
    const Record* r = NextRecord();
    if (r == nullptr) return Insert(NString());
    NString text;
    if ((r->flags & PlusFlag) != 0 && value - 1e-20 > 0) text = "+";
    text.Append(NString::FormatDouble(value, static_cast<uint8_t>(r->precision)));
    return Insert(text);
}

NString NFormatter::GetResult() const { return block_->result; }
