// Where the configuration files lie on POSIX systems, and two processes
// writing one of them at the same time.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/files/NFile.h"
#include "core/files/posix/NEnvironmentTestSupport.h"
#include "core/text/NStringTestSupport.h"
#include "plugin/NPluginConfiguration.h"
#include "streams/xml/NXMLItem.h"

namespace {

using NStringTestSupport::Utf8;

using NEnvironmentTestSupport::Environment;

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class ConfigurationFilesPosix : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        home = std::string(P_tmpdir) + "/qd-config-home-" + std::to_string(random()) + std::to_string(random());
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    }
    void TearDown() override {
        NString h = NString::CopyText(home.c_str());
        if (NFile::Exists(h)) NFile::ForEachInTree(h, NFile::DeleteTreeEntry, 0, false);
    }
    std::string home;
};

// The files of a plug-in in a user's home: the XDG data folder (given, its
// default, or a relative value ignored), then "Orvendel", then the module.
TEST_F(ConfigurationFilesPosix, FilesLieInTheXdgDataFolderOfTheHome) {
    struct Case {
        const char* dataHome;  // null: unset; otherwise relative to the home unless it begins with '/'
        std::string expected;  // the maker's folder below the home
    };
    const Case cases[] = {
        {nullptr, "/.local/share/Orvendel"},
        {"/data", "/data/Orvendel"},
        {"relative/data", "/.local/share/Orvendel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataHome != nullptr ? c.dataHome : "(unset)");
        Environment environment;
        environment.Set("HOME", home);
        if (c.dataHome == nullptr)
            environment.Unset("XDG_DATA_HOME");
        else
            environment.Set("XDG_DATA_HOME", c.dataHome[0] == '/' ? home + c.dataHome : c.dataHome);

        NPluginConfiguration config(NString("Orvendel Quindrel"));
        const std::string maker = home + c.expected;
        EXPECT_EQ(Utf8(config.GetGlobalConfigurationPath()), maker + "/Orvendel Quindrel/GlobalConfiguration.xml");
        EXPECT_EQ(Utf8(config.GetPluginConfigurationPath()), maker + "/NPluginConfiguration.xml");
        config.SetConfirmationEnabled(false);
        config.SetEditorMode(2);
        EXPECT_TRUE(IsFile(maker + "/NPluginConfiguration.xml"));
        EXPECT_TRUE(IsFile(maker + "/Orvendel Quindrel/GlobalConfiguration.xml"));
        EXPECT_FALSE(config.IsConfirmationEnabled());
        EXPECT_EQ(config.GetEditorMode(1), 2);
    }
}

// Two processes change keys of one file while this one reads it: every read
// finds a whole document, and no stray file stays in the folder. (Between
// processes the last complete write wins; within one nothing is lost.)
TEST_F(ConfigurationFilesPosix, TwoProcessesWritingNeverTearTheFile) {
    const NString maker = NString::CopyText((home + "/Orvendel").c_str());
    NPluginConfiguration config(maker, NString("Orvendel Quindrel"));
    config.SetDefaultBandCount(4);
    constexpr int processes = 2, rounds = 150;
    pid_t children[processes];
    for (int p = 0; p < processes; ++p) {
        children[p] = fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            int failures = 0;
            for (int i = 1; i <= rounds; ++i) {
                try {
                    config.SetDefaultEditorSize(NString::Printf("C%d", p), p, i);
                } catch (...) {
                    ++failures;
                }
            }
            _exit(failures == 0 ? 0 : 1);
        }
    }
    int damaged = 0, reads = 0, finished = 0;
    bool clean = true;
    while (finished < processes) {
        NXMLItem document;
        if (config.LoadGlobalConfiguration(document) != NPluginConfiguration::LoadResult::Loaded)
            ++damaged;
        else if (!(document.GetAttributeOrDefault("DefaultBandCount", "") == NString("4")))
            ++damaged;
        ++reads;
        for (int p = 0; p < processes; ++p) {
            int status = 0;
            if (children[p] > 0 && waitpid(children[p], &status, WNOHANG) == children[p]) {
                clean = clean && WIFEXITED(status) && WEXITSTATUS(status) == 0;
                children[p] = 0;
                ++finished;
            }
        }
    }
    EXPECT_TRUE(clean);
    EXPECT_EQ(damaged, 0) << "of " << reads << " reads";
    NStringList names;
    NFile::GetFileList(false, true, maker, maker, true, names, nullptr);
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(Utf8(names[0]), "Orvendel Quindrel/GlobalConfiguration.xml");
}

}  // namespace
