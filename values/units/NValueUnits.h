#pragma once
// Number values with a unit: they differ from the plain number values only
// in their display text and in how they read a typed text.
//
// Each reads a plain number or a number with its unit (ASCII case ignored);
// a text that is no such number leaves the value unchanged.

#include "values/NValueNumber.h"

// A ratio shown in percent (1.0 shows as 100.0%); typed numbers are percent
// ("50", "50%" -> 0.5).
class NValuePercents : public NValueNumber<double, double, 0, 0> {
public:
    using NValueNumber::NValueNumber;

protected:
    NString FormatNumber(double v) const override;
    bool ParseNumber(const NString& text, double& out) const override;
};

// A fraction of a turn (0 to 1) shown as an angle with its percentage
// ("90.0° (25.0%)"); typed numbers are degrees ("90", "90°" -> 0.25).
class NValueDegreesFrom01 : public NValueNumber<double, double, 0, 0> {
public:
    using NValueNumber::NValueNumber;

protected:
    NString FormatNumber(double v) const override;
    bool ParseNumber(const NString& text, double& out) const override;
};

// A frequency in Hz on a logarithmic scale: its normalised position is
// (log10 f - log10 min) / (log10 max - log10 min), 1 when min equals max.
// Shown as "440 Hz", "12.5 kHz"; reads "440", "440 Hz", "1.2 kHz", numbers
// above 0 only.
class NValueFrequency : public NValueNumber<double, double, 0, 1> {
public:
    using NValueNumber::NValueNumber;

protected:
    NString FormatNumber(double v) const override;
    bool ParseNumber(const NString& text, double& out) const override;
};

// log10 of a frequency in Hz, shown as that frequency; a typed frequency above
// 0 becomes its log10.
class NValueFrequencyLog : public NValueNumber<double, double, 0, 0> {
public:
    using NValueNumber::NValueNumber;

protected:
    NString FormatNumber(double v) const override;
    bool ParseNumber(const NString& text, double& out) const override;
};

// A frequency in Hz on a linear scale, shown and read as NValueFrequency (any
// number is read; the range decides).
class NValueFrequencyLinear : public NValueNumber<double, double, 0, 0> {
public:
    using NValueNumber::NValueNumber;

protected:
    NString FormatNumber(double v) const override;
    bool ParseNumber(const NString& text, double& out) const override;
};

// A linear gain shown in dB ("-6.02 dB", "silence" for 0); typed numbers are
// dB ("-6", "-6 dB" -> 10^(-6/20)), "silence" gives 0.
class NValueVolume : public NValueNumber<double, double, 0, 0> {
public:
    using NValueNumber::NValueNumber;

protected:
    NString FormatNumber(double v) const override;
    bool ParseNumber(const NString& text, double& out) const override;
};

// A panorama from -1 (left) to 1 (right), shown as "C" for the centre and
// otherwise as the side's percentage ("50.0% L", "25.0% R"); reads those
// forms, "C", and signed percentages ("-50" -> -0.5).
class NValuePan : public NValueNumber<double, double, 0, 0> {
public:
    using NValueNumber::NValueNumber;

protected:
    NString FormatNumber(double v) const override;
    bool ParseNumber(const NString& text, double& out) const override;
};

// A pitch: a plain number value under its own type name (shown through its
// format text).
class NValuePitch : public NValueNumber<double, double, 0, 0> {
public:
    using NValueNumber::NValueNumber;
};

// A duration in seconds shown in milliseconds ("250 ms"); typed numbers are
// milliseconds ("250", "250 ms" -> 0.25).
class NValueTimeMS : public NValueNumber<double, double, 0, 0> {
public:
    using NValueNumber::NValueNumber;

protected:
    NString FormatNumber(double v) const override;
    bool ParseNumber(const NString& text, double& out) const override;
};

// A signal generator's shape position (0 to 15 between the 16 basic shapes),
// shown as the two neighbouring shapes with their shares ("75% Sine, 25%
// Harmonics"); reads that form, a shape name or a plain position.
class NValueSignalGeneratorShape : public NValueNumber<double, double, 0, 0> {
public:
    using NValueNumber::NValueNumber;

protected:
    NString FormatNumber(double v) const override;
    bool ParseNumber(const NString& text, double& out) const override;
};

// A MIDI note number shown as its name ("C5" for 60); reads names and whole
// numbers. Built without arguments it covers 0 to 127.
class NValueMIDINote : public NValueNumber<int, int, 1, 0> {
public:
    NValueMIDINote();
    NValueMIDINote(const NValueLink<int>& storage, int min, int max) : NValueNumber(storage, min, max) {}

protected:
    NString FormatNumber(int v) const override;
    bool ParseNumber(const NString& text, int& out) const override;
};
