// Pictures of every window a user of the plug-in meets, painted by the built-in style on the off-screen
// window system, one PNG per window and per page of its tab sets, for a person to look at. Every run writes
// them into the build folder ("screens" beside the test program's build files), or into the folder that
// QD_SCREEN_DIR names:
//   QD_SCREEN_DIR=/tmp/screens build/product/product_tests --gtest_filter='QuindrelScreens*'
// The editor's picture is checked against what its band panel shows when read through its controls.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "audio/equalizer/NEqualizerProcessor.h"
#include "audio/gui/NEqualizerBandWindow.h"
#include "audio/gui/NEqualizerEditor.h"
#include "controls/buttons/NCaptionBarButtonMaker.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/tabs/NTabSet.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include <typeinfo>
#include "dialogs/NEditTextDialog.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/NNoteWindow.h"
#include "dialogs/NProgressWindow.h"
#include "dialogs/help/NViewerWindow.h"
#include "dialogs/files/NFileDialog.h"
#include "editor/header/NEditorHeader.h"
#include "editor/midi/NControllerEditor.h"
#include "editor/modulators/NLFOEditor.h"
#include "editor/multiparameters/NMultiParameterEditor.h"
#include "editor/settings/NSettingsWindow.h"
#include "shapes/gui/NSignalGeneratorEditorAdvanced.h"
#include "graphics/bitmaps/NBitmap.h"
#include "streams/NStdFileStream.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/windows/NWindows.h"
#include "hosts/module/gui/NModuleStyleSource.h"
#include "hosts/module/gui/NWindowsModule.h"
#include "plugin/gui/NAudioPluginEditor.h"
#include "presets/gui/NPresetWindow.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "styles/textured/NTexturedStyle.h"
#include "product/editor/QuindrelEditorTestSupport.h"
#include "testhost/QdTestModule.h"

