// The settings document of one modulator.

#include <cmath>
#include <memory>
#include <utility>

#include "core/threads/NLock.h"
#include "plugin/NModulatorEnums.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/NLFO.h"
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
    adsr.customShape = current.customShape;
    adsr.attackEnvelope = current.attackEnvelope;
    adsr.releaseEnvelope = current.releaseEnvelope;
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
    NXMLItem& item = *storage.item;
    if (withTargets) StoreSwitchValue(storage, "Enabled", enabled, false);
    requestedOn = IsOn();

    StoreDescriptionValue(storage, "Frequency", frequency, 0.1);
    StoreFlag(storage, "HiSpeed", hiSpeed, false);
    StoreFlag(storage, "RestoreWhenDisabled", restoreWhenDisabled, false);
    StoreBoundedInteger(storage, "PhaseSyncGroup", phaseSyncGroup, 0, 0, MaxPhaseSyncGroup);
    StoreEnumName<NLFOMode>(storage, "Mode", mode, 0);
    StoreSwitchValue(storage, "SideChain", sideChain, false);
    StoreFlag(storage, "AutomationR", automationRead, false);
    StoreFlag(storage, "AutomationW", automationWrite, false);
    if (storage.saving) {
        item.SetIntegerAttribute(NString("CurrentPresetIndex"), currentPresetIndex);
    } else if (item.HasAttribute(NString("CurrentPresetIndex"))) {
        const int32_t index = NStorageValues::ReadInteger(item.GetAttribute());
        currentPresetIndex = index < -1 ? -1 : index;
    }

    if (withTargets) {
        if (storage.saving) {
            StoreTargetList(storage, false);
        } else if (prepared != nullptr && prepared->withTargets) {
            NSynchronizerHolder hold(GetModulatorLock());
            ReplaceTargets(prepared->targets);
        } else {
            LoadTargetsReplacing(storage);
        }
    }

    {
        const NStorage reset = SubStorage(storage, "MIDIReset");
        StoreFlag(reset, "Enabled", midiResetEnabled, false);
        StoreBoundedDouble(reset, "MinVelocity", minVelocity, 0.0, 0.0, 1.0);
        StoreBoundedDouble(reset, "MaxVelocity", maxVelocity, 1.0, 0.0, 1.0);
        StoreBoundedDouble(reset, "Phase", resetPhase, 0.0, 0.0, 1.0);
        StoreBoundedInteger(reset, "Channel", resetChannel, 0, 0, 16);
    }
    StoreFollower(SubStorage(storage, "Envelope"), prepared);
    if (prepared != nullptr && !storage.saving && prepared->midiEnvelope)
        envelope.midiEnvelope.TakeLoaded(*prepared->midiEnvelope);
    else
        envelope.midiEnvelope.Store(SubStorage(storage, "MIDIEnvelope"));
    StoreEnvelope(SubStorage(storage, "AudioEnvelope"));
    StoreRandomizer(SubStorage(storage, "Random"));
    StorePitch(SubStorage(storage, "Pitch"));
    {
        NXMLItem* signal = item.GetOrAddSubItem(NString("Signal"));
        if (storage.saving)
            shape.SaveToXML(*signal);
        else if (prepared != nullptr && prepared->shape)
            shape.TakeLoaded(*prepared->shape);
        else
            shape.LoadFromXML(*signal);
    }
    {
        if (storage.saving) SyncDescriptionsToRecord();
        hostSync.Store(SubStorage(storage, "Sync"));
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

void NLFO::StoreFollower(const NStorage& storage, PreparedLoad* prepared) {
    FollowerBlock& f = follower;
    StoreDescriptionValue(storage, "LFOModulation", f.lfoModulation, 0.0);
    StoreDescriptionValue(storage, "Attack", f.attack, 0.01);
    StoreDescriptionValue(storage, "Release", f.release, 0.1);
    StoreDescriptionValue(storage, "Hold", f.hold, 0.0);
    StoreDescriptionValue(storage, "RMSLength", f.rmsLength, 0.01);
    StoreFlag(storage, "Project", f.project, true);
    StoreDescriptionValue(storage, "PhaseShift", f.phase, 0.75);
    StoreDescriptionValue(storage, "IntervalSize", f.intervalSize, 0.5);
    StoreFlag(storage, "Maximize", f.maximize, false);
    StoreEnumName<NLFOFollowerMode>(storage, "FollowerMode", f.followerMode, 0);
    StoreDescriptionValue(storage, "LevelMin", f.levelMin, -50.0);
    StoreDescriptionValue(storage, "LevelMax", f.levelMax, 0.0);
    StoreDescriptionValue(storage, "Threshold", f.threshold, 0.025);
    StoreDescriptionValue(storage, "BandPassMin", f.bandPassMin, 1.3010299956639813);
    StoreDescriptionValue(storage, "BandPassMax", f.bandPassMax, 4.301029995663981);
    StoreDescriptionValue(storage, "BandPassQ", f.bandPassQ, 0.7071067811865476);
    // The older documents switched the follower on with a flag of their own.
    if (!storage.saving && storage.item->HasAttribute(NString("Enabled")))
        mode = NStorageValues::ReadInteger(storage.item->GetAttribute()) != 0 ? 1 : 0;
    StoreAdvanced(*storage.item, storage.saving, prepared);
}

void NLFO::StoreAdvanced(NXMLItem& envelopeItem, bool saving, PreparedLoad* prepared) {
    FollowerBlock& f = follower;
    const NString attackName("CustomAttackShape"), releaseName("CustomReleaseShape");
    if (saving) {
        NXMLItem* advanced = envelopeItem.GetOrAddSubItem(NString("Advanced"));
        const NStorage storage{true, advanced};
        NDynamicsProcessorFollower::StoreSettings(f.settings, storage);
        f.curves.WriteCurve(NDynamicsCustomShapes::AttackShape, *advanced->GetOrAddSubItem(attackName));
        f.curves.WriteCurve(NDynamicsCustomShapes::ReleaseShape, *advanced->GetOrAddSubItem(releaseName));
        f.bandPass.StoreSettings(storage, true);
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
    // Until processing is prepared there is no sample rate to design for: Prepare does it then.
    if (sampleRate > 0.0) {
        f.bandPass.SideChainEq.Update();
        SetupFollowerDetector();
    }
}

void NLFO::StoreEnvelope(const NStorage& storage) {
    EnvelopeBlock& e = envelope;
    StoreDescriptionValue(storage, "LFOModulation", e.lfoModulation, 0.0);
    StoreEnumName<NLFOEnvelopeMode>(storage, "Threshold", e.envelopeMode, 1);
    StoreDescriptionValue(storage, "ThresholdOn", e.thresholdOn, e.thresholdOn.v.f.defaultValue);
    StoreDescriptionValue(storage, "ThresholdOff", e.thresholdOff, e.thresholdOff.v.f.defaultValue);
    StoreDescriptionValue(storage, "RMSLength", e.rmsLength, 0.01);
    StoreFlag(storage, "Project", e.project, true);
    StoreDescriptionValue(storage, "PhaseShift", e.phase, 0.75);
    StoreDescriptionValue(storage, "IntervalSize", e.intervalSize, 0.5);
}

void NLFO::StoreRandomizer(const NStorage& storage) {
    RandomizerBlock& r = randomizer;
    StoreDescriptionValue(storage, "LFOModulation", r.lfoModulation, 0.0);
    StoreDescriptionValue(storage, "Speed", r.speed, 0.0);
    StoreDescriptionValue(storage, "Smoothness", r.smoothness, 1.0);
    StoreFlag(storage, "Project", r.project, true);
    StoreDescriptionValue(storage, "PhaseShift", r.phase, 0.75);
    StoreDescriptionValue(storage, "IntervalSize", r.intervalSize, 0.5);
}

void NLFO::StorePitch(const NStorage& storage) {
    PitchBlock& p = pitch;
    StoreDescriptionValue(storage, "LFOModulation", p.lfoModulation, 0.0);
    StoreIntegerValue(storage, "ShiftOctaves", p.shiftOctaves, 0);
    StoreIntegerValue(storage, "ShiftSemitones", p.shiftSemitones, 0);
    StoreDescriptionValue(storage, "ShiftCents", p.shiftCents, 0.0);
    StoreDescriptionValue(storage, "MinFrequency", p.minFrequency, std::log10(20.0));
    StoreDescriptionValue(storage, "MaxFrequency", p.maxFrequency, std::log10(20000.0));
    StoreDescriptionValue(storage, "MinFrequencyRec", p.minRecognized, std::log10(50.0));
    StoreDescriptionValue(storage, "MaxFrequencyRec", p.maxRecognized, std::log10(20000.0));
    StoreDescriptionValue(storage, "Stabilization", p.stabilization, 0.0);
    StoreDescriptionValue(storage, "Speed", p.speed, 1.0);
    StoreDescriptionValue(storage, "Threshold", p.threshold, 0.0);
    StoreDescriptionValue(storage, "Accuracy", p.accuracy, 0.8);
    NStorageValues::StoreBool(storage, NString("AutoTuneEnable"), p.autoTuneEnabled, false, true);
    StoreDescriptionValue(storage, "AutoTuneSpeed", p.autoTuneSpeed, 0.5);
    StoreDescriptionValue(storage, "AutoTuneDepth", p.autoTuneDepth, 0.5);
}
