#pragma once
// The host parameters of the modulation layer, created once while the
// plug-in builds its parameter list, in a fixed order that fixes the
// automation indices hosts save: 59 per modulator (two of them the drawn
// shape and the MIDI envelope with their sub-values), 14 per multiparameter,
// 5 per MIDI controller slot and 3 per note controller slot. Every parameter
// is bound to a description the modulation object owns, which must outlive
// the plug-in's list (or be removed from it first).

#include <cstdint>

#include "core/threads/NEvent.h"
#include "plugin/NNotifyParams.h"

class NAudioPlugin;
class NControllerSlots;
class NLFO;
class NMultiParameter;

// The owner's handlers of host changes (the effect adapter's editor
// refreshes and the re-preparation of the modulators). A connected handler
// runs on the GUI thread after a change: the parameter queues itself for an
// editor refresh and the refresh posts its change event.
class NModulationParameterHandlers {
public:
    enum Handler : int32_t {
        NoHandler,
        ModulatorEnableChanged,            // the editor switches follow the committed on/off states
        ActualiseModulatorEditors,         // the open modulator editors follow their models
        ActualiseModulatorEditorsAndSync,  // the same, and their synchronisation panels
        PrepareModulators,                 // the editors, and every modulator prepared again
        MultiParameterValueChanged,        // that multiparameter's editor controls (its value is applied already)
        ActualiseMultiParameterEditors,    // every open multiparameter editor
        RefreshMIDISettingsWindow,         // an open MIDI settings window
    };
    // Connects the handler to a host parameter's change event.
    virtual void ConnectHandler(NEvent<NOnNotifyParams>& changeEvent, Handler handler) = 0;

protected:
    ~NModulationParameterHandlers() = default;
};

// For each modulator in order, with the prefix "LFO " + its number: its
// on/off switch, its first target's Value, MaxValue and Range, the nine
// descriptions of targets 2 to 4, frequency, note length, note type and sync
// phase, the drawn shape (4 sub-values), side chain, automated value (kept as
// the modulator's automated-value parameter), the follower's 13, the
// envelope's 6, the MIDI envelope (11 sub-values), the randomizer's 5 and the
// pitch tracker's 14 settings. handlers may be null.
void CreateModulatorParameters(NAudioPlugin& plugin, NLFO* modulators, int32_t count,
                               NModulationParameterHandlers* handlers);

// For each multiparameter its value ("MultiParameter " + number; a host
// change applies the multiparameter at once, under the processing lock),
// then its first target's Value, MaxValue, Range and switch time and the
// nine descriptions of targets 2 to 4. Renames the value descriptions: call
// once.
void CreateMultiParameterParameters(NAudioPlugin& plugin, NMultiParameter* multiparameters, int32_t count,
                                    NModulationParameterHandlers* handlers);

// The 32 MIDI controller slots' Enabled, Value, MaxValue, Range and Invert
// ("MIDI controllers"), then the 32 note controller slots' Enabled, Value
// and MaxValue ("MIDI note controllers"). Prefixes the descriptions' names
// with the slot ("Controller 7 Value"): call once.
void CreateControllerParameters(NAudioPlugin& plugin, NControllerSlots& slots, NModulationParameterHandlers* handlers);
