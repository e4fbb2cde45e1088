#include "product/NOrvendelAudioEffectPlugin.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "core/NException.h"
#include "core/threads/NPlatformSync.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "hosts/module/NModule.h"
#include "plugin/gui/NAudioPluginEditor.h"
#include "plugin/modulation/NModulationHostParameters.h"
#include "product/editor/NOrvendelEditor.h"
#include "product/NProductSeams.h"
#include "hosts/NPluginObjectFactory.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

namespace {

// The longest block the multiband layer prepares for; longer sub-blocks are processed in pieces.
constexpr int32_t MultiBandBlock = 2048;

NString ConfigurationModuleName() {
    const NModule* module = GetModule();
    return module != nullptr && !module->name.IsEmpty() ? module->name : NString("Orvendel Quindrel");
}

// Callback 5 of a band effect's host: the effect's parameter list changed.
int64_t OrvendelParameterListChanged(NPluginHost* host, int32_t, NHostCallArgs&) noexcept {
    NEffectHostingPlugin* owner = host != nullptr ? NEffectHostCallbacks::PluginOf(*host) : nullptr;
    if (auto* plugin = dynamic_cast<NAudioEffectPluginToAudioPluginAdapter*>(owner)) plugin->RefreshModulationTargets();
    return 0;
}

// The product's start-up: its seams are filled while the library loads, before any host entry creates
// the module or a plug-in. This file is linked whenever the plug-in is, as it defines the creation routine.
const bool productStarted = (InstallProductSeams(), true);

}  // namespace

NOrvendelAudioEffectPlugin::NOrvendelAudioEffectPlugin()
    : NOrvendelAudioEffectPlugin(NPluginConfiguration(ConfigurationModuleName())) {}

NOrvendelAudioEffectPlugin::NOrvendelAudioEffectPlugin(const NPluginConfiguration& configuration)
    : NAudioEffectPluginToAudioPluginAdapter(nullptr),
      upsamplingValue(NValueLink<int>(1), 1, MaxUpsamplingFactor),
      configuration_(configuration),
      multiBand_(&link_) {
    static_cast<void>(productStarted);
    upsamplingValue.format = "{0}x";
    upsamplingValue.defaultValue = 1;
    // The editor is the GUI half's: this product always has one.
    SetEditorServices(&PluginEditorServices());
    defaultEditorMode = 1;  // "Knobs"
    // The shared processing state of the hosted effects keeps no editor mode: their panels and shape editors
    // are built with sliders, whatever mode the master controls and the modulator windows follow.
    // Off for the bare object only: registering each band's parameters switches it on again, since the band
    // effects and the modulators' tempo sync need the host's transport before every block and the song
    // position advanced through the sub-blocks.
    advanceSongPosition = false;
    copyInPlaceInputs = true;
    SetUpsamplingFactor(upsamplingValue.Get());
    // The factory presets are the module's "npresets" resource: loaded here, since the plug-in base
    // sits below the module layer. Without a module or the resource the list stays empty.
    if (NModule* module = GetModule()) LoadFactoryPresets(module->resources);
    automationCompatibility =
        (NCatchAll("NOrvendelAudioEffectPlugin", 1, [&] { return configuration_.GetAutomationCompatibilityMode(); }) &
         0xFF) != 0;
}

NOrvendelAudioEffectPlugin::~NOrvendelAudioEffectPlugin() {
    NCatchAll("NAudioEffectPluginToAudioPluginMultiBandAdapter::~NAudioEffectPluginToAudioPluginMultiBandAdapter", [&] {
        // The automation update thread asks for refreshes of the editor's controls: it ends before they go.
        StopAutomationUpdates();
        // A preset step or slot switch under way loads into everything below, and its editor notices reach
        // the editor's parts: both end first, and no switch may start while the object is taken apart.
        presets_.StopStepping();
        presetSwitchThread_.RequestStop();
        presetSwitchThread_.WaitFor(-1);
    });
    // The editor shows the bands and the multiband layer: it goes while they exist.
    DestroyEditor();
    editorLinks_.modulatorSlots = nullptr;
    editorParts_.reset();
    // The host parameters refer to the multiband layer's descriptions and the band effects: they go
    // first.
    ClearAutomationAdapters();
}

