#include "setup/definition/NSetupDefinition.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "gui/help/NHelpTestSupport.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

// Attribute values are written with ' for readability; the reader takes them in ".
void NSetupDefinitionTestParse(NXMLItem& item, std::string xml) {
    for (char& c : xml)
        if (c == '\'') c = '"';
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(item, xml));
}

std::string NSetupDefinitionTestRead(const NString& path) {
    std::ifstream file(NXMLTestSupport::Utf8(path), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string NSetupDefinitionTestMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const NException& e) {
        return NXMLTestSupport::Utf8(e.Message());
    }
    return "no exception";
}

using NSetupDefinitionStateTest = NHelpTestSupport::FolderTest;

}  // namespace

// Numbers are the leading signed decimal; flags test 32, 8 or 64 low bits.
TEST(NSetupDefinition, NumbersAndFlags) {
    struct Case {
        const char* text;
        int64_t number;
        bool flag, byteFlag, wideFlag;
    };
    const Case cases[] = {
        {"1", 1, true, true, true},
        {"0", 0, false, false, false},
        {"", 0, false, false, false},
        {"yes", 0, false, false, false},
        {"+5", 0, false, false, false},
        {" 5", 0, false, false, false},
        {"-", 0, false, false, false},
        {"-1", -1, true, true, true},
        {"007", 7, true, true, true},
        {"12abc", 12, true, true, true},
        {"256", 256, true, false, true},
        {"4294967296", 4294967296LL, false, false, true},
        {"4294967297", 4294967297LL, true, true, true},
    };
    for (const Case& c : cases) {
        NXMLItem item(NString("files"));
        item.SetAttribute(NString("Value"), NString(c.text));
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSetupDefinition::ReadNumber(NString(c.text)), c.number);
        EXPECT_EQ(NSetupDefinition::GetNumber(item, NString("value"), 99), c.number);
        EXPECT_EQ(NSetupDefinition::GetFlag(item, NString("VALUE"), 1), c.flag);
        EXPECT_EQ(NSetupDefinition::GetByteFlag(item, NString("value"), 1), c.byteFlag);
        EXPECT_EQ(NSetupDefinition::GetWideFlag(item, NString("value"), 1), c.wideFlag);
    }
}

// A missing attribute reads its default; a missing required one names itself.
TEST(NSetupDefinition, DefaultsAndRequiredAttributes) {
    NXMLItem item(NString("files"));
    item.SetAttribute(NString("Destination"), NString("{programfiles}/X"));
    EXPECT_EQ(NSetupDefinition::GetNumber(item, NString("filesize"), 42), 42);
    EXPECT_TRUE(NSetupDefinition::GetFlag(item, NString("rewritable"), 1));
    EXPECT_FALSE(NSetupDefinition::GetFlag(item, NString("enabled"), 0));
    EXPECT_TRUE(NSetupDefinition::GetByteFlag(item, NString("required"), 256 + 1));
    EXPECT_EQ(NXMLTestSupport::Utf8(NSetupDefinition::GetText(item, NString("agreetext"), NString("d"))), "d");
    EXPECT_EQ(NXMLTestSupport::Utf8(NSetupDefinition::GetRequired(item, NString("destination"))), "{programfiles}/X");
    EXPECT_EQ(NSetupDefinitionTestMessage([&] { NSetupDefinition::GetRequired(item, NString("currentpath")); }),
              "Could not find required attribute (currentpath).");
    EXPECT_EQ(NSetupDefinitionTestMessage([&] { NSetupDefinition::GetRequiredNumber(item, NString("filesize")); }),
              "Could not find required attribute (filesize).");
}

