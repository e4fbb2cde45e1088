// The one UTF-8 rule both ways: any bytes decode to well-formed UTF-16 (no unpaired surrogate);
// that text encodes and decodes to itself, through the block conversions and the byte-at-a-time
// decoder alike; and any UTF-16 units (the input taken as units) encode to UTF-8 that decodes to
// the units with each unpaired surrogate made U+FFFD.

#include <string>

#include "fuzz/FuzzSupport.h"

namespace {

bool WellFormed(const std::u16string& units) {
    for (size_t i = 0; i < units.size(); ++i) {
        if (NUnicode::IsHighSurrogate(units[i])) {
            if (i + 1 == units.size() || !NUnicode::IsLowSurrogate(units[i + 1])) return false;
            ++i;
        } else if (NUnicode::IsLowSurrogate(units[i])) {
            return false;
        }
    }
    return true;
}

std::u16string Decode(const uint8_t* bytes, size_t n) {
    std::u16string units(n, u'\0');
    units.resize(static_cast<size_t>(NUnicode::DecodeUTF8(bytes, static_cast<int32_t>(n), units.data())));
    return units;
}

std::string Encode(const std::u16string& units) {
    std::string bytes(3 * units.size(), '\0');
    bytes.resize(static_cast<size_t>(NUnicode::EncodeUTF8(units.data(), static_cast<int32_t>(units.size()),
                                                          reinterpret_cast<uint8_t*>(bytes.data()))));
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > FuzzSupport::MaxInput) return -1;
    const std::u16string text = Decode(data, size);
    FuzzSupport::Check(WellFormed(text), "decoded text is not well formed");
    const std::string utf8 = Encode(text);
    FuzzSupport::Check(Decode(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()) == text,
                       "decoded text does not encode and decode back");

    // The byte-at-a-time decoder agrees with the block decoder.
    std::u16string fed;
    NUnicode::UTF8Decoder decoder;
    char16_t out[NUnicode::UTF8Decoder::MaxUnits];
    for (size_t i = 0; i < size; ++i) fed.append(out, static_cast<size_t>(decoder.Feed(data[i], out)));
    fed.append(out, static_cast<size_t>(decoder.Finish(out)));
    FuzzSupport::Check(fed == text, "byte-at-a-time decoding differs");

    // The text type's own conversion agrees too.
    const NString s(text.data(), static_cast<int32_t>(text.size()));
    NDataBlockHolder block(s.ToUTF8(false));
    FuzzSupport::Check(
        std::string(reinterpret_cast<const char*>(block->data), static_cast<size_t>(block->size)) == utf8,
        "the text's UTF-8 differs");

    // Arbitrary units: unpaired surrogates become U+FFFD, everything else survives.
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    std::u16string expected;
    NUnicode::UTF16Checker checker;
    char16_t pair[2];
    for (char16_t u : units) expected.append(pair, static_cast<size_t>(checker.Feed(u, pair)));
    expected.append(pair, static_cast<size_t>(checker.Finish(pair)));
    const std::string encoded = Encode(units);
    FuzzSupport::Check(Decode(reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size()) == expected,
                       "units do not encode and decode back");
    return 0;
}
