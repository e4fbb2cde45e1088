#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "effect/NAdapterTestSupport.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "core/threads/NPlatformSync.h"
#include "plugin/editorlife/NAudioPluginEditorServices.h"
#include "plugin/modulation/ModulationValues.h"
#include "streams/xml/NXMLItem.h"

using namespace NAdapterTestSupport;

namespace {

std::unique_ptr<NXMLItem> Save(NAudioEffectPluginToAudioPluginAdapter& a) {
    auto item = std::make_unique<NXMLItem>();
    a.Store(NStorage{true, item.get()});
    return item;
}

void Load(NAudioEffectPluginToAudioPluginAdapter& a, NXMLItem& item) { a.Store(NStorage{false, &item}); }

NString Attribute(NXMLItem& item, const char* name) { return item.GetAttributeOrDefault(NString(name), NString("-")); }

// A surround-capable adapter: groups of eight channels.
class SurroundAdapter : public TestAdapter {
public:
    SurroundAdapter() { channelsPerGroup = 8; }
};

TEST(EffectAdapterState, NewAdapterWritesItsKeys) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    auto item = Save(a);
    EXPECT_EQ(Attribute(*item, "Version"), "460288");
    EXPECT_EQ(Attribute(*item, "ChannelMode"), "Left + Right");
    EXPECT_EQ(Attribute(*item, "MaxLFOBlockSize"), "32");  // a new adapter holds 32, not the stored default
    EXPECT_EQ(Attribute(*item, "CurrentPresetIndex"), "0");
    for (const char* absent : {"ControllersEnabled", "NoteControllersEnabled", "Bypass", "SurroundChannelsEnable"})
        EXPECT_EQ(Attribute(*item, absent), "-") << absent;
    NXMLItem* preset = item->FindSubItem(NString("PreviousNextPresetController"));
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->AttributeCount(), 0);  // the element, with no value of 0 written
    // Values that are not 0 are written and read back.
    a.previousNextPresetController.enabled = true;
    a.previousNextPresetController.controller = 7;
    a.previousNextPresetController.channel = 2;
    auto set = Save(a);
    NXMLItem* written = set->FindSubItem(NString("PreviousNextPresetController"));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(Attribute(*written, "Enabled"), "1");
    EXPECT_EQ(Attribute(*written, "Controller"), "7");
    EXPECT_EQ(Attribute(*written, "Channel"), "2");
    auto back = std::make_unique<TestAdapter>();
    Load(*back, *set);
    EXPECT_TRUE(back->previousNextPresetController.enabled);
    EXPECT_EQ(back->previousNextPresetController.controller, 7);
    EXPECT_EQ(back->previousNextPresetController.channel, 2);
    for (const char* key : {"PresetTriggerPrevious", "PresetTriggerNext"}) EXPECT_EQ(Attribute(*item, key), "0") << key;
    NXMLItem* active = item->FindSubItem(NString("ActivePreset"));
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(Attribute(*active, "Edit"), "1");
    EXPECT_EQ(Attribute(*active, "CurrentActivePreset"), "-");
    // Every modulator and multiparameter has its item, whatever its targets; the master switch is on.
    NXMLItem* lfos = item->FindSubItem(NString("LFOs"));
    ASSERT_NE(lfos, nullptr);
    EXPECT_EQ(lfos->SubItemCount(), 4);
    EXPECT_NE(lfos->FindSubItem(NString("LFO3")), nullptr);
    EXPECT_EQ(Attribute(*lfos, "Enabled"), "-");
    ASSERT_NE(item->FindSubItem(NString("MultiParameters")), nullptr);
    EXPECT_EQ(item->FindSubItem(NString("MultiParameters"))->SubItemCount(), 4);
    EXPECT_NE(item->FindSubItem(NString("MultiParameters"))->FindSubItem(NString("MultiParameter3")), nullptr);
    // The effect's own parameters are in the same element.
    EXPECT_DOUBLE_EQ(Attribute(*item, "parameterGain").ToDouble(), 1.0);
}

