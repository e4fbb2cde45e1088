#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"

#include <algorithm>
#include <cmath>

#include "core/threads/NLock.h"
#include "core/threads/NPlatformSync.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/NModulationLocks.h"
#include "plugin/modulation/RefreshModulationTargets.h"
#include "vector/basic/VecBasic.h"
#include "vector/basic/VecBlockPeak.h"

namespace {

constexpr double TriggerThreshold = 2.0 / 3.0;

}  // namespace

// ---- Construction -------------------------------------------------------------------------------------

NAudioEffectPluginToAudioPluginAdapter::NAudioEffectPluginToAudioPluginAdapter(NPluginInterfaceFunction function)
    : controllerSlots(this) {
    presetTriggerPrevious.SetNumber("Preset trigger - previous", NString(), NString(), 0.0, 1.0, 0.0, NString(),
                                    nullptr);
    presetTriggerNext.SetNumber("Preset trigger - next", NString(), NString(), 0.0, 1.0, 0.0, NString(), nullptr);
    for (NLFO& m : modulators) m.owner = this;
    for (int32_t k = 0; k < MultiParameterCount; ++k) {
        multiParameters[k].owner = this;
        multiParameters[k].index = k;
        multiParameters[k].siblings = multiParameters;
    }
    // The host adapters report it, so that the host sends MIDI: controllers, notes, program changes.
    midiInput = true;
    if (function != nullptr) CreateEffect(function);
}

NAudioEffectPluginToAudioPluginAdapter::~NAudioEffectPluginToAudioPluginAdapter() {
    // The editor lives until the plug-in goes; its controls refer to the adapter's parts.
    DestroyEditor();
    Guard("NAudioEffectPluginToAudioPluginAdapter::~NAudioEffectPluginToAudioPluginAdapter", [&] {
        // The host parameters point into the effect's descriptions: they go first.
        ClearAutomationAdapters();
        effect_ = nullptr;
        effectHost_ = NOwnerPointer<NAudioEffectPluginHost>();
    });
}

bool NAudioEffectPluginToAudioPluginAdapter::CreateEffect(NPluginInterfaceFunction function) {
    NOwnerPointer<NAudioEffectPluginHost> host;
    if (function == nullptr || NAudioEffectPluginHost::Create(nullptr, NString("Effect"), function, host) != 0 ||
        host->Instance() == nullptr)
        return false;
    effect_ = static_cast<NAudioEffectPlugin*>(static_cast<NPlugin*>(host->Instance()));
    effectHost_ = std::move(host);
    RegisterEffectParameters();
    TakeEffectBlockLimit();
    return true;
}

void NAudioEffectPluginToAudioPluginAdapter::RefreshModulationTargets() noexcept {
    Guard("NAudioEffectPluginToAudioPluginAdapter::RefreshModulationTargets", [&] {
        ::RefreshModulationTargets(*this, modulators, ModulatorCount, multiParameters, MultiParameterCount,
                                   controllerSlots);
    });
}

void NAudioEffectPluginToAudioPluginAdapter::RegisterEffectParameters() {
    if (effect_ == nullptr) return;
    CreateEffectParameters(*this, *effect_, effectParameters_, &parameterPanel_, NString());
    NAudioPlugin::UpdateParameterIndices();
    effect_->Description().processingState = &processingState;
    hostTimeEnabled = true;
}

bool NAudioEffectPluginToAudioPluginAdapter::TakeEffectBlockLimit() {
    const int32_t limit = effect_ != nullptr ? effect_->Description().fields2[2] : NoSubBlockLimit;
    effectBlockLimit_ = std::max(limit, 1);
    return true;
}

// ---- Channel counts and effect queries ----------------------------------------------------------------

int32_t NAudioEffectPluginToAudioPluginAdapter::GetModeInputChannels() {
    return std::max(NAudioPlugin::GetModeInputChannels(), 1);
}

int32_t NAudioEffectPluginToAudioPluginAdapter::GetModeProcessedChannels() {
    return std::max(NAudioPlugin::GetModeProcessedChannels(), 1);
}

