#include "setup/update/NUpdateInstaller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/NPath.h"
#include "gui/help/NHelpTestSupport.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/update/NUpdateServer.h"
#include "setup/update/NUpdateTestSupport.h"
#include "setup/wizard/NSetupWizardTestSupport.h"
#include "streams/NMemoryStream.h"
#include "streams/net/NSocketTestSupport.h"
#include "streams/xml/NXMLItem.h"

namespace {

// An installation with two groups: an enabled one installed to a file path, with one copy, and a
// disabled one.
constexpr const char* updateInstallerTestState =
    "<install name='Q' time='2024-03-07 09:05:00' mainpath='$'>"
    "<files name='Main' enabled='1' currentpath='$/app/old.exe'>"
    "<file name='old.txt' op='create' filestart='0' filesize='1'/>"
    "<copy enabled='1' currentpath='$/copy/x.dll'/><copy enabled='0' currentpath='$/nocopy/y.dll'/></files>"
    "<files name='Off' enabled='0' currentpath='$/off/y.z'/></install>";

std::vector<std::string>& UpdateInstallerTestBoxes() {
    static std::vector<std::string> boxes;
    return boxes;
}

void UpdateInstallerTestBox(NControl*, const NSharedContent& text) {
    UpdateInstallerTestBoxes().push_back(NSetupWizardTestSupport::ShownText(text));
}

void UpdateInstallerTestExecute(const NString& file, const NString& folder, bool wait) {
    UpdateInstallerTestBoxes().push_back("run:" + NStringTestSupport::Utf8(file) + "|" +
                                         NStringTestSupport::Utf8(folder) + "|" + (wait ? "wait" : "nowait"));
}

class NUpdateInstallerTest : public NHelpTestSupport::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        folder = NStringTestSupport::Utf8(root);
        UpdateInstallerTestBoxes().clear();
        NUpdateTestSupport::WriteText(NSetupDefinition::StatePath(root),
                                      NUpdateTestSupport::Expand(updateInstallerTestState, folder));
        NSetupDefinition::LoadState(state, root);
        installer.stateRoot = &state;
        installer.stateFolder = root;
        installer.mainFolder = root;
        installer.installed = ReadInstallationDateTime(state);
        installer.informationBox = &UpdateInstallerTestBox;
        installer.executor = &UpdateInstallerTestExecute;
    }

    NXMLItem* Element(const std::string& xml) {
        const std::string text = NUpdateTestSupport::Expand(xml, folder);
        NMemoryStream stream;
        stream.Write(text.data(), static_cast<int32_t>(text.size()));
        stream.Seek(0, NStream::FromStart);
        element.Load(stream);
        return &element;
    }
    // Installs the element from a package made of definition and entries; the failure's message.
    std::string Install(const std::string& elementXml, const std::string& package, bool* restart = nullptr) {
        NMemoryStream stream;
        stream.Write(package.data(), static_cast<int32_t>(package.size()));
        return NSocketTestSupport::FailureOf([&] {
            const bool r = installer.InstallUpdate(*Element(elementXml), stream);
            if (restart != nullptr) *restart = r;
        });
    }
    std::string Package(const std::string& definition, const std::vector<NUpdateTestSupport::Entry>& entries) {
        return NUpdateTestSupport::Package(definition, entries, folder);
    }
    NString Path(const char* relative) const { return CombinePaths(root, NString(relative)); }
    std::string SavedState() const { return NUpdateTestSupport::FileText(NSetupDefinition::StatePath(root)); }

    std::string folder;
    NXMLItem state;
    NXMLItem element;
    NUpdateInstaller installer;
};

}  // namespace

TEST_F(NUpdateInstallerTest, UpdateReplacesFileListsAndIsRecorded) {
    const std::string package = Package(
        "<install name='P'><files removelastfilefrompath='1'><file name='new.txt' op='create' @new@/>"
        "<copy enabled='1' currentpath='$/evil'/></files>"
        "<files removelastfilefrompath='1'><file name='off.txt' op='create' @new@/></files></install>",
        {{"new", "fresh"}});
    bool restart = false;
    EXPECT_EQ(Install("<update name='U1' time='2024-03-07 09:05:01' showinfo='&lt;b&gt;Done&lt;/b&gt;' restart='1' "
                      "execute='app/new.txt'/>",
                      package, &restart),
              "");
    EXPECT_TRUE(restart);
    // The group's file path lost its file name; the enabled copy too, the disabled one kept its own.
    EXPECT_EQ(NUpdateTestSupport::FileText(Path("app/new.txt")), "fresh");
    EXPECT_EQ(NUpdateTestSupport::FileText(Path("copy/new.txt")), "fresh");
    EXPECT_FALSE(NFile::Exists(Path("evil")));
    EXPECT_FALSE(NFile::Exists(Path("off/y.z/off.txt")));

    NXMLItem saved;
    NSetupDefinition::LoadState(saved, root);
    EXPECT_EQ(NStringTestSupport::Utf8(saved.GetRequiredAttribute(NString("time"))), "2024-03-07 09:05:01");
    const NXMLItem& group = *saved.SubItem(0);
    EXPECT_EQ(NStringTestSupport::Utf8(group.GetRequiredAttribute(NString("currentpath"))), folder + "/app");
    std::string children;
    for (const auto& child : group.SubItems())
        children += NStringTestSupport::Utf8(child->name) + ":" +
                    NStringTestSupport::Utf8(child->GetAttributeOrDefault(
                        NString("currentpath"), child->GetAttributeOrDefault(NString("name"), NString()))) +
                    ";";
    EXPECT_EQ(children, "copy:" + folder + "/copy;copy:" + folder + "/nocopy/y.dll;file:new.txt;");
    EXPECT_EQ(NStringTestSupport::Utf8(saved.SubItem(1)->GetRequiredAttribute(NString("currentpath"))),
              folder + "/off/y.z");

    EXPECT_EQ(UpdateInstallerTestBoxes(),
              (std::vector<std::string>{
                  "Done", "The update requires the installer to exit. Please run the update installer again later.",
                  "run:" + NStringTestSupport::Utf8(Path("app/new.txt")) + "|" + folder + "|nowait"}));
}

