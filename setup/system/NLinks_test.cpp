#include "setup/system/NLinks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"
#include "core/files/NFileTestSupport.h"
#include "core/text/NStringTestSupport.h"
#include "gui/help/NHelpTestSupport.h"
#include "setup/system/NPathMacros.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

std::string LinksTestShow(const NString& s) { return NStringTestSupport::Utf8(s); }

std::vector<std::string> linksTestLog;
void LinksTestSink(const NString& text) { linksTestLog.push_back(LinksTestShow(text)); }

// Attribute values are written with ' for readability; the reader takes them in ".
void LinksTestParse(NXMLItem& item, std::string xml) {
    for (char& c : xml)
        if (c == '\'') c = '"';
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(item, xml));
}

const char* const linksTestDefinition =
    "<install name='Quindrel'>"
    "<shortcut name='Quindrel' destination='{app}/Quindrel.exe' arguments='-x'>Runs it</shortcut>"
    "<shortcut name='Web' destination='http://www.orvendel.example/q'>Site</shortcut>"
    "<shortcut name='Missing' destination='{app}/missing.exe'/>"
    "<shortcut name='Desk' destination='{APP}/Quindrel.exe' desktop='1'/>"
    "<shortcut name='Uninstall' preset='UNINSTALL' destination='{app}/Quindrel.exe'/>"
    "<shortcut name='Odd' preset='other'/>"
    "<shortcut destination='{app}/Quindrel.exe'/>"
    "<shortcutdirectory name='Extras'>"
    "<shortcut name='Manual' destination='{app}/Quindrel.exe'/>"
    "<shortcutdirectory name='Deeper'><shortcut name='Web2' destination='https://x.example/'/></shortcutdirectory>"
    "</shortcutdirectory>"
    "</install>";

class LinksTest : public NHelpTestSupport::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        for (const char* folder : {"app", "main", "links", "desktop"}) NFile::CreatePath(Path(folder));
        NFileTestSupport::WriteFileBytes(Path("app/Quindrel.exe"), "program");
        NFileTestSupport::WriteFileBytes(Path("main/setup.exe"), "stub");
        macros.CreatePathMacros(false);
        macros.AddPathMacro(NString("app"), Path("app"));
        context.macros = &macros;
        context.mainPath = Path("main");
        context.desktopFolder = Path("desktop");
        linksTestLog.clear();
        previousSink = SetDebugMessageSink(LinksTestSink);
    }
    void TearDown() override {
        SetDebugMessageSink(previousSink);
        FolderTest::TearDown();
    }
    NString Path(const char* relative) const { return CombinePaths(root, NString(relative)); }

    NPathMacros macros;
    NLinkContext context;
    NDebugMessageSink previousSink = nullptr;
};

TEST_F(LinksTest, LinksAreMadeWhereTheDefinitionSaysAndRemovedFromThere) {
    NXMLItem definition;
    LinksTestParse(definition, linksTestDefinition);
    CreateLinks(context, Path("links"), definition);
    EXPECT_EQ(linksTestLog, std::vector<std::string>{"SYSTEM EXCEPTION! Links"});  // the shortcut without a name

    const std::pair<const char*, bool> expected[] = {
        {"links/Quindrel.lnk", true},           {"links/Web.url", true},    {"links/Missing.lnk", false},
        {"links/Missing.url", false},           {"desktop/Desk.lnk", true}, {"links/Desk.lnk", false},
        {"links/Uninstall.lnk", true},          {"links/Odd.lnk", false},   {"links/Extras/Manual.lnk", true},
        {"links/Extras/Deeper/Web2.url", true},
    };
    for (const auto& [path, exists] : expected) EXPECT_EQ(NFile::Exists(Path(path)), exists) << path;
    EXPECT_EQ(NFileTestSupport::ReadFileBytes(Path("links/Web.url")),
              "[InternetShortcut]\nURL=http://www.orvendel.example/q\n");
    EXPECT_EQ(NFileTestSupport::ReadFileBytes(Path("links/Extras/Deeper/Web2.url")),
              "[InternetShortcut]\nURL=https://x.example/\n");

    // Made again over the old links; a file of the user's keeps its folder at the removal.
    CreateLinks(context, Path("links"), definition);
    NFileTestSupport::WriteFileBytes(Path("links/Extras/notes.txt"), "mine");
    RemoveLinks(context, Path("links"), definition);
    NStringList left;
    NFile::GetFileList(true, true, root, root, true, left, nullptr);
    left.Sort();
    std::string listing;
    for (const NString& entry : left) listing += LinksTestShow(entry) + "|";
    EXPECT_EQ(listing, "app|app/Quindrel.exe|desktop|links|links/Extras|links/Extras/notes.txt|main|main/setup.exe|");
    RemoveLinks(context, Path("links"), definition);  // nothing left to remove: no failure
}

