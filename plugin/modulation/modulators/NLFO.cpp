#include "plugin/modulation/modulators/NLFO.h"

#include <cmath>
#include <memory>
#include <utility>

#include "core/threads/NLock.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/NModulationHost.h"
#include "plugin/modulation/NModulationLocks.h"
#include "plugin/modulation/modulators/NModulatorPitchDetectorFFT.h"

namespace {

const double Log20 = std::log10(20.0);
const double Log50 = std::log10(50.0);
const double Log2000 = std::log10(2000.0);
const double Log20000 = std::log10(20000.0);

}  // namespace

NLFO::FollowerBlock::~FollowerBlock() {
    for (NDynamicsSideChainChannel& channel : channels) NDynamicsSideChain::ResetChannel(channel);
}

NLFO::NLFO() {
    ResetToDefaults();
    auto first = std::make_unique<NLFOParameter>();
    first->restoreValue = -1.0;
    AppendTarget(std::move(first)).enabled = false;
    pitch.detector.Set(new NModulatorPitchDetectorFFT, true);
    SetupSyncDescriptions();
    UpdateNoteLength();
}

void NLFO::SetupSyncDescriptions() {
    hostSync.InitParameters(&hostSync.SwitchDescription, &hostSync.LengthDescription, &hostSync.TypeDescription,
                            &hostSync.PhaseDescription, NString(), false);
    SyncDescriptionsToRecord();
}

void NLFO::SyncDescriptionsToRecord() noexcept {
    syncLength.ClampValue();
    syncType.ClampValue();
    hostSync.LengthIndex = syncLength.v.e.index;
    hostSync.TypeIndex = syncType.v.e.index;
    hostSync.Phase = syncPhase.v.f.value;
}

void NLFO::SyncRecordToDescriptions() noexcept {
    syncLength.v.e.index = hostSync.LengthIndex;
    syncType.v.e.index = hostSync.TypeIndex;
    syncPhase.v.f.value = std::isfinite(hostSync.Phase) ? std::fmin(std::fmax(hostSync.Phase, 0.0), 1.0) : 0.25;
    syncLength.ClampValue();
    syncType.ClampValue();
}

double NLFO::UpdateNoteLength() {
    SyncDescriptionsToRecord();
    hostSync.NoteFactor = NAudioPluginHostSync::ComputeNoteFactor(hostSync.LengthIndex, hostSync.TypeIndex);
    return hostSync.NoteFactor;
}

void NLFO::SetSyncSettings(bool on, int32_t lengthIndex, int32_t typeIndex, double phaseOffset) {
    NSynchronizerHolder processing(owner != nullptr ? owner->ProcessingLock() : nullptr);
    hostSync.Enabled = on ? 1 : 0;
    syncLength.v.e.index = lengthIndex;
    syncType.v.e.index = typeIndex;
    if (std::isfinite(phaseOffset)) syncPhase.v.f.value = std::fmin(std::fmax(phaseOffset, 0.0), 1.0);
    UpdateNoteLength();
}