namespace {

using namespace NGuiTestSupport;

class QuindrelScreens : public QuindrelEditorFixture {
protected:
    void SetUp() override {
        const char* dir = std::getenv("QD_SCREEN_DIR");
        out = dir != nullptr && *dir != 0 ? dir : QD_SCREEN_DEFAULT_DIR;
        NFile::CreatePath(NString(out.c_str()));
        StartSession("qd-screens");
    }
    void Write(NControl* window, const std::string& name) {
        Settle();
        WritePng(*system, window, NString((out + "/" + name + ".png").c_str()));
    }
    static void FindTabSets(NControl* control, std::vector<NTabSet*>& found) {
        if (auto* tabs = dynamic_cast<NTabSet*>(control)) found.push_back(tabs);
        for (int32_t i = 0; i < control->children.Count(); ++i) FindTabSets(control->children[i], found);
    }
    static std::string ContentSize(NControl* c) {
        int32_t w = -1, h = -1;
        c->GetMinimalContentSize(w, h);
        return " content " + std::to_string(w) + "x" + std::to_string(h);
    }
    static void Tree(NControl* c, int depth, std::string& text) {
        text += std::string(depth * 2, ' ') + typeid(*c).name() + " '" + NStringTestSupport::Utf8(c->id) + "' " +
                std::to_string(c->x) + "," + std::to_string(c->y) + " at " + std::to_string(c->windowX) + "," +
                std::to_string(c->windowY) + " " + std::to_string(c->width) + "x" + std::to_string(c->height) +
                " min " + std::to_string(c->minimalWidth) + "x" + std::to_string(c->minimalHeight) + ContentSize(c) +
                " client " + std::to_string(c->clientRect.left) + "," + std::to_string(c->clientRect.top) + "-" +
                std::to_string(c->clientRect.right) + "," + std::to_string(c->clientRect.bottom) +
                (c->GetFlag(NControlFlag::Visible) ? "" : " hidden") +
                (c->GetFlag(NControlFlag::Collapsed) ? " collapsed" : "") + "\n";
        for (int32_t i = 0; i < c->children.Count(); ++i) Tree(c->children[i], depth + 1, text);
    }
    // The window as it opens, then every other page of each of its tab sets.
    void Shoot(NControl* window, const std::string& name) {
        Write(window, name);
        {
            std::string text;
            Tree(window, 0, text);
            NStdFileStream file(NString((out + "/" + name + ".txt").c_str()),
                                NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
            file.Write(text.data(), int32_t(text.size()));
        }
        std::vector<NTabSet*> tabSets;
        FindTabSets(window, tabSets);
        for (size_t t = 0; t < tabSets.size(); ++t) {
            NTabSet* tabs = tabSets[t];
            const int32_t first = tabs->GetSelected();
            for (int32_t i = 0; i < tabs->GetTabCount(); ++i) {
                if (i == first) continue;
                tabs->SetValue(NValueLink<int32_t>(i), true);
                Write(window, name + "_tabs" + std::to_string(t) + "_page" + std::to_string(i));
            }
            tabs->SetValue(NValueLink<int32_t>(first), true);
        }
    }
    // A window that opens modally: shot from the loop's idle time, then closed.
    void ShootModal(const std::string& name, const std::function<void()>& open) {
        bool shot = false;
        system->SetIdleHandler([&] {
            if (shot) return;
            NControl* window = nullptr;
            system->IsForeground(window);
            if (window == nullptr) return;
            shot = true;
            Shoot(window, name);
            system->EndModal(window, 0);
        });
        open();
        system->SetIdleHandler(nullptr);
        EXPECT_TRUE(shot) << name;
        Settle();
    }

    std::string out;
};

NSharedContent ScreenText(const char* text) { return NContentData::CreateSharedFromText(text, 24); }

TEST_F(QuindrelScreens, WritesEveryWindow) {
    NControl* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    Shoot(editor, "editor");
    {
        // The picture written shows band 1's panel as its controls report it: the texts read through the
        // controls are the descriptions' own, and each control's part of the picture is what the window
        // paints for it now.
        SCOPED_TRACE("the editor's picture against band 1's panel");
        NBitmap written;
        {
            NStdFileStream file(NString((out + "/editor.png").c_str()), NStdFileStream::OpenRead);
            written.LoadPNG(file);
        }
        NBitmap painted;
        system->CaptureWindowBitmap(editor, painted);
        ASSERT_EQ(written.Size(), painted.Size());
        NMultiBandEditor* contents = MultiBandContents();
        ASSERT_NE(contents, nullptr);
        const QuindrelBandPanelView view = QuindrelReadBandPanel(*contents->bandPanels[0]);
        EXPECT_EQ(view.values.at("frequency0"), "50.0 Hz");
        EXPECT_EQ(view.values.at("depth0"), "100.0%");
        EXPECT_EQ(view.groups, (std::vector<std::string>{"Oscillator 1", "Oscillator 2"}));
        EXPECT_EQ(view.shapeEditors, (std::vector<std::string>{"", ""})) << "caption bars without a title";
        ASSERT_EQ(view.controls.size(), 11u) << "the switch, two groups, six values, two shape editors";
        for (NControl* control : view.controls) {
            SCOPED_TRACE(NStringTestSupport::Utf8(control->id));
            ASSERT_TRUE(control->GetFlag(NControlFlag::Visible));
            ASSERT_GT(control->width, 4);
            ASSERT_GT(control->height, 4);
            ASSERT_LE(control->windowX + control->width, written.Size().x);
            ASSERT_LE(control->windowY + control->height, written.Size().y);
            int32_t differing = 0;
            std::set<uint32_t> colours;
            for (int32_t y = control->windowY; y < control->windowY + control->height; ++y)
                for (int32_t x = control->windowX; x < control->windowX + control->width; ++x) {
                    const NColor a = written.PixelAt(x, y);
                    const NColor b = painted.PixelAt(x, y);
                    if (a.red != b.red || a.green != b.green || a.blue != b.blue) ++differing;
                    colours.insert(a.Word() & 0xFFFFFFu);
                }
            EXPECT_EQ(differing, 0);
            EXPECT_GT(colours.size(), 2u) << "a painted control, not an empty area";
        }
    }

    // Six bands, band 4 muted: each band's level is painted in a shade of its colour (purple, red, green, blue,
    // then purple and red again) over the graph's background, and the muted band has none.
    {
        SCOPED_TRACE("six bands in their colours");
        NAudioEffectPluginToAudioPluginMultiBandAdapter& layer = plugin->MultiBand();
        layer.CreateDefaultBands(6, true);
        layer.OnBandSwitch(3, NAudioEffectPluginToAudioPluginMultiBandAdapter::BandSwitchMute);
        Shoot(editor, "editor_six_bands");
        NMultiBandEditor* contents = MultiBandContents();
        ASSERT_NE(contents, nullptr);
        NGraphIntervals& graph = contents->bandGraph;
        ASSERT_EQ(graph.intervals.Count(), 6);
        NBitmap painted;
        system->CaptureWindowBitmap(editor, painted);
        const NGraphEditor& bands = *contents->bandEditor;
        const uint32_t expected[6] = {0x640064, 0x640000, 0x006400, 0x000064, 0x640064, 0x640000};
        for (int32_t b = 0; b < 6; ++b) {
            SCOPED_TRACE(b);
            const int32_t x = bands.windowX + static_cast<int32_t>(graph.IntervalLeft(b) + 2.0);
            const int32_t line = bands.windowY + static_cast<int32_t>(std::floor(graph.transform.y.ToPixel(0.5)));
            // Shaded towards the colour, against the same column below the level: the channels the colour
            // lacks lose more than those it holds.
            const NColor background = painted.PixelAt(x, line + 20);
            auto shaded = [&](NColor c) {
                const int32_t lost[3] = {background.red - c.red, background.green - c.green, background.blue - c.blue};
                int32_t held = 0, lacking = 255;
                for (int32_t k = 0; k < 3; ++k) {
                    if (((expected[b] >> (16 - 8 * k)) & 0xFF) != 0)
                        held = std::max(held, lost[k]);
                    else
                        lacking = std::min(lacking, lost[k]);
                }
                return lacking > held;
            };
            bool found = false;
            for (int32_t y = line - 1; y <= line + 1; ++y) found = found || shaded(painted.PixelAt(x, y));
            EXPECT_EQ(found, b != 3) << "the level in a shade of the band's colour";
        }
    }

    // The advanced settings of band 1's first shape.
    if (auto* shape = dynamic_cast<NSignalGeneratorEditor*>(
            QuindrelFindControl(MultiBandContents()->bandPanels[0], NString("signaleditor0"))))
        ShootModal("advanced_shape_window", [&] { shape->OnAdvanced(nullptr); });

    for (int32_t m = 0; m < 2; ++m) {
        NAudioEffectPluginToAudioPluginAdapter::LFOEditor lfo(m, plugin->modulators[m], *plugin);
        lfo.Show(nullptr);
        Shoot(&lfo, "lfo_editor" + std::to_string(m));
    }
    {
        // Host sync and MIDI reset switched on: their panels' contents live.
        NLFO& first = plugin->modulators[0];
        first.SetSyncSettings(true, first.syncLength.v.e.index, first.syncType.v.e.index, first.syncPhase.v.f.value);
        first.midiResetEnabled = true;
        NAudioEffectPluginToAudioPluginAdapter::LFOEditor lfo(0, first, *plugin);
        lfo.Show(nullptr);
        lfo.modeTabs->SetValue(NValueLink<int32_t>(0), true);  // the normal page, whatever the saved state says
        Write(&lfo, "lfo_editor0_switched_on");
        first.SetSyncSettings(false, first.syncLength.v.e.index, first.syncType.v.e.index, first.syncPhase.v.f.value);
        first.midiResetEnabled = false;
    }
    {
        // The main menu as the header's menu button opens it.
        NEditorHeader* header = plugin->EditorHeader();
        ASSERT_NE(header, nullptr);
        ASSERT_EQ(header->ShowMainMenu(), 1);
        Write(header->mainMenu.get(), "main_menu");
        NWindow::Close(header->mainMenu.get(), 2);
        Settle();
    }
    {
        NAudioEffectPluginToAudioPluginAdapter::MultiParameterEditor multi(0, plugin->multiParameters[0], *plugin);
        multi.Show(nullptr);
        Shoot(&multi, "multiparameter_editor");
    }
    {
        NAudioEffectPluginToAudioPluginAdapter::ControllerEditor midi(plugin.get());
        midi.Show(nullptr);
        Shoot(&midi, "midi_settings");
    }
    {
        NSettingsWindow settings(plugin->EditorLinks().settings);
        settings.Show(nullptr);
        Shoot(&settings, "settings");
    }
    plugin->Presets().Plugin.OpenPresetWindow(editor);
    {
        NControl* window = nullptr;
        system->IsForeground(window);
        ASSERT_NE(window, nullptr);
        Shoot(window, "preset_window");
        NWindow::Close(window, 0);
        Settle();
    }
    {
        NLock lock;
        NEqualizerProcessor equalizer;
        equalizer.lock = &lock;
        equalizer.sampleRate = 48000.0;
        equalizer.Update();
        auto side = std::make_unique<NEqualizerEditor>(equalizer);
        auto host = MakeWindow(u"window", 0, 0, 600, 400);
        NGraphEditor* graph = side->CreateEditor(host.get());
        graph->x = 0;
        graph->y = 0;
        graph->width = 500;
        graph->height = 300;
        graph->UpdateWindowPosition();
        host->Show(nullptr);
        Shoot(host.get(), "equalizer_editor");
        side->OpenBandWindow(2);
        Shoot(side->bandWindow.Get(), "equalizer_band_window");
        side->bandWindow.Reset();
        host.reset();
        side.reset();
    }

    ShootModal("message_information", [&] {
        NMessageDialogWindow::ShowInformation(ScreenText("The preset was saved in the folder you chose."), editor,
                                              NString());
    });
    ShootModal("message_error",
               [&] { NMessageDialogWindow::ShowError(ScreenText("Could not open the file."), editor, NString()); });
    ShootModal("message_question", [&] {
        NMessageDialogWindow::AskQuestion(ScreenText("Do you really want to delete the preset?"), editor, true,
                                          NString());
    });
    {
        NEditTextDialog dialog(editor, ScreenText("Name of the new preset:"), NString("Bright bells"), true,
                               NString("Save preset"), nullptr);
        dialog.Show(nullptr);
        Shoot(&dialog, "edit_text_dialog");
    }
    {
        NProgressWindow progress(ScreenText("Processing presets"), editor, 0, 100, 40, true, 2, NString());
        progress.Show(nullptr);
        Shoot(&progress, "progress_window");
    }
    {
        NNoteWindow note(nullptr, NString("note"), NString("Contact"), ScreenText("Write us a note."));
        note.Show(nullptr);
        Shoot(&note, "note_window");
    }
    {
        NNoteWindowWithAttachement submit(NString("SendPreset"), NString());
        submit.Show(nullptr);
        Shoot(&submit, "submit_preset_window");
    }
    {
        NViewerWindow viewer(editor, NString("viewer"),
                             ScreenText("Quindrel splits the signal into bands and ring-modulates each band."),
                             NString("About"), 0);
        viewer.Show(nullptr);
        Shoot(&viewer, "viewer_window");
    }
    {
        NFileDialog files(NString("FileDialog"), false, NString("Open preset"), nullptr, folder, 0);
        files.Show(nullptr);
        Shoot(&files, "file_dialog");
    }
}

}  // namespace
