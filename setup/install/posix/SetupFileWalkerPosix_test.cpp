// The per-user data folder follows XDG_DATA_HOME here, so a test can point it into its own folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/NException.h"
#include "setup/install/SetupFileWalker.h"
#include "setup/install/SetupFileWalkerTestSupport.h"

namespace {

std::vector<std::string> SetupFileWalkerPosixCalls;

void SetupFileWalkerPosixMigrate(const NString& folder) {
    SetupFileWalkerPosixCalls.push_back(NXMLTestSupport::Utf8(folder));
    NThrowGeneral(NString("migration failed"));
}

class SetupFileWalkerPosixTest : public SetupFileWalkerTestSupport::WalkerTest {
protected:
    void SetUp() override {
        WalkerTest::SetUp();
        const char* old = std::getenv("XDG_DATA_HOME");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
        SetupFileWalkerPosixCalls.clear();
        SetupFileWalker::movePresetFolders = &SetupFileWalkerPosixMigrate;
    }
    void TearDown() override {
        SetupFileWalker::movePresetFolders = nullptr;
        if (hadOld_)
            setenv("XDG_DATA_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        WalkerTest::TearDown();
    }

private:
    bool hadOld_ = false;
    std::string old_;
};

}  // namespace

// Each entry whose target folder is the per-user data folder first runs the migration; its failure
// does not stop the walk, and entries elsewhere do not run it.
TEST_F(SetupFileWalkerPosixTest, MigratesBeforeEntriesInTheUserDataFolder) {
    Open(
        "<install name='Q'>"
        "<files enabled='1' currentpath='$/xdg/Orvendel'>"
        "<file name='Apresets.xml' op='create' rewritable='0' @x@/><dir name='Styles' op='create'>"
        "<file name='s.txt' op='create' @x@/></dir></files>"
        "<files enabled='1' currentpath='$/elsewhere'><file name='e.txt' op='create' @x@/></files>"
        "</install>",
        {{"x", "X"}});
    Install();
    EXPECT_EQ(SetupFileWalkerPosixCalls, std::vector<std::string>(2, folder + "/xdg/Orvendel"));
    EXPECT_EQ(Read("xdg/Orvendel/Apresets.xml"), "X");
    EXPECT_EQ(Read("xdg/Orvendel/Styles/s.txt"), "X");
    EXPECT_EQ(Read("elsewhere/e.txt"), "X");
}
