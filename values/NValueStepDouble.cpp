#include "values/NValueStepDouble.h"

#include <cmath>

#include "core/text/NString.h"
#include "streams/xml/NXMLItem.h"
#include "values/units/NValueTexts.h"

NValueStepDouble::NValueStepDouble(const NValueLink<double>& storage, double min, double max)
    : NValueNumber(storage, min, max) {
    // The base constructor clamped before the grid existed.
    Clamp();
    defaultValue = Get();
}

bool NValueStepDouble::SetStep(double newStep) {
    // A zero, negative or non-finite step would put NaN into the value.
    if (!(newStep > 0.0) || !std::isfinite(newStep) || !std::isfinite(1.0 / newStep)) return false;
    step = newStep;
    inverseStep = 1.0 / newStep;
    return true;
}

void NValueStepDouble::LoadDefinition(NXMLItem& element) {
    NValueNumber::LoadDefinition(element);
    if (element.HasAttribute(NString("step"))) {
        SetStep(element.GetAttribute().ToDouble());
        Clamp();
    }
}

void NValueStepDouble::Clamp() {
    double v = *pointer_;
    double r = v * inverseStep;
    double f = std::floor(r);
    v = ((r - f >= 0.5) ? f + 1.0 : f) * step;
    if (v > maximum) v = maximum;
    if (v < minimum) v = minimum;
    *pointer_ = v;
    modified = true;
}

NString NValueStepPercents::FormatNumber(double v) const { return FormatPercentsText(v); }

bool NValueStepPercents::ParseNumber(const NString& text, double& out) const {
    NNumberText number;
    static constexpr const char* units[] = {"", "%", nullptr};
    if (!ScanNumberText(text, number) || !UnitIs(number.unit, units)) return false;
    out = number.number * 0.01;
    return true;
}
