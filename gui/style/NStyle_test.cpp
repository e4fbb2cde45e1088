#include "gui/style/NStyle.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/NStringTestSupport.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/style/NEnumTraitsStyle.h"
#include "gui/style/NTestStyle.h"
#include "values/NValueEnum.h"
#include "values/NValueTestSupport.h"

namespace {

using NStringTestSupport::Utf8;

std::string Upper(std::string text) {
    for (char& c : text) c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    return text;
}

// Every name reads back as its value, in any case; unknown and empty names read as 0.
template <class E>
void ExpectNamesRoundTrip() {
    using Traits = NEnumTraits<E>;
    for (int32_t i = 0; i < Traits::Count; ++i) {
        const std::string name = Utf8(Traits::GetName(i));
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(Traits::Parse(NString(name.c_str())), i);
        EXPECT_EQ(Traits::Parse(NString(Upper(name).c_str())), i);
    }
    EXPECT_EQ(Traits::Parse(NString("no such name")), 0);
    EXPECT_EQ(Traits::Parse(NString()), 0);
    EXPECT_TRUE(Traits::GetName(Traits::Count).IsEmpty());
}

TEST(NStyleEnumNames, EveryNameReadsBackWithoutRegardToCase) {
    ExpectNamesRoundTrip<NControlType>();
    ExpectNamesRoundTrip<NCaptionType>();
    ExpectNamesRoundTrip<NStdColor>();
    ExpectNamesRoundTrip<NStdFont>();
    ExpectNamesRoundTrip<NStdCursor>();
    ExpectNamesRoundTrip<NStdBitmap>();
    ExpectNamesRoundTrip<NStdIcon>();
    ExpectNamesRoundTrip<NStyleMetric>();
    ExpectNamesRoundTrip<NCheckBoxState>();
    ExpectNamesRoundTrip<NModalValue>();
}

TEST(NStyleEnumNames, ValuesOfNamesThatDefinitionsUse) {
    struct Case {
        int32_t parsed;
        int32_t expected;
    };
    const Case cases[] = {
        {NEnumTraits<NControlType>::Parse(NString("NoBackground")), 1},
        {NEnumTraits<NControlType>::Parse(NString("captionbutton")), 7},
        {NEnumTraits<NControlType>::Parse(NString("menubar")), 21},
        {NEnumTraits<NCaptionType>::Parse(NString("Large")), 3},
        {NEnumTraits<NStdColor>::Parse(NString("blue")), 7},
        {NEnumTraits<NStdFont>::Parse(NString("large1")), 4},
        {NEnumTraits<NCheckBoxState>::Parse(NString("Grayed")), 2},
        {NEnumTraits<NModalValue>::Parse(NString("cancel")), 2},
        {NEnumTraits<NStdFont>::Parse(NString("Large 3")), 6},
        {NEnumTraits<NStdFont>::Parse(NString("large 4")), 7},
        {NEnumTraits<NStdFont>::Parse(NString("true")), 0},
        {NEnumTraits<NStdCursor>::Parse(NString("hollow")), 13},
        {NEnumTraits<NStdBitmap>::Parse(NString("exclamation")), 4},
        {NEnumTraits<NStdIcon>::Parse(NString("bullet1")), 44},
        {NEnumTraits<NStdIcon>::Parse(NString("checkboxon")), 48},
        {NEnumTraits<NStdIcon>::Parse(NString("phone")), 52},
        {NEnumTraits<NStdIcon>::Parse(NString("shortcut")), 64},
        {NEnumTraits<NStyleMetric>::Parse(NString("alphadisabled")), 11},
        {NEnumTraits<NStyleMetric>::Parse(NString("WindowBorderSizeY")), 26},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].parsed, cases[i].expected) << "case " << i;
    EXPECT_EQ(Utf8(NEnumTraits<NStdFont>::GetDisplayName(5)), "Large 2");
}

TEST(NStyleEnumNames, EnumerationValuesSaveByName) {
    int32_t stored = 0;
    NValueEnum<NControlType> value{NValueLink<int32_t>(&stored)};
    EXPECT_TRUE(value.SetText(NString("TreeControl")));
    EXPECT_EQ(stored, 18);
    EXPECT_EQ(Utf8(value.GetText()), "treecontrol");
}

// A style whose renderer reports its deletion and whose styles folder can be set.
class ProbeStyle : public NTestStyle {
public:
    class ProbeRenderer : public NRenderer_NBitmap {
    public:
        explicit ProbeRenderer(bool* deleted) : NRenderer_NBitmap(false, true), deleted_(deleted) {}
        ~ProbeRenderer() override { *deleted_ = true; }

    private:
        bool* deleted_;
    };

    explicit ProbeStyle(bool* rendererDeleted) {
        delete renderer_;
        renderer_ = new ProbeRenderer(rendererDeleted);
    }
    void SetStylesFolder(const NString& folder) { stylesFolder_ = folder; }
};

TEST(NStyleBase, BaseOperations) {
    bool rendererDeleted = false;
    {
        ProbeStyle style(&rendererDeleted);
        EXPECT_NE(style.GetRenderer(), nullptr);
        EXPECT_EQ(style.GetTextShadowAlpha(nullptr), 255);
        EXPECT_EQ(style.ScaleX(-17), -17);
        EXPECT_EQ(style.ScaleY(40), 40);
        EXPECT_FALSE(style.ShowConfiguration(nullptr));
        NAlphaMask shape;
        style.GetWindowShape(nullptr, shape);
        EXPECT_TRUE(shape.IsEmpty());
        NBitmap storedOnly;
        EXPECT_EQ(style.GetRoot(), nullptr);
        auto* root = reinterpret_cast<NWindows*>(&storedOnly);  // only stored, never used
        style.LoadDefinition(root);
        EXPECT_EQ(style.GetRoot(), root);
    }
    EXPECT_TRUE(rendererDeleted);
}

TEST(NStyleBase, StylesFolderFallsBackToTheMakersCommonFolder) {
    bool rendererDeleted = false;
    ProbeStyle style(&rendererDeleted);
    const NString common = CombinePaths(NFile::GetSystemPath(0), NString("NStyles"));
    EXPECT_EQ(Utf8(style.GetStylesDirectory()), Utf8(common));
    EXPECT_EQ(Utf8(NFile::GetFileName(common)), "NStyles");
    style.SetStylesFolder(NString("/styles/here"));
    EXPECT_EQ(Utf8(style.GetStylesDirectory()), "/styles/here");
}

}  // namespace
