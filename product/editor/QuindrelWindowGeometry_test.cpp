// The plug-in's windows laid out by the built-in style on the off-screen window system: every shown control
// gets at least its minimal size, so no text, meter scale or knob is cut by the layouts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/equalizer/NEqualizerProcessor.h"
#include "audio/gui/NEqualizerBandWindow.h"
#include "audio/gui/NEqualizerEditor.h"
#include "controls/tabs/NTabSet.h"
#include "core/text/NStringTestSupport.h"
#include "editor/midi/NControllerEditor.h"
#include "editor/modulators/NLFOEditor.h"
#include "editor/multiparameters/NMultiParameterEditor.h"
#include "editor/settings/NSettingsWindow.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "gui/windows/NGuiTestSupport.h"
#include "plugin/gui/NAudioPluginEditor.h"
#include "product/editor/QuindrelEditorTestSupport.h"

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
    static bool Shown(NControl* c) {
        return c->GetFlag(NControlFlag::Visible) && !c->GetFlag(NControlFlag::Collapsed) && c->width > 0 &&
               c->height > 0;
    }
    // Every two shown siblings that the layouts placed over each other, as "path and path".
    static void FindOverlaps(NControl* c, std::vector<std::string>& overlaps) {
        if (!Shown(c)) return;
        for (int32_t i = 0; i < c->children.Count(); ++i) {
            NControl* a = c->children[i];
            if (!Shown(a) || !a->GetFlag(NControlFlag::PlacedByLayout)) continue;
            for (int32_t j = i + 1; j < c->children.Count(); ++j) {
                NControl* b = c->children[j];
                if (!Shown(b) || !b->GetFlag(NControlFlag::PlacedByLayout)) continue;
                if (a->x < b->x + b->width && b->x < a->x + a->width && a->y < b->y + b->height &&
                    b->y < a->y + a->height)
                    overlaps.push_back(PathOf(a) + " and " + PathOf(b));
            }
            FindOverlaps(a, overlaps);
        }
    }
    static void FindTabSets(NControl* c, std::vector<NTabSet*>& found) {
        if (auto* tabs = dynamic_cast<NTabSet*>(c)) found.push_back(tabs);
        for (int32_t i = 0; i < c->children.Count(); ++i) FindTabSets(c->children[i], found);
    }
    // The window as it opens, then with every page of each of its tab sets.
    void ExpectNothingCutOnAnyPage(NControl* window) {
        ExpectNothingCut(window);
        std::vector<NTabSet*> tabSets;
        FindTabSets(window, tabSets);
        for (NTabSet* tabs : tabSets) {
            const int32_t first = tabs->GetSelected();
            for (int32_t i = 0; i < tabs->GetTabCount(); ++i) {
                SCOPED_TRACE("page " + std::to_string(i));
                tabs->SetValue(NValueLink<int32_t>(i), true);
                ExpectNothingCut(window);
            }
            tabs->SetValue(NValueLink<int32_t>(first), true);
        }
    }
    void ExpectNothingCut(NControl* window) {
        EXPECT_TRUE(Drain(*system));
        std::vector<std::string> cut;
        FindCut(window, cut);
        std::string text;
        for (const std::string& line : cut) text += line + "\n";
        EXPECT_TRUE(cut.empty()) << text;
        std::vector<std::string> overlaps;
        FindOverlaps(window, overlaps);
        text.clear();
        for (const std::string& line : overlaps) text += line + "\n";
        EXPECT_TRUE(overlaps.empty()) << text;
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
        {"preset window",
         [&](const std::function<void(NControl*)>& check) {
             ASSERT_TRUE(plugin->EditorServices()->ShowEditor(*plugin, nullptr));
             plugin->Presets().Plugin.OpenPresetWindow(GetPluginEditor(*plugin));
             NControl* window = nullptr;
             system->IsForeground(window);
             check(window);
             if (window != nullptr) NWindow::Close(window, 0);
             EXPECT_TRUE(Drain(*system));
         }},
        {"equalizer band window",
         [&](const std::function<void(NControl*)>& check) {
             NLock lock;
             NEqualizerProcessor equalizer;
             equalizer.lock = &lock;
             equalizer.sampleRate = 48000.0;
             equalizer.Update();
             NEqualizerEditor side(equalizer);
             auto host = MakeWindow(u"window", 0, 0, 600, 400);
             side.CreateEditor(host.get());
             host->Show(nullptr);
             side.OpenBandWindow(2);
             check(side.bandWindow.Get());
             side.bandWindow.Reset();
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
            ExpectNothingCutOnAnyPage(window);
        });
    }
}

}  // namespace