TEST(EffectAdapterState, StateWithoutKeysLoadsItsDefaults) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    TestStepper stepper;
    a.SetPresetStepper(&stepper);
    stepper.index = 5;
    a.SetChannelMode(4);
    a.version = 1;
    a.controllerSlots.controllersEnabled = true;
    a.controllerSlots.noteControllersEnabled = true;
    a.previousNextPresetController = {true, 20, 3, 0.5};
    a.SetBypass(true);
    a.MaxLFOBlockSize = 8;
    a.modulatorsEnabled = false;
    SetSwitch(a.modulators[2].enabled, true);
    a.modulators[2].TargetAt(0).enabled = true;
    SetSwitch(a.controllerSlots.controllers[7].enabled, true);
    SetSwitch(a.controllerSlots.notes[9].enabled, true);
    a.multiParameters[1].mode = 2;
    a.multiParameters[1].TargetAt(0).enabled = true;
    a.activePresetEdit = false;
    a.currentActivePreset = 3;

    NXMLItem empty;
    Load(a, empty);
    EXPECT_EQ(a.version, 328448);
    EXPECT_EQ(a.ChannelMode(), 4);  // left as it was
    EXPECT_FALSE(a.controllerSlots.controllersEnabled);
    EXPECT_FALSE(a.controllerSlots.noteControllersEnabled);
    EXPECT_FALSE(a.previousNextPresetController.enabled);
    EXPECT_EQ(a.previousNextPresetController.controller, 0);
    EXPECT_EQ(a.previousNextPresetController.channel, 0);
    EXPECT_FALSE(a.Bypass());
    EXPECT_EQ(a.MaxLFOBlockSize, 256);
    EXPECT_TRUE(a.modulatorsEnabled);
    EXPECT_FALSE(a.modulators[2].IsOn());
    EXPECT_FALSE(a.modulators[2].TargetAt(0).enabled);
    EXPECT_FALSE(SwitchOn(a.controllerSlots.controllers[7].enabled));
    EXPECT_FALSE(SwitchOn(a.controllerSlots.notes[9].enabled));
    EXPECT_EQ(a.multiParameters[1].mode, 0);
    EXPECT_FALSE(a.multiParameters[1].TargetAt(0).enabled);
    EXPECT_TRUE(a.activePresetEdit);
    EXPECT_EQ(a.currentActivePreset, 3);  // no "ActivePreset" element: the index stays
    EXPECT_EQ(stepper.index, 5);          // no "CurrentPresetIndex": unchanged
}

