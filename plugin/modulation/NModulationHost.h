#pragma once
// NModulationHost: what the modulation layer needs of the plug-in that holds
// it (its parameter list, its processing lock, its sample rate, sending
// automation, and the notices to its editor). The plug-in object implements
// it; tests implement it with a small table of parameters.
//
// Threads: the parameter operations are called on the audio thread (the
// per-block modulation, MIDI controllers) as well as on the GUI thread;
// ProcessingLock is the lock the plug-in holds for a whole block.

#include <cstdint>

#include "core/text/NString.h"

class NSynchronizer;
struct NProcessingState;

class NModulationHost {
public:
    virtual ~NModulationHost() = default;

    // ---- Parameters (indexes into the plug-in's host parameter list) ----------
    virtual int32_t GetParameterCount() = 0;
    // The text ID of a parameter; empty outside the list.
    virtual NString GetParameterID(int32_t index) = 0;
    // Exact lookup by ID; -1 when no parameter has it.
    virtual int32_t FindParameterByID(const NString& id) = 0;
    // The exact match, else the parameter with the most similar ID (0 when
    // the plug-in has no parameters).
    virtual int32_t FindParameterByIDApproximate(const NString& id) = 0;
    // The normalised value 0..1; 0 outside the list.
    virtual double GetParameter(int32_t index) = 0;
    // Writes a normalised value; silent changes are not reported to the host.
    // Indexes outside the list are ignored. False when the write failed (the
    // failure is reported and dropped).
    virtual bool SetParameter(int32_t index, double value, bool silent) = 0;
    // Whether a parameter can be a modulation target now.
    virtual bool IsParameterAvailable(int32_t) { return true; }
    // Whether the parameter may be randomized (its host parameter's IsRandomizable).
    virtual bool CanRandomizeParameter(int32_t) { return true; }
    // The parameter's text at a normalised value, and the normalised value of
    // a typed text.
    virtual NString GetParameterValueNameFrom01(int32_t index, double value) = 0;
    virtual double ParseParameterValueName(int32_t index, const NString& text) = 0;

    // ---- Processing -------------------------------------------------------------
    // The re-entrant lock held for a whole block (may be null in tests).
    virtual NSynchronizer* ProcessingLock() = 0;
    virtual double GetSampleRate() = 0;
    // The next block takes new parameter values without smoothing.
    virtual void RequestInterpolationReset() {}
    // Sends the current values of a host parameter (the one created for a
    // description, NParameterInfo::hostParameter) to the host.
    virtual void SendAutomation(void*) {}
    // Tells the host of a value that MIDI wrote through a controller slot, on
    // the thread that delivered the MIDI (the audio thread).
    virtual void ReportMIDIParameterChange(int32_t, double) {}
    // The state whose phase-sync groups the modulators of a group share for
    // a block (ResetCounters closes each block); null: no groups.
    virtual NProcessingState* PhaseSyncState() { return nullptr; }
    // Whether the block's input pointers hold a second group of eight after
    // the first (the side chain), which the modulators may listen to.
    virtual bool HasSideChainInputs() { return false; }

    // ---- Changing the parameter set (RefreshModulationTargets) ----------------------
    // True when the set of host parameters can change (band-dependent parameters).
    virtual bool HasTemporaryParameters() { return false; }
    // Frees the temporary host parameters. Called with the processing lock held.
    virtual void DestroyTemporaryAutomationAdapters() {}
    // Creates the band-dependent host parameters again and renumbers the list.
    virtual void CreateTemporaryParameters() {}
    virtual void UpdateParameterIndices() {}
    // Reconnects every host parameter to its editor control.
    virtual void ConnectEditors() {}

    // ---- Editor notices (nothing happens without an editor) ------------------------
    // The captions of the modulator and multiparameter panels ("REC" while recording).
    virtual void UpdateModulatorTitles() {}
    virtual void UpdateMultiParameterTitles() {}
    // The open modulator editors follow their models again.
    virtual void ActualiseModulatorEditors() {}
};
