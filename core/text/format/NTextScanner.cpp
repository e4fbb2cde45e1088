#include "core/text/format/NTextScanner.h"

#include <atomic>
#include <memory>

#include "core/text/format/NFormatter.h"

struct NTextScanner::Block {
    std::atomic<int32_t> references{1};
    Argument arguments[MaxArguments];
    NString input;
    int32_t matched = 0;  // placeholders matched
    int32_t highest = 0;  // highest placeholder number matched + 1
    int32_t next = 0;     // number of the argument the next read takes
};

namespace {

bool IsScanBlank(char16_t c) { return c <= 32; }

}  // namespace

NTextScanner::NTextScanner(const NString& format, const NString& input) {
    // Held until the scan has succeeded; the shared reference count takes over then.
    auto block = std::make_unique<Block>();
    block->input = input;
    block_ = block.get();
    Scan(format);
    block.release();
}

NTextScanner::NTextScanner(const NTextScanner& other) noexcept : block_(other.block_) {
    block_->references.fetch_add(1, std::memory_order_relaxed);
}

NTextScanner& NTextScanner::operator=(const NTextScanner& other) noexcept {
    other.block_->references.fetch_add(1, std::memory_order_relaxed);
    if (block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    block_ = other.block_;
    return *this;
}

NTextScanner::~NTextScanner() {
    if (block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
}

void NTextScanner::Scan(const NString& format) {
    Block& b = *block_;
    const NString& input = b.input;
    const int32_t formatLength = format.Length();
    const int32_t inputLength = input.Length();
    int32_t f = 0;
    int32_t i = 0;
    // An ended input stops the scan before the next format character.
    while (f < formatLength && i < inputLength) {
        char16_t c = format[f];
        if (c == u'{') {
            if (f + 1 < formatLength && format[f + 1] == u'{') {
                if (input[i] != u'{') return;
                ++i;
                f += 2;
                continue;
            }
            NFormatter::Specification spec;
            f = NFormatter::ReadPlaceholder(format, f, spec);
            int32_t end = i;
            if (f < formatLength && !IsScanBlank(format[f])) {
                const char16_t delimiter = format[f];
                while (end < inputLength && input[end] != delimiter) ++end;
            } else {
                while (end < inputLength && !IsScanBlank(input[end])) ++end;
            }
            if (spec.number >= 0 && spec.number < MaxArguments) {
                Argument& argument = b.arguments[spec.number];
                argument.text = input.Mid(i, end - i);
                argument.flags = spec.flags;
                ++b.matched;
                if (b.highest < spec.number + 1) b.highest = spec.number + 1;
            }
            i = end;
            continue;
        }
        if (c == u'}') {
            // Stands for the character after it; a lone one at the very end is itself.
            if (f + 1 < formatLength) c = format[++f];
        }
        if (!IsScanBlank(c)) {
            if (input[i] != c) return;
            ++i;
            ++f;
            continue;
        }
        if (!IsScanBlank(input[i])) return;
        while (f < formatLength && IsScanBlank(format[f])) ++f;
        while (i < inputLength && IsScanBlank(input[i])) ++i;
    }
}

bool NTextScanner::ReadNext(uint64_t& value, int32_t& used) {
    Block& b = *block_;
    if (b.next >= b.matched) return false;
    const Argument& argument = b.arguments[b.next];
    const NString& text = argument.text;
    const bool hexadecimal = (argument.flags & NFormatter::HexadecimalFlag) != 0;
    const int32_t length = text.Length();
    int32_t i = 0;
    bool negative = false;
    if (length > 0 && text[0] == u'-') {
        negative = true;
        i = 1;
    }
    uint64_t v = 0;
    for (; i < length; ++i) {
        const char16_t c = text[i];
        uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = static_cast<uint32_t>(c - u'0');
        else if (hexadecimal && c >= u'A' && c <= u'F')
            digit = static_cast<uint32_t>(c - u'A' + 10);
        else if (hexadecimal && c >= u'a' && c <= u'f')
            digit = static_cast<uint32_t>(c - u'a' + 10);
        else
            break;
        v = v * (hexadecimal ? 16 : 10) + digit;
    }
    value = negative ? 0 - v : v;
    used = i;
    return true;
}

NTextScanner& NTextScanner::ReadInt64(int64_t& result) {
    uint64_t value;
    int32_t used;
    if (!ReadNext(value, used)) return *this;
    result = static_cast<int64_t>(value);
    ++block_->next;
    return *this;
}

template <class T>
NTextScanner& NTextScanner::ReadNarrow(T& result) {
    uint64_t value;
    int32_t used;
    if (!ReadNext(value, used)) return *this;
    // Arithmetic modulo 2^64 truncated to the width equals arithmetic in the width.
    result = static_cast<T>(value);
    Block& b = *block_;
    if (used == 0)
        b.matched = b.next;
    else
        ++b.next;
    return *this;
}

NTextScanner& NTextScanner::ReadInt32(int32_t& result) { return ReadNarrow(result); }

NTextScanner& NTextScanner::ReadInt16(int16_t& result) { return ReadNarrow(result); }

NTextScanner& NTextScanner::ReadUInt8(uint8_t& result) { return ReadNarrow(result); }

int32_t NTextScanner::MatchedCount() const noexcept { return block_->matched; }

int32_t NTextScanner::HighestNumber() const noexcept { return block_->highest; }

int32_t NTextScanner::NextIndex() const noexcept { return block_->next; }

const NTextScanner::Argument& NTextScanner::GetArgument(int32_t number) const noexcept {
    static const Argument none;
    if (number < 0 || number >= MaxArguments) return none;
    return block_->arguments[number];
}

const NString& NTextScanner::GetInput() const noexcept { return block_->input; }