void NLFO::ResetToDefaults() {
    if (TargetCount() > 0) {
        RemoveAllButFirst();
        TargetAt(0).enabled = false;
    }

    SetSwitchDescription(enabled, "Enabled", false);
    SetFloatDescription(frequency, "Frequency", 0.001, 1.0, 0.1, ConvertFrequencyText);
    SetSwitchDescription(sideChain, "Side-chain", false);
    SetFloatDescription(automatedValue, "Automated value", 0.0, 1.0, 0.5, ConvertPercentText);

    FollowerBlock& f = follower;
    const int32_t square = NParameterInfo::CurveSquare;
    SetFloatDescription(f.lfoModulation, "Follower LFO modulation", 0.0, 1.0, 0.0, ConvertPercentText);
    SetFloatDescription(f.levelMin, "Follower level min", -120.0, 0.0, -50.0, nullptr, "{+0.2} dB");
    SetFloatDescription(f.levelMax, "Follower level max", -120.0, 0.0, 0.0, nullptr, "{+0.2} dB");
    SetFloatDescription(f.attack, "Follower attack", 0.0, 1.0, 0.01, ConvertTimeText, "", square);
    SetFloatDescription(f.release, "Follower release", 0.0, 1.0, 0.1, ConvertTimeText, "", square);
    SetFloatDescription(f.hold, "Follower hold", 0.0, 1.0, 0.0, ConvertTimeText, "", square);
    SetFloatDescription(f.rmsLength, "Follower RMS length", 0.0, 0.01, 0.0, ConvertTimeText, "", square);
    SetFloatDescription(f.phase, "Follower phase", 0.0, 1.0, 0.75, ConvertDegreesText);
    SetFloatDescription(f.intervalSize, "Follower interval size", 0.0, 2.0, 0.5, ConvertDegreesText);
    SetFloatDescription(f.threshold, "Follower threshold", 0.0, 1.0, 0.025, ConvertLevelText);
    SetFloatDescription(f.bandPassMin, "Follower bandpass min", Log20, Log20000, Log20, ConvertLogFrequencyText);
    SetFloatDescription(f.bandPassMax, "Follower bandpass max", Log20, Log20000, Log20000, ConvertLogFrequencyText);
    SetFloatDescription(f.bandPassQ, "Follower bandpass Q", 0.05, 10.0, 0.7071067811865476, nullptr, "{0.2}");

    EnvelopeBlock& e = envelope;
    SetFloatDescription(e.lfoModulation, "Envelope LFO modulation", 0.0, 1.0, 0.0, ConvertPercentText);
    SetFloatDescription(e.thresholdOn, "Envelope threshold on", 0.0, 1.0, std::pow(10.0, -0.75), ConvertLevelText, "",
                        square);
    SetFloatDescription(e.thresholdOff, "Envelope threshold off", 0.0, 1.0, std::pow(10.0, -1.25), ConvertLevelText, "",
                        square);
    SetFloatDescription(e.rmsLength, "Envelope RMS length", 0.0, 0.1, 0.01, ConvertTimeText, "", square);
    SetFloatDescription(e.phase, "Envelope phase", 0.0, 1.0, 0.75, ConvertDegreesText);
    SetFloatDescription(e.intervalSize, "Envelope interval size", 0.0, 2.0, 0.5, ConvertDegreesText);

    RandomizerBlock& r = randomizer;
    SetFloatDescription(r.lfoModulation, "Randomizer LFO modulation", 0.0, 1.0, 0.0, ConvertPercentText);
    SetFloatDescription(r.speed, "Randomizer speed", -10.0, 10.0, 0.0, ConvertPercentText);
    SetFloatDescription(r.smoothness, "Randomizer smoothness", 0.0, 1.0, 1.0, ConvertPercentText);
    SetFloatDescription(r.phase, "Randomizer phase", 0.0, 1.0, 0.75, ConvertDegreesText);
    SetFloatDescription(r.intervalSize, "Randomizer interval size", 0.0, 2.0, 0.5, ConvertDegreesText);

    PitchBlock& p = pitch;
    SetFloatDescription(p.lfoModulation, "Pitch LFO modulation", 0.0, 1.0, 0.0, ConvertPercentText);
    SetIntegerDescription(p.shiftOctaves, "Shift octaves", -10, 10, 0, "{+0}");
    SetIntegerDescription(p.shiftSemitones, "Shift semitones", -24, 24, 0, "{+0}");
    SetFloatDescription(p.shiftCents, "Shift cents", -100.0, 100.0, 0.0, nullptr, "{+0.1}");
    SetFloatDescription(p.minFrequency, "Pitch min frequency", Log20, Log20000, Log20, ConvertLogFrequencyText);
    SetFloatDescription(p.maxFrequency, "Pitch max frequency", Log20, Log20000, Log20000, ConvertLogFrequencyText);
    SetFloatDescription(p.minRecognized, "Pitch min recognized frequency", Log20, Log20000, Log50,
                        ConvertLogFrequencyText);
    SetFloatDescription(p.maxRecognized, "Pitch max recognized frequency", Log20, Log20000, Log2000,
                        ConvertLogFrequencyText);
    SetFloatDescription(p.stabilization, "Pitch stabilization", 0.0, 1.0, 0.01, ConvertTimeText);
    SetFloatDescription(p.speed, "Pitch speed", 0.0, 1.0, 0.75, ConvertPercentText);
    SetFloatDescription(p.threshold, "Pitch threshold", 0.0, 1.0, 0.1, ConvertLevelText);
    SetFloatDescription(p.accuracy, "Pitch detection accuracy", 0.0, 1.0, 0.8, ConvertPercentText);
    SetFloatDescription(p.autoTuneSpeed, "Pitch auto-tune speed", 0.0, 1.0, 0.5, ConvertPercentText);
    SetFloatDescription(p.autoTuneDepth, "Pitch auto-tune depth", 0.0, 1.0, 0.5, ConvertPercentText);

    requestedOn = false;
    restoreWhenDisabled = false;
    phaseSyncGroup = 0;
    hiSpeed = false;
    phase = 0.0;
    followerLevel = 0.0;
    randomState = 0.0;
    recording = false;
    automationRead = false;
    automationWrite = false;
    midiResetEnabled = false;
    minVelocity = 0.0;
    maxVelocity = 1.0;
    resetPhase = 0.0;
    resetChannel = 0;
    mode = 0;

    f.project = false;
    f.maximize = false;
    f.followerMode = 2;
    f.detectorKind = 2;
    f.settings.SetDefaults();
    f.detector.ResetShapes();
    f.bandPass.SetDefaults();
    // What preparing takes from the descriptions, taken now: a modulator saved before it was ever
    // prepared writes the detector settings it writes afterwards, so a save, a load and a save again
    // give the same document.
    TakeFollowerDescriptions();

    e.envelopeMode = 1;
    e.project = false;
    r.project = false;
    p.autoTuneEnabled = false;
    currentPresetIndex = -1;
}

