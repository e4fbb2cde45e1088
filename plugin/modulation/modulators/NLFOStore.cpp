// The settings document of one modulator.

#include <cmath>
#include <memory>
#include <utility>

#include "core/threads/NLock.h"
#include "plugin/modulation/modulators/NModulatorEnums.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "plugin/modulation/NModulationHost.h"
#include "plugin/modulation/NModulationLocks.h"

namespace {

NStorage SubStorage(const NStorage& storage, const char* name) {
    return storage.On(storage.item->GetOrAddSubItem(NString(name)));
}

void StoreFlag(const NStorage& storage, const char* key, bool& value, bool defaultValue) {
    NStorageValues::StoreBool(storage, NString(key), value, defaultValue, true);
}

// The detector settings and both custom curves of an "Advanced" item.
void ReadAdvanced(const NDetectorCurves& curves, NXMLItem& advanced, NDynamicsSettings& settings, NEnvelope& attack,
                  NEnvelope& release) {
    NDynamicsProcessorFollower::StoreSettings(settings, NStorage{false, &advanced});
    curves.ReadCurve(NDynamicsCustomShapes::AttackShape, *advanced.GetOrAddSubItem(NString("CustomAttackShape")),
                     attack);
    curves.ReadCurve(NDynamicsCustomShapes::ReleaseShape, *advanced.GetOrAddSubItem(NString("CustomReleaseShape")),
                     release);
}

// The note envelope's drawn part, which only the GUI thread changes: its switch and both drawn envelopes.
void CopyDrawnEnvelopes(NADSR& to, const NADSR& from) {
    to.customShape = from.customShape;
    to.attackEnvelope = from.attackEnvelope;
    to.releaseEnvelope = from.releaseEnvelope;
}

}  // namespace

NLFO::PreparedLoad NLFO::PrepareLoad(const NStorage& storage, bool withTargets) const {
    PreparedLoad prepared;
    NXMLItem& item = *storage.item;
    prepared.withTargets = withTargets;
    // The sub-items loading adds, added now in Store's order, so that Store finds them all.
    for (const char* name :
         {"MIDIReset", "Envelope", "MIDIEnvelope", "AudioEnvelope", "Random", "Pitch", "Signal", "Sync"})
        item.GetOrAddSubItem(NString(name));
    if (withTargets) prepared.targets = ReadTargetsAside(storage);

    prepared.midiEnvelope = std::make_unique<NADSR>();
    NADSR& adsr = *prepared.midiEnvelope;
    const NADSR& current = envelope.midiEnvelope;
    adsr.CopySettingsFrom(current);
    CopyDrawnEnvelopes(adsr, current);
    adsr.Store(storage.On(item.FindSubItem(NString("MIDIEnvelope"))));

    prepared.shape = std::make_unique<NSignalGenerator>();
    prepared.shape->StartLoadFrom(shape);
    prepared.shape->LoadFromXML(*item.FindSubItem(NString("Signal")));

    NXMLItem* advanced = item.FindSubItem(NString("Envelope"))->FindSubItem(NString("Advanced"));
    prepared.settings = follower.settings;
    if (advanced != nullptr) {
        ReadAdvanced(follower.curves, *advanced, prepared.settings, prepared.attack, prepared.release);
        prepared.bandPass = std::make_unique<NDynamicsSideChain>();
        prepared.bandPass->CopySettingsFrom(follower.bandPass);
        prepared.bandPass->StoreSettings(NStorage{false, advanced}, true);
    }
    return prepared;
}

void NLFO::Store(const NStorage& storage, bool withTargets, PreparedLoad* prepared) {
    StoreWith(storage, withTargets, prepared, nullptr);
}

