#pragma once
// The two-stage loudness pre-filter: a high shelf of +4 dB at 1501.5 Hz (the head's acoustic effect)
// followed by a high-pass at 38.05 Hz, the weighting that loudness measurement applies before it
// takes the mean power. Plain data like the sections it holds.

#include "audio/filters/NAudioFilters.h"

struct NLoudnessPreFilter {
    NAudioFilters::Biquad sections[2];

    // Designs both sections for sampleRate (above 0): the shelf with Q 0.7072 and a linear gain of
    // 10^0.1, the high-pass with Q 0.5, whose feed-forward coefficients are raised by 10^0.00216.
    void Setup(double sampleRate);
};
