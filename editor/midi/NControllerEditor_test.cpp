#include "editor/midi/NControllerEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/values/NSwitcher.h"
#include "controls/values/NTracker.h"
#include "core/text/NTranslationTable.h"
#include "editor/midi/NControllerListBox.h"
#include "editor/midi/NMIDILearnRelay.h"
#include "effect/NAdapterTestSupport.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/control/NKeyCodes.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NGuiTestSupport;
using NControllerEditorTestWindow = NAudioEffectPluginToAudioPluginAdapter::ControllerEditor;

class MIDISettingsWindow : public ::testing::Test {
protected:
    MIDISettingsWindow() : session(new NTestStyle), system(session.System()) {}
    ~MIDISettingsWindow() override {
        NControllerEditorTestWindow::parameterSelector = nullptr;
        adapter.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }

    NControllerEditorTestWindow* Open() {
        NControllerEditorTestWindow* window = adapter->OpenMIDISettings();
        Settle();
        return window;
    }
    void Settle() {
        EXPECT_TRUE(Drain(system));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    NController& Controller(int32_t k) { return adapter->controllerSlots.controllers[k]; }
    NNoteController& Note(int32_t k) { return adapter->controllerSlots.notes[k]; }
    // Selects a row as a click would (the selection event rebinds the controls).
    void Select(NListBoxBase* list, int32_t row) {
        list->SetSelectedIndex(row, true);
        Settle();
    }
    void ClickCaptionButton(NCaptionButton* button) {
        button->SetSwitched(!button->IsSwitched());
        NOnItemParams<NCaptionButton*> record;
        record.sender = button;
        record.item = button;
        button->OnCaptionButtonClick.CallNow(record);
        Settle();
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NAdapterTestSupport::TestAdapter> adapter = std::make_unique<NAdapterTestSupport::TestAdapter>();
};

TEST_F(MIDISettingsWindow, ListsShowTheSlots) {
    // Switched on: a switched-off panel's lists take no clicks.
    adapter->controllerSlots.controllersEnabled = true;
    adapter->controllerSlots.noteControllersEnabled = true;
    Controller(3).parameterID = NString(u"Shift");
    Controller(5).enabled.v.s.value = 1;
    Note(7).enabled.v.s.value = 1;
    NControllerEditorTestWindow* window = Open();
    window->controllerList->EnsureVisible(5);

    ASSERT_EQ(window->controllerList->GetCount(), 32);
    ASSERT_EQ(window->noteList->GetCount(), 32);
    for (int32_t k = 0; k < 32; ++k) {
        EXPECT_EQ(window->controllerList->GetItemAt(k)->index, k);
        EXPECT_EQ(window->noteList->GetItemAt(k)->index, k);
    }
    // Slots of both lists without a name take the name of the parameter they point at (index 0), in the
    // adapter's data, and their rows show it.
    const NString first = adapter->GetParameterID(0);
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_EQ(Controller(0).parameterID, first);
    EXPECT_EQ(Note(31).parameterID, first);
    EXPECT_EQ(window->noteList->GetItemAt(31)->GetContent()->GetText(), first);
    EXPECT_EQ(window->controllerList->GetItemAt(3)->GetContent()->GetText(), NString(u"Shift"));
    EXPECT_EQ(window->controllerList->GetItemAt(4)->GetText(), first);

    // A row's check box is its slot's switch: drawn from it, and a press on it flips it.
    const NRect box = window->controllerList->GetCheckBoxRect(5);
    ASSERT_FALSE(box.IsEmpty());
    const int32_t x = window->controllerList->windowX + box.left + 2;
    const int32_t y = window->controllerList->windowY + box.top + 2;
    Mouse(system, window, NSystemEvent::LeftDown, x, y, NSystemEvent::LeftButton);
    Mouse(system, window, NSystemEvent::LeftUp, x, y);
    Settle();
    Settle();
    EXPECT_EQ(Controller(5).enabled.v.s.value, 0);
    EXPECT_EQ(window->controllerList->current, 0);  // the press on the box picks no row
    window->noteList->ToggleItemCheck(7, true);
    window->noteList->ToggleItemCheck(8, true);
    EXPECT_EQ(Note(7).enabled.v.s.value, 0);
    EXPECT_EQ(Note(8).enabled.v.s.value, 1);
}

TEST_F(MIDISettingsWindow, EditingWritesTheSelectedSlot) {
    NControllerEditorTestWindow* window = Open();
    Select(window->controllerList, 4);
    Select(window->noteList, 9);

    // Each edit as its control makes it: the value written, then the control's change event.
    struct Case {
        std::string name;
        NControl* control;
        std::function<void()> edit;
        std::function<bool()> written;
    };
    auto* w = window;
    const Case cases[] = {
        {"channel", w->controllerChannel, [w] { w->controllerChannelValue->Set(3); },
         [&] { return Controller(4).channel == 3; }},
        {"controller", w->controllerNumber, [w] { w->controllerNumberValue->Set(129); },
         [&] { return Controller(4).controller == 129; }},
        {"value", w->controllerValue, [w] { w->controllerValueValue->Set(0.25); },
         [&] { return Controller(4).value.v.f.value == 0.25; }},
        {"max value", w->controllerMaxValue, [w] { w->controllerMaxValueValue->Set(0.75); },
         [&] { return Controller(4).maxValue.v.f.value == 0.75; }},
        {"depth", w->controllerDepth, [w] { w->controllerDepthValue->Set(0.5); },
         [&] { return Controller(4).range.v.f.value == 0.5; }},
        {"range mode", w->controllerRangeMode, [w] { w->controllerRangeModeValue->Set(1); },
         [&] { return Controller(4).rangeMode == 1; }},
        {"invert", w->controllerInvert, [w] { w->controllerInvert->Toggle(); },
         [&] { return Controller(4).invert.v.s.value == 1; }},
        {"note channel", w->noteChannel, [w] { w->noteChannelValue->Set(16); }, [&] { return Note(9).channel == 16; }},
        {"note", w->noteNumber, [w] { w->noteValue->Set(60); }, [&] { return Note(9).note == 60; }},
        {"mode", w->noteMode, [w] { w->noteModeValue->Set(5); }, [&] { return Note(9).mode == 5; }},
        {"min value", w->noteMinValue, [w] { w->noteMinValueValue->Set(0.125); },
         [&] { return Note(9).value.v.f.value == 0.125; }},
        {"note max value", w->noteMaxValue, [w] { w->noteMaxValueValue->Set(0.5); },
         [&] { return Note(9).maxValue.v.f.value == 0.5; }},
    };
    for (const Case& c : cases) {
        c.edit();
        NOnNotifyParams params;
        params.sender = c.control;
        c.control->changed.CallNow(params);
        EXPECT_TRUE(c.written()) << c.name;
    }
    // The other slots keep their defaults.
    EXPECT_EQ(Controller(0).channel, 0);
    EXPECT_EQ(Controller(0).controller, 1);
    EXPECT_EQ(Controller(0).invert.v.s.value, 0);
    EXPECT_EQ(Note(0).note, 48);

    // Selecting another row shows that slot.
    Controller(6).channel = 12;
    Select(window->controllerList, 6);
    EXPECT_EQ(window->controllerChannelValue->Get(), 12);
    EXPECT_EQ(window->controllerParameterButton->GetContent()->GetText(), Controller(6).parameterID);
}

TEST_F(MIDISettingsWindow, LearnedSourcesFillTheLearningSlots) {
    NControllerEditorTestWindow* window = Open();
    NMIDILearnRelay relay(adapter.get());
    adapter->SetGUILink(nullptr);

    // "Learn" on rows 2 and 5, then row 7 selected: rows 2 and 5 keep learning.
    for (int32_t row : {2, 5}) {
        Select(window->controllerList, row);
        window->controllerLearnButton->SetSwitched(true);
    }
    Select(window->controllerList, 7);
    EXPECT_FALSE(window->controllerLearnButton->IsSwitched());
    Select(window->noteList, 1);
    window->noteLearnButton->SetSwitched(true);

    relay.ControllerLearned(3, 74);
    relay.NoteLearned(2, 61);
    relay.ControllerLearned(4, NController::PitchBend);  // the last one wins
    EXPECT_EQ(Controller(2).controller, 1);              // nothing before the GUI thread delivers
    EXPECT_EQ(relay.Deliver(), 3);
    for (int32_t row : {2, 5}) {
        EXPECT_EQ(Controller(row).channel, 4) << row;
        EXPECT_EQ(Controller(row).controller, NController::PitchBend) << row;
    }
    EXPECT_EQ(Controller(7).channel, 0);
    EXPECT_EQ(Controller(7).controller, 1);
    EXPECT_EQ(Note(1).channel, 2);
    EXPECT_EQ(Note(1).note, 61);
    EXPECT_EQ(Note(0).note, 48);
    EXPECT_EQ(adapter->previousNextPresetController.controller, 0);

    // The preset controller learns beside the rows; switching a row's "Learn" off ends its learning.
    window->presetTriggerLearnButton->SetSwitched(true);
    Select(window->controllerList, 2);
    window->controllerLearnButton->SetSwitched(false);
    relay.ControllerLearned(9, NController::Aftertouch);
    relay.Deliver();
    EXPECT_EQ(adapter->previousNextPresetController.channel, 9);
    EXPECT_EQ(adapter->previousNextPresetController.controller, NController::Aftertouch);
    EXPECT_EQ(window->presetTriggerControllerValue->Get(), NController::Aftertouch);
    EXPECT_EQ(Controller(5).controller, NController::Aftertouch);
    EXPECT_EQ(Controller(2).controller, NController::PitchBend);
    // The selected row's controls show the learned values.
    Select(window->controllerList, 5);
    EXPECT_EQ(window->controllerNumberValue->Get(), NController::Aftertouch);
    EXPECT_EQ(window->controllerNumberValue->FormatValue(), NString(u"Aftertouch"));
}

TEST_F(MIDISettingsWindow, LearnRelayWithoutWindowAndWhenFull) {
    NMIDILearnRelay relay(adapter.get());
    relay.ControllerLearned(1, 7);
    EXPECT_EQ(relay.Deliver(), 1);  // no window: dropped
    NControllerEditorTestWindow* window = Open();
    window->controllerLearn[0] = true;
    for (int32_t i = 0; i < NMIDILearnRelay::Capacity + 10; ++i) relay.ControllerLearned(1 + i % 16, i % 128);
    EXPECT_EQ(relay.Deliver(), NMIDILearnRelay::Capacity);  // the ring keeps what fits, in order
    EXPECT_EQ(Controller(0).channel, 1 + (NMIDILearnRelay::Capacity - 1) % 16);
    EXPECT_EQ(Controller(0).controller, (NMIDILearnRelay::Capacity - 1) % 128);
    EXPECT_EQ(relay.Deliver(), 0);
}

TEST_F(MIDISettingsWindow, LearnRelayBetweenAnAudioAndTheGUIThread) {
    NControllerEditorTestWindow* window = Open();
    window->noteLearn[3] = true;
    NMIDILearnRelay relay(adapter.get());
    constexpr int32_t pushed = 5000;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int32_t i = 0; i < pushed; ++i) relay.NoteLearned(1 + i % 16, i % 128);
        done.store(true);
    });
    int32_t taken = 0;
    while (!done.load()) taken += relay.Deliver();
    audio.join();
    taken += relay.Deliver();
    EXPECT_GT(taken, 0);
    EXPECT_LE(taken, pushed);  // a full ring drops, never blocks the audio thread
    EXPECT_GE(Note(3).channel, 1);
    EXPECT_LE(Note(3).channel, 16);
    EXPECT_EQ((Note(3).channel - 1) % 16, Note(3).note % 16);  // channel and note of one notice
}