// Elements are found whatever the case of their names, in document order.
TEST(NSetupDefinition, ElementsIgnoreCase) {
    NXMLItem root;
    NSetupDefinitionTestParse(root, "<install><DIRECTORY id='a'/><files/><Directory id='b'/><x/></install>");
    NList<NXMLItem*> found;
    NSetupDefinition::CollectElements(root, NString("directory"), found);
    ASSERT_EQ(found.Count(), 2);
    EXPECT_EQ(NXMLTestSupport::Utf8(found[1]->GetAttributeOrDefault(NString("id"), NString())), "b");
    ASSERT_NE(NSetupDefinition::FindElement(root, NString("Files")), nullptr);
    EXPECT_EQ(NSetupDefinition::FindElement(root, NString("copy")), nullptr);
}

// A copy without a name takes its group's, a group without one the product's.
TEST(NSetupDefinition, ComponentNames) {
    NXMLItem root;
    NSetupDefinitionTestParse(root,
                              "<install name='Product'><files name='Effect'><copy/><copy name='Docs'/></files>"
                              "<files><copy/></files></install>");
    const NXMLItem& named = *root.SubItem(0);
    const NXMLItem& nameless = *root.SubItem(1);
    EXPECT_EQ(NXMLTestSupport::Utf8(NSetupDefinition::ComponentName(named)), "Effect");
    EXPECT_EQ(NXMLTestSupport::Utf8(NSetupDefinition::ComponentName(*named.SubItem(0))), "Effect");
    EXPECT_EQ(NXMLTestSupport::Utf8(NSetupDefinition::ComponentName(*named.SubItem(1))), "Docs");
    EXPECT_EQ(NXMLTestSupport::Utf8(NSetupDefinition::ComponentName(nameless)), "Product");
    EXPECT_EQ(NXMLTestSupport::Utf8(NSetupDefinition::ComponentName(*nameless.SubItem(0))), "Product");
    root.RemoveAttribute(NString("name"));
    EXPECT_EQ(NSetupDefinitionTestMessage([&] { NSetupDefinition::ComponentName(nameless); }),
              "Could not find required attribute (name).");
}

TEST(NSetupDefinition, UninstallEntry) {
    struct Case {
        const char* root;
        const char* key;
    };
    const Case cases[] = {{"<install name='Quindrel'/>", "Quindrel"},
                          {"<install name='Quindrel' InstallationName='Quindrel 2'/>", "Quindrel 2"}};
    for (const Case& c : cases) {
        NXMLItem root;
        NSetupDefinitionTestParse(root, c.root);
        const NUninstallEntry entry = NUninstallEntry::FromDefinition(root, NString("C:/Program Files/Q/"));
        EXPECT_EQ(NXMLTestSupport::Utf8(entry.KeyPath()),
                  std::string("software\\microsoft\\windows\\currentversion\\uninstall\\") + c.key);
        std::string values;
        for (int32_t i = 0; i < entry.values.Count(); ++i) {
            const NUninstallEntryValue& v = entry.values[i];
            values += NXMLTestSupport::Utf8(v.name) + "=" +
                      (v.isNumber ? std::to_string(v.number) : NXMLTestSupport::Utf8(v.text)) + ";";
        }
        EXPECT_EQ(values,
                  "DisplayName=Quindrel;InstallLocation=C:\\Program Files\\Q;"
                  "UninstallString=C:\\Program Files\\Q\\setup.exe;DisplayIcon=C:\\Program Files\\Q\\setup.exe;"
                  "Publisher=Orvendel;URLInfoAbout=" +
                      NXMLTestSupport::Utf8(NUninstallEntry::InfoAddress()) + ";NoModify=1;NoRepair=1;");
    }
    NXMLItem nameless;
    NSetupDefinitionTestParse(nameless, "<install installationname='K'/>");
    EXPECT_EQ(NSetupDefinitionTestMessage([&] { NUninstallEntry::FromDefinition(nameless, NString("/q")); }),
              "Could not find required attribute (name).");
}