// A system without the desktop folder loses the desktop's link and no other: the folder is looked up
// for that link alone, inside its own guard, when the links are made and when they are removed.
TEST_F(LinksTest, NoDesktopFolderLosesOnlyTheDesktopLink) {
    NXMLItem definition;
    LinksTestParse(definition, linksTestDefinition);
    NLinkContext noDesktop = context;
    noDesktop.desktopFolder = NString();
    noDesktop.desktopKind = NFile::SystemPathKindCount;  // no such folder
    CreateLinks(noDesktop, Path("links"), definition);
    for (const char* made : {"links/Quindrel.lnk", "links/Web.url", "links/Uninstall.lnk", "links/Extras/Manual.lnk"})
        EXPECT_TRUE(NFile::Exists(Path(made))) << made;
    EXPECT_FALSE(NFile::Exists(Path("desktop/Desk.lnk")));
    RemoveLinks(noDesktop, Path("links"), definition);
    EXPECT_FALSE(NFile::Exists(Path("links/Quindrel.lnk")));
    EXPECT_FALSE(NFile::Exists(Path("links/Extras")));
    // The context of a thread names the desktop's kind and looks nothing up.
    const NLinkContext system = NLinkContext::ForSystem(macros, Path("main"), true);
    EXPECT_TRUE(system.desktopFolder.IsEmpty());
    EXPECT_EQ(system.desktopKind, 11);
}

TEST_F(LinksTest, AFolderThatCannotBeMadeStopsTheLinks) {
    NXMLItem definition;
    LinksTestParse(definition,
                   "<install><shortcutdirectory name='Extras'><shortcut name='M' "
                   "destination='{app}/Quindrel.exe'/></shortcutdirectory></install>");
    NFileTestSupport::WriteFileBytes(Path("links/Extras"), "in the way");
    try {
        CreateLinks(context, Path("links"), definition);
        FAIL() << "no failure";
    } catch (const NException& e) {
        EXPECT_EQ(LinksTestShow(e.Message()).rfind("Could not create path \"" + LinksTestShow(Path("links/Extras")), 0),
                  0u)
            << LinksTestShow(e.Message());
    }
}

TEST_F(LinksTest, FileLinksAndTheirRemoval) {
    CreateFileLink(Path("app/Quindrel.exe"), Path("links/Q"), NString(), NString());
    CreateFileLink(NString("ftp://files.example/q"), Path("links/Q"), NString("unused"), NString("unused"));
    EXPECT_TRUE(NFile::Exists(Path("links/Q.lnk")));
    EXPECT_EQ(NFileTestSupport::ReadFileBytes(Path("links/Q.url")), "[InternetShortcut]\nURL=ftp://files.example/q\n");
    RemoveFileLink(Path("links/Q"));  // the internet shortcut first
    EXPECT_FALSE(NFile::Exists(Path("links/Q.url")));
    EXPECT_TRUE(NFile::Exists(Path("links/Q.lnk")));
    RemoveFileLink(Path("links/Q"));
    EXPECT_FALSE(NFile::Exists(Path("links/Q.lnk")));
    try {
        RemoveFileLink(Path("links/Q"));
        FAIL() << "no failure";
    } catch (const NException& e) {
        EXPECT_EQ(LinksTestShow(e.Message())
                      .rfind("Could not delete file \"" + LinksTestShow(Path("links/Q.lnk")) + "\".", 0),
                  0u);
    }
    NString target = Path("app/Quindrel.exe");
    target.ReplaceChar(u'/', NString("\\"));
    try {
        CreateFileLink(Path("app/Quindrel.exe"), Path("no-folder/Q"), NString(), NString());
        FAIL() << "no failure";
    } catch (const NException& e) {
        EXPECT_EQ(LinksTestShow(e.Message())
                      .rfind("Could not create file link at \"" + LinksTestShow(Path("no-folder/Q.lnk")) + "\" to \"" +
                                 LinksTestShow(target) + "\". ",
                             0),
                  0u)
            << LinksTestShow(e.Message());
    }
}

}  // namespace
