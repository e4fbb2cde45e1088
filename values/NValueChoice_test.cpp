#include <cctype>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "core/text/NStringList.h"
#include "values/NEnumTraitsCore.h"
#include "values/NValueEnum.h"
#include "values/NValueList.h"
#include "values/NValueTestSupport.h"

// Test enumerations: an eight-valued one like the standard fonts, one with a
// single item, and one whose parser falls back to another item.
enum class TestFont : int32_t {};
enum class TestSingle : int32_t {};
enum class TestMode : int32_t {};

namespace {
constexpr const char* FontNames[] = {"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"};
const NEnumNameTable FontTable(FontNames, 8);
constexpr const char* SingleNames[] = {"only"};
const NEnumNameTable SingleTable(SingleNames, 1);
constexpr const char* ModeNames[] = {"Slowest", "Slow", "Medium", "Fast"};
const NEnumNameTable ModeTable(ModeNames, 4);
}  // namespace

template <>
struct NEnumTraits<TestFont> {
    static constexpr int32_t Count = 8;
    static NString GetName(int32_t value) { return FontTable.GetName(value); }
    static int32_t Parse(const NString& text) { return FontTable.Parse(text); }
};
template <>
struct NEnumTraits<TestSingle> {
    static constexpr int32_t Count = 1;
    static NString GetName(int32_t value) { return SingleTable.GetName(value); }
    static int32_t Parse(const NString& text) { return SingleTable.Parse(text); }
};
template <>
struct NEnumTraits<TestMode> {
    static constexpr int32_t Count = 4;
    static NString GetName(int32_t value) { return ModeTable.GetName(value); }
    static int32_t Parse(const NString& text) { return ModeTable.Parse(text, 3); }
};