void NLFO::Prepare(double rate, NModulationHost* host) {
    // A rate of 0 (or none at all) would divide inside every detector design.
    const double usable = std::isfinite(rate) && rate > 0.0 ? rate : FallbackSampleRate;
    sampleRate = usable;
    NSynchronizer* lock = host != nullptr ? host->ProcessingLock() : nullptr;

    FollowerBlock& f = follower;
    f.state.Clear();
    f.bandPass.EnabledSideChain = true;
    f.bandPass.SetSampleRate(usable);
    // Fresh filter states, created here so that the audio thread never creates them: when memory runs
    // out, the follower goes without its band limits until the next preparation, since the filter would
    // make the missing states in its first block.
    f.statesReady = true;
    for (NDynamicsSideChainChannel& channel : f.channels) {
        NDynamicsSideChain::ResetChannel(channel);
        if (!NDynamicsSideChain::PrepareChannel(channel)) f.statesReady = false;
    }
    f.detector.processingLock = lock;
    SetupFollowerDetector();
    // The first block designs the band limits from the follower's settings.
    for (double& d : f.designed) d = -1e300;

    EnvelopeBlock& e = envelope;
    e.midiEnvelope.timeScale = usable;
    e.midiEnvelope.lock = lock;
    e.noteTimes[0] = 1e50;
    e.noteTimes[1] = 1e50;
    e.heldNotes = 0;
    e.level = 0.0;
    e.energy = 0.0;
    e.gate = 0;
    e.midiEnvelope.RebuildEnvelope();

    randomizer.state = 0.0;
    if (pitch.detector.Get() != nullptr)
        pitch.detector->Prepare(usable, std::pow(10.0, pitch.minRecognized.v.f.value),
                                std::pow(10.0, pitch.maxRecognized.v.f.value));
    pitch.smootherSampleRate = usable;
    pitch.accuracyFigure = -1.0;
    pitch.autoTuner.Reset();
    pitch.autoTuner.speed = pitch.autoTuner.depth = -1.0;
    lastPitchOutput = 0.0;
    // Room for blocks of up to 256 samples before the audio thread runs.
    GrowScratch(256);
}

