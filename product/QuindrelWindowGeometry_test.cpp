// The plug-in's windows laid out by the built-in style on the off-screen window system: every shown control
// gets at least its minimal size, so no text, meter scale or knob is cut by the layouts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/text/NStringTestSupport.h"
#include "editor/midi/NControllerEditor.h"
#include "editor/modulators/NLFOEditor.h"
#include "editor/multiparameters/NMultiParameterEditor.h"
#include "editor/settings/NSettingsWindow.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "gui/NGuiTestSupport.h"
#include "plugin/gui/NAudioPluginEditor.h"
#include "product/QuindrelEditorTestSupport.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;

class QuindrelWindowGeometry : public QuindrelEditorFixture {
protected:
    void SetUp() override {
        StartSession("qd-window-geometry");
        plugin = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
        ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
        ASSERT_TRUE(plugin->CreateEditor());
        plugin->OpenEditor();
    }

    // The path of a control from its window, for messages.
    static std::string PathOf(NControl* c) {
        std::string path;
        for (; c != nullptr; c = c->parent) path = "/" + Utf8(c->id) + path;
        return path;
    }
    // Every shown control smaller than its minimal size, as "path: size < minimum".
    static void FindCut(NControl* c, std::vector<std::string>& cut) {
        if (!c->GetFlag(NControlFlag::Visible) || c->GetFlag(NControlFlag::Collapsed)) return;
        if (c->width < c->minimalWidth || c->height < c->minimalHeight)
            cut.push_back(PathOf(c) + ": " + std::to_string(c->width) + "x" + std::to_string(c->height) + " < " +
                          std::to_string(c->minimalWidth) + "x" + std::to_string(c->minimalHeight));
        for (int32_t i = 0; i < c->children.Count(); ++i) FindCut(c->children[i], cut);
    }
    void ExpectNothingCut(NControl* window) {
        EXPECT_TRUE(Drain(*system));
        std::vector<std::string> cut;
        FindCut(window, cut);
        std::string text;
        for (const std::string& line : cut) text += line + "\n";
        EXPECT_TRUE(cut.empty()) << text;
    }
};

TEST_F(QuindrelWindowGeometry, EveryShownControlGetsItsMinimalSize) {
    const struct Case {
        const char* name;
        std::function<void(const std::function<void(NControl*)>&)> open;
    } cases[] = {
        {"editor",
         [&](const std::function<void(NControl*)>& check) {
             ASSERT_TRUE(plugin->EditorServices()->ShowEditor(*plugin, nullptr));
             check(GetPluginEditor(*plugin));
         }},
        {"modulator editor",
         [&](const std::function<void(NControl*)>& check) {
             NAudioEffectPluginToAudioPluginAdapter::LFOEditor lfo(0, plugin->modulators[0], *plugin);
             lfo.Show(nullptr);
             check(&lfo);
         }},
        {"multiparameter editor",
         [&](const std::function<void(NControl*)>& check) {
             NAudioEffectPluginToAudioPluginAdapter::MultiParameterEditor multi(0, plugin->multiParameters[0], *plugin);
             multi.Show(nullptr);
             check(&multi);
         }},
        {"MIDI settings",
         [&](const std::function<void(NControl*)>& check) {
             NAudioEffectPluginToAudioPluginAdapter::ControllerEditor midi(plugin.get());
             midi.Show(nullptr);
             check(&midi);
         }},
        {"settings",
         [&](const std::function<void(NControl*)>& check) {
             NSettingsWindow settings(plugin->EditorLinks().settings);
             settings.Show(nullptr);
             check(&settings);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open([&](NControl* window) {
            ASSERT_NE(window, nullptr);
            ExpectNothingCut(window);
        });
    }
}

}  // namespace
