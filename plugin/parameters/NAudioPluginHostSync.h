#pragma once
// NAudioPluginHostSync: a modulator's host-synchronisation settings (switch,
// note length, note type, phase offset), their XML form and the note factor
// (modulator cycles per whole note) derived from them, and the four parameter
// descriptions through which a host and the modulator's editor change them (also known as NSyncSettings).

#include <cstdint>

#include "core/text/NString.h"
#include "core/threads/NEvent.h"
#include "plugin/parameters/NParameterInfo.h"
#include "streams/NStorage.h"

class NAudioPluginHostSync {
public:
    static constexpr int32_t LengthCount = 15;
    static constexpr int32_t TypeCount = 3;

    NAudioPluginHostSync();
    // A snapshot to save from (taken under the processing lock): the settings and the description
    // pointers, not the descriptions themselves nor the event's handlers. Allocates nothing.
    NAudioPluginHostSync(const NAudioPluginHostSync& other) noexcept : NAudioPluginHostSync() { *this = other; }
    NAudioPluginHostSync& operator=(const NAudioPluginHostSync& other) noexcept;

    // The descriptions InitParameters filled (borrowed; null before): a modulator's own four below.
    NParameterInfo* SwitchInfo = nullptr;
    NParameterInfo* LengthInfo = nullptr;  // also known as LengthParameter
    NParameterInfo* TypeInfo = nullptr;    // also known as TypeParameter
    NParameterInfo* PhaseInfo = nullptr;   // also known as PhaseParameter
    // The four descriptions of the settings, for the modulator that owns the record to describe
    // (InitParameters) and to hand to the host: default flags and no texts until then, the length at
    // item 9, the type at item 0 and the phase at 0.25.
    NParameterInfo SwitchDescription, LengthDescription, TypeDescription, PhaseDescription;
    // On when not 0. A byte, as the switch description writes it (a stored
    // state may give it any value).
    uint8_t Enabled = 0;
    int32_t LengthIndex = 9;  // item i is 2^(7 - i) whole notes: 9 is "1 / 4"
    int32_t TypeIndex = 0;    // "Straight", "Triplets", "Dotted"
    double Phase = 0.25;      // 0 to 1
    double NoteFactor = 4.0;  // also known as NoteLength
    // Raised, on the loading thread, after Store has loaded the settings (code 0, object null).
    NEvent<NOnNotifyParams> changed;

    // Stores the four pointers and describes the settings: the switch
    // "Synchronization" bound to Enabled, the enumerations "Length" (15 items of
    // the standard or the alternative table, default 9) and "Type" (default 0),
    // and the number "Phase" (0 to 1 shown in degrees, default 0.25). The
    // identifiers are "sync", "synclength__", "synctype" and "syncphase", each
    // followed by the suffix. The descriptions must outlive the holder's use of them.
    void InitParameters(NParameterInfo* switchInfo, NParameterInfo* lengthInfo, NParameterInfo* typeInfo,
                        NParameterInfo* phaseInfo, const NString& suffix, bool alternativeLengths);

    // Saves the four settings as attributes of the storage's item (the phase
    // only once a phase description exists), or loads them (length and type
    // clamped into their tables) and recomputes the note factor.
    void Store(const NStorage& storage);
    // 2^(length - 7), times 1.5 for triplets and 4/3 for dotted notes.
    static double ComputeNoteFactor(int32_t lengthIndex, int32_t typeIndex) noexcept;

    // Item texts of the length enumeration ("128" ... "1 / 128"; the alternative table one step shorter).
    static NString GetLengthName(int32_t index, bool alternative);
    static NString GetTypeName(int32_t index);
};