// ---- Initialisation ----------------------------------------------------------------------------------

ParameterBaseCustom* NOrvendelAudioEffectPlugin::CreateBandParameter(NParameterInfo& description) {
    ParameterBaseCustom* parameter = CreateCustomParameter(*this, description, NString(), description.userValue);
    parameter->AddChangeCallback(this, &OnLayoutParameterChange);
    NEventBase::ConnectMember(&parameter->changeEvent, &editorLinks_.globalValues,
                              &NOrvendelGlobalValueNotices::InvalidateBandGraph);
    return parameter;
}

ParameterBaseCustom* NOrvendelAudioEffectPlugin::CreateGlobalValueParameter(NBoundParameterInfo& description) {
    ParameterBaseCustom* parameter = CreateGlobalParameter(description, *this, &editorLinks_.globalValues,
                                                           &NOrvendelGlobalValueNotices::OnGlobalParameterChange);
    parameter->AddChangeCallback(this, &OnLayoutParameterChange);
    return parameter;
}

void NOrvendelAudioEffectPlugin::OnLayoutParameterChange(void* target, void* parameter, const NOnNotifyParams&) {
    auto& plugin = *static_cast<NOrvendelAudioEffectPlugin*>(target);
    const NParameterInfo* record = static_cast<ParameterBaseCustom*>(parameter)->description;
    if (record == nullptr) return;
    bool limit;
    {
        // Other threads write the record too (a block applying the host's automation while a state is
        // taken or the editor moves a control): it is read and its value handed on under the lock every
        // write of it takes, so that no read races a write and the blocks keep the newest value.
        NSynchronizerHolder hold(plugin.ProcessingLock());
        limit = plugin.multiBand_.OnParameterValueChange(*record);
    }
    if (!limit) return;
    // A band limit: designed at once off the audio thread unless a block is running, or a host's held
    // values are being written under the processing lock (the blocks would wait for the design), else by
    // the preset-switch thread's next look.
    if (!plugin.OnBlockThread() && !plugin.OnHostValuesThread()) plugin.multiBand_.ApplyPendingRedesign();
}

bool NOrvendelAudioEffectPlugin::OnBlockThread() const noexcept {
    return blockThread_.load(std::memory_order_relaxed) == NPlatform::CurrentThreadId();
}

void NOrvendelAudioEffectPlugin::BeforeProcessAudio(float**, float**, int32_t, bool) {
    blockThread_.store(NPlatform::CurrentThreadId(), std::memory_order_relaxed);
}

void NOrvendelAudioEffectPlugin::AfterHostBlock() {
    NAudioEffectPluginToAudioPluginAdapter::AfterHostBlock();
    multiBand_.BandMetersTakeValues();
}

