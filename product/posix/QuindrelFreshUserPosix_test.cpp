// A host on a user account where no style was ever installed: no "NTexturedStyles" folder in the user's
// or the common data folders. The plug-in module, loaded through its exports, still has an editor: the
// VST2 size call answers the editor's size and the editor opens, painted by the style the build put
// beside the module.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/files/posix/NEnvironmentTestSupport.h"
#include "core/text/NStringTestSupport.h"
#include "hosts/vst2/Vst2Abi.h"
#include "testhost/QdTestModule.h"
#include "testhost/QdVst2Plugin.h"

namespace {

TEST(QuindrelFreshUser, TheVst2EditorHasASizeAndOpensWithoutAnInstalledStyle) {
    std::random_device random;
    const NString home =
        CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-fresh-user-%08x%08x", random(), random()));
    NFile::CreatePath(home);
    const std::string homeText = NStringTestSupport::Utf8(home);
    {
        NEnvironmentTestSupport::Environment environment;
        environment.Set("HOME", homeText);
        environment.Unset("XDG_DATA_HOME");
        environment.Unset("XDG_CONFIG_HOME");
        environment.Set("XDG_DATA_DIRS", homeText + "/share");
        ASSERT_FALSE(NFile::Exists(CombinePaths(NFile::GetSystemPath(1), NString("NTexturedStyles"))));
        ASSERT_FALSE(NFile::Exists(CombinePaths(NFile::GetSystemPath(0), NString("NTexturedStyles"))));

        std::string error;
        auto plugin = QdVst2Plugin::Load(QdTestModulePath(QD_QUINDREL_MODULE), error);
        ASSERT_TRUE(plugin) << error;
        EXPECT_NE(plugin->Effect()->flags & Vst2FlagHasEditor, 0);
        Vst2Rect* rect = nullptr;
        ASSERT_NE(plugin->Dispatch(Vst2EditGetRect, 0, 0, &rect), 0);
        ASSERT_NE(rect, nullptr);
        EXPECT_GT(rect->right - rect->left, 100);
        EXPECT_GT(rect->bottom - rect->top, 100);
        // The off-screen window system of the Linux build only records the host's window.
        void* const hostWindow = reinterpret_cast<void*>(0x1234);
        EXPECT_EQ(plugin->Dispatch(Vst2EditOpen, 0, 0, hostWindow), 1);
        plugin->Dispatch(Vst2EditClose);
    }
    NFile::ForEachInTree(home, NFile::DeleteTreeEntry, 0, false);
}

}  // namespace
