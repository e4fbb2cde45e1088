#pragma once
// The one mapping from a control source onto a parameter: a source position
// x in -1..1 becomes a normalised parameter value, laid around Value by the
// range mode (NRangeMode). Pure, lock-free and allocation-free: the audio
// thread calls it for every modulator, multiparameter and MIDI controller.

#include <cstdint>

// Mode 0 "Up and down": Value +- Range/2, squeezed to stay in 0..1; 1 "Full
// range": half-width Range/2 with the centre moved into [Range/2, 1 - Range/2];
// 2 "Up only" and 3 "Down only": from Value by at most Range, cut at 1 or 0;
// 4 "Interval": Value at x = -1 to maxValue at x = +1; any other mode: Value.
// invert mirrors x. Neither x nor the result is clamped.
double ApplyRangeMode(double x, const double* value, const double* maxValue, const double* range, int32_t mode,
                      int32_t invert) noexcept;
