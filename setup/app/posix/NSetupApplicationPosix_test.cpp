// The update-package road against the registry store of the test's folder (the real registry's machine-wide
// uninstall entries are not a test's to write).

#include <gtest/gtest.h>

#include "setup/app/NSetupApplication.h"
#include "setup/app/NSetupApplicationTestSupport.h"
#include "gui/windows/NWindows.h"
#include "setup/system/NRegistryKey.h"
#include "setup/system/NRegistryTestSupport.h"

namespace {

class SetupApplicationPackageTest : public NSetupApplicationTestSupport::ApplicationTest {
protected:
    void TearDown() override {
        NRegistryTestSupport::UseStoreFolder(NString());
        ApplicationTest::TearDown();
    }
    // The uninstall entry of an installation named name, pointing at folder's "setup.exe".
    void AddUninstallEntry(const char* name, const NString& folder) {
        NRegistryKey key;
        key.Create(NRegistryKey::LocalMachine(), NString("software"));
        for (const char* part : {"microsoft", "windows", "currentversion", "uninstall", name})
            key.Create(key.GetHandle(), NString(part));
        key.SetText(NString("UninstallString"), CombinePaths(folder, NString("setup.exe")));
    }
};

// The package is installed into the folder of the uninstall entry named by "installationname" (else "name"),
// and the installation's program becomes this program's stub, without its payload.
TEST_F(SetupApplicationPackageTest, InstallsIntoTheInstallationTheRegistryNames) {
    struct Case {
        const char* name;
        const char* rootAttributes;
        const char* entry;  // the uninstall entry made, null for none
        bool installed;
    };
    const Case cases[] = {
        {"by installation name", " name=\"Demo\" installationname=\"Demo 2\"", "Demo 2", true},
        {"by name", " name=\"Demo\"", "Demo", true},
        {"installation name wins", " name=\"Demo\" installationname=\"Demo 2\"", "Demo", false},
        {"no entry", " name=\"Demo\"", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        NRegistryTestSupport::UseStoreFolder(In("store"));
        const NString installation = In("Program Files/Demo");
        NFile::CreatePath(installation);
        Write("Program Files/Demo/setup.exe", ToBytes("old program"));
        if (c.entry != nullptr) AddUninstallEntry(c.entry, installation);
        WriteProgram("package.exe", LibraryOf(std::string("<install") + c.rootAttributes +
                                              "><updateinformation name=\"u1\"/></install>"));
        SetArguments({"x"});

        EXPECT_EQ(RunApplication(), 0);

        ASSERT_EQ(Log().size(), 1u);
        if (c.installed) {
            EXPECT_EQ(Log()[0], "package u1 " + Utf8(NFile::MakeAbsolutePath(installation)));
            EXPECT_EQ(ReadText(In("Program Files/Demo/setup.exe")), NLargeResourceLibraryTestSupport::ToText(program));
        } else {
            EXPECT_EQ(Log()[0].rfind("error No installation has been found on this computer.", 0), 0u) << Log()[0];
            EXPECT_EQ(ReadText(In("Program Files/Demo/setup.exe")), "old program");
        }
    }
}

}  // namespace

// A program whose GUI could not start still shows its error in the system's box: the standard error here (on
// Windows a real modal box, which no test may open).
TEST(SetupApplicationHooks, AnErrorWithoutAGuiGoesToTheSystemsBox) {
    ASSERT_EQ(NWindows::Root(), nullptr);
    testing::internal::CaptureStderr();
    SetupApplicationHooks().showError(NString("The installer is corrupt, please download it again."));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("The installer is corrupt"), std::string::npos);
}