void NLFO::TakeFollowerDescriptions() noexcept {
    FollowerBlock& f = follower;
    f.settings.Attack = f.attack.v.f.value;
    f.settings.Release = f.release.v.f.value;
    f.settings.RMSLength = f.rmsLength.v.f.value;
    f.settings.PeakHold = f.hold.v.f.value;
    f.settings.Limit();
    f.bandPass.EnabledSideChain = true;
}

void NLFO::SetupFollowerDetector() {
    FollowerBlock& f = follower;
    f.settings.SampleRate = sampleRate;
    TakeFollowerDescriptions();
    f.detector.Setup(f.settings);
    f.detector.PrepareState(f.state);
    f.bandPass.UpdateBandLimitFilters(sampleRate);
}

void NLFO::FollowerSettingsChanged() {
    // Before the first preparation there is no rate to design for; the preparation sets the follower up from
    // these same settings, so nothing the user set is lost.
    if (!(sampleRate > 0.0)) return;
    NSynchronizerHolder processing(owner != nullptr ? owner->ProcessingLock() : follower.detector.processingLock);
    SetupFollowerDetector();
}

void NLFO::Disable() {
    NSynchronizerHolder hold(GetModulatorLock());
    if (IsOn() && owner != nullptr) {
        for (int32_t i = 0; i < TargetCount(); ++i) {
            const NLFOParameter& t = TargetAt(i);
            if (t.enabled && t.restoreValue >= 0.0) owner->SetParameter(t.parameterIndex, t.restoreValue, false);
        }
    }
    requestedOn = false;
    SetSwitch(enabled, false);
}

void NLFO::CommitSwitch() {
    NSynchronizerHolder processing(owner != nullptr ? owner->ProcessingLock() : nullptr);
    NSynchronizerHolder hold(GetModulatorLock());
    SetSwitch(enabled, requestedOn);
    if (owner == nullptr) return;
    // Disabled targets are captured and restored like the others.
    for (int32_t i = 0; i < TargetCount(); ++i) {
        NLFOParameter& t = TargetAt(i);
        if (requestedOn)
            t.restoreValue = owner->GetParameter(t.parameterIndex);
        else if (t.restoreValue >= 0.0)
            owner->SetParameter(t.parameterIndex, t.restoreValue, false);
    }
}

void NLFO::ChangeTarget(int32_t position, int32_t parameterIndex) {
    if (parameterIndex < 0 || owner == nullptr) return;
    // The ID is made before the locks, which the blocks wait on; the old one goes with it after them.
    NString id = owner->GetParameterID(parameterIndex);
    NSynchronizerHolder processing(owner->ProcessingLock());
    NSynchronizerHolder hold(GetModulatorLock());
    if (position < 0 || position >= TargetCount()) return;
    const bool wasOn = IsOn();
    SetSwitch(enabled, false);
    NLFOParameter& t = TargetAt(position);
    if (t.restoreValue >= 0.0) owner->SetParameter(t.parameterIndex, t.restoreValue, false);
    t.parameterIndex = parameterIndex;
    std::swap(t.parameterID, id);
    t.restoreValue = owner->GetParameter(parameterIndex);
    SetSwitch(enabled, wasOn);
}

void NLFO::AddTarget(int32_t position, int32_t parameterIndex) {
    if (parameterIndex < 0 || owner == nullptr) return;
    // The entry and the list's room are made before the locks, which the blocks wait on; a list that moved
    // to the new room leaves its old storage in room, freed after them.
    auto entry = std::make_unique<NLFOParameter>();
    entry->parameterIndex = parameterIndex;
    entry->parameterID = owner->GetParameterID(parameterIndex);
    TargetStorage room;
    int32_t needed = 0;
    for (;;) {
        if (needed > 0) room = RoomFor(needed);
        NSynchronizerHolder processing(owner->ProcessingLock());
        NSynchronizerHolder hold(GetModulatorLock());
        if (!CanInsertTarget(room)) {
            needed = TargetCount() + 1;  // the list grew meanwhile: sized again
            continue;
        }
        const bool wasOn = IsOn();
        SetSwitch(enabled, false);
        entry->restoreValue = owner->GetParameter(parameterIndex);
        InsertTargetInRoom(position, std::move(entry), room);
        SetSwitch(enabled, wasOn);
        break;
    }
}