void NLFO::StoreWith(const NStorage& storage, bool withTargets, PreparedLoad* prepared, HostValues* saved) {
    NXMLItem& item = *storage.item;
    if (withTargets) StoreSwitch(saved, storage, "Enabled", enabled, false);
    requestedOn = SavedValue(saved, enabled).s.value != 0;

    StoreValue(saved, storage, "Frequency", frequency, 0.1);
    StoreFlag(storage, "HiSpeed", hiSpeed, false);
    StoreFlag(storage, "RestoreWhenDisabled", restoreWhenDisabled, false);
    // As read: the block takes a group outside 1..MaxPhaseSyncGroup as none, and the editor shows it as such.
    NStorageValues::StoreInteger(storage, NString("PhaseSyncGroup"), phaseSyncGroup, 0, true);
    StoreEnumName<NLFOMode>(storage, "Mode", mode, 0);
    StoreSwitch(saved, storage, "SideChain", sideChain, false);
    StoreFlag(storage, "AutomationR", automationRead, false);
    StoreFlag(storage, "AutomationW", automationWrite, false);
    if (storage.saving) {
        item.SetIntegerAttribute(NString("CurrentPresetIndex"), PresetIndex());
    } else if (item.HasAttribute(NString("CurrentPresetIndex"))) {
        const int32_t index = NStorageValues::ReadInteger(item.GetAttribute());
        // -1 is "no preset", from which the next step gives the first preset; a lower index from a
        // document would step onto some other preset.
        PresetIndex() = index < -1 ? -1 : index;
    }

    if (withTargets) {
        if (storage.saving && saved != nullptr) {
            WriteTargets(storage, saved->targets);
        } else if (storage.saving) {
            StoreTargetList(storage, false);
        } else if (prepared != nullptr && prepared->withTargets) {
            NSynchronizerHolder hold(GetModulatorLock());
            ReplaceTargets(prepared->targets);
        } else {
            LoadTargetsReplacing(storage);
        }
        // The host parameters of targets 2 to 4 and the automated value keep what a host set, and the
        // envelope's reserved MIDI value what it held: without them a saved state would lose them.
        const std::array<NParameterInfo*, 9> descriptions = TargetDescriptions();
        double values[9];
        for (size_t k = 0; k < descriptions.size(); ++k) values[k] = SavedValue(saved, *descriptions[k]).f.value;
        StoreTargetDescriptions(storage, values);
        double automated = SavedValue(saved, automatedValue).f.value;
        StoreKeptDouble(storage, NString("AutomatedValue"), storage.saving ? automated : automatedValue.v.f.value, 0.0,
                        1.0);
        double reserved = saved != nullptr ? saved->midiEnvelopeReserved : envelope.midiEnvelopeReserved;
        StoreKeptDouble(storage, NString("EnvelopeReserved"), storage.saving ? reserved : envelope.midiEnvelopeReserved,
                        0.0, 1.0);
    }

    {
        const NStorage reset = SubStorage(storage, "MIDIReset");
        StoreFlag(reset, "Enabled", midiResetEnabled, false);
        // Velocities lie in 0..1, so limiting the window to it changes no match; a bound that is not a
        // number would reach the editor's percent texts, and reads as its default.
        StoreBoundedDouble(reset, "MinVelocity", minVelocity, 0.0, 0.0, 1.0);
        StoreBoundedDouble(reset, "MaxVelocity", maxVelocity, 1.0, 0.0, 1.0);
        // The phase and the channel as read (the block wraps a phase into 0..1, and a channel no note has
        // matches none); only a phase that is not a finite number reads as 0, as the editor's angle text
        // and the phase-sync group it is shared through have no value for it.
        StoreBoundedDouble(reset, "Phase", resetPhase, 0.0, -HUGE_VAL, HUGE_VAL);
        NStorageValues::StoreInteger(reset, NString("Channel"), resetChannel, 0, true);
    }
    StoreFollower(SubStorage(storage, "Envelope"), prepared, saved);
    if (prepared != nullptr && !storage.saving && prepared->midiEnvelope)
        envelope.midiEnvelope.TakeLoaded(*prepared->midiEnvelope);
    else if (storage.saving && saved != nullptr)
        saved->midiEnvelope.Store(SubStorage(storage, "MIDIEnvelope"));
    else
        envelope.midiEnvelope.Store(SubStorage(storage, "MIDIEnvelope"));
    StoreEnvelope(SubStorage(storage, "AudioEnvelope"), saved);
    StoreRandomizer(SubStorage(storage, "Random"), saved);
    StorePitch(SubStorage(storage, "Pitch"), saved);
    {
        NXMLItem* signal = item.GetOrAddSubItem(NString("Signal"));
        if (storage.saving && saved != nullptr)
            shape.SaveToXML(*signal, saved->shape);
        else if (storage.saving)
            shape.SaveToXML(*signal);
        else if (prepared != nullptr && prepared->shape)
            shape.TakeLoaded(*prepared->shape);
        else
            shape.LoadFromXML(*signal);
    }
    {
        if (storage.saving && saved != nullptr) {
            NAudioPluginHostSync sync = saved->sync;
            sync.Store(SubStorage(storage, "Sync"));
        } else {
            if (storage.saving) SyncDescriptionsToRecord();
            hostSync.Store(SubStorage(storage, "Sync"));
        }
        if (!storage.saving) {
            SyncRecordToDescriptions();
            UpdateNoteLength();
        }
    }

    if (!storage.saving) {
        {
            // Recording reads the flag under the modulator lock, from the threads that report changes.
            NSynchronizerHolder hold(GetModulatorLock());
            recording = false;
        }
        if (owner != nullptr) owner->RequestInterpolationReset();
    }
}