// The MIDI handling reads a slot whole while the window's controls edit it: it sees a channel only with the
// source set together with it (the pairs below), never half an edit.
TEST_F(MIDISettingsWindow, ValueEditsReachTheMIDIHandlingWhole) {
    NControllerEditorTestWindow* window = Open();
    Select(window->controllerList, 4);
    std::atomic<bool> done{false};
    std::atomic<int32_t> torn{0};
    std::thread audio([&] {
        NControllerView view;
        while (!done.load()) {
            if (!adapter->controllerSlots.ReadController(4, view)) continue;
            const bool initial = view.channel == 0 && view.controller == 1;
            if (!initial && view.channel != 1 + view.controller % 16) torn.fetch_add(1);
        }
    });
    for (int32_t i = 0; i < 2000; ++i) {
        // Channel first, then the source: between the two the copy is half edited, the slot is not.
        window->controllerChannelValue->Set(1 + i % 16);
        window->controllerNumberValue->Set(i % 16);
        NOnNotifyParams params;
        params.sender = window->controllerNumber;
        window->controllerNumber->changed.CallNow(params);
    }
    done.store(true);
    audio.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(Controller(4).channel, 1 + 1999 % 16);
    EXPECT_EQ(Controller(4).controller, 1999 % 16);
}

TEST_F(MIDISettingsWindow, EnableSwitchesReachTheAdapterAndThePanels) {
    NControllerEditorTestWindow* window = Open();
    // A switched panel's contents follow its switch; the panel, with its caption's "Enable", stays enabled.
    auto looksActive = [](NControl* panel) {
        EXPECT_TRUE(panel->GetFlag(NControlFlag::Enabled));
        return panel->GetFlag(NControlFlag::EnablesChildren);
    };
    EXPECT_FALSE(looksActive(window->controllersPanel));
    EXPECT_FALSE(window->controllerList->IsEnabledInTree());
    struct Case {
        NCaptionButton* button;
        NPanel* panel;
        bool* flag;
    };
    const Case cases[] = {
        {window->controllersEnableButton, window->controllersPanel, &adapter->controllerSlots.controllersEnabled},
        {window->notesEnableButton, window->notesPanel, &adapter->controllerSlots.noteControllersEnabled},
        {window->presetTriggerEnableButton, window->presetTriggerPanel, &adapter->previousNextPresetController.enabled},
    };
    for (const Case& c : cases) {
        ClickCaptionButton(c.button);
        EXPECT_TRUE(*c.flag);
        EXPECT_TRUE(looksActive(c.panel));
        if (c.panel == window->controllersPanel) {
            EXPECT_TRUE(window->controllerList->IsEnabledInTree());
        }
        ClickCaptionButton(c.button);
        EXPECT_FALSE(*c.flag);
        EXPECT_FALSE(looksActive(c.panel));
    }
}

