#include "plugin/modulation/modulators/NModulatorEnums.h"

#include <gtest/gtest.h>

namespace {

TEST(NModulatorEnums, Parse) {
    struct Case {
        int32_t (*parse)(const NString&);
        const char* text;
        int32_t value;
    } cases[] = {
        {NEnumTraits<NRangeMode>::Parse, "FULL RANGE", 1},
        {NEnumTraits<NRangeMode>::Parse, "", 0},
        {NEnumTraits<NRangeMode>::Parse, "Fullrange", 0},
        {NEnumTraits<NRangeMode>::Parse, "interval", 4},
        {NEnumTraits<NNoteControllerMode>::Parse, "Switch (ALL octaves)", 5},
        {NEnumTraits<NNoteControllerMode>::Parse, "On/Off", 2},
        {NEnumTraits<NNoteControllerMode>::Parse, "Logarithmic", 1},
        {NEnumTraits<NLFOFollowerMode>::Parse, "Logarithmic", 2},  // shared literal, own parser
        {NEnumTraits<NLFOEnvelopeMode>::Parse, "audio", 1},
        {NEnumTraits<NLFOMode>::Parse, "midi envelope", 2},
        {NEnumTraits<NLFOMode>::Parse, "Envelope", 1},
        {NEnumTraits<NMultiParameterMode>::Parse, "Trigger", 2},
        {NEnumTraits<NMultiParameterMode>::Parse, "Random", 0},
        {NEnumTraits<NMultiParameterValueMode>::Parse, "by first parameter", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.parse(NString::CopyText(c.text)), c.value) << c.text;
}

// Every name of every table parses back to its own value.
template <class E>
void ExpectRoundTrip() {
    for (int32_t v = 0; v < NEnumTraits<E>::Count; ++v) EXPECT_EQ(NEnumTraits<E>::Parse(NEnumTraits<E>::GetName(v)), v);
    EXPECT_TRUE(NEnumTraits<E>::GetName(NEnumTraits<E>::Count).IsEmpty());
}

TEST(NModulatorEnums, NamesRoundTrip) {
    ExpectRoundTrip<NRangeMode>();
    ExpectRoundTrip<NLFOFollowerMode>();
    ExpectRoundTrip<NLFOEnvelopeMode>();
    ExpectRoundTrip<NLFOMode>();
    ExpectRoundTrip<NMultiParameterMode>();
    ExpectRoundTrip<NMultiParameterValueMode>();
    ExpectRoundTrip<NNoteControllerMode>();
}

TEST(NModulatorEnums, DisplayAtPosition) {
    NValueEnum<NRangeMode> range;
    EXPECT_TRUE(range.GetDisplayTextAt(0.5) == NString("Up only"));
    EXPECT_TRUE(range.GetDisplayTextAt(0.125) == NString("Full range"));
    EXPECT_TRUE(range.GetDisplayTextAt(0.875) == NString("Interval"));
    NValueEnum<NLFOEnvelopeMode> envelope;
    EXPECT_TRUE(envelope.GetDisplayTextAt(0.5) == NString("Audio"));
    NValueEnum<NLFOFollowerMode> follower;
    EXPECT_TRUE(follower.ItemText(3) == NString("Direct"));
}

}  // namespace
