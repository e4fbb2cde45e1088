#include "plugin/modulation/CompressPresetElements.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/modulation/ModulationTestSupport.h"

#include "tests/data/modulation/CompressedPresetFixture.inc"

using namespace ModulationTestSupport;

namespace {

TEST(CompressPresetElements, ConvertsToTheUpperCaseHexOfTheLevel9ZlibStream) {
    auto root = ParseXML(
        "<presets><preset name=\"Wide &amp; warm\" b=\"2\"><Data x=\"\xC3\xA9\"/><preset name=\"inner\"/>text"
        "</preset></presets>");
    EXPECT_EQ(CompressPresetElements(*root), 1);  // the inner preset went with the outer one
    NXMLItem& preset = *root->SubItem(0);
    EXPECT_EQ(preset.SubItemCount(), 0);
    ASSERT_EQ(preset.AttributeCount(), 2);
    EXPECT_EQ(Attr(preset, "name"), "Wide & warm");
    EXPECT_EQ(Attr(preset, "compressed"), "1");
    // Python's zlib at level 9 on the element's compact UTF-8 document gives the same digits.
    EXPECT_EQ(ToStd(preset.text), std::string(PyPresetHex));
    // Converting again converts nothing.
    EXPECT_EQ(CompressPresetElements(*root), 0);
    EXPECT_EQ(ToStd(preset.text), std::string(PyPresetHex));
}

TEST(CompressPresetElements, WhichElementsAreConverted) {
    struct Case {
        const char* document;
        int32_t converted;
        const char* untouchedName;  // a "preset" element expected unchanged, or null
    } cases[] = {
        {"<presets><folder a=\"1\"/></presets>", 0, nullptr},
        {"<presets><PRESET name=\"a\" x=\"1\"/></presets>", 1, nullptr},
        {"<presets><preset name=\"a\" compressed=\"0\" x=\"1\"/></presets>", 0, "a"},
        {"<preset name=\"root\" x=\"1\"/>", 1, nullptr},
        {"<presets><folder><preset name=\"a\" x=\"1\"/></folder><preset name=\"b\"/></presets>", 2, nullptr},
    };
    for (const Case& c : cases) {
        auto root = ParseXML(c.document);
        EXPECT_EQ(CompressPresetElements(*root), c.converted) << c.document;
    }
    // "PRESET" keeps its name and gets the attribute.
    auto upper = ParseXML("<presets><PRESET name=\"a\" x=\"1\"/></presets>");
    CompressPresetElements(*upper);
    EXPECT_EQ(ToStd(upper->SubItem(0)->name), "PRESET");
    EXPECT_EQ(Attr(*upper->SubItem(0), "x"), "<missing>");
    auto kept = ParseXML("<presets><preset name=\"a\" compressed=\"0\" x=\"1\"/></presets>");
    CompressPresetElements(*kept);
    EXPECT_EQ(Attr(*kept->SubItem(0), "x"), "1");
}

TEST(CompressPresetElements, APresetWithoutANameStopsTheWalk) {
    auto root =
        ParseXML("<presets><preset name=\"a\" x=\"1\"/><preset x=\"2\"/><preset name=\"c\" x=\"3\"/></presets>");
    EXPECT_EQ(CompressPresetElements(*root), 0);
    EXPECT_EQ(Attr(*root->SubItem(0), "compressed"), "1");  // converted before it: stays converted
    EXPECT_EQ(Attr(*root->SubItem(2), "x"), "3");
}

}  // namespace
