// The product's editor: its root class, the stored editor size and tablet mode of its configuration, and
// the editor going with the plug-in.

#include "product/editor/NCustomEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "plugin/NPluginConfiguration.h"

namespace {

// A GUI root and the configuration files in a maker's folder of the test's own.
class NCustomEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-editor-test-%08x%08x", random(), random()));
        NFile::CreatePath(root);
        configuration = NPluginConfiguration(root, NString("Orvendel Quindrel"));
    }
    void TearDown() override {
        SetTabletModeFlag(false);
        if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
    }
    // On the heap: the object is far larger than a thread's stack under Windows.
    std::unique_ptr<NOrvendelAudioEffectPlugin> Make() {
        auto plugin = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
        EXPECT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
        return plugin;
    }

    NGuiTestSupport::Session session{new NTestStyle};
    NString root;
    NPluginConfiguration configuration{NString("unused")};
};

TEST_F(NCustomEditorTest, TheProductsEditorIsItsOwnRootWithTheStoredSize) {
    configuration.SetDefaultEditorSize(NString("Quindrel"), 900, 640);
    auto plugin = Make();
    ASSERT_NE(plugin->EditorServices(), nullptr);
    ASSERT_TRUE(plugin->CreateEditor());
    auto* editor = dynamic_cast<NOrvendelAudioEffectPlugin::NCustomEditor*>(GetPluginEditor(*plugin));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetId(), NString("Orvendel Quindrel"));
    EXPECT_GE(plugin->editorMinimalWidth, 580);
    plugin->OpenEditor();
    EXPECT_EQ(editor->width, std::max(900, editor->minimalWidth));
    EXPECT_EQ(editor->height, std::max(640, editor->minimalHeight));
    EXPECT_GE(editor->minimalClientWidth, 660);
    plugin.reset();  // the editor goes first, while the bands it shows still exist
}

TEST_F(NCustomEditorTest, TabletModeIsReadBeforeTheEditorIsMade) {
    SetTabletModeFlag(true);
    configuration.SetTabletMode();
    SetTabletModeFlag(false);
    auto plugin = Make();
    ASSERT_TRUE(plugin->CreateEditor());
    EXPECT_TRUE(GetTabletModeFlag());
}

// Preset slots switched on another thread, as the plug-in's preset-switch thread does, while the host
// builds the first editor: what a switch tells the editor waits for the editor's own thread instead of
// reading the editor's parts while they are assigned (run under ThreadSanitizer).
TEST_F(NCustomEditorTest, PresetSwitchesOnAnotherThreadWhileTheFirstEditorIsBuilt) {
    // A new plug-in each round: only its first editor is built without a known editor thread.
    for (int32_t round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        auto plugin = Make();
        std::atomic<bool> stop{false};
        std::atomic<int32_t> switches{0};
        std::thread switcher([&] {
            for (int32_t i = 1; !stop.load(); ++i) {
                plugin->RequestPreset(i % 2);
                if (plugin->OnChangePreset(false)) ++switches;
                // At the pace of a thread that looks now and then, so that the build finds the plug-in free.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        while (switches.load() == 0) std::this_thread::yield();
        const bool made = plugin->CreateEditor();
        if (made) plugin->OpenEditor();
        stop = true;
        switcher.join();
        ASSERT_TRUE(made);
        plugin->DeliverEditorNotices();
        plugin.reset();
    }
}

}  // namespace
