#pragma once
// NValueStepDouble: a double value held on a grid of fixed steps; its clamp
// rounds to the nearest multiple of the step (halves up) and then limits the
// value to [minimum, maximum]. NValueStepPercents is the same shown in percent.

#include "values/NValueNumber.h"

class NValueStepDouble : public NValueNumber<double, double, 0, 0> {
public:
    // The grid: step and its reciprocal (the step-count factor).
    double step = 0.01;
    double inverseStep = 100.0;

    // Own storage 0, range 0 to 100, increment 0.1, maximal increment 1,
    // default 0, step 0.01.
    NValueStepDouble() = default;
    NValueStepDouble(const NValueLink<double>& storage, double min, double max);

    // Sets the step and its reciprocal; a step that is not a positive finite
    // number is refused (false) and the grid stays as it was.
    bool SetStep(double newStep);

    // The number keys, then "step" (the leading decimal number of its text, 0
    // when there is none) when present; the value is brought onto the grid.
    void LoadDefinition(NXMLItem& element) override;
    // Rounds onto the grid, limits to the range, marks the value modified.
    void Clamp() override;
};

class NValueStepPercents : public NValueStepDouble {
public:
    using NValueStepDouble::NValueStepDouble;

protected:
    NString FormatNumber(double v) const override;
    bool ParseNumber(const NString& text, double& out) const override;
};