int32_t NAudioEffectPluginToAudioPluginAdapter::GetInputChannels() {
    return std::max(NAudioPlugin::GetInputChannels(), 1);
}

int32_t NAudioEffectPluginToAudioPluginAdapter::GetOutputChannels() {
    return std::max(NAudioPlugin::GetOutputChannels(), 1);
}

int32_t NAudioEffectPluginToAudioPluginAdapter::GetInputGroupCount() {
    const int32_t groups = NAudioPlugin::GetInputGroupCount();
    const NAudioEffectPluginHost* host = effectHost_.Get();
    return host != nullptr && host->Description() != nullptr ? std::min(groups, host->Description()->fields1[0])
                                                             : groups;
}

int32_t NAudioEffectPluginToAudioPluginAdapter::GetLatency() { return effect_ != nullptr ? effect_->GetLatency() : 0; }

int32_t NAudioEffectPluginToAudioPluginAdapter::GetTailSize() {
    return effect_ != nullptr ? effect_->GetTailSize() : -1;
}

void NAudioEffectPluginToAudioPluginAdapter::ApplyParameters() {
    if (effect_ != nullptr) effect_->ApplyParameters();
}

void NAudioEffectPluginToAudioPluginAdapter::SendAutomation(void* hostParameter) {
    auto* parameter = static_cast<NAudioPlugin::AutomationAdapter*>(hostParameter);
    if (parameter != nullptr) parameter->SendAllAutomation();
}

void NAudioEffectPluginToAudioPluginAdapter::OnParameterControlChanged(int32_t index) {
    SendEffectParameterAutomation(effectParameters_, index);
}

// ---- Initialisation -----------------------------------------------------------------------------------

void NAudioEffectPluginToAudioPluginAdapter::InitProcessing() {
    Guard("NAudioEffectPluginToAudioPluginAdapter::InitProcessing", [&] {
        NSuspensionHolder suspension(*this);
        {
            NSynchronizerHolder editor(InitialisationLock());
            NSynchronizerHolder processing(NAudioPlugin::ProcessingLock());
            InitProcessing_LockedPart();
            InitProcessingActivePresets();
        }
        suspension.Release();
        InitProcessing_UnLockedPart();
        if (editor_.load() != nullptr)
            if (NAdapterGUILink* gui = gui_.load()) gui->ProcessingInitialised();
    });
}

void NAudioEffectPluginToAudioPluginAdapter::InitProcessing_LockedPart() {
    Guard("NAudioEffectPluginToAudioPluginAdapter::InitProcessing_LockedPart", [&] {
        NAudioPlugin::InitProcessing();
        controllerSlots.heldNotes = 0;
        const int32_t mode = ChannelMode();
        processingState.flag0 = mode == 3 || mode == 4 || mode == 5 ? 1 : 0;
        processedInputChannels_ = GetModeInputChannels();
        if (effect_ != nullptr) {
            effect_->SetProcessingFormat(GetModeProcessedChannels(), sampleRate);
            effect_->ApplyParameters();
            effect_->SyncParameterValues();
        }
        for (NLFO& m : modulators) m.Prepare(sampleRate, this);
        for (NMultiParameter& m : multiParameters) m.sampleRate = sampleRate;
    });
}

void NAudioEffectPluginToAudioPluginAdapter::InitProcessingActivePresets() {
    Guard("NAudioEffectPluginToAudioPluginAdapter::InitProcessingActivePresets", [&] {
        // The first channel is kept across set-ups, only narrowed to the window of 8 that fits.
        const int32_t total = GetModeProcessedChannels();
        int32_t first = std::min(meteredFirst_.load(), total - 8);
        if (first < 1) first = 0;
        const int32_t count = std::min(total, 8);
        meteredFirst_.store(first);
        meteredCount_.store(count);
        NAdapterMeterSet* set = activePresetsMeterSet_.load(std::memory_order_acquire);
        if (set == nullptr) return;
        set->SetChannelCount(count);
        const double rate = static_cast<double>(sampleRate);
        if (std::fabs(activePresetsMeterRate_ - rate) >= 1e-50) activePresetsMeterRate_ = rate;
        set->SetSampleRate(activePresetsMeterRate_);
        set->ResetMeters();
    });
}