TEST(EffectAdapterState, RoundTrip) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    TestEditor editor;
    a.SetEditorView(&editor);
    a.SetChannelMode(3);
    a.controllerSlots.controllersEnabled = true;
    a.previousNextPresetController = {true, 129, 16, 0.5};
    a.SetBypass(true);
    a.MaxLFOBlockSize = 8;
    a.modulatorsEnabled = false;
    a.modulators[3].TargetAt(0).enabled = true;
    a.modulators[3].TargetAt(0).parameterIndex = 1;
    a.modulators[3].TargetAt(0).parameterID = a.GetParameterID(1);
    SetSwitch(a.controllerSlots.controllers[31].enabled, true);
    a.controllerSlots.controllers[31].controller = 74;
    a.multiParameters[0].mode = 1;
    a.multiParameters[0].TargetAt(0).enabled = true;
    a.multiParameters[0].TargetAt(0).parameterIndex = 1;
    a.multiParameters[0].TargetAt(0).parameterID = a.GetParameterID(1);
    a.activePresetEdit = false;
    a.currentActivePreset = 2;
    a.currentPresetIndex = 7;
    a.SetParameter(0, 0.25, true);
    auto item = Save(a);
    EXPECT_EQ(Attribute(*item->FindSubItem(NString("LFOs")), "Enabled"), "0");
    EXPECT_NE(item->FindSubItem(NString("LFOs"))->FindSubItem(NString("LFO3")), nullptr);
    EXPECT_NE(item->FindSubItem(NString("MultiParameters"))->FindSubItem(NString("MultiParameter0")), nullptr);

    auto bOwner = std::make_unique<TestAdapter>();

    TestAdapter& b = *bOwner;
    b.SetEditorView(&editor);
    Load(b, *item);
    EXPECT_EQ(b.ChannelMode(), 3);
    EXPECT_TRUE(b.controllerSlots.controllersEnabled);
    EXPECT_TRUE(b.previousNextPresetController.enabled);
    EXPECT_EQ(b.previousNextPresetController.controller, 129);
    EXPECT_EQ(b.previousNextPresetController.channel, 16);
    EXPECT_TRUE(b.Bypass());
    EXPECT_EQ(b.MaxLFOBlockSize, 8);
    EXPECT_FALSE(b.modulatorsEnabled);
    EXPECT_TRUE(b.modulators[3].TargetAt(0).enabled);
    EXPECT_EQ(b.modulators[3].TargetAt(0).parameterIndex, 1);
    EXPECT_TRUE(SwitchOn(b.controllerSlots.controllers[31].enabled));
    EXPECT_EQ(b.controllerSlots.controllers[31].controller, 74);
    EXPECT_EQ(b.multiParameters[0].mode, 1);
    EXPECT_EQ(b.multiParameters[0].TargetAt(0).parameterIndex, 1);
    EXPECT_FALSE(b.activePresetEdit);
    EXPECT_EQ(b.currentActivePreset, 2);
    EXPECT_EQ(b.currentPresetIndex, 7);
    EXPECT_NEAR(b.GetParameter(0), 0.25, 1e-9);
    EXPECT_EQ(b.version, 0x070600);
    EXPECT_EQ(editor.refreshes, 1);  // the editor follows the state once it is read
    // Loaded state is processed at once, without ramping (the effect runs with the loaded gain).
    Buffers buffers(16, 1.0f, 1.0f);
    b.SetBypass(false);
    b.ProcessAudio(buffers.In(), buffers.Out(), 16, true);
    EXPECT_FLOAT_EQ(buffers.outL[0], 0.25f);
}

// A modulator whose only target is disabled keeps everything through a save and a load: its switch, its
// settings, and what a reset on loading would leave as the instance had it (drawn shape, MIDI envelope,
// sync). Only a state without its item (as states of earlier builds left such a modulator out) resets it.
TEST(EffectAdapterState, AModulatorWithOnlyADisabledTargetIsKeptWhole) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    NLFO& m = a.modulators[0];
    SetSwitch(m.enabled, true);  // on, but its only target is off
    m.TargetAt(0).enabled = false;
    m.frequency.v.f.value = 0.75;
    m.shape.Mode = 1;
    m.envelope.midiEnvelope.attack = 0.3;
    m.syncLength.v.e.index = 4;
    auto item = Save(a);
    ASSERT_NE(item->FindSubItem(NString("LFOs"))->FindSubItem(NString("LFO0")), nullptr);

    auto bOwner = std::make_unique<TestAdapter>();
    NLFO& n = bOwner->modulators[0];
    Load(*bOwner, *item);
    EXPECT_TRUE(n.IsOn());
    EXPECT_FALSE(n.TargetAt(0).enabled);
    EXPECT_DOUBLE_EQ(n.frequency.v.f.value, 0.75);
    EXPECT_EQ(n.shape.Mode, 1);
    EXPECT_DOUBLE_EQ(n.envelope.midiEnvelope.attack, 0.3);
    EXPECT_EQ(n.syncLength.v.e.index, 4);

    NXMLItem* lfos = item->FindSubItem(NString("LFOs"));
    for (int32_t k = lfos->SubItemCount() - 1; k >= 0; --k)
        if (lfos->SubItem(k)->GetName() == NString("LFO0")) lfos->RemoveSubItem(k, false);
    Load(*bOwner, *item);
    EXPECT_FALSE(n.IsOn());
    EXPECT_NE(n.frequency.v.f.value, 0.75);  // reset to its defaults
    EXPECT_DOUBLE_EQ(n.envelope.midiEnvelope.attack, 0.3) << "a reset leaves the MIDI envelope";
}