namespace {

using NValueTestSupport::Utf8;
using NValueTestSupport::Xml;

TEST(NValueEnum, SetNormalizedOfAnEightValuedEnumeration) {
    NValueEnum<TestFont> font;
    struct Case {
        double x;
        int32_t index;
    } cases[] = {{0.5, 4}, {1.0, 7}, {0.0714, 0}, {0.0715, 1}, {0.0, 0}, {0.93, 7}, {0.92, 6}};
    for (const Case& c : cases) {
        font.Set((c.index + 1) % 8);
        EXPECT_TRUE(font.SetNormalized(c.x)) << c.x;
        EXPECT_EQ(font.Get(), c.index) << c.x;
    }
    // The index it already has: false, and the mark stays set.
    font.Set(4);
    font.modified = false;
    EXPECT_FALSE(font.SetNormalized(0.5));
    EXPECT_TRUE(font.modified);
    EXPECT_EQ(font.Get(), 4);
    // Positions outside 0..1 stay within the table.
    EXPECT_TRUE(font.SetNormalized(3.0));
    EXPECT_EQ(font.Get(), 7);
    EXPECT_TRUE(font.SetNormalized(-1e300));
    EXPECT_EQ(font.Get(), 0);
    EXPECT_FALSE(font.SetNormalized(std::nan("")));

    for (int32_t i = 0; i < 8; ++i) {
        font.Set(i);
        EXPECT_DOUBLE_EQ(font.GetNormalized(), i / 7.0);
        NValueEnum<TestFont> other;
        other.SetNormalized(font.GetNormalized());
        EXPECT_EQ(other.Get(), i);
    }
}

TEST(NValueEnum, TextsAndParsing) {
    int32_t field = 12;
    NValueEnum<TestFont> font{NValueLink<int32_t>(&field)};
    EXPECT_EQ(field, 7);  // clamped to the last index at construction
    EXPECT_EQ(font.defaultValue, 7);
    EXPECT_EQ(Utf8(font.GetDisplayText()), "large4");
    EXPECT_EQ(Utf8(font.GetDisplayTextAt(0.5)), "large1");
    EXPECT_EQ(font.GetStepCount(), 8);
    EXPECT_EQ(&font.GetTypeInfo(), &NValueTypeInfo::AllText);

    EXPECT_TRUE(font.SetFromDisplayText(NString(" Bold ")));
    EXPECT_EQ(field, 1);
    EXPECT_FALSE(font.SetFromDisplayText(NString("heavy")));  // typed garbage is refused
    EXPECT_EQ(field, 1);
    // The parser itself reads an unknown name as its fallback, as loading does.
    EXPECT_TRUE(font.ParseText(NString("heavy")));
    EXPECT_EQ(field, 0);
    EXPECT_FALSE(font.ParseText(NString("NORMAL")));

    NValueEnum<TestMode> mode;
    EXPECT_TRUE(mode.ParseText(NString("")));
    EXPECT_EQ(mode.Get(), 3);
    EXPECT_TRUE(mode.ParseText(NString("slow")));
    EXPECT_EQ(mode.Get(), 1);

    EXPECT_TRUE(font.IncrementLinear(3));
    EXPECT_EQ(field, 3);
    font.Increment(100, 5);
    EXPECT_EQ(field, 7);
    font.Increment(-100, 0);
    EXPECT_EQ(field, 0);
}

TEST(NValueEnum, SavedByNameAndDefinedInXml) {
    NValueEnum<TestFont> font;
    font.id = "Font";
    font.Set(2);
    NXMLItem state(NString("state"));
    font.SaveValue(state);
    ASSERT_TRUE(state.HasAttribute(NString("font")));
    EXPECT_EQ(Utf8(state.GetAttribute()), "italic");
    font.Set(0);
    EXPECT_TRUE(font.LoadValue(state));
    EXPECT_EQ(font.Get(), 2);

    auto element = Xml("<value type=\"stdfont\" id=\"TitleFont\" default=\"bold\" value=\"Large2\"/>");
    font.LoadDefinition(*element);
    EXPECT_EQ(Utf8(font.id), "TitleFont");
    EXPECT_EQ(font.defaultValue, 1);
    EXPECT_EQ(font.Get(), 5);
    EXPECT_TRUE(font.SetDefault());
    EXPECT_EQ(font.Get(), 1);
}

TEST(NValueEnum, ThreadPriority) {
    int32_t priority = NThread::Normal;
    NValueEnum<NThread::Priority> value{NValueLink<int32_t>(&priority)};
    EXPECT_EQ(Utf8(value.GetDisplayText()), "Normal");
    EXPECT_EQ(value.GetStepCount(), 7);
    const char* names[] = {"Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"};
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_TRUE(value.SetFromDisplayText(NString(names[(i + 1) % 7])));
        EXPECT_TRUE(value.SetFromDisplayText(NString(names[i])));
        EXPECT_EQ(priority, i);
        EXPECT_DOUBLE_EQ(value.GetNormalized(), i / 6.0);
    }
    EXPECT_TRUE(value.SetText(NString("realtime")));  // unknown names load as the first
    EXPECT_EQ(priority, NThread::Idle);
}

TEST(NValueEnum, SingleItemNeverDivides) {
    NValueEnum<TestSingle> one;
    EXPECT_EQ(one.GetNormalized(), 0.0);
    EXPECT_FALSE(one.SetNormalized(0.7));
    EXPECT_EQ(one.Get(), 0);
    EXPECT_EQ(Utf8(one.GetDisplayTextAt(0.9)), "only");
    EXPECT_FALSE(one.SetNormalizedStep(0));
}

// The 53 standard icon names: every name is found whatever its case, and
// near misses are not.
TEST(NEnumNameIndex, FindsEveryNameAndNothingElse) {
    static constexpr const char* icons[] = {
        "left",          "right",          "up",        "down",        "add",     "delete",
        "moveup",        "movedown",       "duplicate", "report",      "list",    "eye",
        "plus",          "minus",          "mul",       "div",         "close",   "maximize",
        "unmaximize",    "minimize",       "help",      "collapse",    "load",    "save",
        "saveas",        "deletefile",     "directory", "directoryup", "cancel",  "ok",
        "default",       "enable",         "pencil",    "selector",    "eraser",  "arrow",
        "clipboardcopy", "clipboardpaste", "process",   "play",        "pause",   "zoomin",
        "zoomout",       "zoomdefault",    "bullet1",   "bullet2",     "bullet3", "checkboxoff",
        "checkboxon",    "checkboxgrayed", "www",       "mail",        "phone"};
    static_assert(std::size(icons) == 53);
    NEnumNameIndex index = BuildEnumNameIndex(icons, 53);
    EXPECT_GE(index.PrefixLength(), 1);
    EXPECT_LE(index.LargestBucket(), 6);
    for (int32_t i = 0; i < 53; ++i) {
        EXPECT_EQ(index.Find(NString(icons[i])), i) << icons[i];
        std::string upper = icons[i];
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(index.Find(NString::CopyText(upper.c_str())), i) << upper;
    }
    EXPECT_EQ(index.Find(NString("pencil")), 32);
    for (const char* miss : {"", "lef", "lefts", "bullet4", "zoom", "checkbox"})
        EXPECT_EQ(index.Find(NString(miss)), -1) << miss;

    const NEnumNameTable table(icons, 53);
    EXPECT_EQ(table.Parse(NString("bullet2")), 45);
    EXPECT_EQ(table.Parse(NString("nothing")), 0);
    EXPECT_EQ(table.Parse(NString("")), 0);
    EXPECT_EQ(Utf8(table.GetName(52)), "phone");
    EXPECT_EQ(Utf8(table.GetName(53)), "");
}

