#include "graphics/text/NFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/text/NFontTestSupport.h"

using NFontTestSupport::DejaVuPath;
using NFontTestSupport::FixedFont;
using NFontTestSupport::ReadFile;
using NFontTestSupport::ReferenceFace;
using NFontTestSupport::SystemFontsFolder;

namespace {

std::vector<char16_t> TestCharacters() {
    std::vector<char16_t> chars;
    for (char16_t c = 32; c < 127; ++c) chars.push_back(c);
    for (char16_t c : {u'\u00E9', u'\u00DF', u'\u20AC', u'\u0416', u'\uFFFD'}) chars.push_back(c);
    return chars;
}

void ExpectFailure(const std::function<void()>& call, const char* message, int32_t code) {
    try {
        call();
        ADD_FAILURE() << "no exception; expected " << message;
    } catch (const NException& e) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.Message().ToUTF8(true)->data)), std::string(message));
        EXPECT_EQ(e.Code(), code);
    }
}

NFontDescriptor FileDescriptor(const NString& path) {
    NFontDescriptor d;
    d.filePath = path;
    return d;
}

}  // namespace

TEST(NFontTest, GlyphsAreFreeTypesOwnRenderings) {
    ReferenceFace reference("DejaVuSans.ttf");
    NFont font;
    font.LoadFromDescriptor(FileDescriptor(DejaVuPath("DejaVuSans.ttf")));
    const struct { double height, width; } sizes[] = {{9, 0}, {12, 0}, {16, 16}, {23.5, 20}, {-20, -20}, {-7, -7}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << "size " << size.height << " x " << size.width);
        font.SetSize(size.height, size.width);
        reference.SetSize(size.height, size.width);
        EXPECT_EQ(font.CachedGlyphCount(), 0);
        for (char16_t c : TestCharacters()) reference.ExpectSameGlyph(font, c);
    }
}

TEST(NFontTest, SizeMetricsAreFreeTypes) {
    ReferenceFace reference("DejaVuSerif.ttf");
    NFont font;
    font.LoadFromMemory(reference.Bytes().data(), int32_t(reference.Bytes().size()));
    EXPECT_EQ(font.LineHeight(), 0);
    const struct {
        double height, width;
        int32_t ppem;
    } sizes[] = {{12, 0, 12}, {-16, -16, 16}, {10.5, 8, 0}, {-16, 0, 16}, {0, -9, 9}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << "size " << size.height << " x " << size.width);
        font.SetSize(size.height, size.width);
        reference.SetSize(size.height, size.width);
        const FT_Size_Metrics& m = reference.Face()->size->metrics;
        if (size.ppem != 0) {
            EXPECT_EQ(m.y_ppem, size.ppem);
        }
        EXPECT_EQ(font.Ascent(), m.ascender / 64);
        EXPECT_EQ(font.Descent(), m.descender / -64);
        EXPECT_EQ(font.LineHeight(), std::max<int32_t>(int32_t(m.height / 64), font.Ascent() + font.Descent()));
        EXPECT_EQ(font.RequestedHeight(), size.height);
        EXPECT_EQ(font.RequestedWidth(), size.width);
    }
    // Refused: a negative with a positive value, sizes that are no numbers or out of range.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, double> refused[] = {{-16.0, 5.0}, {5.0, -16.0}, {nan, 0.0}, {12.0, INFINITY}, {3e9, 0.0}};
    for (auto [h, w] : refused) {
        SCOPED_TRACE(testing::Message() << "refused " << h << " x " << w);
        ExpectFailure([&] { font.SetSize(h, w); }, "Unable to accept required font size.", 0);
    }
    NFont empty;
    ExpectFailure([&] { empty.SetSize(12, 0); }, "Unable to accept required font size.", 0);
}

TEST(NFontTest, FontKeepsItsOwnCopyOfMemory) {
    ReferenceFace reference("DejaVuSans.ttf");
    reference.SetSize(14, 0);
    NFont font;
    // The file of the face loaded before stays the font's path: a face from memory has none of its own.
    const NString before = DejaVuPath("DejaVuSans-Bold.ttf");
    font.LoadFromDescriptor(FileDescriptor(before));
    {
        std::vector<uint8_t> bytes = reference.Bytes();
        font.LoadFromMemory(bytes.data(), int32_t(bytes.size()));
        std::fill(bytes.begin(), bytes.end(), 0xEE);
    }  // the caller's memory is gone before the first glyph is read
    font.SetSize(14, 0);
    EXPECT_TRUE(font.name == NString("DejaVu Sans Book"));
    EXPECT_FALSE(font.IsBold());
    EXPECT_TRUE(font.filePath == before);
    for (char16_t c : {u'A', u'g', u'%'}) reference.ExpectSameGlyph(font, c);
}