TEST_F(NUpdateInstallerTest, PackagesAreRecordedWithoutDateCheck) {
    installer.singleItem = true;
    const std::string package =
        Package("<install name='P'><files><file name='extra.bin' op='create' @x@/></files></install>", {{"x", "xyz"}});
    bool restart = false;
    EXPECT_EQ(Install("<update name='Extra' package='1' time='2001-01-01 00:00:00' restart='1' "
                      "execute='app/old.exe/extra.bin'>"
                      "About</update>",
                      package, &restart),
              "");
    EXPECT_TRUE(restart);
    // No restart message in the single-item mode; the started file is not waited for.
    EXPECT_EQ(UpdateInstallerTestBoxes(),
              (std::vector<std::string>{"run:" + NStringTestSupport::Utf8(Path("app/old.exe/extra.bin")) + "|" +
                                        folder + "|nowait"}));
    EXPECT_EQ(NUpdateTestSupport::FileText(Path("app/old.exe/extra.bin")), "xyz");
    NXMLItem saved;
    NSetupDefinition::LoadState(saved, root);
    EXPECT_EQ(NStringTestSupport::Utf8(saved.GetRequiredAttribute(NString("time"))), "2024-03-07 09:05:00");
    NXMLItem* record = saved.SubItem(saved.SubItemCount() - 1);
    EXPECT_EQ(NStringTestSupport::Utf8(record->name), "package");
    EXPECT_EQ(NStringTestSupport::Utf8(record->GetRequiredAttribute(NString("time"))), "2001-01-01 00:00:00");
    EXPECT_EQ(NStringTestSupport::Utf8(record->text), "About");

    // The next index no longer offers it.
    NList<NXMLItem*> updates, packages;
    SortUpdateIndex(*Element("<index><update name='Extra' package='1' time='2001-01-01 00:00:00'/></index>"), saved,
                    installer.installed, updates, packages);
    EXPECT_TRUE(packages.IsEmpty());
}

TEST_F(NUpdateInstallerTest, RefusedUpdatesChangeNothing) {
    const std::string good =
        Package("<install name='P'><files><file name='n.txt' op='create' @n@/></files></install>", {{"n", "n"}});
    std::string damaged = good;
    damaged[damaged.size() - 28] ^= 0x55;  // the index digest
    struct Case {
        const char* element;
        std::string package;
        const char* failure;
    };
    const std::string outside = "The update names a file outside the installation's folders.";
    const Case cases[] = {
        {"<update name='U' time='2024-03-07 09:05:00'/>", good, "This update is already installed."},
        {"<update name='U' time='2024-03-08 09:05:00'/>", damaged,
         "The update has not been downloaded correctly. Please try again."},
        {"<update name='U' time='2024-03-08 09:05:00'/>", good.substr(0, good.size() / 2),
         "The update has not been downloaded correctly. Please try again."},
        {"<update time='2024-03-08 09:05:00'/>", good, "Could not find required attribute (name)."},
        {"<update name='U' time='2024-03-08 09:05:00' execute='../../bin/sh'/>", good, outside.c_str()},
        // An update starts only a file it writes: not one the installation holds, nor one it lacks.
        {"<update name='U' time='2024-03-08 09:05:00' execute='setup.state'/>", good,
         "The update starts a file it does not install."},
        {"<update name='U' time='2024-03-08 09:05:00' execute='tools/run.exe'/>", good,
         "The update starts a file it does not install."},
        {"<update name='U' package='1' time='1'/>",
         Package("<install><files><dir name='d' op='create'><file name='../../x' op='create' @n@/></dir></files>"
                 "</install>",
                 {{"n", "n"}}),
         outside.c_str()},
        {"<update name='U' package='1' time='1'/>",
         Package("<install><files><file name='$/abs.txt' op='create' @n@/></files></install>", {{"n", "n"}}),
         outside.c_str()},
        // A packed file that does not unpack to its size: found before the good one before it is written.
        {"<update name='U' package='1' time='1'/>",
         Package("<install><files><file name='n.txt' op='create' @n@/>"
                 "<file name='m.txt' op='create' filestart='0' filesize='5'/></files></install>",
                 {{"n", "n"}}),
         "The update has not been downloaded correctly. Please try again."},
    };
    const std::string before = SavedState();
    for (const Case& c : cases) {
        EXPECT_EQ(Install(c.element, c.package), c.failure) << c.element;
        EXPECT_EQ(SavedState(), before) << c.element;
    }
    EXPECT_FALSE(NFile::Exists(Path("app/old.exe/n.txt")));
    EXPECT_FALSE(NFile::Exists(Path("x")));
    EXPECT_TRUE(UpdateInstallerTestBoxes().empty());
}

