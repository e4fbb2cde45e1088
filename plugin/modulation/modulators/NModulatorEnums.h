#pragma once
// The mode enumerations of the modulators, multiparameters and note
// controllers with their name tables. The names are both the texts stored in
// settings documents and presets and the captions of the editors' choices.
// NEnumTraits<E> gives NValueEnum<E> its names; parsing ignores ASCII case
// and accents, and an empty or unknown name reads as 0. They stand at
// namespace scope rather than inside the effect adapter that uses them: the
// modulation library lies below the effect library.

#include <cstdint>

#include "core/text/NString.h"
#include "values/NValueEnum.h"

// How a source value in -1..1 is placed into a target's normalised range.
// Also known as NAudioEffectPluginToAudioPluginAdapter::NRangeMode.
enum NRangeMode : int32_t { UpAndDown, FullRange, UpOnly, DownOnly, Interval, RangeModeCount };
// The level curve of a modulator's envelope follower.
enum NLFOFollowerMode : int32_t {
    FollowerLinear,
    FollowerSquared,
    FollowerLogarithmic,
    FollowerDirect,
    FollowerModeCount
};
// What triggers a modulator's triggered envelope.
enum NLFOEnvelopeMode : int32_t { EnvelopeMIDI, EnvelopeAudio, EnvelopeModeCount };
// The source of a modulator's output.
enum NLFOMode : int32_t { LFONormal, LFOEnvelope, LFOMIDIEnvelope, LFORandom, LFOPitch, LFOModeCount };
enum NMultiParameterMode : int32_t { MultiNormal, MultiSwitch, MultiTrigger, MultiParameterModeCount };
enum NMultiParameterValueMode : int32_t { ValuePercents, ValueByFirstParameter, MultiParameterValueModeCount };
enum NNoteControllerMode : int32_t {
    NoteLinear,
    NoteLogarithmic,
    NoteOnOff,
    NoteOnOffAllOctaves,
    NoteSwitch,
    NoteSwitchAllOctaves,
    NoteControllerModeCount
};

#define QD_DECLARE_ENUM_TRAITS(E, N)                  \
    template <>                                       \
    struct NEnumTraits<E> {                           \
        static constexpr int32_t Count = N;           \
        /* A static text; empty outside the table. */ \
        static NString GetName(int32_t value);        \
        static int32_t Parse(const NString& text);    \
    };

QD_DECLARE_ENUM_TRAITS(NRangeMode, RangeModeCount)
QD_DECLARE_ENUM_TRAITS(NLFOFollowerMode, FollowerModeCount)
QD_DECLARE_ENUM_TRAITS(NLFOEnvelopeMode, EnvelopeModeCount)
QD_DECLARE_ENUM_TRAITS(NLFOMode, LFOModeCount)
QD_DECLARE_ENUM_TRAITS(NMultiParameterMode, MultiParameterModeCount)
QD_DECLARE_ENUM_TRAITS(NMultiParameterValueMode, MultiParameterValueModeCount)
QD_DECLARE_ENUM_TRAITS(NNoteControllerMode, NoteControllerModeCount)

#undef QD_DECLARE_ENUM_TRAITS
