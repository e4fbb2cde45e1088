#pragma once
// Text conversions of float parameter records (NParameterFormatter): given an
// empty text they return the text of the record's current value; given a typed
// text they store the number it reads as the current value, limited to the
// record's range, and return the empty text. A text that does not start with
// a finite number leaves the value as it was.

#include "core/text/NString.h"
#include "plugin/parameters/NParameterInfo.h"

// A ratio shown in percent (FormatPercentsText: 1 shows as "100.0%"); a typed number is taken x 0.01.
NString ConvertPercentText(NParameterInfo& record, const NString& text);
// Turns shown as an angle with its percentage (FormatDegreesText); a typed number of degrees is taken / 360.
// Also known as PhaseDegreesFormatter.
NString ConvertDegreesText(NParameterInfo& record, const NString& text);
// A value that is log10 of a frequency, shown as that frequency ("50.0 Hz", "12.5 kHz"); a typed
// frequency in Hz ("kHz" after the number: in kHz, as the text shows it) is stored as its log10,
// and only when it is above 0.
NString ConvertLogFrequencyText(NParameterInfo& record, const NString& text);
// Seconds shown by FormatTimeText; a typed number is milliseconds (x 0.001).
NString ConvertTimeText(NParameterInfo& record, const NString& text);
// Hz shown by FormatFrequencyText; only a typed number above 0 is taken, in kHz when "kHz" follows it.
NString ConvertFrequencyText(NParameterInfo& record, const NString& text);
// A panorama -1 (left) to 1 (right) shown by FormatPanText ("C", "50.0% L"); typed texts as
// ParsePanText reads them: those forms, or a signed percentage ("-50" is half left).
NString ConvertPanText(NParameterInfo& record, const NString& text);
// A linear gain shown in dB (FormatVolumeText); a typed number d of dB becomes 10^(d/20).
NString ConvertLevelText(NParameterInfo& record, const NString& text);
