#include "plugin/modulation/modulators/NModulatorEnums.h"

namespace {

const char* const RangeModeNames[] = {"Up and down", "Full range", "Up only", "Down only", "Interval"};
const char* const FollowerModeNames[] = {"Linear", "Squared", "Logarithmic", "Direct"};
const char* const EnvelopeModeNames[] = {"MIDI", "Audio"};
const char* const LFOModeNames[] = {"Normal", "Envelope", "MIDI Envelope", "Random", "Pitch"};
const char* const MultiParameterModeNames[] = {"Normal", "Switch", "Trigger"};
const char* const MultiParameterValueModeNames[] = {"Percents", "By first parameter"};
const char* const NoteControllerModeNames[] = {"Linear", "Logarithmic",         "On/Off", "On/Off (all octaves)",
                                               "Switch", "Switch (all octaves)"};

}  // namespace

#define QD_DEFINE_ENUM_TRAITS(E, NAMES)                                                \
    static_assert(sizeof(NAMES) / sizeof(NAMES[0]) == NEnumTraits<E>::Count);          \
    static const NEnumNameTable E##Table(NAMES, NEnumTraits<E>::Count);                \
    NString NEnumTraits<E>::GetName(int32_t value) { return E##Table.GetName(value); } \
    int32_t NEnumTraits<E>::Parse(const NString& text) { return E##Table.Parse(text); }

QD_DEFINE_ENUM_TRAITS(NRangeMode, RangeModeNames)
QD_DEFINE_ENUM_TRAITS(NLFOFollowerMode, FollowerModeNames)
QD_DEFINE_ENUM_TRAITS(NLFOEnvelopeMode, EnvelopeModeNames)
QD_DEFINE_ENUM_TRAITS(NLFOMode, LFOModeNames)
QD_DEFINE_ENUM_TRAITS(NMultiParameterMode, MultiParameterModeNames)
QD_DEFINE_ENUM_TRAITS(NMultiParameterValueMode, MultiParameterValueModeNames)
QD_DEFINE_ENUM_TRAITS(NNoteControllerMode, NoteControllerModeNames)

namespace {

// The name indexes are built on first use: built at load instead, so that no settings load under the locks
// the blocks wait on builds one.
const bool EnumIndexesBuiltAtLoad =
    (NRangeModeTable.Find(NString()), NLFOFollowerModeTable.Find(NString()), NLFOEnvelopeModeTable.Find(NString()),
     NLFOModeTable.Find(NString()), NMultiParameterModeTable.Find(NString()),
     NMultiParameterValueModeTable.Find(NString()), NNoteControllerModeTable.Find(NString()), true);

}  // namespace