TEST(EffectAdapterState, ChannelModesAndSurround) {
    struct Case {
        const char* name;
        const char* mode;
        const char* surround;     // "SurroundChannelsEnable", or null
        const char* olderSwitch;  // "EnableSurroundProcessing", or null
        bool eightPerGroup;
        int32_t expectedMode;
        const bool expectedEnables[8];
    };
    const Case cases[] = {
        {"case is ignored", "sTEREO", nullptr, nullptr, false, 4, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"unknown name", "Quadraphonic", nullptr, nullptr, false, 0, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"surround needs wide groups", "Surround", "10", nullptr, false, 0, {1, 0, 1, 1, 1, 1, 1, 1}},
        {"two characters change two channels", "Surround", "10", nullptr, true, 7, {1, 0, 1, 1, 1, 1, 1, 1}},
        {"extra characters are ignored", "Surround", "0111111100", nullptr, true, 7, {0, 1, 1, 1, 1, 1, 1, 1}},
        {"older switch overrides the name", "Mono", nullptr, "1", true, 7, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"older switch, narrow groups", "Mono", nullptr, "1", false, 0, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"older switch off", "Mono", nullptr, "0", true, 0, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TestAdapter> a =
            c.eightPerGroup ? std::make_unique<SurroundAdapter>() : std::make_unique<TestAdapter>();
        NXMLItem item;
        item.SetAttribute(NString("ChannelMode"), NString(c.mode));
        if (c.surround != nullptr) item.SetAttribute(NString("SurroundChannelsEnable"), NString(c.surround));
        if (c.olderSwitch != nullptr) item.SetAttribute(NString("EnableSurroundProcessing"), NString(c.olderSwitch));
        Load(*a, item);
        EXPECT_EQ(a->ChannelMode(), c.expectedMode);
        for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(a->surroundEnables[k], c.expectedEnables[k]) << k;
    }
}

TEST(EffectAdapterState, SavingSurroundWithNarrowGroupsKeepsTheNameButNotTheMode) {
    auto wideOwner = std::make_unique<SurroundAdapter>();
    SurroundAdapter& wide = *wideOwner;
    wide.SetChannelMode(7);
    wide.surroundEnables[2] = false;
    auto item = Save(wide);
    EXPECT_EQ(Attribute(*item, "ChannelMode"), "Surround");
    EXPECT_EQ(Attribute(*item, "SurroundChannelsEnable"), "11011111");
    EXPECT_EQ(wide.ChannelMode(), 7);

    auto narrowOwner = std::make_unique<TestAdapter>();

    TestAdapter& narrow = *narrowOwner;
    narrow.SetChannelMode(7);
    item = Save(narrow);
    EXPECT_EQ(Attribute(*item, "ChannelMode"), "Surround");
    EXPECT_EQ(Attribute(*item, "SurroundChannelsEnable"), "11111111");
    EXPECT_EQ(narrow.ChannelMode(), 0);
}

TEST(EffectAdapterState, MaxLFOBlockSizeOf256IsNotWritten) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    a.MaxLFOBlockSize = 256;
    auto item = Save(a);
    EXPECT_EQ(Attribute(*item, "MaxLFOBlockSize"), "-");
    a.MaxLFOBlockSize = 2048;
    item = Save(a);
    EXPECT_EQ(Attribute(*item, "MaxLFOBlockSize"), "2048");
}