std::array<NParameterInfo*, NLFO::HostValueCount> NLFO::HostRecords() noexcept {
    FollowerBlock& f = follower;
    EnvelopeBlock& e = envelope;
    RandomizerBlock& r = randomizer;
    PitchBlock& p = pitch;
    return {&enabled,         &frequency,       &sideChain,        &syncLength,     &syncType,       &syncPhase,
            &f.lfoModulation, &f.attack,        &f.release,        &f.hold,         &f.rmsLength,    &f.phase,
            &f.intervalSize,  &f.levelMin,      &f.levelMax,       &f.threshold,    &f.bandPassMin,  &f.bandPassMax,
            &f.bandPassQ,     &e.lfoModulation, &e.thresholdOn,    &e.thresholdOff, &e.rmsLength,    &e.phase,
            &e.intervalSize,  &r.lfoModulation, &r.speed,          &r.smoothness,   &r.phase,        &r.intervalSize,
            &p.lfoModulation, &p.shiftOctaves,  &p.shiftSemitones, &p.shiftCents,   &p.minFrequency, &p.maxFrequency,
            &p.minRecognized, &p.maxRecognized, &p.stabilization,  &p.speed,        &p.threshold,    &p.accuracy,
            &p.autoTuneSpeed, &p.autoTuneDepth, &automatedValue,   &centres[0],     &centres[1],     &centres[2],
            &intervalEnds[0], &intervalEnds[1], &intervalEnds[2],  &depths[0],      &depths[1],      &depths[2]};
}

const NParameterInfo::ValueBlock& NLFO::SavedValue(const HostValues* saved, NParameterInfo& record) noexcept {
    if (saved != nullptr) {
        const std::array<NParameterInfo*, HostValueCount> records = HostRecords();
        for (size_t k = 0; k < records.size(); ++k)
            if (records[k] == &record) return saved->blocks[k];
    }
    return record.v;
}

void NLFO::StoreValue(const HostValues* saved, const NStorage& storage, const char* key, NParameterInfo& record,
                      double defaultValue) {
    if (!storage.saving) return StoreDescriptionValue(storage, key, record, defaultValue);
    double value = SavedValue(saved, record).f.value;
    StoreBoundedDouble(storage, key, value, defaultValue, record.v.f.minimum, record.v.f.maximum);
}

void NLFO::StoreSwitch(const HostValues* saved, const NStorage& storage, const char* key, NParameterInfo& record,
                       bool defaultValue) {
    if (!storage.saving) return StoreSwitchValue(storage, key, record, defaultValue);
    bool on = SavedValue(saved, record).s.value != 0;
    NStorageValues::StoreBool(storage, NString(key), on, defaultValue, true);
}

void NLFO::StoreWholeValue(const HostValues* saved, const NStorage& storage, const char* key, NParameterInfo& record,
                           int32_t defaultValue) {
    if (!storage.saving) return StoreIntegerValue(storage, key, record, defaultValue);
    int32_t value = SavedValue(saved, record).i.value;
    StoreBoundedInteger(storage, key, value, defaultValue, record.v.i.minimum, record.v.i.maximum);
}

