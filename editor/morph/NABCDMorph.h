#pragma once
// NABCDMorph: the bilinear blend of the settings of four preset slots A, B, C and D. Construction reads
// each slot's settings into the plug-in once to take every parameter's value there (the corner table),
// and puts the live settings back from a snapshot it keeps; Apply then writes the blend for a position
// into the parameters, Restore reads the snapshot back (the undo of every Apply).
//
// Threads: the GUI thread. The settings store takes the plug-in's own locks; Apply writes all
// parameters under the processing lock, so a block never sees half a blend.

#include <cstdint>

#include "core/containers/NList.h"
#include "streams/xml/NXMLItem.h"

class NAudioEffectPluginToAudioPluginAdapter;

class NABCDMorph {
public:
    static constexpr int32_t Corners = 4;
    // A parameter moves only when its blend differs from its value by more than this.
    static constexpr double Tolerance = 0.00001;

    // The corner table of the four slots' settings (A, B, C, D), each value within 0..1. A missing slot,
    // or one whose settings give a parameter a value that is not a number or lies outside 0..1 by more
    // than the tolerance, is refused: the live settings are put back and NException
    // "The preset settings are damaged." is raised. Other failures of the settings store propagate after
    // the same restore where it is still possible.
    NABCDMorph(NAudioEffectPluginToAudioPluginAdapter& plugin, const NXMLItem* const (&corners)[Corners]);
    NABCDMorph(const NABCDMorph&) = delete;
    NABCDMorph& operator=(const NABCDMorph&) = delete;

    // The blend of four corner values at (x, y): x from the left side (A, C) to the right (B, D), y from
    // the top (A, B) to the bottom (C, D).
    static double Mix(const double (&corner)[Corners], double x, double y) noexcept;

    // Writes the blend at (x, y) into every parameter that it moves, telling the host and the modulators,
    // then lets the next block skip smoothing, the effects take their parameters and the editor refresh.
    // NException "Could not acquire mutex." when the processing lock cannot be taken.
    void Apply(double x, double y);
    // Reads the settings as they were at construction back into the plug-in.
    void Restore();

    const NXMLItem& Snapshot() const noexcept { return snapshot_; }
    int32_t ParameterCount() const noexcept { return table_.Count(); }
    // Parameter i's value in corner c (0 A .. 3 D).
    double CornerValue(int32_t i, int32_t c) const { return table_[i].value[c]; }

private:
    struct Record {
        double value[Corners] = {};
    };

    NAudioEffectPluginToAudioPluginAdapter& plugin_;
    NXMLItem snapshot_;
    NList<Record> table_;
};
