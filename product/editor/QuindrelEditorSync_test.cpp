// The product's editor kept in step with the plug-in, as a host and a user meet it: the editor is the model's
// view from its opening until it goes (no test installs a view of its own), Alt held in it links the bands'
// parameters, a processing initialisation reaches its GUI part at its next tick, and a state the host loads
// through either interface (on its GUI thread, or on a thread of its own with the refresh left to the tick)
// shows in the band graph, the band panels, the band meters, the active presets panel and the open surround
// settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls/buttons/NCheckBox.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/menus/NMenu.h"
#include "controls/meters/NPeakMeter.h"
#include "controls/tabs/NSelector.h"
#include "controls/values/NControlValue.h"
#include "editor/header/NEditorHeader.h"
#include "editor/midi/NControllerEditor.h"
#include "editor/modulators/NLFOEditor.h"
#include "editor/modulators/NModulatorEditorSlots.h"
#include "editor/multiband/NMultiBandEditor.h"
#include "editor/multiparameters/NActivePresetsPanel.h"
#include "editor/settings/NSettingsWindow.h"
#include "effect/gui/NMetersPanel.h"
#include "gui/control/NKeyCodes.h"
#include "gui/windows/NCaptionButton.h"
#include "hosts/module/NInstanceCount.h"
#include "hosts/state/NHostStateChunk.h"
#include "hosts/vst2/NAudioPluginVSTAdapter.h"
#include "hosts/vst3/NAudioPluginVST3Adapter.h"
#include "product/editor/NCustomEditor.h"
#include "product/editor/QuindrelEditorTestSupport.h"
#include "shapes/gui/NSignalGeneratorEditor.h"
#include "shapes/gui/NSignalGeneratorEditorAdvanced.h"
#include "shapes/gui/NSignalGeneratorViewer.h"
#include "dialogs/files/NFileDialog.h"
#include "effect/gui/NRingModulatorEditor.h"
#include "styles/textured/NTexturedStyle.h"
#include "testhost/QdVst3HostObjects.h"

namespace {

using namespace NGuiTestSupport;

// The ring modulator, counting the GUI-side initialisations of every instance.
std::atomic<int32_t> quindrelSyncGuiInitialisations{0};

class QuindrelSyncCountingRingModulator : public VelmoraAudioEffectPlugin {
public:
    void Notify107() override { ++quindrelSyncGuiInitialisations; }
};

int64_t QuindrelSyncCountingRingModulatorInterface(void* instance, int32_t opcode, NHostCallArgs& args) {
    return NPluginInterfaceEntry<QuindrelSyncCountingRingModulator>(instance, opcode, args);
}

intptr_t QuindrelSyncVst2Host(Vst2Effect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == Vst2HostVersion ? 2400 : 0;
}

// The parameters the plug-in reported to the host as automation, and the values reported.
std::vector<int32_t> quindrelSyncAutomated;
std::vector<float> quindrelSyncAutomatedValues;

intptr_t QuindrelSyncRecordingVst2Host(Vst2Effect*, int32_t opcode, int32_t index, intptr_t, void*, float value) {
    if (opcode == Vst2HostAutomate) {
        quindrelSyncAutomated.push_back(index);
        quindrelSyncAutomatedValues.push_back(value);
    }
    return opcode == Vst2HostVersion ? 2400 : 0;
}

class QuindrelEditorSync : public QuindrelEditorFixture {
protected:
    void SetUp() override { StartSession("qd-editor-sync"); }

    int32_t Parameter(NOrvendelAudioEffectPlugin& p, const std::string& id) {
        const int32_t index = p.FindParameterByID(NString(id.c_str()));
        EXPECT_GE(index, 0) << id;
        return index;
    }
};

// The editor is the model's view from its opening until it goes, hidden by the host or not.
TEST_F(QuindrelEditorSync, TheEditorIsThePluginsViewWhileItExists) {
    ASSERT_NE(OpenEditor(), nullptr);
    auto* root = static_cast<NOrvendelAudioEffectPlugin::NCustomEditor*>(GetPluginEditor(*plugin));
    EXPECT_EQ(plugin->EditorView(), &root->View());
    plugin->EditorServices()->HideEditor(*plugin);
    Settle();
    EXPECT_EQ(plugin->EditorView(), &root->View()) << "hidden, it still exists";
    plugin->DestroyEditor();
    EXPECT_EQ(plugin->EditorView(), nullptr);
}

// A band effect's parameter moved in its band panel takes the same parameter of the other bands along while
// Alt is held in the editor (or Link is on), and only the moved one without.
TEST_F(QuindrelEditorSync, AltHeldInTheEditorLinksTheBands) {
    ASSERT_NE(OpenEditor(), nullptr);
    ASSERT_EQ(plugin->MultiBand().BandCount, 3);
    struct Case {
        const char* name;
        uint8_t keys;
        bool link;
        bool follows;
    };
    const Case cases[] = {
        {"Alt held", NSystemEvent::Alt, false, true},
        {"no key", 0, false, false},
        {"Link on", 0, true, true},
    };
    const int32_t depth[3] = {Parameter(*plugin, "Band 1 Depth (Oscillator 1)"),
                              Parameter(*plugin, "Band 2 Depth (Oscillator 1)"),
                              Parameter(*plugin, "Band 3 Depth (Oscillator 1)")};
    double position = 0.1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t index : depth) plugin->SetParameter(index, 0.75, false);
        position += 0.1;
        plugin->MultiBand().Link = c.link;
        system->SetInputState(c.keys);
        auto* control =
            dynamic_cast<NControlValue*>(Panel(1)->ParameterControl(VelmoraAudioEffectPlugin::DepthIndex(0)));
        ASSERT_NE(control, nullptr);
        control->SetPosition(position, false);
        Settle();
        system->SetInputState(0);
        const double moved = plugin->GetParameter(depth[1]);
        EXPECT_NE(moved, 0.75);
        for (int32_t b : {0, 2}) EXPECT_EQ(plugin->GetParameter(depth[b]), c.follows ? moved : 0.75) << b;
    }
}