void NLFO::SaveAside(const NStorage& storage, bool withTargets) {
    // Copied into room made here, before the locks; the synchronisation record is brought up to date under
    // them as a save brings it, since the blocks read it.
    HostValues values;
    const NADSR& midiEnvelope = envelope.midiEnvelope;
    CopyDrawnEnvelopes(values.midiEnvelope, midiEnvelope);
    values.bandPass->CopyAreaItemsFrom(follower.bandPass);
    const std::array<NParameterInfo*, HostValueCount> records = HostRecords();
    auto copy = [&]() noexcept {
        SyncDescriptionsToRecord();
        for (size_t k = 0; k < records.size(); ++k) values.blocks[k] = records[k]->v;
        values.sync = hostSync;
        values.midiEnvelopeReserved = envelope.midiEnvelopeReserved;
        values.shape = shape.GetAutomatedSettings();
        values.midiEnvelope.CopySettingsFrom(midiEnvelope);
        values.followerSettings = follower.settings;
        values.bandPass->TakeSettingsExceptAreaItems(follower.bandPass);
    };
    NSynchronizer* processing = owner != nullptr ? owner->ProcessingLock() : nullptr;
    if (withTargets) {
        // Automation writes the first target's values under the processing lock alone, the blocks those of
        // the others under the modulator lock: the targets are copied under both.
        values.targets = CopyTargetsAside(processing, copy);
    } else {
        NSynchronizerHolder hold(processing);
        copy();
    }
    StoreWith(storage, withTargets, nullptr, &values);
}

void NLFO::StoreFollower(const NStorage& storage, PreparedLoad* prepared, HostValues* saved) {
    FollowerBlock& f = follower;
    StoreValue(saved, storage, "LFOModulation", f.lfoModulation, 0.0);
    StoreValue(saved, storage, "Attack", f.attack, 0.01);
    StoreValue(saved, storage, "Release", f.release, 0.1);
    StoreValue(saved, storage, "Hold", f.hold, 0.0);
    StoreValue(saved, storage, "RMSLength", f.rmsLength, 0.01);
    StoreFlag(storage, "Project", f.project, true);
    StoreValue(saved, storage, "PhaseShift", f.phase, 0.75);
    StoreValue(saved, storage, "IntervalSize", f.intervalSize, 0.5);
    StoreFlag(storage, "Maximize", f.maximize, false);
    StoreEnumName<NLFOFollowerMode>(storage, "FollowerMode", f.followerMode, 0);
    StoreValue(saved, storage, "LevelMin", f.levelMin, -50.0);
    StoreValue(saved, storage, "LevelMax", f.levelMax, 0.0);
    StoreValue(saved, storage, "Threshold", f.threshold, 0.025);
    StoreValue(saved, storage, "BandPassMin", f.bandPassMin, 1.3010299956639813);
    StoreValue(saved, storage, "BandPassMax", f.bandPassMax, 4.301029995663981);
    StoreValue(saved, storage, "BandPassQ", f.bandPassQ, 0.7071067811865476);
    // The older documents switched the follower on with a flag of their own.
    if (!storage.saving && storage.item->HasAttribute(NString("Enabled")))
        mode = NStorageValues::ReadInteger(storage.item->GetAttribute()) != 0 ? 1 : 0;
    StoreAdvanced(*storage.item, storage.saving, prepared, saved);
}

void NLFO::StoreAdvanced(NXMLItem& envelopeItem, bool saving, PreparedLoad* prepared, HostValues* saved) {
    FollowerBlock& f = follower;
    const NString attackName("CustomAttackShape"), releaseName("CustomReleaseShape");
    if (saving) {
        NXMLItem* advanced = envelopeItem.GetOrAddSubItem(NString("Advanced"));
        const NStorage storage{true, advanced};
        NDynamicsSettings settings = saved != nullptr ? saved->followerSettings : f.settings;
        NDynamicsProcessorFollower::StoreSettings(settings, storage);
        f.curves.WriteCurve(NDynamicsCustomShapes::AttackShape, *advanced->GetOrAddSubItem(attackName));
        f.curves.WriteCurve(NDynamicsCustomShapes::ReleaseShape, *advanced->GetOrAddSubItem(releaseName));
        NDynamicsSideChain& bandPass = saved != nullptr ? *saved->bandPass : f.bandPass;
        bandPass.StoreSettings(storage, true);
        return;
    }

    // The detector settings and both curves are read aside first, and put in place together under the
    // processing lock, which the audio thread holds while it evaluates the curves: a refused lock
    // leaves the follower as it was.
    NXMLItem* advanced = envelopeItem.FindSubItem(NString("Advanced"));
    NDynamicsSettings settings = f.settings;
    NEnvelope attack, release;
    if (prepared != nullptr) {
        if (advanced != nullptr) {
            settings = prepared->settings;
            std::swap(attack, prepared->attack);
            std::swap(release, prepared->release);
        }
    } else if (advanced != nullptr) {
        ReadAdvanced(f.curves, *advanced, settings, attack, release);
    }

    NSynchronizerHolder processing(owner != nullptr ? owner->ProcessingLock() : f.detector.processingLock);
    if (advanced == nullptr) {
        f.settings.SetDefaults();
        f.detector.ResetShapes();
        f.bandPass.SetDefaults();
    } else {
        const double rate = f.settings.SampleRate;
        f.settings = settings;
        f.settings.SampleRate = rate;
        std::swap(f.curves.attack, attack);
        std::swap(f.curves.release, release);
        // The replaced curves go back to be freed with the prepared load, after the locks.
        if (prepared != nullptr) {
            std::swap(prepared->attack, attack);
            std::swap(prepared->release, release);
        }
        // The replaced settings go back to the prepared load likewise.
        if (prepared != nullptr && prepared->bandPass != nullptr)
            f.bandPass.TakeSettings(*prepared->bandPass);
        else
            f.bandPass.StoreSettings(NStorage{false, advanced}, true);
    }
    // Until processing is prepared there is no sample rate to design for, and a design for none gives no
    // usable band-pass: Prepare does it then.
    if (sampleRate > 0.0) {
        f.bandPass.SideChainEq.Update();
        SetupFollowerDetector();
    }
}

