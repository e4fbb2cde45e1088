#include "testhost/QdText.h"

#include "core/text/NUnicode.h"

std::string QdUtf8(const NString& text) {
    NDataBlockHolder bytes = text.ToUTF8(false);
    return std::string(reinterpret_cast<const char*>(bytes->data), static_cast<size_t>(bytes->size));
}

std::string QdUtf8(const char16_t* text, size_t max) {
    size_t n = 0;
    while (n < max && text[n] != 0) ++n;
    std::string out(3 * n, '\0');
    const int32_t written = NUnicode::EncodeUTF8(text, static_cast<int32_t>(n), reinterpret_cast<uint8_t*>(out.data()));
    out.resize(static_cast<size_t>(written));
    return out;
}

std::string QdTextFromBuffer(const char* text, size_t max) {
    size_t n = 0;
    while (n < max && text[n] != 0) ++n;
    return std::string(text, n);
}