TEST_F(MIDISettingsWindow, ParameterButtonTakesTheChosenParameter) {
    static int32_t answer = 0;
    NControllerEditorTestWindow::parameterSelector = [](NControl*, NAudioPlugin&, int32_t) { return answer; };
    NControllerEditorTestWindow* window = Open();
    Select(window->controllerList, 2);
    Select(window->noteList, 3);
    const NString before = Controller(2).parameterID;

    answer = -1;  // cancelled
    window->OnChangeTarget(nullptr);
    EXPECT_EQ(Controller(2).parameterID, before);

    answer = 1;
    window->OnChangeTarget(nullptr);
    window->OnChangeNoteTarget(nullptr);
    EXPECT_EQ(Controller(2).parameterIndex, 1);
    EXPECT_EQ(Controller(2).parameterID, adapter->GetParameterID(1));
    EXPECT_EQ(Note(3).parameterIndex, 1);
    EXPECT_EQ(window->controllerList->GetItemAt(2)->GetText(), adapter->GetParameterID(1));
    EXPECT_EQ(window->noteParameterButton->GetContent()->GetText(), adapter->GetParameterID(1));
}

// Enter on a list that Tab gave the focus to switches the current row's slot; Down moves to the next slot and
// the window's controls follow it.
TEST_F(MIDISettingsWindow, KeysOnAListSwitchAndPickSlots) {
    adapter->controllerSlots.controllersEnabled = true;
    adapter->controllerSlots.noteControllersEnabled = true;
    Controller(1).channel = 7;
    NControllerEditorTestWindow* window = Open();
    window->Show(nullptr);
    Settle();
    ASSERT_TRUE(KeyOnTabbedTo(system, window->controllerList, NKeyCode::Enter));
    Settle();
    EXPECT_EQ(Controller(0).enabled.v.s.value, 1);
    EXPECT_EQ(window->controllerList->current, 0);
    Key(system, window, NKeyCode::Down);
    Settle();
    EXPECT_EQ(window->controllerList->current, 1);
    EXPECT_EQ(window->controllerChannelValue->Get(), 7);
}