void NLFO::StoreEnvelope(const NStorage& storage, const HostValues* saved) {
    EnvelopeBlock& e = envelope;
    StoreValue(saved, storage, "LFOModulation", e.lfoModulation, 0.0);
    StoreEnumName<NLFOEnvelopeMode>(storage, "Threshold", e.envelopeMode, 1);
    StoreValue(saved, storage, "ThresholdOn", e.thresholdOn, e.thresholdOn.v.f.defaultValue);
    StoreValue(saved, storage, "ThresholdOff", e.thresholdOff, e.thresholdOff.v.f.defaultValue);
    StoreValue(saved, storage, "RMSLength", e.rmsLength, 0.01);
    StoreFlag(storage, "Project", e.project, true);
    StoreValue(saved, storage, "PhaseShift", e.phase, 0.75);
    StoreValue(saved, storage, "IntervalSize", e.intervalSize, 0.5);
}

void NLFO::StoreRandomizer(const NStorage& storage, const HostValues* saved) {
    RandomizerBlock& r = randomizer;
    StoreValue(saved, storage, "LFOModulation", r.lfoModulation, 0.0);
    StoreValue(saved, storage, "Speed", r.speed, 0.0);
    StoreValue(saved, storage, "Smoothness", r.smoothness, 1.0);
    StoreFlag(storage, "Project", r.project, true);
    StoreValue(saved, storage, "PhaseShift", r.phase, 0.75);
    StoreValue(saved, storage, "IntervalSize", r.intervalSize, 0.5);
}

void NLFO::StorePitch(const NStorage& storage, const HostValues* saved) {
    PitchBlock& p = pitch;
    StoreValue(saved, storage, "LFOModulation", p.lfoModulation, 0.0);
    StoreWholeValue(saved, storage, "ShiftOctaves", p.shiftOctaves, 0);
    StoreWholeValue(saved, storage, "ShiftSemitones", p.shiftSemitones, 0);
    StoreValue(saved, storage, "ShiftCents", p.shiftCents, 0.0);
    StoreValue(saved, storage, "MinFrequency", p.minFrequency, std::log10(20.0));
    StoreValue(saved, storage, "MaxFrequency", p.maxFrequency, std::log10(20000.0));
    // The recognised range starts at 50 Hz, as the modulator's own settings define it; 20 Hz is only where
    // the output range starts.
    StoreValue(saved, storage, "MinFrequencyRec", p.minRecognized, std::log10(50.0));
    StoreValue(saved, storage, "MaxFrequencyRec", p.maxRecognized, std::log10(20000.0));
    StoreValue(saved, storage, "Stabilization", p.stabilization, 0.0);
    StoreValue(saved, storage, "Speed", p.speed, 1.0);
    StoreValue(saved, storage, "Threshold", p.threshold, 0.0);
    StoreValue(saved, storage, "Accuracy", p.accuracy, 0.8);
    NStorageValues::StoreBool(storage, NString("AutoTuneEnable"), p.autoTuneEnabled, false, true);
    StoreValue(saved, storage, "AutoTuneSpeed", p.autoTuneSpeed, 0.5);
    StoreValue(saved, storage, "AutoTuneDepth", p.autoTuneDepth, 0.5);
}
