// A host on a user account where no style was ever installed: no "NTexturedStyles" folder in the user's
// or the common data folders. The plug-in module, loaded through its exports, has no editor to give: the
// VST2 size and open calls answer 0 and the VST3 view gives no size and refuses to attach, without a crash.
// Once the style is installed where the setup program puts it, both editors open.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/files/posix/NEnvironmentTestSupport.h"
#include "core/text/NStringTestSupport.h"
#include "hosts/vst2/Vst2Abi.h"
#include "testhost/QdTestModule.h"
#include "testhost/QdVst2Plugin.h"
#include "testhost/QdVst3Plugin.h"

namespace {

TEST(QuindrelFreshUser, TheEditorOpensOnlyOnceAStyleIsInstalled) {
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
        const NString styles = CombinePaths(NFile::GetSystemPath(1), NString("NTexturedStyles"));
        ASSERT_FALSE(NFile::Exists(styles));
        ASSERT_FALSE(NFile::Exists(CombinePaths(NFile::GetSystemPath(0), NString("NTexturedStyles"))));

        const NString module = QdTestModulePath(QD_QUINDREL_MODULE);
        // The off-screen window system of the Linux build only records the host's window.
        void* const hostWindow = reinterpret_cast<void*>(0x1234);
        std::string error;
        auto vst2 = QdVst2Plugin::Load(module, error);
        ASSERT_TRUE(vst2) << error;
        auto vst3 = QdVst3Plugin::Load(module, error);
        ASSERT_TRUE(vst3) << error;
        EXPECT_NE(vst2->Effect()->flags & Vst2FlagHasEditor, 0);

        {
            SCOPED_TRACE("no style installed");
            Vst2Rect* rect = reinterpret_cast<Vst2Rect*>(0x1);
            EXPECT_EQ(vst2->Dispatch(Vst2EditGetRect, 0, 0, &rect), 0);
            EXPECT_EQ(rect, nullptr);
            EXPECT_EQ(vst2->Dispatch(Vst2EditOpen, 0, 0, hostWindow), 0);
            vst2->Dispatch(Vst2EditClose);
            int32_t width = -1, height = -1;
            EXPECT_FALSE(vst3->EditorSize(width, height));
            EXPECT_FALSE(vst3->OpenEditor(hostWindow));
            vst3->CloseEditor();
        }

        // What the setup program installs: the module's style as the default style of the user's folder.
        NFile::CreatePath(styles);
        NFile::CopyFile(CombinePaths(NFile::GetDirectory(module), NString("nstyle.nrf")),
                        CombinePaths(styles, NString("Default (light).nrf")));
        {
            SCOPED_TRACE("the style installed");
            Vst2Rect* rect = nullptr;
            ASSERT_NE(vst2->Dispatch(Vst2EditGetRect, 0, 0, &rect), 0);
            ASSERT_NE(rect, nullptr);
            EXPECT_GT(rect->right - rect->left, 100);
            EXPECT_GT(rect->bottom - rect->top, 100);
            EXPECT_EQ(vst2->Dispatch(Vst2EditOpen, 0, 0, hostWindow), 1);
            vst2->Dispatch(Vst2EditClose);
            int32_t width = 0, height = 0;
            EXPECT_TRUE(vst3->EditorSize(width, height));
            EXPECT_TRUE(vst3->OpenEditor(hostWindow));
            vst3->CloseEditor();
        }
    }
    NFile::ForEachInTree(home, NFile::DeleteTreeEntry, 0, false);
}

}  // namespace