void NAudioEffectPluginToAudioPluginAdapter::InitProcessingActivePresetsGUI() {
    Guard("NAudioEffectPluginToAudioPluginAdapter::InitProcessingActivePresets", [&] {
        if (!MetersShown()) return;
        if (NAdapterMeterSet* set = activePresetsMeterSet_.load(std::memory_order_acquire)) set->ShowChannels();
    });
}

void NAudioEffectPluginToAudioPluginAdapter::SetActivePresetsMeters(NAdapterMeterSet* set, NAdapterMeter* input,
                                                                    NAdapterMeter* output,
                                                                    NAdapterMeter* reduction) noexcept {
    activePresetsMeters_[InputMeter].store(input);
    activePresetsMeters_[OutputMeter].store(output);
    activePresetsMeters_[GainReductionMeter].store(reduction);
    // A new set has been told no rate yet.
    activePresetsMeterRate_ = 0.0;
    activePresetsMeterSet_.store(set, std::memory_order_release);
}

void NAudioEffectPluginToAudioPluginAdapter::UpdateActivePresetsMeters() {
    Guard("NAudioEffectPluginToAudioPluginAdapter::UpdateActivePresetsMeters", [&] {
        if (!MetersShown()) return;
        if (NAdapterMeterSet* set = activePresetsMeterSet_.load(std::memory_order_acquire)) set->UpdateDisplay();
    });
}

int32_t NAudioEffectPluginToAudioPluginAdapter::InitProcessingGUI() {
    int32_t result = 0;
    Guard("NAudioEffectPluginToAudioPluginAdapter::InitProcessingGUI", [&] {
        if (NAudioEffectPluginHost* host = effectHost_.Get()) host->Notify107();
        InitProcessingActivePresetsGUI();
        result = 1;
    });
    return result;
}

// ---- Once per host block ------------------------------------------------------------------------------

void NAudioEffectPluginToAudioPluginAdapter::RequestPresetStep(int32_t step) {
    if (NAdapterGUILink* gui = gui_.load()) {
        gui->PresetStepRequested(step);
        return;
    }
    pendingPresetStep_ = step;
}

void NAudioEffectPluginToAudioPluginAdapter::PrepareForProcessingOnce(float**, float**, int32_t) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::PrepareForProcessingOnce", [&] {
        NParameterInfo* triggers[2] = {&presetTriggerPrevious, &presetTriggerNext};
        for (int32_t k = 0; k < 2; ++k) {
            NParameterInfo& t = *triggers[k];
            const double value = t.v.f.value;
            if (presetTriggerLast_[k] < TriggerThreshold && value >= TriggerThreshold)
                RequestPresetStep(k == 0 ? -1 : 1);
            if (t.type == NParameterInfo::TypeFloat) presetTriggerLast_[k] = value;
        }
        if (pendingPresetStep_ != 0) {
            const int32_t step = pendingPresetStep_;
            pendingPresetStep_ = 0;
            if (NAdapterPresetStepper* stepper = presetStepper_.load()) stepper->StepPreset(step);
        }
        if (!modulatorsEnabled) return;
        for (int32_t k = 0; k < ModulatorCount; ++k) {
            NLFO& m = modulators[k];
            const bool on = m.IsOn();
            if (!on && modulatorWasOn_[k] && m.restoreWhenDisabled) {
                NSynchronizerHolder hold(GetModulatorLock());
                for (int32_t i = 0; i < m.TargetCount(); ++i) {
                    const NLFOParameter& t = m.TargetAt(i);
                    if (t.enabled && t.restoreValue >= 0.0) SetParameter(t.parameterIndex, t.restoreValue, false);
                }
            }
            modulatorWasOn_[k] = on;
        }
    });
}

bool NAudioEffectPluginToAudioPluginAdapter::CheckMultiParameterSwitch(NMultiParameter& m) {
    const bool belowHalf = m.KnobValue() < 0.5;
    const bool switchedOn = m.SwitchState();
    if (switchedOn == belowHalf) m.UpdateSweepDirection();
    return m.moving && !m.recording;
}