// The "Parameter" buttons answer the keyboard as they answer the mouse: Enter on the one that Tab gave the
// focus to.
TEST_F(MIDISettingsWindow, EnterPressesTheFocusedParameterButton) {
    NControllerEditorTestWindow::parameterSelector = [](NControl*, NAudioPlugin&, int32_t) { return 1; };
    adapter->controllerSlots.controllersEnabled = true;
    adapter->controllerSlots.noteControllersEnabled = true;
    NControllerEditorTestWindow* window = Open();
    window->Show(nullptr);
    Settle();
    Select(window->controllerList, 2);
    Select(window->noteList, 3);
    ASSERT_TRUE(KeyOnTabbedTo(system, window->controllerParameterButton, NKeyCode::Enter));
    Settle();
    EXPECT_EQ(Controller(2).parameterIndex, 1);
    ASSERT_TRUE(KeyOnTabbedTo(system, window->noteParameterButton, NKeyCode::Enter));
    Settle();
    EXPECT_EQ(Note(3).parameterIndex, 1);
}

TEST_F(MIDISettingsWindow, ValueTrackersSpeakTheTargetsLanguage) {
    NControllerEditorTestWindow* window = Open();
    Controller(1).parameterIndex = 1;
    Select(window->controllerList, 1);
    struct Case {
        const char16_t* typed;
        double stored;
    };
    // Typed texts go through the target parameter and are kept within 0..1.
    const Case cases[] = {{u"5", 1.0}, {u"-3", 0.0}};
    for (const Case& c : cases) {
        window->controllerValueValue->SetFromDisplayText(NString(c.typed));
        NOnNotifyParams params;
        params.sender = window->controllerValue;
        window->controllerValue->changed.CallNow(params);
        EXPECT_EQ(Controller(1).value.v.f.value, c.stored) << c.stored;
    }
    Controller(1).maxValue.v.f.value = 0.5;
    adapter->RefreshMIDISettingsWindow();  // the controls show copies of the slots
    EXPECT_EQ(window->controllerMaxValueValue->GetDisplayText(), adapter->GetParameterValueNameFrom01(1, 0.5));
    Note(0).parameterIndex = 0;
    EXPECT_EQ(window->noteMinValueValue->GetDisplayText(), adapter->GetParameterValueNameFrom01(0, 0.0));
    // A change made by a host parameter while the window is open: the controls read the slots again.
    Controller(1).value.v.f.value = 0.25;
    adapter->RefreshMIDISettingsWindow();
    EXPECT_EQ(window->controllerValueValue->Get(), 0.25);
}