bool NOrvendelAudioEffectPlugin::Initialize(const NString& product, const NString& maker,
                                            NPluginInterfaceFunction function, int32_t minimalWidth,
                                            int32_t minimalHeight) {
    const bool complete = NCatchAll("NAudioEffectPluginToAudioPluginMultiBandAdapter::Initialize", [&] {
        CreateGlobalValueParameter(multiBand_.DryWet());
        CreateGlobalValueParameter(multiBand_.InputGain());
        CreateGlobalValueParameter(multiBand_.OutputGain())->userValue = 1;
        for (int32_t b = 0; b < BandCount; ++b) {
            NParameterInfo& gain = multiBand_.BandGain(b);
            gain.flags &= ~NParameterInfo::FlagRandomizable;
            CreateBandParameter(gain);
        }
        for (int32_t i = 0; i + 1 < BandCount; ++i) CreateBandParameter(multiBand_.BandLimit(i));

        if (!multiBand_.CreateBandEffects(function, product)) NThrowGeneral(TranslateText("Error creating plugin."));
        for (int32_t b = 0; b < BandCount; ++b) {
            multiBand_.Mute[b] = false;
            multiBand_.Bypass[b] = false;
        }

        editorMinimalWidth = minimalWidth;
        editorMinimalHeight = minimalHeight;
        productName = product;
        makerName = maker;

        NAudioEffectPluginHost* first = multiBand_.BandEffectHost(0);
        SetChannelNames(first->Description()->fields1[0], configuration_.IsSurroundEnabled());
        processAccumulates = false;

        for (int32_t b = 0; b < BandCount; ++b) {
            NAudioEffectPluginHost* host = multiBand_.BandEffectHost(b);
            NEffectHostCallbacks::Attach(*host, *this);
            host->SetCallback(5, &OrvendelParameterListChanged);
            // A band effect with a MIDI receiver hears its own channel (band k: channel k) and every
            // channel from 7 up.
            if (auto* receiver =
                    reinterpret_cast<NMIDIProcessor*>(static_cast<intptr_t>(host->Description()->field64))) {
                receiver->channelMask = (1u << b) | 0xFFFFFFC0u;
                AddListener(receiver);
            }
            // Also known as the multiband RegisterEffectParameters. Every band's parameters are made, not only
            // those of the bands in use: a host keeps a plug-in's parameter list as it first read it, so a band
            // inserted later would have no parameters the host could automate or a state could keep.
            CreateEffectParameters(*this, *multiBand_.BandEffect(b), bandParameterMaps_[b], &bandPanels_[b],
                                   TranslateText("Band") + " " + NString::FormatInteger(b + 1, 10));
        }

        CreateModulatorParameters(*this, modulators, ModulatorCount, &editorLinks_.notifications);
        CreateMultiParameterParameters(*this, multiParameters, MultiParameterCount, &editorLinks_.notifications);
        CreateControllerParameters(*this, controllerSlots, &editorLinks_.notifications);
        // Each description keeps its host parameter (CreateCustomParameter): the band gains and the
        // triggers are remembered there.
        for (NParameterInfo* trigger : {&presetTriggerPrevious, &presetTriggerNext})
            CreateCustomParameter(*this, *trigger, NString(), 73);

        for (int32_t b = 0; b < BandCount; ++b) CreateBandParameter(multiBand_.BandPanorama(b));
        UpdateParameterIndices();

        editorMode = configuration_.GetEditorMode(defaultEditorMode);
        const bool defaults = configuration_.LoadDefaultSettings([this](const NStorage& storage) { Store(storage); });
        LoadActivePresetsFile(!defaults);

        TakeEffectBlockLimit();
    });

    NCatchAll("NOrvendelAudioEffectPlugin::Initialize", [&] {
        NSynchronizerHolder slots(&slotsLock_);
        presetSlots_.Reset();
        StoreLiveSettings(presetSlots_.Slot(0), true);
        presetSlots_.CopyFirstToOthers();
    });
    if (complete) NCatchAll("NOrvendelAudioEffectPlugin::Initialize", [&] { presetSwitchThread_.Start(); });
    return complete;
}

// ---- MIDI and preset slots ------------------------------------------------------------------------

void NOrvendelAudioEffectPlugin::ProcessProgramChange(int32_t offset, double time, uint8_t channel, uint8_t program) {
    NAudioPlugin::ProcessProgramChange(offset, time, channel, program);
    // Requested whether an editor exists or not: a host's program change switches the slot with the
    // window closed too, as the preset-switch thread applies it. Neither the switch (a settings store,
    // which allocates and waits on the plug-in's locks) nor the slot selector (a window the GUI thread
    // paints meanwhile) is touched here on the audio thread; the selector follows at the editor's next tick.
    presetSlots_.Request(program);
}

void NOrvendelAudioEffectPlugin::StoreLiveSettings(NXMLItem& item, bool saving) {
    if (saving) {
        // A slot holds exactly what the store writes, nothing left from an earlier layout.
        const NXMLItem empty(NString("Settings"));
        item.CopyFrom(empty);
    }
    StoreSettings(NStorage{saving, &item});
}

bool NOrvendelAudioEffectPlugin::OnChangePreset(bool notifyNow) {
    return NCatchAll("OnChangePreset", false, [&] {
        NSynchronizerHolder slots(&slotsLock_);
        const int32_t from = presetSlots_.Current();
        const int32_t to = presetSlots_.Requested();
        if (to == from) return false;
        StoreLiveSettings(presetSlots_.Slot(from), true);
        StoreLiveSettings(presetSlots_.Slot(to), false);
        // The slot becomes current only once its settings are in: the current slot is read without this
        // lock (the editor's slot buttons, the host's program), and made current first it would be shown
        // and reported with the previous slot's settings still live. A request arriving meanwhile stays
        // pending for the next look.
        presetSlots_.MakeCurrent(to);
        // The host takes parameter edits on its GUI thread (a VST3 host from the thread that made the
        // controller), never from the plug-in's own thread: a switch there is told at the editor's next
        // update, and without an editor the host reads the values when it asks for them.
        if (notifyNow) {
            valuesToNotify_.store(false);
            NotifyAllParameterValues();
        } else {
            valuesToNotify_.store(true);
        }
        return true;
    });
}

