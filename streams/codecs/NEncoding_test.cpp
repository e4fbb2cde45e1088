#include "streams/codecs/NEncoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text/NUnicode.h"
#include "streams/NStreamTestSupport.h"

using namespace NStreamTestSupport;
using NEncoding::GetCodec;

namespace {

std::string Bytes(const NDataBlock* block) {
    return std::string(reinterpret_cast<const char*>(block->data), static_cast<size_t>(block->size));
}

// Decode through a codec from raw bytes.
std::u16string Decode(const NEncoding::Codec& codec, const std::string& bytes) {
    NDataBlockHolder block(NDataBlock::Create());
    block->Allocate(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty()) std::memcpy(block->data, bytes.data(), bytes.size());
    return U16(codec.Decode(block.Get()));
}

std::string EncodeString(const NEncoding::Codec& codec, const NString& text, bool terminate = false) {
    NDataBlockHolder block(codec.Encode(text, terminate));
    return Bytes(block.Get());
}

std::string Encode(const NEncoding::Codec& codec, const std::u16string& text, bool terminate = false) {
    return EncodeString(codec, Str(text), terminate);
}

// The code pages by their names, in registration order.
const std::vector<std::vector<const char*>> PageNames = {
    {"KOI8-R"},
    {"KOI8-U", "KOI8-RU"},
    {"ISO-8859-2", "latin2", "iso-ir-101"},
    {"ISO-8859-3", "latin3", "iso-ir-109"},
    {"ISO-8859-4", "latin4", "iso-ir-110"},
    {"ISO-8859-5", "cyrillic", "iso-ir-144"},
    {"ISO-8859-6", "ISO-8859-6-I", "ECMA-114", "ASMO-708", "arabic", "iso-ir-127"},
    {"ISO-8859-7", "ECMA-118", "greek", "iso-ir-126"},
    {"ISO-8859-8", "ISO 8859-8-I", "iso-ir-138", "hebrew"},
    {"ISO-8859-9", "iso-ir-148", "latin5"},
    {"ISO-8859-10", "iso-ir-157", "latin6", "ISO-8859-10:1992"},
    {"ISO-8859-13"},
    {"ISO-8859-14", "iso-ir-199", "latin8", "iso-celtic"},
    {"ISO-8859-16", "iso-ir-226", "latin10"},
    {"IBM850", "CP850"},
    {"IBM874", "CP874"},
    {"IBM866", "CP866"},
    {"windows-1250", "CP1250"},
    {"windows-1251", "CP1251"},
    {"windows-1252", "CP1252", "ISO-8859-1"},
    {"windows-1253", "CP1253"},
    {"windows-1254", "CP1254"},
    {"windows-1255", "CP1255"},
    {"windows-1256", "CP1256"},
    {"windows-1257", "CP1257"},
    {"windows-1258", "CP1258"},
    {"Apple Roman"},
    {"roman8", "hp-roman8"},
};

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

TEST(NEncoding, GetCodecByName) {
    EXPECT_EQ(GetCodec(""), &NEncoding::ASCII());
    for (const char* name : {"UTF-8", "Utf8", "utf8", "uTf-8"}) EXPECT_EQ(GetCodec(name), &NEncoding::UTF8()) << name;
    for (const char* name : {"utf-16", "UTF16", "Utf-16"}) EXPECT_EQ(GetCodec(name), &NEncoding::UTF16()) << name;
    EXPECT_EQ(U16(GetCodec("")->GetName()), u"ascii");
    EXPECT_EQ(U16(GetCodec("utf-8")->GetName()), u"utf8");
    EXPECT_EQ(U16(GetCodec("utf-16")->GetName()), u"utf16");
    EXPECT_EQ(U16(GetCodec("iso-8859-1")->GetName()), u"windows-1252");

    ASSERT_EQ(PageNames.size(), size_t(NEncoding::TableCodecCount));
    for (int32_t i = 0; i < NEncoding::TableCodecCount; ++i) {
        const NEncoding::Codec* expected = &NEncoding::Table(i);
        EXPECT_EQ(U16(expected->GetName()), U16(PageNames[i][0]));
        for (const char* name : PageNames[i]) {
            EXPECT_EQ(GetCodec(name), expected) << name;
            std::string lower = Lower(name);
            EXPECT_EQ(GetCodec(Str(std::u16string(lower.begin(), lower.end()))), expected) << lower;
        }
    }
}

TEST(NEncoding, UnknownNamesFail) {
    for (const char* name : {"ascii", "latin1", "ISO-8859-11", "ISO-8859-15", "utf-32", "utf_8", "KOI8",
                             "windows-1252 ", "ISO-8859-8-I", "Apple", "x"}) {
        Failure f = Catch([&] { GetCodec(name); });
        std::string expected = std::string("No codec found for encoding ") + name + ".";
        EXPECT_EQ(f.message, std::u16string(expected.begin(), expected.end())) << name;
        EXPECT_EQ(f.code, 0) << name;
    }
}

TEST(NEncoding, UTF8Decode) {
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"\xC3\xA9", u"\u00E9"},
        {"\xC3\x41",
         u"\uFFFD"
         u"A"},  // broken: the 41 is read afresh
        {"\xE2\x82\x41\x42",
         u"\uFFFD"
         u"AB"},
        {"\xEF\xBB\xBF\x41", u"A"},  // byte-order mark dropped
        {"A\xEF\xBB\xBF"
         "B",
         u"AB"},  // wherever it stands
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {std::string("A\0B", 3), u"A"},
        {"\xA9", u"\uFFFD"},  // stray continuation byte
        {"A\x80\xBF"
         "B",
         u"A\uFFFD\uFFFD"
         u"B"},
        {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xFF\xFE", u"\uFFFD\uFFFD"},
        {"\xE2\x82", u"\uFFFD"},  // open at the end: ill-formed
        {"A\xF0\x9F\x98", u"A\uFFFD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},  // overlong forms are ill-formed
        {std::string("\xC0\x80", 2), u"\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // so are encoded surrogates
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // and values above U+10FFFF
        {"\xF5\x88\x87\x87", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {std::string("\xC3\x00"
                     "A",
                     3),
         u"\uFFFD"},  // a zero breaks the sequence, then ends the text
        {"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(NEncoding::UTF8(), c.bytes), c.text) << c.bytes;
    EXPECT_EQ(U16(NEncoding::UTF8().Decode(nullptr)), u"");
}

// The decoding rules one sequence at a time, as plainly as they read (the
// table of well-formed sequences of the Unicode standard): the reference for
// the codec's faster loop.
std::u16string DecodeByTheRules(const std::string& bytes) {
    std::u16string out;
    const size_t n = bytes.size();
    auto at = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
    size_t i = 0;
    while (i < n) {
        uint32_t b = at(i);
        if (b == 0) break;
        if (b < 0x80) {
            out.push_back(static_cast<char16_t>(b));
            ++i;
            continue;
        }
        int need;
        uint32_t low = 0x80, high = 0xBF, v;
        if (b >= 0xC2 && b <= 0xDF)
            need = 1, v = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF)
            need = 2, v = b & 0x0F, low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
        else if (b >= 0xF0 && b <= 0xF4)
            need = 3, v = b & 0x07, low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
        else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        size_t j = i + 1;
        int got = 0;
        while (got < need && j < n && at(j) >= low && at(j) <= high) {
            v = v << 6 | (at(j) & 0x3F);
            ++j, ++got, low = 0x80, high = 0xBF;
        }
        i = j;
        if (got < need) {
            out.push_back(0xFFFD);  // the maximal ill-formed part; the next byte is read afresh
            continue;
        }
        if (v > 0xFFFF) {
            out.push_back(static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
        } else if (v != 0xFEFF) {
            out.push_back(static_cast<char16_t>(v));
        }
    }
    return out;
}

TEST(NEncoding, UTF8DecodeFollowsTheRulesOnArbitraryBytes) {
    // Bytes drawn mostly from ASCII runs, lead and continuation bytes, with a
    // rare zero, so that every sequence form, cut or broken, meets every
    // alignment and every data end.
    std::mt19937 random(23);
    const uint8_t special[] = {0x00, 0x80, 0xBF, 0xC0, 0xC3, 0xDF, 0xE0, 0xE2, 0xEF, 0xBB,
                               0xF0, 0xF4, 0xF7, 0xF8, 0xFF, 0x0A, 0x7F, 0x01, 0x9F, 0xA9};
    for (int round = 0; round < 4000; ++round) {
        std::string bytes;
        int length = static_cast<int>(random() % 48);
        while (static_cast<int>(bytes.size()) < length) {
            switch (random() % 4) {
            case 0: bytes.append(random() % 20, static_cast<char>('a' + random() % 26)); break;
            case 1:
                do bytes.push_back(static_cast<char>(special[random() % std::size(special)]));
                while (round % 7 != 0 && bytes.back() == 0);  // zeros in one round of seven
                break;
            default: bytes.push_back(static_cast<char>(0x80 | random() % 0x40)); break;
            }
        }
        EXPECT_EQ(Decode(NEncoding::UTF8(), bytes), DecodeByTheRules(bytes)) << ::testing::PrintToString(bytes);
    }
    // Long ASCII runs with one other byte at each place.
    for (uint8_t other : {0x00, 0x80, 0xC3, 0x7F, 0x01}) {
        for (size_t at = 0; at < 24; ++at) {
            std::string bytes(24, 'q');
            bytes[at] = static_cast<char>(other);
            bytes += "\xC3\xA9";
            EXPECT_EQ(Decode(NEncoding::UTF8(), bytes), DecodeByTheRules(bytes)) << int(other) << " at " << at;
        }
    }
}

TEST(NEncoding, UTF8Encode) {
    const auto& utf8 = NEncoding::UTF8();
    EXPECT_EQ(Encode(utf8, u"A\U0001F600B"),
              "A\xF0\x9F\x98\x80"
              "B");
    // An unpaired surrogate becomes U+FFFD; the unit after it is kept.
    EXPECT_EQ(Encode(utf8, u"\xDC00"), "\xEF\xBF\xBD");
    EXPECT_EQ(Encode(utf8, u"A\xD800"), "A\xEF\xBF\xBD");
    EXPECT_EQ(Encode(utf8,
                     u"\xD800"
                     u"A"),
              "\xEF\xBF\xBD"
              "A");
    EXPECT_EQ(Encode(utf8, u"\xD800\xD800\xDC00"), "\xEF\xBF\xBD\xF0\x90\x80\x80");
    EXPECT_EQ(Encode(utf8, u"\u007F\u0080\u07FF\u0800\uFFFF"), "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF");
    EXPECT_EQ(Encode(utf8, u"A", true), std::string("A\0", 2));
    EXPECT_EQ(Encode(utf8, u"", true), std::string("\0", 1));
    EXPECT_EQ(EncodeString(utf8, "x\xE9"), "x\xEF\xBF\xA9");  // a literal's bytes widened by sign
}

TEST(NEncoding, UTF8RoundTripOfValidText) {
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        std::u16string text;
        int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
            uint32_t c;
            switch (random() % 4) {
            case 0: c = 1 + random() % 0x7F; break;
            case 1: c = 0x80 + random() % 0x780; break;
            case 2:
                do c = 0x800 + random() % 0xF800;
                while ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF);
                break;
            default: c = 0x10000 + random() % 0x100000; break;
            }
            char16_t units[2];
            text.append(units, static_cast<size_t>(NUnicode::WriteUTF16(c, units)));
        }
        EXPECT_EQ(Decode(NEncoding::UTF8(), Encode(NEncoding::UTF8(), text)), text);
    }
}

TEST(NEncoding, AsciiCodec) {
    const auto& ascii = NEncoding::ASCII();
    EXPECT_EQ(Decode(ascii, "\xE9"), u"\xFFE9");
    EXPECT_EQ(Decode(ascii, std::string("A\0B", 3)), u"A");
    EXPECT_EQ(Encode(ascii, u"A\u00E9\u0416"), "Ae\x16");
    EXPECT_EQ(Encode(ascii, u"ok", true), std::string("ok\0", 3));
}

TEST(NEncoding, UTF16Codec) {
    const auto& utf16 = NEncoding::UTF16();
    EXPECT_EQ(Decode(utf16, std::string("A\0B\0\0\0C\0", 8)), u"AB");
    EXPECT_EQ(Decode(utf16, std::string("A\0B", 3)), u"A");
    // Pairs and unpaired surrogates alike pass unchanged both ways.
    const struct {
        const char* name;
        std::u16string text;
        std::string bytes;
    } units[] = {
        {"pair", u"\U0001F600", std::string("\x3D\xD8\x00\xDE", 4)},
        {"lone high", u"\xD800!", std::string("\0\xD8!\0", 4)},
        {"lone low", u"\xDC00", std::string("\0\xDC", 2)},
        {"low then high", u"\xDC00\xD800", std::string("\0\xDC\0\xD8", 4)},
        {"high at the end", u"A\xD800", std::string("A\0\0\xD8", 4)},
        {"a name's byte", u"\xDC80?", std::string("\x80\xDC?\0", 4)},
    };
    for (const auto& u : units) {
        SCOPED_TRACE(u.name);
        EXPECT_EQ(Decode(utf16, u.bytes), u.text);
        EXPECT_EQ(Encode(utf16, u.text), u.bytes);
    }
    EXPECT_EQ(Decode(utf16, std::string("\0\xD8\0\0B\0", 6)), u"\xD800");
    EXPECT_EQ(Encode(utf16, u"\U0001F600"), std::string("\x3D\xD8\x00\xDE", 4));
    EXPECT_EQ(Encode(utf16, u"A\u20AC"), std::string("A\0\xAC\x20", 4));
    EXPECT_EQ(Encode(utf16, u"A", true), std::string("A\0\0\0", 4));
    EXPECT_EQ(EncodeString(utf16, "\xE9"), "\xE9\xFF");

    RecordingStream out;
    utf16.WriteHeader(out);
    EXPECT_EQ(out.bytes, "\xFF\xFE");

    ReadOnlyStream good(
        "\xFF\xFE"
        "A");
    utf16.ReadHeader(good);
    uint8_t next = 0;
    EXPECT_EQ(good.Read(&next, 1), 1);
    EXPECT_EQ(next, 'A');
    const struct {
        std::string bytes;
        std::u16string message;
        int32_t code;
    } bad[] = {
        {"\xFE\xFF", u"Invalid UTF8 header.", 0},
        {"\xEF\xBB", u"Invalid UTF8 header.", 0},
        {"\xFF", u"Could not read required data from stream.", 256},
        {"", u"Could not read required data from stream.", 256},
    };
    for (const auto& c : bad) {
        ReadOnlyStream s(c.bytes);
        Failure f = Catch([&] { utf16.ReadHeader(s); });
        EXPECT_EQ(f.message, c.message);
        EXPECT_EQ(f.code, c.code);
    }
    // The other codecs have no header.
    ReadOnlyStream untouched("\xFF\xFE");
    NEncoding::UTF8().ReadHeader(untouched);
    NEncoding::Table(0).ReadHeader(untouched);
    EXPECT_EQ(untouched.reads, 0);
}

TEST(NEncoding, DecodeOfABlockTooLargeForAStringFails) {
    // A block of the largest size: no text can hold it, and the codecs say so
    // before touching its bytes.
    uint8_t byte = 'A';
    NDataBlock block;
    block.Borrow(&byte, INT32_MAX);
    const NEncoding::Codec* codecs[] = {&NEncoding::ASCII(), &NEncoding::UTF8(), &NEncoding::UTF16(),
                                        &NEncoding::Table(0)};
    for (const NEncoding::Codec* codec : codecs) {
        Failure f = Catch([&] { codec->Decode(&block); });
        std::u16string name = U16(codec->GetName());
        EXPECT_EQ(f.message, u"Out of memory.") << std::string(name.begin(), name.end());
    }
}

// ---- Code pages ----------------------------------------------------------------

struct Reference {
    const char* name;
    char16_t high[128];
};
const Reference PythonReference[] = {
#include "tests/data/NCodePageReference.inc"
};

struct Deviation {
    const char* page;
    int byte;
    char16_t character;
};
// Where our tables differ from the published mappings.
const Deviation Deviations[] = {
    {"ISO-8859-7", 0xA4, 0xFFFD}, {"ISO-8859-7", 0xA5, 0xFFFD}, {"ISO-8859-7", 0xAA, 0xFFFD},
    {"ISO-8859-8", 0xAF, 0x203E}, {"ISO-8859-8", 0xFD, 0xFFFD}, {"ISO-8859-8", 0xFE, 0xFFFD},
};

std::u16string HighHalf(const NEncoding::Codec& codec) {
    std::string bytes;
    for (int b = 0x80; b <= 0xFF; ++b) bytes.push_back(static_cast<char>(b));
    return Decode(codec, bytes);
}

TEST(NEncoding, CodePagesMatchTheReferenceMappings) {
    ASSERT_EQ(std::size(PythonReference), size_t(NEncoding::TableCodecCount));
    for (int32_t i = 0; i < NEncoding::TableCodecCount; ++i) {
        const auto& codec = NEncoding::Table(i);
        std::u16string name = U16(codec.GetName());
        ASSERT_EQ(name, U16(PythonReference[i].name));
        std::u16string expected(PythonReference[i].high, 128);
        for (const Deviation& d : Deviations)
            if (U16(d.page) == name) expected[d.byte - 0x80] = d.character;
        if (name == u"roman8") {
            // Only 0xA0 to 0xFE are defined.
            for (int b = 0x80; b < 0xA0; ++b) expected[b - 0x80] = 0xFFFD;
            expected[0x7F] = 0xFFFD;
        }
        EXPECT_EQ(HighHalf(codec), expected) << PageNames[i][0];
        // The low half is ASCII; a zero byte ends the text.
        EXPECT_EQ(Decode(codec, std::string("Az~\x7F\0\x80", 6)), u"Az~\x7F") << PageNames[i][0];
    }
}

TEST(NEncoding, CodePageSamples) {
    const struct {
        const char* page;
        int byte;
        char16_t character;
    } samples[] = {
        {"KOI8-R", 0x80, 0x2500},     {"KOI8-R", 0xFF, 0x042A},      {"IBM866", 0x80, 0x0410},
        {"iso-8859-1", 0x80, 0x20AC}, {"iso-8859-1", 0x81, 0xFFFD},  {"ISO-8859-8", 0xAF, 0x203E},
        {"KOI8-RU", 0xAE, 0x255D},    {"KOI8-RU", 0xBE, 0x256C},     {"roman8", 0x85, 0xFFFD},
        {"roman8", 0xFF, 0xFFFD},     {"Apple Roman", 0xDB, 0x20AC}, {"Apple Roman", 0xF0, 0xF8FF},
        {"IBM874", 0x80, 0x20AC},     {"ISO-8859-7", 0xA4, 0xFFFD},
    };
    for (const auto& s : samples) {
        std::u16string text = Decode(*GetCodec(s.page), std::string(1, static_cast<char>(s.byte)));
        EXPECT_EQ(text, std::u16string(1, s.character)) << s.page << " " << s.byte;
    }
    for (int b : {0xA5, 0xAE, 0xBE, 0xC3, 0xD0, 0xE3, 0xF0})
        EXPECT_EQ(Decode(*GetCodec("latin3"), std::string(1, static_cast<char>(b))), u"\uFFFD") << b;
    EXPECT_EQ(Encode(*GetCodec("iso-8859-1"), u"\u20AC"), "\x80");
    EXPECT_EQ(Encode(*GetCodec("hebrew"), u"\u00AF\u203E"), "\xAF");
}

TEST(NEncoding, ReplacementCharacterEncodesToTheChosenByte) {
    // -1: the page holds no U+FFFD and writes nothing for it.
    const int expected[28] = {
        -1,   -1,   -1,   0xE3, -1, -1,   0xBC, 0xFF, 0xD2, -1, -1, -1, -1, -1, -1, 0x99, -1, 0x88,
        0x98,  // windows-1251 leaves 0x98 undefined, so U+FFFD stands there
        0x8F, 0x9C, 0x90, 0xD9, -1, 0x9A, 0x90, -1,   0x92,
    };
    for (int32_t i = 0; i < NEncoding::TableCodecCount; ++i) {
        std::string bytes = Encode(NEncoding::Table(i), u"A\uFFFD\u4E00B");
        std::string want = expected[i] < 0 ? "AB" : std::string("A") + static_cast<char>(expected[i]) + "B";
        EXPECT_EQ(bytes, want) << PageNames[i][0];
    }
}

TEST(NEncoding, EveryMappedByteRoundTrips) {
    for (int32_t i = 0; i < NEncoding::TableCodecCount; ++i) {
        const auto& codec = NEncoding::Table(i);
        std::u16string high = HighHalf(codec);
        ASSERT_EQ(high.size(), 128u);
        for (int b = 0x80; b <= 0xFF; ++b) {
            char16_t c = high[b - 0x80];
            if (c == 0xFFFD) continue;
            EXPECT_EQ(Encode(codec, std::u16string(1, c)), std::string(1, static_cast<char>(b)))
                << PageNames[i][0] << " " << b;
        }
        std::string low;
        for (int b = 1; b < 0x80; ++b) low.push_back(static_cast<char>(b));
        EXPECT_EQ(Encode(codec, std::u16string(low.begin(), low.end()), true), low + std::string(1, '\0'));
    }
}

// A page of our own, to watch the reverse map being built and searched.
NEncoding::CodePage testPage = {{"test", nullptr}, {}};

TEST(NEncoding, ReverseMapOrderAndBisection) {
    // Every byte stands for U+FFFD: one bucket of 128 equal characters, bytes
    // descending; the bisection's first probe (entry 63) decides.
    for (char16_t& c : testPage.high) c = 0xFFFD;
    NEncoding::TableCodec codec(&testPage);
    EXPECT_EQ(testPage.reverseCount, 0);
    codec.FillReverseMap();
    EXPECT_EQ(testPage.reverseCount, 128);
    const auto& bucket = testPage.reverseMap[0x1D];
    ASSERT_EQ(bucket.Count(), 128);
    for (int32_t k = 0; k < 128; ++k) EXPECT_EQ(bucket[k].byte, 0xFF - k);
    EXPECT_EQ(codec.FindByte(0xFFFD), 0xC0);
    codec.FillReverseMap();  // filled already: nothing more
    EXPECT_EQ(bucket.Count(), 128);

    // 128 distinct characters in one bucket: the bisection finds each.
    NEncoding::CodePage distinct = {{"distinct", nullptr}, {}};
    for (int b = 0; b < 128; ++b) distinct.high[b] = static_cast<char16_t>(0x100 + 32 * ((b * 37) % 128));
    NEncoding::TableCodec spread(&distinct);
    spread.EnsureReverseMap();
    for (int32_t k = 1; k < 128; ++k)
        EXPECT_LT(distinct.reverseMap[0][k - 1].character, distinct.reverseMap[0][k].character);
    for (int b = 0; b < 128; ++b) EXPECT_EQ(spread.FindByte(distinct.high[b]), 0x80 + b);
    EXPECT_EQ(spread.FindByte(0x80), -1);
    EXPECT_EQ(spread.FindByte(0x100 + 32 * 128), -1);
    EXPECT_EQ(spread.FindByte(0x81), -1);  // an empty bucket
}

TEST(NEncoding, ReverseMapOfARealPage) {
    // ISO-8859-3: U+FFFD at 0xA5, 0xAE, 0xBE, 0xC3, 0xD0, 0xE3, 0xF0.
    const auto& codec = static_cast<const NEncoding::TableCodec&>(*GetCodec("ISO-8859-3"));
    codec.EnsureReverseMap();
    const auto& bucket = codec.Page().reverseMap[0x1D];
    std::vector<int> replacementBytes;
    for (int32_t k = 0; k < bucket.Count(); ++k) {
        if (k > 0) {
            EXPECT_LE(bucket[k - 1].character, bucket[k].character);
        }
        if (bucket[k].character == 0xFFFD) replacementBytes.push_back(bucket[k].byte);
    }
    EXPECT_EQ(replacementBytes, (std::vector<int>{0xF0, 0xE3, 0xD0, 0xC3, 0xBE, 0xAE, 0xA5}));
    EXPECT_EQ(codec.Page().reverseCount, 128);
}

}  // namespace