TEST_F(MIDISettingsWindow, PresetsCarryTheSlots) {
    NControllerEditorTestWindow* window = Open();
    Controller(3).enabled.v.s.value = 1;
    Controller(3).channel = 5;
    NXMLItem preset(NString(u"preset"));
    ASSERT_TRUE(window->SavePreset(preset, -1, window, true));
    ASSERT_NE(preset.FindSubItem(NString(u"Controllers")), nullptr);

    Controller(3).channel = 0;
    Select(window->controllerList, 3);
    EXPECT_TRUE(window->LoadPreset(preset));
    EXPECT_EQ(Controller(3).channel, 5);
    EXPECT_EQ(window->controllerList->current, 3);
    EXPECT_EQ(window->controllerChannelValue->Get(), 5);
}

TEST_F(MIDISettingsWindow, OpeningAgainReplacesAndClosingHides) {
    NControllerEditorTestWindow* first = Open();
    first->controllerLearn[4] = true;
    EXPECT_EQ(adapter->openMIDISettings, first);
    EXPECT_TRUE(first->IsVisibleOnScreen());

    NControllerEditorTestWindow* second = Open();
    EXPECT_NE(second, first);
    EXPECT_EQ(adapter->openMIDISettings, second);
    EXPECT_EQ(adapter->midiSettingsHolder.Get(), second);
    EXPECT_FALSE(second->controllerLearn[4]);  // a new window learns nothing

    NWindow::Close(second, 1);
    Settle();
    EXPECT_EQ(adapter->openMIDISettings, nullptr);
    EXPECT_EQ(adapter->midiSettingsHolder.Get(), second);  // kept, hidden
    EXPECT_FALSE(second->IsVisibleOnScreen());
    adapter->RefreshMIDISettingsWindow();  // nothing open: nothing happens

    // A learn notice after closing reaches no window.
    NMIDILearnRelay relay(adapter.get());
    second->controllerLearn[0] = true;
    relay.ControllerLearned(2, 2);
    relay.Deliver();
    EXPECT_EQ(Controller(0).controller, 1);
}