TEST(EffectAdapterState, HostileNumbersReadAsTheirLeadingDigits) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    NXMLItem item;
    item.SetAttribute(NString("Version"), NString("12abc"));
    item.SetAttribute(NString("MaxLFOBlockSize"), NString("x"));
    item.SetAttribute(NString("Bypass"), NString("99999999999999999999"));
    Load(a, item);
    EXPECT_EQ(a.version, 12);
    EXPECT_EQ(a.MaxLFOBlockSize, 0);
    // A sub-block limit of 0 is no limit the block entry obeys: blocks still run, cut to 256.
    SetSwitch(a.modulators[0].enabled, true);
    Buffers b(600);
    a.Gain().blocks.clear();
    a.ProcessAudio(b.In(), b.Out(), 600, true);
    ASSERT_FALSE(a.Gain().blocks.empty());
    for (int32_t n : a.Gain().blocks) EXPECT_LE(n, 256);
}

TEST(EffectAdapterState, PresetsCarryTheSettingsButNotThePluginKeys) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    a.SetBypass(true);
    a.controllerSlots.controllersEnabled = true;
    SetSwitch(a.controllerSlots.controllers[0].enabled, true);
    NXMLItem preset;
    EXPECT_TRUE(a.CreatePresetFromSettings(preset));
    EXPECT_FALSE(preset.HasAttribute(NString("Bypass")));
    EXPECT_FALSE(preset.HasAttribute(NString("Version")));
    EXPECT_NE(preset.FindSubItem(NString("Controllers")), nullptr);

    auto bOwner = std::make_unique<TestAdapter>();

    TestAdapter& b = *bOwner;
    EXPECT_TRUE(b.LoadPresetSettings(preset));
    EXPECT_TRUE(SwitchOn(b.controllerSlots.controllers[0].enabled));
    EXPECT_FALSE(b.Bypass());
}

}  // namespace

// The editor as the GUI thread sees it: a refresh copies a model value into its "control" and notes the thread.
class AdapterStoreShowingEditor : public NAdapterEditorView {
public:
    explicit AdapterStoreShowingEditor(NAudioEffectPluginToAudioPluginAdapter& a) : adapter(a) {}
    void Refresh() override {
        ++refreshes;
        shown = adapter.MaxLFOBlockSize;
        thread = NPlatform::CurrentThreadId();
    }
    void Invalidate() override {}
    bool AltHeld() override { return false; }
    NAudioEffectPluginToAudioPluginAdapter& adapter;
    int32_t refreshes = 0;
    int32_t shown = 0;
    uint32_t thread = 0;
};

// A load on another thread than the shown editor's leaves the editor alone until the editor's tick, which
// refreshes it on its own thread; a load on the editor's thread refreshes at once.
TEST(EffectAdapterState, LoadsOffTheEditorThreadRefreshTheEditorAtItsTick) {
    struct Case {
        bool otherThread;
        int32_t refreshesBeforeTick;
    };
    for (const Case& c : {Case{true, 0}, Case{false, 1}}) {
        SCOPED_TRACE(c.otherThread);
        auto aOwner = std::make_unique<TestAdapter>();
        TestAdapter& a = *aOwner;
        a.MaxLFOBlockSize = 8;
        auto item = Save(a);
        a.MaxLFOBlockSize = 64;
        AdapterStoreShowingEditor editor(a);
        a.SetEditorView(&editor);
        a.SetEditorOpen(true);
        if (c.otherThread)
            std::thread([&] { Load(a, *item); }).join();
        else
            Load(a, *item);
        EXPECT_EQ(a.MaxLFOBlockSize, 8);
        EXPECT_EQ(editor.refreshes, c.refreshesBeforeTick);
        EXPECT_EQ(a.PendingEditorNotices() != 0, c.otherThread);
        a.ProcessUpdate();
        EXPECT_EQ(editor.refreshes, 1);
        EXPECT_EQ(editor.shown, 8);
        EXPECT_EQ(editor.thread, NPlatform::CurrentThreadId());
        EXPECT_EQ(a.PendingEditorNotices(), 0u);
        a.SetEditorView(nullptr);
    }
}