void NOrvendelAudioEffectPlugin::RefreshCurrentPresetSlot() {
    NSynchronizerHolder slots(&slotsLock_);
    StoreLiveSettings(presetSlots_.Slot(presetSlots_.Current()), true);
}

void NOrvendelAudioEffectPlugin::CopyPresetSlot(int32_t i, NXMLItem& into) {
    if (i < 0 || i >= NPresetSlots::Count) NThrowInvalidArgument(NString("No such preset slot."));
    NSynchronizerHolder slots(&slotsLock_);
    into.CopyFrom(presetSlots_.Slot(i));
}

void NOrvendelAudioEffectPlugin::ProcessUpdate() {
    OnChangePreset();
    if (valuesToNotify_.exchange(false)) NCatchAll("OnChangePreset", [&] { NotifyAllParameterValues(); });
    NCatchAll("NAudioEffectPluginToAudioPluginMultiBandAdapter::ProcessUpdate", [&] {
        // A program change switches on another thread: the selector catches up here.
        ShowCurrentPresetSlot();
        if (EditorView() == nullptr) return;
        multiBand_.UpdateSelectedBandEditor();
        if (MetersShown()) multiBand_.UpdateMeterDisplay();
    });
    UpdateActivePresetsMeters();
    editorLinks_.Deliver();
}

int32_t NOrvendelAudioEffectPlugin::PresetSwitchThread::Thread() {
    while (!IsStopRequested()) {
        plugin_.OnChangePreset(false);
        // A band limit the host changed on the audio thread.
        NCatchAll("PresetSwitchThread", [&] { plugin_.multiBand_.ApplyPendingRedesign(); });
        Sleep(50);
    }
    return 0;
}

// ---- Saved state ------------------------------------------------------------------------------------

void NOrvendelAudioEffectPlugin::UpdateUpsamplingFactor() {
    // Guarded here: a failed re-initialisation (out of memory) must not end the state load that calls
    // this before the preset slots and the adapter's settings are read.
    NCatchAll("UpdateUpsamplingFactor", [&] {
        SetUpsamplingFactor(upsamplingValue.Get());
        // Controls are touched on the editor's thread only; a load on another thread leaves the display to
        // the editor's refresh at its next tick.
        if (EditorView() == nullptr) return;
        if (OnEditorThread())
            UpdateUpsamplingDisplay();
        else
            RaiseEditorNotice(RefreshEditorNotice);
    });
}

void NOrvendelAudioEffectPlugin::Store(const NStorage& storage) {
    NCatchAll("Store", [&] {
        if (storage.item == nullptr) return;
        // A load changes what the blocks play: blocks meanwhile are silent rather than waiting.
        std::optional<NSuspensionHolder> suspension;
        if (!storage.saving) suspension.emplace(*this);
        NSynchronizerHolder slots(&slotsLock_);
        NXMLItem& item = *storage.item;
        if (storage.saving) {
            item.SetIntegerAttribute("upsampling", upsamplingValue.Get());
            item.SetIntegerAttribute("hqupsampling", HighQualityUpsampling() ? 1 : 0);
            item.SetIntegerAttribute("AGC", automaticGainCompensation ? 1 : 0);
        } else {
            // Processing initialisation reads these: they change under its locks, in their order.
            NSynchronizerHolder editor(InitialisationLock());
            NSynchronizerHolder processing(NAudioPlugin::ProcessingLock());
            // The value keeps the factor inside 1..16 whatever the state says.
            if (item.HasAttribute("upsampling")) upsamplingValue.Set(NStorageValues::ReadInteger(item.GetAttribute()));
            const int32_t high = NStorageValues::ReadInteger(item.GetAttributeOrDefault("hqupsampling", "1"));
            SetHighQualityUpsampling(static_cast<uint8_t>(high) != 0);
            UpdateUpsamplingFactor();
            if (item.HasAttribute("AGC"))
                automaticGainCompensation = NStorageValues::ReadInteger(item.GetAttribute()) != 0;
        }
        presetSlots_.Store(storage);
        NAudioEffectPluginToAudioPluginAdapter::Store(storage);
    });
}