// The state is the whole marked document: unknown attributes and elements survive, written as UTF-8
// with one tab per level, and read back the same.
TEST_F(NSetupDefinitionStateTest, SaveAndLoad) {
    NXMLItem document;
    NSetupDefinitionTestParse(document,
                              "<install name='Q' custom='kept'><files Enabled='1'><file name='a' op='create'/>"
                              "</files><unknown x='1'/></install>");
    document.SetAttribute(NString("mainpath"), root);
    EXPECT_FALSE(NSetupDefinition::HasState(root));
    NSetupDefinition::SaveState(document, root);
    ASSERT_TRUE(NSetupDefinition::HasState(root));
    const std::string text = NSetupDefinitionTestRead(NSetupDefinition::StatePath(root));
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << text;
    EXPECT_NE(text.find("\n\t<files"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\t\t<file "), std::string::npos) << text;
    EXPECT_EQ(NXMLTestSupport::Utf8(NFile::GetFileName(NSetupDefinition::StatePath(root))), "setup.state");

    NXMLItem loaded;
    NSetupDefinition::LoadState(loaded, root);
    EXPECT_EQ(NXMLTestSupport::Dump(loaded), NXMLTestSupport::Dump(document));

    // Saving again replaces the state.
    document.SetAttribute(NString("adminrights"), NString("1"));
    NSetupDefinition::SaveState(document, root);
    NSetupDefinition::LoadState(loaded, root);
    EXPECT_TRUE(NSetupDefinition::GetWideFlag(loaded, NString("adminrights"), 0));
}

TEST_F(NSetupDefinitionStateTest, LoadFailures) {
    NXMLItem loaded;
    EXPECT_THROW(NSetupDefinition::LoadState(loaded, root), NException);
    std::ofstream(NXMLTestSupport::Utf8(NSetupDefinition::StatePath(root))) << " \n";
    const std::string message = NSetupDefinitionTestMessage([&] { NSetupDefinition::LoadState(loaded, root); });
    EXPECT_NE(message.find("holds no setup definition"), std::string::npos) << message;
    std::ofstream(NXMLTestSupport::Utf8(NSetupDefinition::StatePath(root))) << "<install name='x'><files></install>";
    EXPECT_THROW(NSetupDefinition::LoadState(loaded, root), NException);
}

// A name from a definition, package or server may lead below its folder, never above or beside it.
TEST(NSetupDefinition, PathsAndGroupsStayInside) {
    const std::pair<const char*, bool> paths[] = {
        {"a.dll", true},   {"sub\\a.dll", true}, {"sub/./a", true},       {"..a", true},
        {"", false},       {"..", false},        {"a\\..\\..\\b", false}, {"a/../b", false},
        {"/etc/x", false}, {"\\x", false},       {"C:\\x", false},        {"a:stream", false},
    };
    for (const auto& [path, inside] : paths)
        EXPECT_EQ(NSetupDefinition::PathStaysInside(NString(path)), inside) << path;

    const std::pair<const char*, bool> groups[] = {
        {"<files><file name='a.dll'/><dir name='sub'><dir name='deeper'><file name='b'/></dir></dir></files>", true},
        {"<files path='x/a.dll'><file name=''/></files>", true},
        {"<files><dir name='sub'><dir name='deeper'><file name='..\\..\\..\\evil.dll'/></dir></dir></files>", false},
        {"<files><dir name='..'><file name='a'/></dir></files>", false},
        {"<files><file name='C:\\Windows\\evil.dll'/></files>", false},
        {"<files><copy><extension src='dll' dst='vst3'/></copy><file name='a.dll'/></files>", true},
        {"<files><copy><extension src='dll' dst='dll/../../evil'/></copy><file name='a.dll'/></files>", false},
        {"<files><other name='..'/></files>", true},
    };
    for (const auto& [xml, inside] : groups) {
        NXMLItem group;
        NSetupDefinitionTestParse(group, xml);
        EXPECT_EQ(NSetupDefinition::FilesStayInside(group), inside) << xml;
    }
}
