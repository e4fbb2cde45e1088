#pragma once
// One value of every value kind, for the harnesses of value texts and value definitions. Number
// kinds get a wide range so that texts far from the defaults still land inside it.

#include <cmath>
#include <memory>
#include <vector>

#include "core/text/NStringList.h"
#include "values/NEnumTraitsCore.h"
#include "values/NValueEnum.h"
#include "values/NValueList.h"
#include "values/NValueNumber.h"
#include "values/units/NValueScale.h"
#include "values/NValueStepDouble.h"
#include "values/units/NValueUnits.h"

namespace FuzzValueKinds {

inline const char* const listItems[] = {"Low", "Medium", "High", "12 dB/oct"};

inline const NStringList& StringItems() {
    static const NStringList items = [] {
        NStringList l;
        l.Add(NString("First"));
        l.Add(NString("Second"));
        l.Add(NString("3"));
        return l;
    }();
    return items;
}

// The values, in a fixed order (so a value made twice is the same kind at the same index).
inline std::vector<std::unique_ptr<NValue>> Make() {
    std::vector<std::unique_ptr<NValue>> v;
    v.push_back(std::make_unique<NValueNumber<int, int, 1, 0>>(NValueLink<int>(0), -1000000, 1000000));
    v.push_back(std::make_unique<NValueNumber<short, int, 1, 0>>(NValueLink<short>(short{0}), -32768, 32767));
    v.push_back(std::make_unique<NValueNumber<long long, long long, 1, 0>>(NValueLink<long long>(0LL), -(1LL << 62),
                                                                           1LL << 62));
    v.push_back(std::make_unique<NValueNumber<double, double, 0, 0>>(NValueLink<double>(0.0), -1e9, 1e9));
    v.push_back(std::make_unique<NValueNumber<float, double, 0, 0>>(NValueLink<float>(0.0f), -1e9, 1e9));
    v.push_back(std::make_unique<NValueNumber<double, double, 0, 1>>(NValueLink<double>(1.0), 1e-3, 1e6));
    v.push_back(std::make_unique<NValuePercents>(NValueLink<double>(0.0), -10.0, 10.0));
    v.push_back(std::make_unique<NValueDegreesFrom01>(NValueLink<double>(0.0), 0.0, 1.0));
    v.push_back(std::make_unique<NValueFrequency>(NValueLink<double>(440.0), 1.0, 96000.0));
    v.push_back(std::make_unique<NValueFrequencyLog>(NValueLink<double>(2.0), 0.0, 5.0));
    v.push_back(std::make_unique<NValueFrequencyLinear>(NValueLink<double>(440.0), 0.0, 96000.0));
    v.push_back(std::make_unique<NValueVolume>(NValueLink<double>(1.0), 0.0, 16.0));
    v.push_back(std::make_unique<NValuePan>(NValueLink<double>(0.0), -1.0, 1.0));
    v.push_back(std::make_unique<NValuePitch>(NValueLink<double>(0.0), -48.0, 48.0));
    v.push_back(std::make_unique<NValueTimeMS>(NValueLink<double>(0.1), 0.0, 60.0));
    v.push_back(std::make_unique<NValueSignalGeneratorShape>(NValueLink<double>(5.0), 0.0, 15.0));
    v.push_back(std::make_unique<NValueMIDINote>(NValueLink<int>(60), 0, 127));
    v.push_back(std::make_unique<NValueStepDouble>(NValueLink<double>(0.0), -100.0, 100.0));
    v.push_back(std::make_unique<NValueStepPercents>(NValueLink<double>(0.0), 0.0, 1.0));
    v.push_back(std::make_unique<NValueEnum<NThread::Priority>>(NValueLink<int32_t>(3)));
    v.push_back(
        std::make_unique<NValueList<const char*, const char* const*, int>>(NValueLink<int32_t>(0), listItems, 4));
    v.push_back(
        std::make_unique<NValueList<NString, const NStringList&, int>>(NValueLink<int32_t>(0), StringItems(), 3));
    v.push_back(
        std::make_unique<NValueScaleSqr>(new NValueNumber<double, double, 0, 0>(NValueLink<double>(0.0), 0.0, 1.0)));
    v.push_back(std::make_unique<NValueScalePower<4>>(new NValueVolume(NValueLink<double>(1.0), 0.0, 4.0)));
    return v;
}

// The saved text of a value holds no infinity and no NaN: such a number would reach the audio
// thread through the parameter it feeds.
inline bool HoldsFiniteNumber(const NValue& value) { return std::isfinite(value.GetText().ToDouble()); }

}  // namespace FuzzValueKinds
