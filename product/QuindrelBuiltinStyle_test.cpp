// The plug-in's editor painted by the built-in style: a textured style without a library takes
// "nstyle.nrf" from beside the module's file (the build copies it there), and the whole editor, as a host
// opens it, paints with it on the off-screen window system. The picture is kept as an artefact.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <tuple>

#include "controls/buttons/NCaptionBarButtonMaker.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "gui/NGuiTestSupport.h"
#include "gui/NWindows.h"
#include "hosts/module/gui/NModuleStyleSource.h"
#include "hosts/module/gui/NWindowsModule.h"
#include "plugin/gui/NAudioPluginEditor.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "styles/NTexturedStyle.h"
#include "testhost/QdTestModule.h"

namespace {

using namespace NGuiTestSupport;

class QuindrelBuiltinStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        folder =
            CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-builtin-style-%08x%08x", random(), random()));
        NFile::CreatePath(folder);
        configuration = NPluginConfiguration(folder, NString("Orvendel Quindrel"));
        // The module as the host loaded it: its own resource index (which names "nstyle" only as an
        // external file) and its file's path, beside which the build put the style library.
        module.LoadBuiltInResources();
        module.path = QdTestModulePath(QD_QUINDREL_MODULE);
        NBaseStyle::SetModuleSourceReader(&ReadModuleStyleSource);
        // Caption bars hold their buttons, as after the plug-in's own start-up.
        NCaptionBarButtonMaker::Install();
        system = new NWindowSystemOffscreen;
        NWindows::Create(&module, new NTexturedStyle, system);
    }
    void TearDown() override {
        plugin.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        delete NWindows::Root();
        NWindows::SetRoot(nullptr);
        NBaseStyle::SetModuleSourceReader(nullptr);
        if (NFile::Exists(folder)) NFile::ForEachInTree(folder, NFile::DeleteTreeEntry, 0, false);
    }

    NWindowsModule module;
    NWindowSystemOffscreen* system = nullptr;  // owned by the root
    NString folder;
    NPluginConfiguration configuration{NString("unused")};
    std::unique_ptr<NOrvendelAudioEffectPlugin> plugin;
};

TEST_F(QuindrelBuiltinStyleTest, TheEditorOpensWithTheStyleBesideTheModule) {
    EXPECT_TRUE(NFile::Exists(CombinePaths(NFile::GetDirectory(module.path), NString("nstyle.nrf"))));
    ASSERT_NE(NWindows::Root(), nullptr);
    auto* style = dynamic_cast<NTexturedStyle*>(NWindows::Root()->DefaultStyle());
    ASSERT_NE(style, nullptr);
    ASSERT_TRUE(style->IsDefinitionLoaded());
    EXPECT_TRUE(style->HasResources());

    // The size the user left the editor at.
    configuration.SetDefaultEditorSize(NString("Quindrel"), 900, 640);
    // On the heap: the object is far larger than a thread's stack under Windows.
    plugin = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
    ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
    ASSERT_TRUE(plugin->CreateEditor());
    plugin->OpenEditor();
    // As a host asks: the size (the window laid out by the style first), then the window shown.
    int32_t hostWidth = 0, hostHeight = 0;
    ASSERT_TRUE(plugin->EditorServices()->GetEditorSize(*plugin, hostWidth, hostHeight));
    EXPECT_GE(hostWidth, 900);
    EXPECT_GE(hostHeight, 640);
    ASSERT_TRUE(plugin->EditorServices()->ShowEditor(*plugin, nullptr));
    ASSERT_TRUE(Drain(*system));
    for (int32_t i = 0; i < 4; ++i) ExecuteQueuedEvents(GetGlobalEventProcessor());
    NControl* editor = GetPluginEditor(*plugin);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(NWindows::Root()->DefaultStyle(), style) << "the editor took the root as it was";
    ASSERT_EQ(editor->width, hostWidth);
    ASSERT_EQ(editor->height, hostHeight);

    NBitmap picture;
    system->CaptureWindowBitmap(editor, picture);
    ASSERT_EQ(picture.Size(), (NVector2DT<int>{editor->width, editor->height}));
    // A painted editor: many colours of the style's looks and text, in every quarter of the window.
    std::set<std::tuple<int, int, int>> colours;
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x) {
            const NColor c = picture.PixelAt(x, y);
            colours.insert({c.red, c.green, c.blue});
        }
    EXPECT_GT(colours.size(), 64u);
    const int32_t w = picture.Width(), h = picture.Height();
    for (const auto& [x0, y0] : {std::pair{0, 0}, std::pair{w / 2, 0}, std::pair{0, h / 2}, std::pair{w / 2, h / 2}}) {
        std::set<std::tuple<int, int, int>> quarter;
        for (int32_t y = y0; y < y0 + h / 2; ++y)
            for (int32_t x = x0; x < x0 + w / 2; ++x) {
                const NColor c = picture.PixelAt(x, y);
                quarter.insert({c.red, c.green, c.blue});
            }
        EXPECT_GT(quarter.size(), 8u) << "quarter at " << x0 << ", " << y0;
    }

    NFile::CreatePath(NString("artefacts"));
    WritePng(*system, editor, NString("artefacts/Quindrel_editor_builtin_style.png"));
}

// The first opening, with no size stored: the host is told the editor's minimal size, and the window
// it embeds takes exactly that size.
TEST_F(QuindrelBuiltinStyleTest, AFirstOpeningTellsTheHostTheMinimalSize) {
    plugin = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
    ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
    ASSERT_TRUE(plugin->CreateEditor());
    plugin->OpenEditor();
    int32_t hostWidth = 0, hostHeight = 0;
    ASSERT_TRUE(plugin->EditorServices()->GetEditorSize(*plugin, hostWidth, hostHeight));
    NControl* editor = GetPluginEditor(*plugin);
    ASSERT_NE(editor, nullptr);
    EXPECT_GE(hostWidth, 580);
    EXPECT_GT(hostHeight, 4);
    EXPECT_EQ(hostWidth, editor->minimalWidth);
    EXPECT_EQ(hostHeight, editor->minimalHeight);
    ASSERT_TRUE(plugin->EditorServices()->ShowEditor(*plugin, nullptr));
    ASSERT_TRUE(Drain(*system));
    EXPECT_EQ(editor->width, hostWidth);
    EXPECT_EQ(editor->height, hostHeight);
}

}  // namespace