// A package with fewer groups than the installation: the groups past its last one keep their files and
// their lists, and the update is recorded.
TEST_F(NUpdateInstallerTest, AOneGroupPackageLeavesTheOtherGroupAsItIs) {
    NUpdateTestSupport::WriteText(
        NSetupDefinition::StatePath(root),
        NUpdateTestSupport::Expand("<install name='Q' time='2024-03-07 09:05:00' mainpath='$'>"
                                   "<files name='Main' enabled='1' currentpath='$/app'>"
                                   "<file name='a.txt' op='create' filestart='0' filesize='2'/></files>"
                                   "<files name='Second' enabled='1' currentpath='$/second'>"
                                   "<file name='b.txt' op='create' filestart='0' filesize='4'/></files></install>",
                                   folder));
    NSetupDefinition::LoadState(state, root);
    NFile::CreatePath(Path("app"));
    NFile::CreatePath(Path("second"));
    NUpdateTestSupport::WriteText(Path("app/a.txt"), "A1");
    NUpdateTestSupport::WriteText(Path("second/b.txt"), "keep");
    const std::string package =
        Package("<install name='P'><files><file name='a.txt' op='update' @a@/></files></install>", {{"a", "A2 new"}});
    EXPECT_EQ(Install("<update name='U' time='2024-03-08 00:00:00'/>", package), "");
    EXPECT_EQ(NUpdateTestSupport::FileText(Path("app/a.txt")), "A2 new");
    EXPECT_EQ(NUpdateTestSupport::FileText(Path("second/b.txt")), "keep");
    NXMLItem saved;
    NSetupDefinition::LoadState(saved, root);
    EXPECT_EQ(NStringTestSupport::Utf8(saved.GetRequiredAttribute(NString("time"))), "2024-03-08 00:00:00");
    const NXMLItem* second = saved.SubItem(1);
    ASSERT_EQ(second->SubItemCount(), 1);
    EXPECT_EQ(NStringTestSupport::Utf8(second->SubItem(0)->GetRequiredAttribute(NString("name"))), "b.txt");
    EXPECT_EQ(NStringTestSupport::Utf8(second->SubItem(0)->GetRequiredAttribute(NString("filestart"))), "0");
}

// An update whose walk fails at a later group (a folder stands where its new file goes) changes nothing:
// the earlier group's file, the state on disk and in memory stay, and no temporary file is left.
TEST_F(NUpdateInstallerTest, AFailedUpdateLeavesTheInstallationAsItWas) {
    NUpdateTestSupport::WriteText(
        NSetupDefinition::StatePath(root),
        NUpdateTestSupport::Expand("<install name='Q' time='2024-03-07 09:05:00' mainpath='$'>"
                                   "<files name='Main' enabled='1' currentpath='$/app'>"
                                   "<file name='a.txt' op='create' filestart='0' filesize='2'/></files>"
                                   "<files name='Second' enabled='1' currentpath='$/second'/></install>",
                                   folder));
    NSetupDefinition::LoadState(state, root);
    NFile::CreatePath(Path("app"));
    NUpdateTestSupport::WriteText(Path("app/a.txt"), "A1");
    NFile::CreatePath(Path("second/big.bin"));
    const std::string package = Package(
        "<install name='P'><files><file name='a.txt' op='update' @a@/></files>"
        "<files><file name='big.bin' op='create' @b@/></files></install>",
        {{"a", "A2"}, {"b", "big"}});
    const std::string before = SavedState();
    EXPECT_NE(Install("<update name='U' time='2024-03-08 00:00:00'/>", package), "");
    EXPECT_EQ(NUpdateTestSupport::FileText(Path("app/a.txt")), "A1");
    EXPECT_EQ(SavedState(), before);
    EXPECT_EQ(NStringTestSupport::Utf8(state.GetRequiredAttribute(NString("time"))), "2024-03-07 09:05:00");
    NStringList names;
    NFile::GetFileList(false, true, Path("app"), Path("app"), false, names, nullptr);
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(NStringTestSupport::Utf8(names[0]), "a.txt");

    // With the way clear, the same update installs.
    NFile::DeleteDirectory(Path("second/big.bin"));
    EXPECT_EQ(Install("<update name='U' time='2024-03-08 00:00:00'/>", package), "");
    EXPECT_EQ(NUpdateTestSupport::FileText(Path("app/a.txt")), "A2");
    EXPECT_EQ(NUpdateTestSupport::FileText(Path("second/big.bin")), "big");
}