void NOrvendelAudioEffectPlugin::StoreSettings(const NStorage& storage) {
    NCatchAll("NAudioEffectPluginToAudioPluginMultiBandAdapter::StoreSettings", [&] {
        multiBand_.StoreSettings(storage);
        NAudioPlugin::Store(storage);
        if (!storage.saving) ActualiseAfterLoading();
    });
}

void NOrvendelAudioEffectPlugin::AfterStoreSettings(const NStorage& storage) {
    if (!storage.saving) InitProcessing();
}

NString NOrvendelAudioEffectPlugin::GlobalConfigurationValue(const NString& key, const NString& defaultValue) {
    return NCatchAll("NOrvendelAudioEffectPlugin::GlobalConfigurationValue", defaultValue, [&] {
        NXMLItem document;
        configuration_.LoadGlobalConfiguration(document);
        return document.GetAttributeOrDefault(key, defaultValue);
    });
}

// ---- Processing ---------------------------------------------------------------------------------------

void NOrvendelAudioEffectPlugin::InitProcessing_LockedPart() {
    NAudioEffectPluginToAudioPluginAdapter::InitProcessing_LockedPart();
    NCatchAll("NAudioEffectPluginToAudioPluginMultiBandAdapter::InitProcessing_LockedPart", [&] {
        const int32_t channels =
            std::clamp(GetModeProcessedChannels(), 1, NAudioEffectPluginToAudioPluginMultiBandAdapter::MaxChannels);
        const double rate = static_cast<double>(HostSampleRate()) * UpsamplingFactor();
        multiBand_.Prepare(channels, rate, MultiBandBlock);
        multiBand_.InitMeterSet(channels, rate);
    });
}

void NOrvendelAudioEffectPlugin::Process(float** inputs, float** outputs, int32_t count) {
    NCatchAll("NAudioEffectPluginToAudioPluginMultiBandAdapter::Process", [&] {
        // The input and output meters are fed once per block, by PrepareForProcessing and
        // UpdateOutputMeters: a second feed of the same samples here would run each meter's release
        // and peak hold over twice the block's length, so the meters would fall twice as fast.
        PrepareForProcessing(inputs, count);
        multiBand_.SetMetering(MetersShown(), meteredFirst_.load(std::memory_order_relaxed),
                               meteredCount_.load(std::memory_order_relaxed));
        if (inputs != nullptr) {
            multiBand_.Process(inputs, outputs, count);
        } else {
            // Without host inputs there is nothing to split.
            const int32_t channels = GetModeProcessedChannels();
            for (int32_t c = 0; c < channels; ++c) std::fill(outputs[c], outputs[c] + count, 0.0f);
        }
        UpdateOutputMeters(outputs, count);
    });
}

void NOrvendelAudioEffectPlugin::ProcessBypassed(float* samples, int32_t count, bool) {
    // The channel a single-channel mode leaves unprocessed follows the crossover's phase when the
    // layer prepared it.
    multiBand_.ProcessBypassed(samples, count, 1);
}

void NOrvendelAudioEffectPlugin::ApplyParameterChanges() {
    for (int32_t b = 0; b < NAudioEffectPluginToAudioPluginMultiBandAdapter::MaxBands; ++b)
        if (NAudioEffectPlugin* effect = multiBand_.BandEffect(b))
            effect->Description().flags |= NPluginDescription::FlagParametersChanged;
}

bool NOrvendelAudioEffectPlugin::TakeEffectBlockLimit() {
    int32_t limit = NoSubBlockLimit;
    for (int32_t b = 0; b < multiBand_.BandCount; ++b)
        if (const NAudioEffectPluginHost* host = multiBand_.BandEffectHost(b))
            limit = std::min(limit, host->Description()->fields2[2]);
    effectBlockLimit_ = std::max(limit, 1);
    maximumSubBlock = effectBlockLimit_;
    return true;
}