NString NLFO::SetTargetValueFromText(int32_t position, bool maximum, const NString& text) {
    if (owner == nullptr || position < 0 || position >= TargetCount()) return text;
    NLFOParameter& t = TargetAt(position);
    double& stored = maximum ? t.maxValue.v.f.value : t.value.v.f.value;
    if (text.IsEmpty()) return owner->GetParameterValueNameFrom01(t.parameterIndex, stored);
    const double v = owner->ParseParameterValueName(t.parameterIndex, text);
    // A text the parameter reads as no number (NaN) keeps the value instead of becoming 0.
    if (std::isfinite(v)) stored = std::fmin(std::fmax(v, 0.0), 1.0);
    return text;
}

// ---- The adapter's operations over the four ---------------------------------------------

namespace NModulators {

void PrepareModulators(NModulationHost& host, NLFO* modulators, int32_t count) {
    host.ActualiseModulatorEditors();
    NSynchronizerHolder processing(host.ProcessingLock());
    const double rate = host.GetSampleRate();
    for (int32_t i = 0; i < count; ++i) modulators[i].Prepare(rate, &host);
}

void RestoreModulatedParameters(NModulationHost& host, NLFO* modulators, int32_t count) {
    NSynchronizerHolder processing(host.ProcessingLock());
    for (int32_t m = 0; m < count; ++m) {
        NLFO& lfo = modulators[m];
        if (!lfo.IsOn()) continue;
        for (int32_t i = 0; i < lfo.TargetCount(); ++i) {
            const NLFOParameter& t = lfo.TargetAt(i);
            if (t.enabled && t.restoreValue >= 0.0) host.SetParameter(t.parameterIndex, t.restoreValue, false);
        }
    }
}

bool ApplyModulatorPreset(NLFO& modulator, NXMLItem& preset) {
    {
        // The processing lock first, then the modulation lock for the whole read: the block processing
        // reads the modulator's settings under the processing lock only (the modulation lock guards the
        // target lists), so a load under the modulation lock alone would let a block run on half-loaded
        // settings.
        NSynchronizerHolder processing(modulator.owner != nullptr ? modulator.owner->ProcessingLock() : nullptr);
        NSynchronizerHolder modulation(GetModulatorLock());
        modulator.Store(NStorage{false, &preset}, false);
    }
    if (modulator.owner != nullptr) modulator.owner->UpdateModulatorTitles();
    return true;
}

namespace {
NString ModulatorItemName(int32_t i) { return NString("LFO") + NString::FormatInteger(i, 10); }
}  // namespace

bool SaveModulatorsPreset(NLFO* modulators, int32_t count, NXMLItem& preset) {
    for (int32_t i = 0; i < count; ++i)
        modulators[i].Store(NStorage{true, preset.GetOrAddSubItem(ModulatorItemName(i))}, true);
    return true;
}

bool LoadModulatorsPreset(NModulationHost& host, NLFO* modulators, int32_t count, NXMLItem& preset) {
    {
        // The processing lock first, then the modulation lock for the whole read, as in
        // ApplyModulatorPreset (a block must not run on half-loaded settings).
        NSynchronizerHolder processing(host.ProcessingLock());
        NSynchronizerHolder modulation(GetModulatorLock());
        for (int32_t i = 0; i < count; ++i) {
            if (NXMLItem* item = preset.FindSubItem(ModulatorItemName(i)))
                modulators[i].Store(NStorage{false, item}, true);
            else
                modulators[i].ResetToDefaults();
        }
    }
    host.UpdateModulatorTitles();
    return true;
}

}  // namespace NModulators
