// A host on a user account where no style was ever installed: no "NTexturedStyles" folder in the user's
// or the common data folders. The plug-in module, loaded through its exports, has no editor to give: the
// VST2 size and open calls answer 0 and the VST3 view gives no size and refuses to attach, without a crash.
// Once the style is installed where the setup program puts it, both editors open. A user's own style gives
// the editor the size it told the host.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>
#include <memory>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/files/posix/NEnvironmentTestSupport.h"
#include "core/text/NStringTestSupport.h"
#include "hosts/vst2/Vst2Abi.h"
#include "testhost/QdTestModule.h"
#include "testhost/QdVst2Plugin.h"
#include "testhost/QdVst3Plugin.h"

namespace {

// Runs body as a user whose home is a new, empty folder (no data folders of its own, none shared); the
// folder goes afterwards.
void AsNewUser(const char* prefix, const std::function<void()>& body) {
    std::random_device random;
    const NString home =
        CombinePaths(NFile::GetSystemPath(15), NString::Printf("%s-%08x%08x", prefix, random(), random()));
    NFile::CreatePath(home);
    const std::string homeText = NStringTestSupport::Utf8(home);
    {
        NEnvironmentTestSupport::Environment environment;
        environment.Set("HOME", homeText);
        environment.Unset("XDG_DATA_HOME");
        environment.Unset("XDG_CONFIG_HOME");
        environment.Set("XDG_DATA_DIRS", homeText + "/share");
        body();
    }
    NFile::ForEachInTree(home, NFile::DeleteTreeEntry, 0, false);
}

TEST(QuindrelFreshUser, TheEditorOpensOnlyOnceAStyleIsInstalled) {
    AsNewUser("qd-fresh-user", [] {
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
    });
}

// The built-in style library beside the module with its default size of plain controls made larger
// than the editor's meter area needs. The library: three little-endian 32-bit numbers (0, index
// length, data length), the index and the data, whose offsets count from the data.
std::vector<char> StyleWithLargePlainControls() {
    const std::string path = NStringTestSupport::Utf8(
        CombinePaths(NFile::GetDirectory(QdTestModulePath(QD_QUINDREL_MODULE)), NString("nstyle.nrf")));
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto word = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
        return v;
    };
    EXPECT_GE(bytes.size(), 12u) << path;
    if (bytes.size() < 12) return {};
    const uint32_t indexLength = word(4);
    std::string index(bytes.begin() + 12, bytes.begin() + 12 + indexLength);
    const std::string from = "controlx=\"20\" controly=\"20\"";
    const size_t at = index.find(from);
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos) return {};
    index.replace(at, from.size(), "controlx=\"400\" controly=\"300\"");
    std::vector<char> out(12);
    const uint32_t header[3] = {0, static_cast<uint32_t>(index.size()), word(8)};
    for (int n = 0; n < 3; ++n)
        for (int i = 0; i < 4; ++i) out[static_cast<size_t>(n * 4 + i)] = static_cast<char>(header[n] >> (8 * i));
    out.insert(out.end(), index.begin(), index.end());
    out.insert(out.end(), bytes.begin() + 12 + indexLength, bytes.end());
    return out;
}

// The host sizes its window from the editor's size before it opens the editor; the editor, laid out by
// the user's style once shown, keeps that size and asks for no other.
TEST(QuindrelUserStyle, TheEditorOpensAtTheSizeItToldTheHost) {
    AsNewUser("qd-user-style", [] {
        const NString styles = CombinePaths(NFile::GetSystemPath(1), NString("NTexturedStyles"));
        NFile::CreatePath(styles);
        const std::vector<char> style = StyleWithLargePlainControls();
        ASSERT_FALSE(style.empty());
        std::ofstream(NStringTestSupport::Utf8(CombinePaths(styles, NString("Large.nrf"))), std::ios::binary)
            .write(style.data(), static_cast<std::streamsize>(style.size()));

        std::string error;
        auto plugin = QdVst2Plugin::Load(QdTestModulePath(QD_QUINDREL_MODULE), error);
        ASSERT_TRUE(plugin) << error;
        std::vector<std::pair<int32_t, int32_t>> asked;
        plugin->editorResized = [&](int32_t width, int32_t height) {
            asked.emplace_back(width, height);
            return true;
        };
        const auto size = [&] {
            Vst2Rect* rect = nullptr;
            EXPECT_NE(plugin->Dispatch(Vst2EditGetRect, 0, 0, &rect), 0);
            return rect != nullptr ? std::pair<int32_t, int32_t>{rect->right - rect->left, rect->bottom - rect->top}
                                   : std::pair<int32_t, int32_t>{};
        };
        const std::pair<int32_t, int32_t> told = size();
        // The off-screen window system of the Linux build only records the host's window.
        ASSERT_EQ(plugin->Dispatch(Vst2EditOpen, 0, 0, reinterpret_cast<void*>(0x1234)), 1);
        for (int32_t i = 0; i < 4; ++i) plugin->Dispatch(Vst2EditIdle);
        EXPECT_EQ(size(), told);
        plugin->Dispatch(Vst2EditClose);
        for (const auto& asked1 : asked) EXPECT_EQ(asked1, told);
    });
}

}  // namespace