// Editor services that make an editor without a window: enough for the plug-in to count as having one.
class AdapterStoreWindowlessEditorServices : public NAudioPluginEditorServices {
public:
    bool BuildEditor(NAudioPlugin&) override { return true; }
    NAudioPlugin::NEditor* CreatePlainEditor(NAudioPlugin&, NControl*, const NString&) override { return nullptr; }
    NEventProcessor* EventProcessor() override { return nullptr; }
    void PrepareEditor(NAudioPlugin&, int32_t, int32_t) override {}
    void RebuildEditorContents(NAudioPlugin&) override {}
    bool GetEditorSize(NAudioPlugin&, int32_t&, int32_t&) override { return false; }
    bool ShowEditor(NAudioPlugin&, void*) override { return false; }
    void HideEditor(NAudioPlugin&) override {}
    void RunQueuedEvents() override {}
    bool EditorKey(NAudioPlugin&, char16_t, int32_t, bool) override { return false; }
    void SetEditorSize(NAudioPlugin&, int32_t, int32_t) override {}
    void GetEditorMinimalSize(NAudioPlugin&, int32_t& width, int32_t& height) override { width = height = 0; }
    void* GetEditorNativeWindow(NAudioPlugin&) override { return nullptr; }
};

// An editor made on this thread but not shown yet: a load on a host thread leaves the refresh to the editor's
// tick, on this thread, as for a shown editor.
TEST(EffectAdapterState, LoadsOffTheThreadOfAnEditorNotShownYetRefreshItAtItsTick) {
    AdapterStoreWindowlessEditorServices services;
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    a.SetEditorServices(&services);
    a.MaxLFOBlockSize = 8;
    auto item = Save(a);
    a.MaxLFOBlockSize = 64;
    ASSERT_TRUE(a.CreateEditor());
    AdapterStoreShowingEditor editor(a);
    a.SetEditorView(&editor);
    std::thread([&] { Load(a, *item); }).join();
    EXPECT_EQ(editor.refreshes, 0);
    EXPECT_NE(a.PendingEditorNotices(), 0u);
    a.ProcessUpdate();
    EXPECT_EQ(editor.refreshes, 1);
    EXPECT_EQ(editor.shown, 8);
    EXPECT_EQ(editor.thread, NPlatform::CurrentThreadId());
    a.SetEditorView(nullptr);
    a.DestroyEditor();
    a.SetEditorServices(nullptr);
}

// Editor services whose build, with the initialisation lock held as in every build, lets another thread
// raise a notice (a modulator's titles changed by a preset switch there) and records what was pending.
class AdapterStoreNoticeDuringBuildServices final : public AdapterStoreWindowlessEditorServices {
public:
    bool BuildEditor(NAudioPlugin& plugin) override {
        auto& adapter = static_cast<NAudioEffectPluginToAudioPluginAdapter&>(plugin);
        std::thread([&] { adapter.UpdateModulatorTitles(); }).join();
        pendingDuringBuild = adapter.PendingEditorNotices();
        return true;
    }
    uint32_t pendingDuringBuild = 0;
};

// A notice raised on another thread while the first editor is built waits for the editor's thread: run
// there, it would read the editor's parts while the build assigns them.
TEST(EffectAdapterState, NoticesFromAnotherThreadWaitWhileTheFirstEditorIsBuilt) {
    AdapterStoreNoticeDuringBuildServices services;
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    a.SetEditorServices(&services);
    ASSERT_EQ(a.PendingEditorNotices(), 0u);
    ASSERT_TRUE(a.CreateEditor());
    EXPECT_NE(services.pendingDuringBuild, 0u) << "delivered on the other thread during the build";
    a.ProcessUpdate();
    EXPECT_EQ(a.PendingEditorNotices(), 0u) << "delivered at the editor's tick";
    a.DestroyEditor();
    a.SetEditorServices(nullptr);
}
