#pragma once
// NAudioPluginHostSync: a modulator's host-synchronisation settings (switch,
// note length, note type, phase offset), their XML form and the note factor
// (modulator cycles per whole note) derived from them.

#include <cstdint>

#include "core/text/NString.h"
#include "streams/NStorage.h"

class NAudioPluginHostSync {
public:
    static constexpr int32_t LengthCount = 15;
    static constexpr int32_t TypeCount = 3;

    bool Enabled = false;
    int32_t LengthIndex = 9;  // item i is 2^(7 - i) whole notes: 9 is "1 / 4"
    int32_t TypeIndex = 0;    // "Straight", "Triplets", "Dotted"
    double Phase = 0.25;      // 0 to 1
    double NoteFactor = 4.0;

    // Saves the four settings as attributes of the storage's item, or loads
    // them (length and type clamped into their tables) and recomputes the note factor.
    void Store(const NStorage& storage);
    // 2^(length - 7), times 1.5 for triplets and 4/3 for dotted notes.
    static double ComputeNoteFactor(int32_t lengthIndex, int32_t typeIndex) noexcept;

    // Item texts of the length enumeration ("128" ... "1 / 128"; the alternative table one step shorter).
    static NString GetLengthName(int32_t index, bool alternative);
    static NString GetTypeName(int32_t index);
};
