#include "core/text/NUnicode.h"

#include <cstring>

namespace NUnicode {

uint32_t NextCodePoint(const char16_t* units, int32_t count, int32_t& i) noexcept {
    const uint32_t u = units[i++];
    if (!IsSurrogate(u)) return u;
    if (IsHighSurrogate(u) && i < count && IsLowSurrogate(units[i])) {
        const uint32_t low = units[i++];
        return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
    }
    return ReplacementCharacter;
}

namespace {

// The encoder's loop, one per form, the common cases first.
template <Form form>
int32_t EncodeUnits(const char16_t* units, int32_t count, uint8_t* out) noexcept {
    uint8_t* p = out;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t c = units[i];
        if (c < 0x80) {
            *p++ = static_cast<uint8_t>(c);
            continue;
        }
        if (IsSurrogate(c)) {
            if (form == Form::FileName && c >= 0xDC80 && c <= 0xDCFF) {
                *p++ = static_cast<uint8_t>(c - 0xDC00);  // an escaped byte goes back as it was
                continue;
            }
            if (IsHighSurrogate(c) && i + 1 < count && IsLowSurrogate(units[i + 1])) {
                c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
            } else {
                c = ReplacementCharacter;
            }
        }
        p += WriteUTF8(c, p);
    }
    return static_cast<int32_t>(p - out);
}

}  // namespace

int32_t EncodeUTF8(const char16_t* units, int32_t count, uint8_t* out, Form form) noexcept {
    return form == Form::FileName ? EncodeUnits<Form::FileName>(units, count, out)
                                  : EncodeUnits<Form::Text>(units, count, out);
}

int32_t EncodeUTF8(const char* units, int32_t count, uint8_t* out) noexcept {
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Sign extension never gives a surrogate: 0x80..0xFF read as U+FF80..U+FFFF.
        const auto u = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(units[i])));
        written += WriteUTF8(u, out + written);
    }
    return written;
}

// The open sequence's bytes as ill-formed: one U+FFFD, or in the file-name
// form each byte escaped. The decoder becomes idle.
int UTF8Decoder::Broken(char16_t* out) noexcept {
    int n = 0;
    if (form_ == Form::FileName) {
        for (int k = 0; k < have_; ++k) out[n++] = static_cast<char16_t>(0xDC00 + taken_[k]);
    } else if (have_ > 0) {
        out[n++] = ReplacementCharacter;
    }
    need_ = 0;
    have_ = 0;
    return n;
}

int UTF8Decoder::Feed(uint8_t b, char16_t* out) noexcept {
    int n = 0;
    if (need_ > 0) {
        if (b >= low_ && b <= high_) {
            value_ = value_ << 6 | (b & 0x3Fu);
            low_ = 0x80;
            high_ = 0xBF;
            if (--need_ > 0) {
                taken_[have_++] = b;
                return 0;
            }
            have_ = 0;
            return WriteUTF16(value_, out);
        }
        // b cannot continue the sequence: the sequence is ill-formed and b is
        // read afresh below.
        n = Broken(out);
    }
    if (b < 0x80) {
        out[n++] = b;
        return n;
    }
    // The ranges of the second byte rule out overlong forms, surrogates and
    // values above U+10FFFF.
    low_ = 0x80;
    high_ = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        need_ = 1;
        value_ = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need_ = 2;
        value_ = b & 0x0Fu;
        if (b == 0xE0) low_ = 0xA0;
        if (b == 0xED) high_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need_ = 3;
        value_ = b & 0x07u;
        if (b == 0xF0) low_ = 0x90;
        if (b == 0xF4) high_ = 0x8F;
    } else {
        // A stray continuation byte, or a byte that starts no sequence.
        out[n++] = form_ == Form::FileName ? static_cast<char16_t>(0xDC00 + b) : ReplacementCharacter;
        return n;
    }
    taken_[0] = b;
    have_ = 1;
    return n;
}

int UTF8Decoder::Finish(char16_t* out) noexcept { return need_ > 0 ? Broken(out) : 0; }

int32_t DecodeUTF8(const uint8_t* bytes, int32_t n, char16_t* out, Form form) noexcept {
    UTF8Decoder decoder(form);
    int32_t written = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (decoder.Idle()) {
            // Eight ASCII bytes a step (most text is ASCII): they are the
            // units themselves.
            while (n - i >= 8) {
                uint64_t w;
                std::memcpy(&w, bytes + i, sizeof w);
                if ((w & 0x8080808080808080u) != 0) break;
                for (int k = 0; k < 8; ++k) out[written + k] = bytes[i + k];
                written += 8;
                i += 8;
            }
            if (i == n) break;
        }
        const uint8_t b = bytes[i];
        if (b < 0x80 && decoder.Idle()) {
            out[written++] = b;
            continue;
        }
        written += decoder.Feed(b, out + written);
    }
    written += decoder.Finish(out + written);
    return written;
}

}  // namespace NUnicode