// A rate or a channel change (each re-initialises processing) reaches the open editor's GUI part at its next
// tick: every band effect's GUI-side initialisation, and the meters show the channels now processed.
TEST_F(QuindrelEditorSync, AProcessingInitialisationReachesTheEditorAtItsTick) {
    bandEffect = &QuindrelSyncCountingRingModulatorInterface;
    ASSERT_NE(OpenEditor(), nullptr);
    plugin->SetRequestedChannels(2, 2);
    plugin->ProcessUpdate();
    NPeakMeter2::Item* input = MultiBandContents()->meters->meters[0];
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(input->bars[1]->GetFlag(NControlFlag::Visible));
    struct Case {
        const char* name;
        void (*change)(NOrvendelAudioEffectPlugin&);
        bool secondChannel;
    };
    const Case cases[] = {
        {"rate",
         [](NOrvendelAudioEffectPlugin& p) {
             // As a host's new sample rate reaches the plug-in.
             p.SetSampleRate(96000);
             p.InitProcessing();
         },
         true},
        {"one channel", [](NOrvendelAudioEffectPlugin& p) { p.SetRequestedChannels(1, 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quindrelSyncGuiInitialisations = 0;
        c.change(*plugin);
        plugin->ProcessUpdate();  // the editor's tick
        EXPECT_EQ(quindrelSyncGuiInitialisations.load(), NOrvendelAudioEffectPlugin::BandCount);
        EXPECT_EQ(input->bars[1]->GetFlag(NControlFlag::Visible), c.secondChannel);
    }
}

// With active presets, the simple page's "In" and "Out" meters show one bar per channel the host gives the
// plug-in from the editor's opening on, and follow the host's later arrangements at the editor's next tick:
// the meters panel widens for more channels and narrows again when they go.
TEST_F(QuindrelEditorSync, TheActivePresetsMetersShowTheHostsChannels) {
    configuration.SetSurroundEnabled(true);  // up to eight channels
    plugin = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
    ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", bandEffect, 660, 0));
    plugin->SetChannelMode(7);  // "Surround": every channel the host gives
    plugin->activePresets.push_back({NString("Soft"), NString()});
    plugin->activePresetEdit = false;
    NOrvendelAudioEffectPlugin* p = plugin.get();
    NInstanceCount::Acquire();  // given back by the adapter
    Vst2Effect* effect = (new Vst2::NAudioPluginVSTAdapter(&QuindrelSyncVst2Host, std::move(plugin)))->GetEffect();
    const auto dispatch = [effect](int32_t opcode, intptr_t value, void* ptr) {
        return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
    };
    // The host's arrangement of in and out, between a suspend and a resume.
    const auto arrange = [&](Vst2SpeakerArrangementHead arrangement) {
        dispatch(Vst2MainsChanged, 0, nullptr);
        EXPECT_EQ(dispatch(Vst2SetSpeakerArrangement, reinterpret_cast<intptr_t>(&arrangement), &arrangement), 1);
        dispatch(Vst2MainsChanged, 1, nullptr);
    };
    arrange({Vst2ArrangementStereo, 2});
    Vst2Rect* rect = nullptr;
    ASSERT_EQ(dispatch(Vst2EditGetRect, 0, &rect), 1);
    ASSERT_EQ(dispatch(Vst2EditOpen, 0, nullptr), 1);
    Settle();
    ASSERT_NE(p->EditorParts(), nullptr);
    NActivePresetsPanel& active = p->EditorParts()->activePresetsPanel;
    ASSERT_NE(active.meters, nullptr);
    ASSERT_TRUE(active.presetsPage->GetFlag(NControlFlag::Visible));
    using Adapter = NAudioEffectPluginToAudioPluginAdapter;
    NPeakMeter8::Item* const meters[] = {active.meterGroup.meters[Adapter::InputMeter],
                                         active.meterGroup.meters[Adapter::OutputMeter]};
    const auto expectBars = [&](int32_t count) {
        for (NPeakMeter8::Item* meter : meters) {
            ASSERT_NE(meter, nullptr);
            int32_t shown = 0;
            for (NBarMeter* bar : meter->bars) shown += bar->GetFlag(NControlFlag::Visible) ? 1 : 0;
            EXPECT_EQ(shown, count) << NStringTestSupport::Utf8(meter->id);
        }
    };
    {
        SCOPED_TRACE("stereo, as the editor opens");
        expectBars(2);
    }
    // The host's idle call: the editor's tick.
    const auto tick = [&] {
        dispatch(Vst2EditIdle, 0, nullptr);
        Settle();
    };
    tick();
    const int32_t stereoWidth = active.meters->width;
    arrange({25, 8});  // eight channels
    tick();
    {
        SCOPED_TRACE("eight channels");
        expectBars(8);
        EXPECT_GT(active.meters->width, stereoWidth);
    }
    const int32_t eightWidth = active.meters->width;
    arrange({Vst2ArrangementMono, 1});
    tick();
    {
        SCOPED_TRACE("mono");
        expectBars(1);
        EXPECT_LT(active.meters->width, eightWidth) << "the meters panel narrows";
        EXPECT_LE(active.meters->width, stereoWidth);
    }

    dispatch(Vst2EditClose, 0, nullptr);
    dispatch(Vst2Close, 0, nullptr);
    Settle();
}

// With eight channels the editor's two-channel meters offer the channel pairs on a right-click: the pair
// chosen there is what the meters show of the host's audio from then on.
TEST_F(QuindrelEditorSync, TheMetersShowTheChannelsChosenOnTheirMenu) {
    configuration.SetSurroundEnabled(true);
    plugin = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
    ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", bandEffect, 660, 0));
    plugin->SetChannelMode(7);
    NOrvendelAudioEffectPlugin* p = plugin.get();
    NInstanceCount::Acquire();  // given back by the adapter
    Vst2Effect* effect = (new Vst2::NAudioPluginVSTAdapter(&QuindrelSyncVst2Host, std::move(plugin)))->GetEffect();
    const auto dispatch = [effect](int32_t opcode, intptr_t value, void* ptr) {
        return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
    };
    Vst2SpeakerArrangementHead arrangement{25, 8};
    dispatch(Vst2MainsChanged, 0, nullptr);
    ASSERT_EQ(dispatch(Vst2SetSpeakerArrangement, reinterpret_cast<intptr_t>(&arrangement), &arrangement), 1);
    dispatch(Vst2MainsChanged, 1, nullptr);
    Vst2Rect* rect = nullptr;
    ASSERT_EQ(dispatch(Vst2EditGetRect, 0, &rect), 1);
    ASSERT_EQ(dispatch(Vst2EditOpen, 0, nullptr), 1);
    Settle();
    dispatch(Vst2EditIdle, 0, nullptr);
    Settle();
    NMultiBandEditor* contents = MultiBandContents(p);
    ASSERT_NE(contents, nullptr);
    ASSERT_NE(contents->meters, nullptr);
    auto* input = contents->meters->meters[0];  // "In"
    ASSERT_NE(input, nullptr);
    NBarMeter* bar = input->bars[0];
    ASSERT_TRUE(bar->GetFlag(NControlFlag::Visible));

    system->AdvanceClock(1000);
    const int32_t x = bar->windowX + bar->width / 2, y = bar->windowY + bar->height / 2;
    NGuiTestSupport::Mouse(*system, bar->topWindow, NSystemEvent::RightDown, x, y, NSystemEvent::RightButton);
    NGuiTestSupport::Mouse(*system, bar->topWindow, NSystemEvent::RightUp, x, y);
    Settle();
    NMenu* menu = input->menu.get();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->GetFlag(NControlFlag::WindowShown));
    ASSERT_EQ(menu->items->Count(), 7);
    NGuiTestSupport::Key(*system, menu, NKeyCode::Home);
    for (int32_t i = 0; i < 2; ++i) NGuiTestSupport::Key(*system, menu, NKeyCode::Down);
    NGuiTestSupport::Key(*system, menu, NKeyCode::Enter);  // "Show channels 3 & 4"
    Settle();
    EXPECT_EQ(contents->meters->firstShownChannel.load(), 2);

    // Only channel 3 carries a signal.
    constexpr int32_t frames = 512;
    std::vector<std::vector<float>> in(8, std::vector<float>(frames, 0.0f)), out(8, std::vector<float>(frames));
    std::fill(in[2].begin(), in[2].end(), 0.5f);
    float* ins[8];
    float* outs[8];
    for (int32_t c = 0; c < 8; ++c) {
        ins[c] = in[c].data();
        outs[c] = out[c].data();
    }
    effect->processReplacing(effect, ins, outs, frames);
    dispatch(Vst2EditIdle, 0, nullptr);
    Settle();
    EXPECT_GT(input->ballistics.HeldPeak(0), 0.25) << "the first bar shows channel 3";
    EXPECT_LT(input->ballistics.HeldPeak(1), 1e-6) << "the second bar shows channel 4";

    dispatch(Vst2EditClose, 0, nullptr);
    dispatch(Vst2Close, 0, nullptr);
    Settle();
}

// A "MIDI settings" window left open while the host hides the editor goes on learning: a controller the host
// sends then is taken by the row whose "Learn" is on, at the window's own tick.
TEST_F(QuindrelEditorSync, AnOpenMidiSettingsWindowLearnsWhileTheHostHidesTheEditor) {
    plugin = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
    ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", bandEffect, 660, 0));
    NOrvendelAudioEffectPlugin* p = plugin.get();
    NInstanceCount::Acquire();  // given back by the adapter
    Vst2Effect* effect = (new Vst2::NAudioPluginVSTAdapter(&QuindrelSyncVst2Host, std::move(plugin)))->GetEffect();
    const auto dispatch = [effect](int32_t opcode, intptr_t value, void* ptr) {
        return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
    };
    dispatch(Vst2MainsChanged, 1, nullptr);
    Vst2Rect* rect = nullptr;
    ASSERT_EQ(dispatch(Vst2EditGetRect, 0, &rect), 1);
    ASSERT_EQ(dispatch(Vst2EditOpen, 0, nullptr), 1);
    Settle();
    p->OnMainMenuCommand(0);  // "MIDI settings"
    Settle();
    NAudioEffectPluginToAudioPluginAdapter::ControllerEditor* window = p->openMIDISettings;
    ASSERT_NE(window, nullptr);
    window->controllerLearnButton->SetSwitched(true);  // row 0 learns
    dispatch(Vst2EditClose, 0, nullptr);
    Settle();
    ASSERT_TRUE(window->IsVisibleOnScreen());

    // Controller 74 on MIDI channel 3.
    Vst2MidiEvent controller{};
    controller.type = Vst2EventMidi;
    controller.byteSize = sizeof(Vst2MidiEvent);
    controller.midiData[0] = 0xB2;
    controller.midiData[1] = 74;
    controller.midiData[2] = 100;
    Vst2Events events{};
    events.count = 1;
    events.events[0] = reinterpret_cast<Vst2Event*>(&controller);
    ASSERT_EQ(dispatch(Vst2ProcessEvents, 0, &events), 1);
    constexpr int32_t frames = 64;
    std::vector<float> in(frames, 0.0f), left(frames), right(frames);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {left.data(), right.data()};
    effect->processReplacing(effect, ins, outs, frames);
    system->AdvanceClock(1000);
    Settle();
    EXPECT_EQ(p->controllerSlots.controllers[0].channel, 3);
    EXPECT_EQ(p->controllerSlots.controllers[0].controller, 74);

    // Closed, the window learns no more.
    NWindow::Close(window, 1);
    Settle();
    controller.midiData[1] = 7;
    ASSERT_EQ(dispatch(Vst2ProcessEvents, 0, &events), 1);
    effect->processReplacing(effect, ins, outs, frames);
    system->AdvanceClock(1000);
    Settle();
    EXPECT_EQ(p->controllerSlots.controllers[0].controller, 74);

    dispatch(Vst2Close, 0, nullptr);
    Settle();
}

// A sample file loaded as a band's custom oscillator wave through the advanced shape window (its load button
// and the file dialog, clicked through the window system) while the host moves that oscillator's shape
// parameter on a thread of its own: the wave goes in under the lock every table build holds.
TEST_F(QuindrelEditorSync, ASampleLoadsIntoAShapeWhileTheHostMovesTheShape) {
    // 100 frames of one 16-bit channel: half a square wave up, half down.
    const auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    std::string pcm;
    for (int32_t i = 0; i < 100; ++i) pcm += le(i < 50 ? 0x4000 : 0xC000, 2);
    const std::string fmt =
        "fmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(44100, 4) + le(88200, 4) + le(2, 2) + le(16, 2);
    const std::string wave = "RIFF" + le(static_cast<uint32_t>(4 + fmt.size() + 8 + pcm.size()), 4) + "WAVE" + fmt +
                             "data" + le(static_cast<uint32_t>(pcm.size()), 4) + pcm;
    {
        std::FILE* f = std::fopen(NStringTestSupport::Utf8(CombinePaths(folder, NString("square.wav"))).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(wave.data(), 1, wave.size(), f);
        std::fclose(f);
    }

    NControl* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    NOrvendelAudioEffectPlugin* p = plugin.get();
    auto* effect = dynamic_cast<VelmoraAudioEffectPlugin*>(Panel(0, p)->effect);
    ASSERT_NE(effect, nullptr);
    NSignalGenerator& generator = effect->Oscillator(0);
    ASSERT_FALSE(generator.HasCustomSample);
    auto* shape = static_cast<NRingModulatorShapeEditor*>(static_cast<NParameterEditorView*>(effect->Editor(0)));
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(shape->advancedButton, nullptr);
    const int32_t morph = p->FindParameterByID(NString("Band 1 Oscillator 1 shape custom morph"));
    ASSERT_GE(morph, 0);
    NInstanceCount::Acquire();  // given back by the adapter
    Vst2Effect* host = (new Vst2::NAudioPluginVSTAdapter(&QuindrelSyncVst2Host, std::move(plugin)))->GetEffect();

    std::atomic<bool> done{false};
    std::thread automation([&] {
        for (int32_t i = 0; !done.load(); ++i) {
            host->setParameter(host, morph, (i % 10) / 10.0f);
            // A host's automation comes block by block, and leaves the generator's lock to the editor between.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // The top window of the given kind, or null.
    const auto top = [&]<class T>(T*) -> T* {
        const NList<NControl*>& windows = NWindows::Root()->topLevelWindows;
        return windows.Count() > 0 ? dynamic_cast<T*>(windows[windows.Count() - 1]) : nullptr;
    };
    NSignalGeneratorEditorAdvanced* advanced = nullptr;
    {
        Script script(*system,
                      {[&] {
                           WakeOnExit wake{*system};
                           advanced = top(static_cast<NSignalGeneratorEditorAdvanced*>(nullptr));
                           ASSERT_NE(advanced, nullptr);
                           auto* style = dynamic_cast<NTexturedStyle*>(advanced->GetStyle());
                           ASSERT_NE(style, nullptr);
                           NControl* load =
                               style->GetItemControl(advanced->customSamplePanel, advanced->loadButton, NBitmap());
                           ASSERT_NE(load, nullptr);
                           Click(*system, advanced, load->windowX + load->width / 2, load->windowY + load->height / 2);
                       },
                       [&] {
                           WakeOnExit wake{*system};
                           auto* dialog = top(static_cast<NFileDialog*>(nullptr));
                           ASSERT_NE(dialog, nullptr);
                           dialog->SetPath(folder, true);
                           dialog->SetFileName(NString("square.wav"), true);
                           Click(*system, dialog, dialog->OkButton->windowX + 2, dialog->OkButton->windowY + 2);
                       },
                       [&] {
                           WakeOnExit wake{*system};
                           if (advanced != nullptr) NWindow::Close(advanced, 1);
                       }});
        Click(*system, editor, shape->advancedButton->windowX + 2, shape->advancedButton->windowY + 2);
        SettleWhileTheHostRuns();
    }
    done.store(true);
    automation.join();
    Settle();
    EXPECT_TRUE(generator.HasCustomSample);
    host->dispatcher(host, Vst2Close, 0, 0, nullptr, 0.0f);
    Settle();
}

// A basic shape chosen from a band's shape menu (a right click on the oscillator's wave, then Enter on the
// entry) while the host moves that oscillator's shape on a thread of its own: the choice and the host's value
// meet only under the generator's lock (a ThreadSanitizer build reports any other access), and the shape
// ends as one of the two.
TEST_F(QuindrelEditorSync, AShapeChosenFromTheMenuWhileTheHostMovesTheShape) {
    NControl* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    NOrvendelAudioEffectPlugin* p = plugin.get();
    auto* effect = dynamic_cast<VelmoraAudioEffectPlugin*>(Panel(0, p)->effect);
    ASSERT_NE(effect, nullptr);
    NSignalGenerator& generator = effect->Oscillator(0);
    auto* shape = static_cast<NRingModulatorShapeEditor*>(static_cast<NParameterEditorView*>(effect->Editor(0)));
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(shape->viewer, nullptr);
    const int32_t position = p->FindParameterByID(NString("Band 1 Oscillator 1 shape"));
    ASSERT_GE(position, 0);
    NInstanceCount::Acquire();  // given back by the adapter
    Vst2Effect* host = (new Vst2::NAudioPluginVSTAdapter(&QuindrelSyncVst2Host, std::move(plugin)))->GetEffect();

    std::atomic<bool> done{false};
    std::thread automation([&] {
        for (int32_t i = 0; !done.load(); ++i) {
            host->setParameter(host, position, 0.2f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    constexpr int32_t chosen = 9;
    for (int32_t round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int32_t x = shape->viewer->windowX + shape->viewer->width / 2;
        const int32_t y = shape->viewer->windowY + shape->viewer->height / 2;
        Mouse(*system, editor, NSystemEvent::RightDown, x, y, NSystemEvent::RightButton);
        Mouse(*system, editor, NSystemEvent::RightUp, x, y);
        SettleWhileTheHostRuns();
        NMenu* menu = shape->shapeMenu.get();
        ASSERT_NE(menu, nullptr);
        int32_t at = -1;
        for (int32_t i = 0; i < menu->GetCount() && at < 0; ++i)
            if (int64_t(menu->GetItemAt(i)->value) == chosen) at = i;
        ASSERT_GE(at, 0);
        menu->SetSelectedIndex(at, false);
        Key(*system, menu, NKeyCode::Enter);
        SettleWhileTheHostRuns();
    }
    done.store(true);
    automation.join();
    Settle();
    {
        NSynchronizerHolder fields(&generator.Lock);
        EXPECT_TRUE(generator.value == chosen || std::fabs(generator.value - 0.2f * 15.0) < 1e-4) << generator.value;
    }
    host->dispatcher(host, Vst2Close, 0, 0, nullptr, 0.0f);
    Settle();
}

// A state of five bands (band 4 muted, band 5 with its own depth, the active presets' simple page on its
// second entry) loaded into an open editor of three bands, by the host through VST2 on the editor's thread and
// through VST3 on a thread of its own, and as a preset of the whole plug-in: the band graph, the band panels,
// the band meters and the active presets panel follow, at once on the editor's thread, at the editor's tick
// from another.
TEST_F(QuindrelEditorSync, AStateWithAnotherBandCountShowsInTheOpenEditor) {
    std::vector<uint8_t> state;
    NXMLItem preset(NString("preset"));
    {
        NOrvendelAudioEffectPlugin source(configuration);
        ASSERT_TRUE(source.Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
        source.MultiBand().CreateDefaultBands(5, true);
        source.MultiBand().Mute[3] = true;
        source.MultiBand().OnGlobalChange(true);
        source.SetParameter(Parameter(source, "Band 5 Depth (Oscillator 1)"), 0.25, false);
        source.activePresetEdit = false;
        source.currentActivePreset = 1;
        state = SaveHostState(source);
        ASSERT_TRUE(source.CreatePresetFromSettings(preset));
    }
    auto withActivePresets = [](NOrvendelAudioEffectPlugin& p) {
        p.activePresets.push_back({NString("Soft"), NString()});
        p.activePresets.push_back({NString("Hard"), NString()});
        p.activePresetEdit = true;
        p.currentActivePreset = 0;
    };
    enum class Load { Vst2Chunk, Vst3State, Preset };
    struct Case {
        const char* name;
        Load load;  // VST2's effSetChunk on this thread, VST3's setState on a host thread, a whole-plug-in preset
    };
    for (const Case& c : {Case{"VST2", Load::Vst2Chunk}, Case{"VST3", Load::Vst3State}, Case{"preset", Load::Preset}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(OpenEditor(withActivePresets), nullptr);
        NOrvendelAudioEffectPlugin* p = plugin.get();
        ASSERT_EQ(MultiBandContents(p)->bandGraph.intervals.Count(), 3);
        NActivePresetsPanel& active = p->EditorParts()->activePresetsPanel;
        ASSERT_NE(active.selector, nullptr);
        EXPECT_TRUE(active.editorPage->GetFlag(NControlFlag::Visible));

        // The host takes the plug-in over, as its entry does.
        Vst2Effect* effect = nullptr;
        NAudioPluginVST3Adapter* vst3 = nullptr;
        if (c.load == Load::Preset) {
            EXPECT_TRUE(p->LoadPresetSettings(preset));
        } else if (c.load == Load::Vst3State) {
            vst3 = new NAudioPluginVST3Adapter(std::move(plugin));
            QdVst3MemoryStream stream(state);
            Vst3Result result = Vst3ResultFalse;
            std::thread([&] { result = vst3->setState(&stream); }).join();
            ASSERT_EQ(result, Vst3ResultOk);
            EXPECT_EQ(MultiBandContents(p)->bandGraph.intervals.Count(), 3) << "nothing on the host's thread";
            p->ProcessUpdate();  // the editor's tick
        } else {
            NInstanceCount::Acquire();  // given back by the adapter
            effect = (new Vst2::NAudioPluginVSTAdapter(&QuindrelSyncVst2Host, std::move(plugin)))->GetEffect();
            ASSERT_EQ(
                effect->dispatcher(effect, Vst2SetChunk, 0, static_cast<intptr_t>(state.size()), state.data(), 0.0f),
                1);
        }
        Settle();

        NMultiBandEditor& contents = *MultiBandContents(p);
        ASSERT_EQ(contents.bandGraph.intervals.Count(), 5);
        EXPECT_EQ(contents.bandGraph.borders.Count(), 4);
        for (int32_t b = 0; b < 5; ++b) {
            EXPECT_EQ(contents.bandGraph.intervals[b]->value != nullptr, b != 3) << "band 4 is muted: " << b;
            const NColor colour = contents.bandGraph.intervals[b]->color;
            const NColor expected = NMultiBandBandGraph::BandColour(b);
            EXPECT_EQ(colour.Word(), expected.Word()) << b;
            EXPECT_EQ(contents.meters->meters[NMultiBandEditor::FirstBandMeter + b]->GetFlag(NControlFlag::Visible),
                      true)
                << b;
        }
        EXPECT_FALSE(contents.meters->meters[NMultiBandEditor::FirstBandMeter + 5]->GetFlag(NControlFlag::Visible));
        EXPECT_EQ(QuindrelReadBandPanel(*Panel(4, p)).values.at("depth0"), "25.0%");
        p->MultiBand().SelectBand(4);  // as a click on band 5 in the graph
        EXPECT_EQ(ShownPanel(p), Panel(4, p));
        EXPECT_FALSE(active.editorPage->GetFlag(NControlFlag::Visible)) << "the simple page";
        EXPECT_TRUE(active.presetsPage->GetFlag(NControlFlag::Visible));
        EXPECT_EQ(active.selector->GetSelected(), 1);

        if (vst3 != nullptr) vst3->release();
        if (effect != nullptr) effect->dispatcher(effect, Vst2Close, 0, 0, nullptr, 0.0f);
        Settle();
    }
}

// A state with another channel mode, loaded while the editor is open, shows on the header's channel-mode
// button after the editor's tick.
TEST_F(QuindrelEditorSync, AStateWithAnotherChannelModeShowsOnTheHeaderButton) {
    std::vector<uint8_t> state;
    {
        NOrvendelAudioEffectPlugin source(configuration);
        ASSERT_TRUE(source.Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
        source.SetChannelMode(1);  // "Left"
        state = SaveHostState(source);
    }
    ASSERT_NE(OpenEditor(), nullptr);
    NOrvendelAudioEffectPlugin* p = plugin.get();
    ASSERT_NE(p->EditorHeader(), nullptr);
    NCaptionButton* button = p->EditorHeader()->channelModeButton;
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->face->GetText() == NString("L+R"));
    NInstanceCount::Acquire();  // given back by the adapter
    Vst2Effect* effect = (new Vst2::NAudioPluginVSTAdapter(&QuindrelSyncVst2Host, std::move(plugin)))->GetEffect();
    ASSERT_EQ(effect->dispatcher(effect, Vst2SetChunk, 0, static_cast<intptr_t>(state.size()), state.data(), 0.0f), 1);
    p->ProcessUpdate();  // the editor's tick
    Settle();
    EXPECT_EQ(p->ChannelMode(), 1);
    EXPECT_TRUE(button->face->GetText() == NString("L"));
    effect->dispatcher(effect, Vst2Close, 0, 0, nullptr, 0.0f);
    Settle();
}

// A state the host loads while the surround settings are open shows on their boxes: each box is the
// plug-in's channel switch itself.
TEST_F(QuindrelEditorSync, AStateLoadedWhileTheSurroundSettingsAreOpenShowsOnTheirBoxes) {
    configuration.SetSurroundEnabled(true);
    std::vector<uint8_t> state;
    {
        NOrvendelAudioEffectPlugin source(configuration);
        ASSERT_TRUE(source.Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
        source.SetChannelMode(NAudioPlugin::SurroundMode);
        source.surroundEnables[1] = false;
        state = SaveHostState(source);
    }
    ASSERT_NE(OpenEditor(), nullptr);
    NOrvendelAudioEffectPlugin* p = plugin.get();
    NSettingsWindow settings(p->EditorLinks().settings);
    settings.Show(nullptr);
    Settle();
    NInstanceCount::Acquire();  // given back by the adapter
    Vst2Effect* effect = (new Vst2::NAudioPluginVSTAdapter(&QuindrelSyncVst2Host, std::move(plugin)))->GetEffect();

    std::vector<int32_t> shown;
    system->SetIdleHandler([&] {
        NControl* window = nullptr;
        system->IsForeground(window);
        if (window == nullptr || window->GetId() != NString("SurroundSettings") || !shown.empty()) return;
        EXPECT_EQ(effect->dispatcher(effect, Vst2SetChunk, 0, static_cast<intptr_t>(state.size()), state.data(), 0.0f),
                  1);
        for (int32_t n = 1; n <= 8; ++n) {
            auto* box =
                dynamic_cast<NCheckBox*>(QuindrelFindControl(window, NString("check") + NString::FormatInteger(n, 10)));
            shown.push_back(box != nullptr ? box->GetState() : -1);
        }
        system->EndModal(window, 0);
    });
    NControl* button = QuindrelFindControl(&settings, NString("SurroundSettings"));
    ASSERT_NE(button, nullptr);
    const int32_t x = button->windowX + button->width / 2, y = button->windowY + button->height / 2;
    Mouse(*system, &settings, NSystemEvent::LeftDown, x, y, NSystemEvent::LeftButton);
    Mouse(*system, &settings, NSystemEvent::LeftUp, x, y);
    Settle();
    system->SetIdleHandler(nullptr);
    EXPECT_FALSE(p->surroundEnables[1]);
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 0, 1, 1, 1, 1, 1, 1}));
    effect->dispatcher(effect, Vst2Close, 0, 0, nullptr, 0.0f);
    Settle();
}

// The host loads states on a thread of its own while the user clicks a surround channel box: the boxes and
// the load meet only under the plug-in's lock (a ThreadSanitizer build reports any other access), and the
// boxes end showing the loaded switches.
TEST_F(QuindrelEditorSync, StatesLoadedOnAHostThreadWhileASurroundBoxIsClicked) {
    configuration.SetSurroundEnabled(true);
    std::vector<uint8_t> state;
    {
        NOrvendelAudioEffectPlugin source(configuration);
        ASSERT_TRUE(source.Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
        source.SetChannelMode(NAudioPlugin::SurroundMode);
        source.surroundEnables[1] = false;
        state = SaveHostState(source);
    }
    ASSERT_NE(OpenEditor(), nullptr);
    NOrvendelAudioEffectPlugin* p = plugin.get();
    NSettingsWindow settings(p->EditorLinks().settings);
    settings.Show(nullptr);
    Settle();
    NInstanceCount::Acquire();  // given back by the adapter
    Vst2Effect* effect = (new Vst2::NAudioPluginVSTAdapter(&QuindrelSyncVst2Host, std::move(plugin)))->GetEffect();

    std::atomic<int32_t> loads{0};
    std::thread host;
    std::vector<int32_t> shown;
    system->SetIdleHandler([&] {
        NControl* window = nullptr;
        system->IsForeground(window);
        if (window == nullptr || window->GetId() != NString("SurroundSettings") || !shown.empty()) return;
        auto* first = dynamic_cast<NCheckBox*>(QuindrelFindControl(window, NString("check1")));
        ASSERT_NE(first, nullptr);
        if (!host.joinable())
            host = std::thread([&] {
                for (int32_t i = 0; i < 20; ++i, ++loads)
                    effect->dispatcher(effect, Vst2SetChunk, 0, static_cast<intptr_t>(state.size()), state.data(),
                                       0.0f);
            });
        if (loads.load() < 20) {
            const int32_t x = first->windowX + first->width / 2, y = first->windowY + first->height / 2;
            Mouse(*system, window, NSystemEvent::LeftDown, x, y, NSystemEvent::LeftButton);
            Mouse(*system, window, NSystemEvent::LeftUp, x, y);
            return;
        }
        host.join();
        effect->dispatcher(effect, Vst2SetChunk, 0, static_cast<intptr_t>(state.size()), state.data(), 0.0f);
        for (int32_t n = 1; n <= 8; ++n) {
            auto* box =
                dynamic_cast<NCheckBox*>(QuindrelFindControl(window, NString("check") + NString::FormatInteger(n, 10)));
            shown.push_back(box != nullptr ? box->GetState() : -1);
        }
        system->EndModal(window, 0);
    });
    NControl* button = QuindrelFindControl(&settings, NString("SurroundSettings"));
    ASSERT_NE(button, nullptr);
    const int32_t x = button->windowX + button->width / 2, y = button->windowY + button->height / 2;
    Mouse(*system, &settings, NSystemEvent::LeftDown, x, y, NSystemEvent::LeftButton);
    Mouse(*system, &settings, NSystemEvent::LeftUp, x, y);
    Settle();
    system->SetIdleHandler(nullptr);
    if (host.joinable()) host.join();
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 0, 1, 1, 1, 1, 1, 1}));
    effect->dispatcher(effect, Vst2Close, 0, 0, nullptr, 0.0f);
    Settle();
}

}  // namespace

// The host moves the master values, the bypass and modulator 1's switch while the editor is open: VST2 through
// the effect's setParameter, VST3 as parameter changes of a block; after the editor's tick each control shows
// the new value, and the next drag would start from it.
TEST_F(QuindrelEditorSync, HostAutomationShowsInTheOpenEditor) {
    enum class Host { Vst2, Vst3 };
    for (Host h : {Host::Vst2, Host::Vst3}) {
        SCOPED_TRACE(h == Host::Vst2 ? "VST2" : "VST3");
        ASSERT_NE(OpenEditor(), nullptr);
        NOrvendelAudioEffectPlugin* p = plugin.get();
        NMultiBandEditor& contents = *MultiBandContents(p);
        NModulatorEditorSlots* slots = p->EditorLinks().modulatorSlots;
        ASSERT_NE(slots, nullptr);
        ASSERT_NE(slots->enableBoxes[0], nullptr);
        ASSERT_NE(p->bypassButton, nullptr);
        const int32_t modulatorSwitch = Parameter(*p, "LFO 1 Enabled");
        struct Change {
            int32_t index;
            double value;
            NControl* control;
            const char* shown;
        };
        const std::vector<Change> changes = {
            {Parameter(*p, "Dry/wet"), 0.25, contents.dryWetEditor, "25.0%"},
            {Parameter(*p, "Input gain"), 0.75, contents.inputGainEditor, "+12.00 dB"},
            {Parameter(*p, "Output gain"), 0.25, contents.outputGainEditor, "-12.00 dB"},
        };
        for (const Change& c : changes) ASSERT_NE(QuindrelShownText(c.control), c.shown);
        ASSERT_FALSE(p->bypassButton->IsSwitched());
        ASSERT_EQ(slots->enableBoxes[0]->GetState(), 0);

        Vst2Effect* effect = nullptr;
        NAudioPluginVST3Adapter* vst3 = nullptr;
        if (h == Host::Vst2) {
            NInstanceCount::Acquire();  // given back by the adapter
            effect = (new Vst2::NAudioPluginVSTAdapter(&QuindrelSyncVst2Host, std::move(plugin)))->GetEffect();
            for (const Change& c : changes) effect->setParameter(effect, c.index, static_cast<float>(c.value));
            effect->setParameter(effect, modulatorSwitch, 1.0f);
        } else {
            vst3 = new NAudioPluginVST3Adapter(std::move(plugin));
            QdVst3HostApplication application;
            ASSERT_EQ(vst3->initialize(&application), Vst3ResultOk);
            auto* processor = static_cast<Vst3AudioProcessor*>(vst3);
            Vst3ProcessSetup setup{Vst3ModeRealtime, Vst3Sample32, 64, 48000.0};
            ASSERT_EQ(processor->setupProcessing(setup), Vst3ResultOk);
            ASSERT_EQ(vst3->setActive(1), Vst3ResultOk);
            processor->setProcessing(1);
            QdVst3ParameterChanges queues;
            auto change = [&](Vst3ParamId id, double value) {
                int32_t index = 0;
                queues.addParameterData(id, index)->addPoint(0, value, index);
            };
            for (const Change& c : changes) change(static_cast<Vst3ParamId>(c.index), c.value);
            change(static_cast<Vst3ParamId>(modulatorSwitch), 1.0);
            change(NAudioPluginVST3Adapter::BypassId, 1.0);
            std::vector<float> in(64, 0.0f), outL(64), outR(64);
            float* ins[2] = {in.data(), in.data()};
            float* outs[2] = {outL.data(), outR.data()};
            Vst3AudioBusBuffers inBus{}, outBus{};
            inBus.numChannels = outBus.numChannels = 2;
            inBus.channels32 = ins;
            outBus.channels32 = outs;
            Vst3ProcessData data{};
            data.processMode = Vst3ModeRealtime;
            data.symbolicSampleSize = Vst3Sample32;
            data.numSamples = 64;
            data.numInputs = data.numOutputs = 1;
            data.inputs = &inBus;
            data.outputs = &outBus;
            data.inputParameterChanges = &queues;
            ASSERT_EQ(processor->process(data), Vst3ResultOk);
            processor->setProcessing(0);
            vst3->setActive(0);
            EXPECT_TRUE(p->Bypass());
        }
        // The editor's refresh of the changed parameters (the plug-in's update thread asks for it), then its tick.
        p->RunEditorUpdates();
        Settle();
        p->ProcessUpdate();
        Settle();

        for (const Change& c : changes) EXPECT_EQ(QuindrelShownText(c.control), c.shown) << c.index;
        EXPECT_EQ(slots->enableBoxes[0]->GetState(), 1);
        if (h == Host::Vst3) {
            EXPECT_TRUE(p->bypassButton->IsSwitched());
        }
        // A drag starts from the value shown.
        auto* dryWet = static_cast<NControlValue*>(contents.dryWetEditor);
        EXPECT_DOUBLE_EQ(dryWet->GetValue()->GetNormalized(), 0.25);

        if (vst3 != nullptr) {
            vst3->terminate();
            vst3->release();
        }
        if (effect != nullptr) effect->dispatcher(effect, Vst2Close, 0, 0, nullptr, 0.0f);
        Settle();
    }
}

// The host moves a band's gain, limit or panorama while the editor is open: the band graph is drawn again with
// what the host set, without the user touching the editor.
TEST_F(QuindrelEditorSync, HostAutomationOfABandRedrawsTheBandGraph) {
    for (const char* id : {"Band gain 2", "Band limit 1", "Band panorama 2"}) {
        SCOPED_TRACE(id);
        ASSERT_NE(OpenEditor(), nullptr);
        NOrvendelAudioEffectPlugin* p = plugin.get();
        NMultiBandEditor& contents = *MultiBandContents(p);
        if (std::string(id) == "Band panorama 2") {
            contents.layer.EditBandPanorama = true;
            contents.layer.UpdateBandParameterDisplay();
            Settle();
        }
        NControl* graph = contents.bandEditor;
        auto picture = [&] {
            std::vector<uint32_t> pixels;
            for (int32_t y = graph->windowY; y < graph->windowY + graph->height; ++y)
                for (int32_t x = graph->windowX; x < graph->windowX + graph->width; ++x)
                    pixels.push_back(Pixel(*system, graph->topWindow, x, y).Word());
            return pixels;
        };
        const std::vector<uint32_t> before = picture();
        const int32_t index = Parameter(*p, id);

        NInstanceCount::Acquire();  // given back by the adapter
        Vst2Effect* effect = (new Vst2::NAudioPluginVSTAdapter(&QuindrelSyncVst2Host, std::move(plugin)))->GetEffect();
        effect->setParameter(effect, index, 0.8f);
        // The editor's refresh of the changed parameter (the plug-in's update thread asks for it), then the paint.
        p->RunEditorUpdates();
        Settle();

        EXPECT_TRUE(picture() != before) << "the band graph was not drawn again";
        effect->dispatcher(effect, Vst2Close, 0, 0, nullptr, 0.0f);
        Settle();
    }
}

// A modulator's editor window open: the host's write of the modulator's "Shape" shows in its shape editor, and
// the user's edit there reaches the host as automation of the shape's four values.
TEST_F(QuindrelEditorSync, AModulatorEditorFollowsItsShapeParameterAndReportsItsEdits) {
    ASSERT_NE(OpenEditor(), nullptr);
    NOrvendelAudioEffectPlugin* p = plugin.get();
    NModulatorEditorSlots* slots = p->EditorLinks().modulatorSlots;
    ASSERT_NE(slots, nullptr);
    auto* window = slots->OpenModulatorEditor(0);
    ASSERT_NE(window, nullptr);
    Settle();
    ASSERT_NE(window->signalEditor, nullptr);
    NControlValue* shapeValue = window->signalEditor->valueControls[0];
    ASSERT_NE(shapeValue, nullptr);
    const int32_t shape = Parameter(*p, "LFO 1 Shape");
    const std::string before = QuindrelShownText(shapeValue);

    NInstanceCount::Acquire();  // given back by the adapter
    Vst2Effect* effect =
        (new Vst2::NAudioPluginVSTAdapter(&QuindrelSyncRecordingVst2Host, std::move(plugin)))->GetEffect();
    effect->setParameter(effect, shape, 0.6f);
    p->RunEditorUpdates();  // as the plug-in's update thread asks
    Settle();
    const std::string shown = QuindrelShownText(shapeValue);
    EXPECT_NE(shown, before);
    window->signalEditor->Actualise();
    EXPECT_EQ(shown, QuindrelShownText(shapeValue)) << "the editor showed the host's value already";

    quindrelSyncAutomated.clear();
    shapeValue->SetPosition(0.2, false);
    Settle();
    for (int32_t sub = 0; sub < 4; ++sub)
        EXPECT_NE(std::find(quindrelSyncAutomated.begin(), quindrelSyncAutomated.end(), shape + sub),
                  quindrelSyncAutomated.end())
            << sub;

    effect->dispatcher(effect, Vst2Close, 0, 0, nullptr, 0.0f);
    Settle();
}

namespace {

// Limits a host sets crossed keep the values it set until the band graph is rebuilt (here for a band muted with
// its button in the graph), which puts them in order. The host then hears of the limit so moved, with its new
// value, once the GUI thread runs what the rebuild left for it; the limit that stayed is not sent.
TEST_F(QuindrelEditorSync, ALimitTheBandGraphPutsInOrderReachesTheHost) {
    ASSERT_NE(OpenEditor(), nullptr);
    NOrvendelAudioEffectPlugin* p = plugin.get();
    NControl* editor = GetPluginEditor(*p);
    ASSERT_EQ(p->MultiBand().BandCount, 3);
    const int32_t first = Parameter(*p, "Band limit 1");
    const int32_t second = Parameter(*p, "Band limit 2");
    NInstanceCount::Acquire();  // given back by the adapter
    Vst2Effect* effect =
        (new Vst2::NAudioPluginVSTAdapter(&QuindrelSyncRecordingVst2Host, std::move(plugin)))->GetEffect();
    effect->setParameter(effect, first, 0.6f);
    effect->setParameter(effect, second, 0.3f);
    p->RunEditorUpdates();  // as the plug-in's update thread asks
    Settle();
    ASSERT_FLOAT_EQ(effect->getParameter(effect, second), 0.3f) << "kept as the host set it";
    quindrelSyncAutomated.clear();
    quindrelSyncAutomatedValues.clear();

    // Band 3's mute button, where the graph drew it.
    NMultiBandEditor& contents = *MultiBandContents(p);
    NGraphEditor& bands = *contents.bandEditor;
    ASSERT_EQ(contents.bandGraph.intervals.Count(), 3);
    const NRect mute = contents.bandGraph.intervals[2]->buttons[0]->rect;
    ASSERT_FALSE(mute.IsEmpty());
    Click(*system, editor, bands.windowX + (mute.left + mute.right) / 2, bands.windowY + (mute.top + mute.bottom) / 2);
    Settle();
    ASSERT_TRUE(p->MultiBand().Mute[2]);
    const float moved = effect->getParameter(effect, second);
    EXPECT_GT(p->MultiBand().BandLimit(1).v.f.value, p->MultiBand().BandLimit(0).v.f.value) << "put in order";
    EXPECT_FLOAT_EQ(moved, 0.6f);
    auto sent = std::find(quindrelSyncAutomated.begin(), quindrelSyncAutomated.end(), second);
    ASSERT_NE(sent, quindrelSyncAutomated.end()) << "the host hears of the moved limit";
    EXPECT_FLOAT_EQ(quindrelSyncAutomatedValues[sent - quindrelSyncAutomated.begin()], moved);
    EXPECT_EQ(std::find(quindrelSyncAutomated.begin(), quindrelSyncAutomated.end(), first),
              quindrelSyncAutomated.end());

    effect->dispatcher(effect, Vst2Close, 0, 0, nullptr, 0.0f);
    Settle();
}

}  // namespace