TEST(NFontTest, FilesFreeTypeDoesNotReadAreRefused) {
    const NString& folder = SystemFontsFolder::Path();
    NFont font;
    // Loaded first: a failed load leaves neither the face nor its name, style or file behind.
    font.LoadFromDescriptor(FileDescriptor(DejaVuPath("DejaVuSans-Bold.ttf")));
    ASSERT_FALSE(font.name.IsEmpty());
    ASSERT_TRUE(font.IsBold());
    ExpectFailure([&] { font.LoadFromDescriptor(FileDescriptor(folder + NString("/readme.txt"))); },
                  "Invalid file contents. Unknown font file format.", 256);
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_TRUE(font.name.IsEmpty());
    EXPECT_FALSE(font.IsBold());
    EXPECT_TRUE(font.filePath.IsEmpty());
    const char* text = SystemFontsFolder::NotAFont();
    ExpectFailure([&] { font.LoadFromMemory(text, int32_t(std::strlen(text))); },
                  "Invalid file contents. Unknown font file format.", 256);
    std::vector<uint8_t> cut = ReadFile(DejaVuPath("DejaVuSans.ttf"));
    cut.resize(64);
    try {
        font.LoadFromMemory(cut.data(), int32_t(cut.size()));
        ADD_FAILURE() << "a cut font file loaded";
    } catch (const NException& e) {
        EXPECT_EQ(e.Code(), 256);
        EXPECT_EQ(e.Message().FindNoCase(NString("Invalid file contents. ")), 0);
    }
    EXPECT_FALSE(font.IsLoaded());
}