TEST(NValueList, OverStaticTexts) {
    static constexpr const char* orders[] = {"1st", "2nd", "3rd"};
    int32_t selection = 5;
    NValueList<const char*, const char* const*, int> list(NValueLink<int32_t>(&selection), orders, 3);
    EXPECT_EQ(selection, 2);
    EXPECT_EQ(Utf8(list.GetDisplayText()), "3rd");
    EXPECT_EQ(list.GetStepCount(), 3);
    EXPECT_TRUE(list.SetFromDisplayText(NString("2ND")));
    EXPECT_EQ(selection, 1);
    EXPECT_FALSE(list.SetFromDisplayText(NString("4th")));
    EXPECT_FALSE(list.ParseText(NString("4th")));
    EXPECT_EQ(selection, 1);
    EXPECT_DOUBLE_EQ(list.GetNormalized(), 0.5);
    EXPECT_TRUE(list.SetNormalized(0.8));
    EXPECT_EQ(selection, 2);
    EXPECT_EQ(Utf8(list.GetDisplayTextAt(0.2)), "1st");
    EXPECT_EQ(list.defaultValue, 2);

    // Saved as the index.
    NXMLItem state(NString("state"));
    list.SaveValue(state);
    ASSERT_TRUE(state.HasAttribute(NString("value")));
    EXPECT_EQ(Utf8(state.GetAttribute()), "2");
    auto saved = Xml("<state value=\"-4\"/>");
    EXPECT_TRUE(list.LoadValue(*saved));
    EXPECT_EQ(selection, 0);
    auto garbage = Xml("<state value=\"second\"/>");
    EXPECT_FALSE(list.LoadValue(*garbage));
    EXPECT_EQ(selection, 0);
    auto definition = Xml("<value value=\"2nd\" default=\"2\"/>");
    list.LoadDefinition(*definition);
    EXPECT_EQ(selection, 1);
    EXPECT_EQ(list.defaultValue, 2);

    // No items: the index is 0 and nothing divides.
    int32_t none = 3;
    NValueList<const char*, const char* const*, int> empty(NValueLink<int32_t>(&none), orders, 0);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(empty.GetNormalized(), 0.0);
    EXPECT_EQ(Utf8(empty.GetDisplayText()), "");
    EXPECT_EQ(Utf8(empty.GetDisplayTextAt(0.5)), "");
    EXPECT_FALSE(empty.SetNormalized(1.0));
    EXPECT_EQ(none, 0);
}

TEST(NValueList, OverAStringList) {
    NStringList items;
    items.Add(NString("Low"));
    items.Add(NString("Mid"));
    items.Add(NString("High"));
    items.Add(NString("Top"));
    NValueList<NString, const NStringList&, int> list(NValueLink<int32_t>(-2), items, items.Count());
    EXPECT_EQ(list.Get(), 0);
    EXPECT_TRUE(list.SetNormalized(0.5));  // trunc(3 x 0.5 + 0.5) = 2
    EXPECT_EQ(Utf8(list.GetDisplayText()), "High");
    EXPECT_TRUE(list.SetFromDisplayText(NString("top")));
    EXPECT_EQ(list.Get(), 3);
}

}  // namespace