void NAudioEffectPluginToAudioPluginAdapter::UpdateSubBlockLimit() {
    bool small = false;
    if (modulatorsEnabled)
        for (const NLFO& m : modulators)
            if (m.IsOn() && !m.recording) small = true;
    for (NMultiParameter& m : multiParameters) {
        if (m.mode == 0) continue;
        if (CheckMultiParameterSwitch(m)) {
            small = true;
            break;
        }
    }
    smallBlocks_ = small;
    const int32_t limit = std::min(small ? MaxLFOBlockSize : NoSubBlockLimit, effectBlockLimit_);
    maximumSubBlock = limit;
    smoothingBlockSize = MaxLFOBlockSize;
}

void NAudioEffectPluginToAudioPluginAdapter::AfterHostBlock() {
    if (!MetersShown()) return;
    for (const std::atomic<NAdapterMeter*>* slots : {meters_, activePresetsMeters_})
        for (int32_t k = 0; k < 3; ++k)
            if (NAdapterMeter* meter = slots[k].load()) meter->TakeValues();
    if (NAdapterGUILink* gui = gui_.load()) gui->InvalidateMeters();
    processingState.ResetFactors();
}

// ---- Sub-blocks ---------------------------------------------------------------------------------------

void NAudioEffectPluginToAudioPluginAdapter::PrepareForProcessing(float** inputs, int32_t n) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::PrepareForProcessing", [&] {
        if (hostTimeEnabled) GetHostTimeInfo(hostTime);
        const int32_t channels = processedInputChannels_;
        // Each sub-block opens a new round of the phase-sync groups: the groups start where the
        // previous sub-block left them (without this, synchronised modulators never moved).
        processingState.ResetCounters();
        if (modulatorsEnabled) {
            for (NLFO& m : modulators)
                if (m.IsOn() && !m.recording)
                    m.ProcessBlock(*this, hostTime, inputs, n, inputs != nullptr ? channels : 0);
        }
        for (NMultiParameter& m : multiParameters) {
            if (m.mode == 0) continue;
            if (CheckMultiParameterSwitch(m)) m.AdvanceSwitch(hostTime, n);
        }
        if (!MetersShown() || inputs == nullptr) return;
        NAdapterMeter* const meter[2] = {meters_[InputMeter].load(), activePresetsMeters_[InputMeter].load()};
        const int32_t first = meteredFirst_.load();
        const int32_t count = meteredCount_.load();
        for (int32_t c = 0; c < channels; ++c) {
            if (c - first < 0 || c - first >= count) continue;
            const double peak = VecBlockPeakF32(inputs[c], n);
            for (NAdapterMeter* m : meter)
                if (m != nullptr) m->AddLevel(c - first, peak, n);
        }
    });
}

void NAudioEffectPluginToAudioPluginAdapter::UpdateOutputMeters(float** outputs, int32_t n) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::PrepareForProcessing", [&] {
        if (!MetersShown()) return;
        const int32_t first = meteredFirst_.load();
        const int32_t count = meteredCount_.load();
        const int32_t channels = std::min(processedInputChannels_, NAudioPlugin::GroupStride);
        for (const std::atomic<NAdapterMeter*>* slots : {meters_, activePresetsMeters_}) {
            NAdapterMeter* output = slots[OutputMeter].load();
            NAdapterMeter* reduction = gainReductionMeterEnabled ? slots[GainReductionMeter].load() : nullptr;
            for (int32_t c = 0; c < channels; ++c) {
                if (c - first < 0 || c - first >= count) continue;
                if (output != nullptr && outputs != nullptr && outputs[c] != nullptr)
                    output->AddSamples(c - first, outputs[c], n);
                if (reduction != nullptr) reduction->AddLevel(c - first, processingState.factors[c], n);
            }
        }
    });
}

void NAudioEffectPluginToAudioPluginAdapter::ApplyParameterChanges() {
    if (effect_ != nullptr) effect_->Description().flags |= NPluginDescription::FlagParametersChanged;
}