TEST_F(MIDISettingsWindow, ChoosersShowTheirItemsTranslated) {
    NTranslationTable table;
    const char* const translations[][2] = {
        {"All", "Alle"}, {"Interval", "Intervall"}, {"Logarithmic", "Logarithmisch"}, {"7 - Main volume", "7 - Pegel"}};
    for (const auto& pair : translations) table.Add(NString(pair[0]), NString(), NString(pair[1]));
    SetTranslationTable(&table);
    struct Uninstall {
        ~Uninstall() { SetTranslationTable(nullptr); }
    } uninstall;
    NControllerEditorTestWindow* window = Open();
    // Shown on the switchers' faces and offered in their menus translated; the controller numbers and names
    // stay as they are.
    struct Case {
        NSwitcher* switcher;
        NValue* value;
        double menuPosition;
        const char* shown;
    } cases[] = {
        {window->controllerChannel, window->controllerChannelValue, 0.0, "Alle"},
        {window->noteChannel, window->noteChannelValue, 0.0, "Alle"},
        {window->presetTriggerChannel, window->presetTriggerChannelValue, 0.0, "Alle"},
        {window->controllerRangeMode, window->controllerRangeModeValue, 1.0, "Intervall"},
        {window->noteMode, window->noteModeValue, 0.2, "Logarithmisch"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.switcher->content->GetText(), NString(c.shown));
        EXPECT_EQ(c.value->GetDisplayTextAt(c.menuPosition), NString(c.shown));
    }
    EXPECT_EQ(window->controllerNumberValue->GetDisplayTextAt(7.0 / 131.0), NString(u"7 - Main volume"));
    // A translated name typed or chosen selects its item.
    window->controllerChannelValue->Set(4);
    EXPECT_TRUE(window->controllerChannelValue->SetFromDisplayText(NString(u"Alle")));
    EXPECT_EQ(window->controllerChannelValue->Get(), 0);
}

TEST_F(MIDISettingsWindow, ControllerNamesAndChannels) {
    const NStringList names = NControllerEditorTestWindow::MakeControllerNames();
    ASSERT_EQ(names.Count(), 132);
    EXPECT_EQ(names[1], NString(u"1 - Modulation wheel"));
    EXPECT_EQ(names[3], NString(u"3"));
    EXPECT_EQ(names[127], NString(u"127 - Poly on"));
    EXPECT_EQ(names[128], NString(u"Aftertouch"));
    EXPECT_EQ(names[131], NString(u"Velocity (on)"));
    EXPECT_STREQ(NControllerEditorTestWindow::ChannelNames[0], "All");
    EXPECT_STREQ(NControllerEditorTestWindow::ChannelNames[16], "16");
}

}  // namespace
