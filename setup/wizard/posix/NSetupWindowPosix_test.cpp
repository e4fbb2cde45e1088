// Older installations found through the system's uninstall entries, here served by the registry store in
// the test's folder (the real registry below HKEY_LOCAL_MACHINE is no place for tests).

#include <gtest/gtest.h>

#include "setup/system/NRegistryKey.h"
#include "setup/system/NRegistryTestSupport.h"
#include "setup/wizard/NSetupWindow.h"
#include "setup/wizard/NSetupWizardTestSupport.h"

namespace {

using namespace NSetupWizardTestSupport;

class SetupWindowPosixRegistry : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        NRegistryTestSupport::UseStoreFolder(CombinePaths(root, NString("store")));
        SetupWindowParts().uninstallerRunner = [](const NString& path) { Log().push_back("uninstall:" + Utf8(path)); };
    }
    void TearDown() override {
        NRegistryTestSupport::UseStoreFolder(NString());
        WizardTest::TearDown();
    }
    void Register(const char* name, const NString& uninstaller) {
        NRegistryKey key;
        key.Create(NRegistryKey::LocalMachine(),
                   NString("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + NString(name));
        key.SetText(NString("UninstallString"), uninstaller);
    }

    TestParts parts;
};

TEST_F(SetupWindowPosixRegistry, OffersRegisteredUninstallersThatExist) {
    const NString uninstaller = CombinePaths(root, NString("uninst.exe"));
    NLargeResourceLibraryTestSupport::WriteBytesToFile(uninstaller, {});
    Register("Old Product", uninstaller);
    Register("Gone", CombinePaths(root, NString("missing.exe")));
    Register("Blank", NString());
    Define(
        "<install name=\"Prod\"><uninstall>Old Product</uninstall><uninstall>Gone</uninstall>"
        "<uninstall>Absent</uninstall><uninstall>Blank</uninstall><configuration/><onsuccess/><onabort/>"
        "<onerror/></install>");
    std::string shown;
    Run({Answer(0), [&] { shown = CurrentId(); }});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("\n\nOld Product\n\n"), std::string::npos);
    std::vector<std::string> uninstalled;
    for (const std::string& entry : Log())
        if (entry.rfind("uninstall:", 0) == 0) uninstalled.push_back(entry);
    EXPECT_EQ(uninstalled, std::vector<std::string>{"uninstall:" + Utf8(uninstaller)});
    EXPECT_EQ(shown, "configuration");
}

}  // namespace