void NAudioEffectPluginToAudioPluginAdapter::Process(float** inputs, float** outputs, int32_t n) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::Process", [&] {
        PrepareForProcessing(inputs, n);
        if (effect_ != nullptr) {
            effect_->ApplyParametersIfChanged();
            NProcessingContext context{hostTime};
            // A host may give no inputs (an instrument track): the effect would read through null pointers,
            // so it works on silence in its outputs instead.
            if (inputs == nullptr) {
                for (int32_t c = 0; c < effect_->Channels() && c < NAudioPlugin::GroupStride; ++c)
                    if (outputs[c] != nullptr && n > 0) VecAssertDone(VecZeroF32(outputs[c], n));
                inputs = outputs;
            }
            effect_->Process(&context, inputs, outputs, n);
        }
        UpdateOutputMeters(outputs, n);
    });
}

void NAudioEffectPluginToAudioPluginAdapter::ProcessUpdate() {
    Guard("NAudioEffectPluginToAudioPluginAdapter::ProcessUpdate", [&] {
        // The effect's editor-update operation, while an editor shows it.
        if (EditorView() != nullptr && effectHost_.Get() != nullptr) effectHost_->Notify106();
    });
    UpdateActivePresetsMeters();
    DeliverEditorNotices();
}

void NAudioEffectPluginToAudioPluginAdapter::RepaintEditor() {
    if (NAdapterEditorView* editor = EditorView()) editor->Invalidate();
}

void NAudioEffectPluginToAudioPluginAdapter::DisableModulators() {
    NSynchronizerHolder processing(NAudioPlugin::ProcessingLock());
    for (NLFO& m : modulators) m.Disable();
}

void NAudioEffectPluginToAudioPluginAdapter::ReportParameterChange(int32_t index, double value) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::ReportParameterChange", [&] {
        SendAutomation(index, value);
        for (NLFO& m : modulators) m.RecordParameterChange(index, value);
        for (NMultiParameter& m : multiParameters) m.RecordParameterChange(index, value);
    });
}

namespace {
std::atomic<NAudioEffectPluginToAudioPluginAdapter::EditorNotice> adapterModulatorTitlesFunction{nullptr};
std::atomic<NAudioEffectPluginToAudioPluginAdapter::EditorNotice> adapterModulatorEditorsFunction{nullptr};
std::atomic<NAudioEffectPluginToAudioPluginAdapter::EditorNotice> adapterMultiParameterTitlesFunction{nullptr};
std::atomic<NAudioEffectPluginToAudioPluginAdapter::EditorNotice> adapterEditorContentsFunction{nullptr};
}  // namespace

void NAudioEffectPluginToAudioPluginAdapter::SetModulatorTitlesFunction(EditorNotice function) noexcept {
    adapterModulatorTitlesFunction.store(function);
}

void NAudioEffectPluginToAudioPluginAdapter::UpdateModulatorTitles() { RaiseEditorNotice(ModulatorTitlesNotice); }

void NAudioEffectPluginToAudioPluginAdapter::SetMultiParameterTitlesFunction(EditorNotice function) noexcept {
    adapterMultiParameterTitlesFunction.store(function);
}

void NAudioEffectPluginToAudioPluginAdapter::UpdateMultiParameterTitles() {
    RaiseEditorNotice(MultiParameterTitlesNotice);
}

void NAudioEffectPluginToAudioPluginAdapter::SetModulatorEditorsFunction(EditorNotice function) noexcept {
    adapterModulatorEditorsFunction.store(function);
}

void NAudioEffectPluginToAudioPluginAdapter::ActualiseModulatorEditors() { RaiseEditorNotice(ModulatorEditorsNotice); }

void NAudioEffectPluginToAudioPluginAdapter::SetEditorContentsFunction(EditorNotice function) noexcept {
    adapterEditorContentsFunction.store(function);
}

int32_t NAudioEffectPluginToAudioPluginAdapter::CreateEditorContents() {
    const EditorNotice build = adapterEditorContentsFunction.load();
    if (build == nullptr || EditorObject() == nullptr) return 0;
    build(*this);
    return 1;
}

