#include "streams/xml/NPresetMerge.h"

#include <gtest/gtest.h>

#include <string>

#include "core/NException.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

// name:index per preset, [name] ... [/] per folder, in document order.
std::string NPresetMergeTestListing(const NXMLItem& folder) {
    std::string out;
    for (int32_t i = 0; i < folder.SubItemCount(); ++i) {
        const NXMLItem& item = *folder.SubItem(i);
        if (item.name.CompareNoCase(NString("Directory")) == 0) {
            out += "[" + NXMLTestSupport::Utf8(item.GetAttributeOrDefault(NString("Name"), NString())) + "] " +
                   NPresetMergeTestListing(item) + "[/] ";
        } else {
            out += NXMLTestSupport::Utf8(item.GetAttributeOrDefault(NString("name"), NString())) + ":" +
                   NXMLTestSupport::Utf8(item.GetAttributeOrDefault(NString("ExchangeIndex"), NString("-"))) + " ";
        }
    }
    return out;
}

// The documents are written with ' for readability; the reader takes attribute values in ".
void NPresetMergeTestParse(NXMLItem& item, std::string xml) {
    for (char& c : xml)
        if (c == '\'') c = '"';
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(item, xml));
}

}  // namespace

// A preset the target holds (case ignored) stays as it is; new presets and folders come in stamped;
// two source folders of one name both merge into the target's folder, in document order.
TEST(NPresetMerge, AddsMissingPresetsAndFolders) {
    NXMLItem target;
    NPresetMergeTestParse(target,
                          "<presets><preset name='Bass'/><Directory Name='Drums'><preset name='Kick'/></Directory>"
                          "</presets>");
    NXMLItem source;
    NPresetMergeTestParse(
        source,
        "<presets><preset name='bass' ExchangeIndex='7'/><preset name='Lead'/>"
        "<Directory Name='drums'><preset name='KICK'/><preset name='Snare'/></Directory>"
        "<Directory Name='DRUMS'><preset name='Snare'/><preset name='Hat'/></Directory>"
        "<Directory Name='Pads'><preset name='Warm' ExchangeIndex='3'/><Directory Name='Deep'><preset "
        "name='Low'/></Directory></Directory></presets>");
    EXPECT_EQ(MergePresets(target, source, 0), 5);
    EXPECT_EQ(NPresetMergeTestListing(target),
              "Bass:- [Drums] Kick:- Snare:0 Hat:0 [/] Lead:0 [Pads] Warm:0 [Deep] Low:0 [/] [/] ");
}

TEST(NPresetMerge, NamelessEntriesThrow) {
    const char* const cases[] = {"<presets><preset a='1'/></presets>", "<presets><Directory/></presets>"};
    for (const char* xml : cases) {
        NXMLItem target;
        NPresetMergeTestParse(target, "<presets><Directory Name='x'/></presets>");
        NXMLItem source;
        NPresetMergeTestParse(source, xml);
        try {
            MergePresets(target, source, 1);
            ADD_FAILURE() << xml;
        } catch (const NException& e) {
            EXPECT_NE(NXMLTestSupport::Utf8(e.Message()).find("Could not find required attribute"), std::string::npos);
        }
    }
}

// Folders nested far deeper than a call stack could follow merge all the same.
TEST(NPresetMerge, DeepFoldersMergeWithoutRecursion) {
    const int depth = 20000;
    std::string nested;
    for (int i = 0; i < depth; ++i) nested += "<Directory Name='d'>";
    std::string closing;
    for (int i = 0; i < depth; ++i) closing += "</Directory>";
    NXMLItem target;
    NPresetMergeTestParse(target, "<presets>" + nested + closing + "</presets>");
    NXMLItem source;
    NPresetMergeTestParse(source, "<presets>" + nested + "<preset name='p'/>" + closing + "</presets>");
    EXPECT_EQ(MergePresets(target, source, 2), 1);
}
