#pragma once
// Services the setup program's build of the class library carries beside the plug-in's: the processor
// feature flags, the float routines that take the hand-written SSE routine when the processor has SSE and
// a plain loop otherwise, and the date and time texts the update manager shows.
//
// The float routines are thin: the SSE kernels are the vector library's (vector/sse/VecSseRoutines.h), the
// copy and the conversions its dispatched operations. Counts below 1 change nothing. The plain loops take
// four elements per step, then the rest one by one, with the SSE routines' formula, so both paths give
// the same floats.

#include <cstdint>

#include "core/text/NString.h"
#include "core/time/NDateTime.h"
#include "vector/windows/NSignalWindow.h"

// Reads CPUID leaf 1 into the six flags of vector/sse/VecSseRoutines.h (CpuHasSse ... CpuHasSse42).
void DetectProcessorFeatures();

// data[i] *= factor.
void DispatchScaleFloatsInPlace(float* data, int32_t count, float factor);
// destination[i] = factor * source[i].
void DispatchScaleFloats(float* destination, const float* source, int32_t count, float factor);
// destination[i] += factor * source[i].
void DispatchAddScaledFloats(float* destination, const float* source, int32_t count, float factor);
// The two-input mix, DispatchMixScaledFloats, is the signal windows' (vector/windows/NSignalWindow.h), with
// their order of arguments (output, first, second, count, first gain, second gain): the vector library owns
// the routine, and the signal generator calls it in that order.
// The vector library's copy; the arrays must not overlap.
void CopyFloats(float* destination, const float* source, int32_t count);
// destination[i] = float(source[i]), then multiplied by factor.
void ConvertS16ToFloatsScaled(const int16_t* source, float* destination, int32_t count, float factor);
void ConvertS32ToFloatsScaled(const int32_t* source, float* destination, int32_t count, float factor);

// Day.month.year without leading zeros: "3.12.2012".
NString FormatDate(const NDate& date);
// Hour without a leading zero, minutes and seconds with two digits: "9:05:07".
NString FormatTime(int32_t hour, int32_t minute, int32_t second);
// FormatDate, one space, FormatTime: "3.12.2012 17:43:07".
NString FormatDateTimeText(const NDateTime& value);