bool NAudioEffectPluginToAudioPluginAdapter::CreateEditor() {
    // The thread is known before the build starts: a notice raised on another thread meanwhile (a
    // preset switch) waits for the editor's tick instead of reading the parts being built.
    editorThread_.store(NPlatform::CurrentThreadId(), std::memory_order_release);
    return NAudioPlugin::CreateEditor();
}

void NAudioEffectPluginToAudioPluginAdapter::SetEditorOpen(bool open) {
    if (open) editorThread_.store(NPlatform::CurrentThreadId(), std::memory_order_release);
    NAudioPlugin::SetEditorOpen(open);
}

bool NAudioEffectPluginToAudioPluginAdapter::OnEditorThread() const noexcept {
    const uint32_t thread = editorThread_.load(std::memory_order_acquire);
    return thread == 0 || thread == NPlatform::CurrentThreadId();
}

void NAudioEffectPluginToAudioPluginAdapter::RaiseEditorNotice(uint32_t notices) noexcept {
    editorNotices_.fetch_or(notices, std::memory_order_acq_rel);
    if (OnEditorThread()) DeliverEditorNotices();
}

void NAudioEffectPluginToAudioPluginAdapter::SetEditorView(NAdapterEditorView* editor) noexcept {
    if (editor != nullptr) editorThread_.store(NPlatform::CurrentThreadId(), std::memory_order_release);
    editor_.store(editor, std::memory_order_release);
}

void NAudioEffectPluginToAudioPluginAdapter::DeliverEditorNotices() noexcept {
    // The view before the thread: a view seen here was registered after its thread was recorded, so a
    // thread that found no editor thread in RaiseEditorNotice but meets a view now learns that it is not
    // the editor's.
    NAdapterEditorView* editor = editor_.load(std::memory_order_acquire);
    if (editor != nullptr && !OnEditorThread()) return;
    const uint32_t notices = editorNotices_.exchange(0, std::memory_order_acq_rel);
    if (notices == 0) return;
    Guard("NAudioEffectPluginToAudioPluginAdapter::ActualiseAfterLoading", [&] {
        if (editor == nullptr) return;
        if ((notices & RefreshEditorNotice) != 0) editor->Refresh();
        if ((notices & ActivePresetsNotice) != 0) ActualiseActivePresetsAfterLoading();
    });
    if ((notices & ModulatorTitlesNotice) != 0)
        Guard("NAudioEffectPluginToAudioPluginAdapter::UpdateModulatorTitles", [&] {
            if (EditorNotice function = adapterModulatorTitlesFunction.load()) function(*this);
        });
    if ((notices & MultiParameterTitlesNotice) != 0)
        Guard("NAudioEffectPluginToAudioPluginAdapter::UpdateMultiParameterTitles", [&] {
            if (EditorNotice function = adapterMultiParameterTitlesFunction.load()) function(*this);
        });
    if ((notices & ModulatorEditorsNotice) != 0)
        Guard("NAudioEffectPluginToAudioPluginAdapter::ActualiseModulatorEditors", [&] {
            if (EditorNotice function = adapterModulatorEditorsFunction.load()) function(*this);
        });
}

void NAudioEffectPluginToAudioPluginAdapter::BeforeEditorDeletion() noexcept {
    for (std::atomic<NAdapterMeter*>& slot : meters_) slot.store(nullptr);
    SetActivePresetsMeters(nullptr, nullptr, nullptr, nullptr);
    // A block that took a meter before it was dropped ends before the editor's meters go.
    NCatchAll("NAudioEffectPluginToAudioPluginAdapter::BeforeEditorDeletion",
              [&] { NSynchronizerHolder block(ProcessingLock()); });
    editor_.store(nullptr);
    DropParameterControls(parameterPanel_);
    bypassButton = nullptr;
    userControls = nullptr;
}

void NAudioEffectPluginToAudioPluginAdapter::DropParameterControls(NParameterPanelView*& panel) noexcept {
    if (panel != nullptr)
        Guard("NAudioEffectPluginToAudioPluginAdapter::BeforeEditorDeletion",
              [&] { panel->UpdateParameterControls(nullptr); });
    panel = nullptr;
}