int64_t NOrvendelAudioEffectPlugin::UpdateProcessingLimit() {
    TakeEffectBlockLimit();
    return 1;
}

bool NOrvendelAudioEffectPlugin::LoadPresetSettings(NXMLItem& preset) {
    return NCatchAll("NOrvendelAudioEffectPlugin::LoadPresetSettings", true, [&] {
        return multiBand_.LoadPresetSettings(preset, [this](const NStorage& storage) {
            StoreSettings(storage);
            NotifyAllParameterValues();
        });
    });
}

// ---- Editor side ----------------------------------------------------------------------------------------

int32_t NOrvendelAudioEffectPlugin::InitProcessingGUI() {
    NCatchAll("NOrvendelAudioEffectPlugin::InitProcessingGUI", [&] {
        multiBand_.InitBandEffectsGUI();
        if (MetersShown()) multiBand_.ShowMeterChannels();
    });
    return NAudioEffectPluginToAudioPluginAdapter::InitProcessingGUI();
}

void NOrvendelAudioEffectPlugin::BeforeEditorDeletion() noexcept {
    // Dropped before the adapter's part waits for a running block, which covers these too.
    multiBand_.ClearBandMeters();
    NAudioEffectPluginToAudioPluginAdapter::BeforeEditorDeletion();
    for (NParameterPanelView*& panel : bandPanels_) DropParameterControls(panel);
    editorHeader_ = nullptr;
    editorLinks_.ForgetEditor();
    // The rows drop their controls, then the contents go, before the window.
    if (editorParts_) editorParts_->ForgetEditor();
}

void NOrvendelAudioEffectPlugin::ReportParameterChange(int32_t index, double value) {
    NCatchAll("NOrvendelAudioEffectPlugin::ReportParameterChange", [&] {
        NAudioEffectPluginToAudioPluginAdapter::ReportParameterChange(index, value);
        bool link;
        int32_t count;
        {
            NSynchronizerHolder settings(multiBand_.SettingsLock());
            link = multiBand_.Link;
            count = multiBand_.BandCount;
        }
        if (!link) {
            NAdapterEditorView* editor = EditorView();
            if (editor == nullptr || !editor->AltHeld()) return;
        }
        // A band effect's parameter: "Band " and the band's digit lead its identifier.
        const NString id = GetParameterID(index);
        if (id.Length() < 6 || NString::CompareNoCase(id, 0, NString("Band "), 0, 5) != 0) return;
        const int32_t d = id[5] - u'0';
        if (d < 1 || d > count) return;
        for (int32_t j = 0; j < count; ++j) {
            if (j + 1 == d) continue;
            NString other = id.Mid(0, 5);
            other += static_cast<char16_t>(u'1' + j);
            other += id.Mid(6, id.Length() - 6);
            const int32_t target = FindParameterByIDApproximate(other);
            SetParameter(target, value, false);
            NAudioEffectPluginToAudioPluginAdapter::ReportParameterChange(target, value);
        }
        multiBand_.ApplyEffectParameters();
    });
}

void NOrvendelAudioEffectPlugin::OnUpsamplingChange() {
    NCatchAll("NSpecialEventTarget::OnUpsamplingChange", [&] {
        UpdateUpsamplingFactor();
        if (NAdapterEditorView* editor = EditorView()) editor->Invalidate();
    });
}

void NOrvendelAudioEffectPlugin::OnAGCChange() {
    NCatchAll("NSpecialEventTarget::OnAGCChange", [&] { InitProcessing(); });
}

bool NOrvendelAudioEffectPlugin::IsParameterAvailable(int32_t index) {
    return NCatchAll("NOrvendelAudioEffectPlugin::IsParameterAvailable", true,
                     [&] { return multiBand_.IsParameterInUse(GetParameterID(index)); });
}

// ---- Creation -------------------------------------------------------------------------------------------

// No auxiliary plug-in system object (NPluginSystem) loads the effect instances, so none is torn down:
// the multiband adapter creates them itself through the effect's interface function.
NAudioPlugin* CreatePluginObject() {
    auto plugin = std::make_unique<NOrvendelAudioEffectPlugin>();
    // A plug-in without its bands would reach the host half-built: refuse it.
    if (!plugin->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0))
        NThrowGeneral(TranslateText("Error creating plugin."));
    return plugin.release();
}