TEST(NFontTest, SystemFontListFromTheFontsFolder) {
    const NString& folder = SystemFontsFolder::Path();
    const NList<NFontDescriptor*>& fonts = NFont::SystemFonts();
    // DejaVu's regular faces carry the style name "Book", which stays in the name.
    const struct {
        const char* name;
        uint8_t flags;
        NString file;
    } expected[] = {{"DejaVu Sans", NFontDescriptor::BoldFlag, "DejaVuSans-Bold.ttf"},
                    {"DejaVu Sans Book", 0, "DejaVuSans.ttf"},
                    {"DejaVu Sans Mono Book", 0, SystemFontsFolder::MonoCopyName()},
                    {"DejaVu Serif Book", 0, "DejaVuSerif.ttf"}};
    ASSERT_EQ(fonts.Count(), 4);  // the text file is left out
    for (int32_t i = 0; i < fonts.Count(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_TRUE(fonts[i]->GetName() == NString(expected[i].name));
        EXPECT_EQ(fonts[i]->styleFlags, expected[i].flags);
        EXPECT_TRUE(fonts[i]->filePath == folder + NString("/") + expected[i].file);
    }
    // Lookups ignore case; the first entry of the list is found too.
    EXPECT_EQ(&NFont::FindSystemFont(NString("dejavu sans"), true, false, false), fonts[0]);
    EXPECT_EQ(&NFont::FindSystemFont(NString("DEJAVU SANS MONO BOOK"), false, false, false), fonts[2]);
    EXPECT_EQ(&NFont::FindSystemFont(NString("DejaVu Serif Book"), true, true, true), fonts[3]);
    ExpectFailure([] { NFont::FindSystemFont(NString("Nimbus"), false, false, true); },
                  "Font Nimbus was not found in the system.", 0);
    ExpectFailure([] { NFont::FindSystemFont(NString("dejavu serif book"), true, false, false); },
                  "Font dejavu serif book was not found in the system with correct styles.", 0);
    // Building again changes nothing.
    NFont::ReScanSystemFonts();
    EXPECT_EQ(&NFont::SystemFonts(), &fonts);
    EXPECT_EQ(fonts.Count(), 4);
    // The face behind the file name that is not ASCII loads.
    NFont mono;
    mono.LoadSystemFont(NString("DejaVu Sans Mono Book"), false, false, false);
    EXPECT_TRUE(mono.filePath == fonts[2]->filePath);
}

TEST(NFontTest, MissingStylesAreSynthesised) {
    SystemFontsFolder::Path();
    const struct {
        const char* name;
        bool bold, italic;
        uint8_t flags;
        FT_Fixed xx, xy;
        const char* file;
    } cases[] = {
        {"DejaVu Serif Book", true, false, 2, 0x14000, 0, "DejaVuSerif.ttf"},
        {"DejaVu Serif Book", false, true, 1, 0x10000, 0x4000, "DejaVuSerif.ttf"},
        {"DejaVu Serif Book", true, true, 3, 0x14000, 0x4000, "DejaVuSerif.ttf"},
        // A face that is bold already only gets the slant.
        {"DejaVu Sans", true, true, 3, 0x10000, 0x4000, "DejaVuSans-Bold.ttf"},
        {"DejaVu Sans", true, false, 2, 0x10000, 0, "DejaVuSans-Bold.ttf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " bold " << c.bold << " italic " << c.italic);
        NFont font;
        font.LoadSystemFont(NString(c.name), c.bold, c.italic, true);
        EXPECT_EQ(font.styleFlags, c.flags);
        font.SetSize(15, 0);
        ReferenceFace reference(c.file);
        reference.SetSize(15, 0);
        reference.SetTransform(c.xx, c.xy);
        for (char16_t ch : {u'H', u'e', u'l', u'&', u'\u00C5'}) reference.ExpectSameGlyph(font, ch);
    }
}

TEST(NFontTest, GlyphCache) {
    FixedFont font;
    const NGlyph& a = font.GetGlyph(u'a');
    EXPECT_EQ(&font.GetGlyph(u'a'), &a);
    font.GetGlyph(u'a' + 64);  // same bucket
    font.GetGlyph(u'b');
    EXPECT_EQ(font.CachedGlyphCount(), 3);
    EXPECT_EQ(font.rendered.size(), 3u);
    font.ClearGlyphCache();
    EXPECT_EQ(font.CachedGlyphCount(), 0);
    font.GetGlyph(u'a');
    EXPECT_EQ(font.rendered.size(), 4u);

    NList<NGlyphCacheEntry> bucket;
    auto insert = [&](uint16_t c) {
        NGlyphCacheEntry e;
        e.character = c;
        e.glyph = std::make_unique<NGlyph>();
        const NGlyph* g = e.glyph.get();
        const int32_t at = NFont::InsertCachedGlyph(bucket, std::move(e));
        EXPECT_EQ(bucket[at].glyph.get(), g);
        return at;
    };
    EXPECT_EQ(insert(66), 0);
    EXPECT_EQ(insert(65), 0);
    EXPECT_EQ(insert(67), 2);
    EXPECT_EQ(bucket.Capacity(), 4);
    const NGlyph* first66 = bucket[1].glyph.get();
    EXPECT_EQ(insert(66), 1);  // before the entry already there
    EXPECT_EQ(bucket[2].glyph.get(), first66);
    const uint16_t order[] = {65, 66, 66, 67};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(bucket[i].character, order[i]);
}

TEST(NFontTest, Measuring) {
    FixedFont font;
    font.SetSpacing(2);
    // Control characters are measured like any other.
    EXPECT_EQ(font.GetTextWidth(NString(u"a\x01"
                                        u"b")),
              36);
    font.SetSpacing(0);
    int32_t used = -1;
    EXPECT_EQ(font.FitTextLength(NString(u"ab\ncd"), 1000, &used), 2);
    EXPECT_EQ(used, 20);
    EXPECT_EQ(font.FitTextWords(NString(u"ab\ncd"), 1000, &used), 3);
    EXPECT_EQ(used, 20);
    // Room for "abc d": the cut falls after the blank, the width before it.
    EXPECT_EQ(font.FitTextWords(NString(u"abc def"), 50, &used), 4);
    EXPECT_EQ(used, 30);
    EXPECT_EQ(font.FitTextLength(NString(u"abc def"), 50, &used), 5);
    EXPECT_EQ(used, 50);
    // Control characters other than tab take no room; a tab does.
    EXPECT_EQ(font.FitTextLength(NString(u"a\x02\tb"), 30, &used), 4);
    EXPECT_EQ(used, 30);
    // Without a blank, the words fit like characters.
    EXPECT_EQ(font.FitTextWords(NString(u"abcdef"), 35, &used), 3);
    EXPECT_EQ(used, 30);
    EXPECT_EQ(font.FitTextWords(NString(u"ab cd"), 1000, nullptr), 5);

    EXPECT_EQ(font.GetTextExtent(NString()), (NVector2DT<int>{0, 0}));
    EXPECT_EQ(font.GetTextExtent(NString(u"a\nbbb\ncc")), (NVector2DT<int>{30, 30}));
}
