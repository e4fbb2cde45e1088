#pragma once
// The two steps of the level follower's attack and release: a value moved toward (factor below 1) or
// away from (above 1) a pivot, on a linear or on a logarithmic scale. Applied once per sample with
// the target level as pivot and the smoothing coefficient as factor, the value approaches the target
// exponentially.

#include <cmath>

// value = (value - pivot) * factor + pivot.
inline void ScaleValueAroundPivot(double& value, double pivot, double factor) noexcept {
    value = (value - pivot) * factor + pivot;
}

// value = pivot^(1 - factor) * value^factor, computed as exp(ln(pivot) (1 - factor) + ln(value)
// factor): both must be positive.
inline void ScaleValueAroundPivotLogarithmic(double& value, double pivot, double factor) noexcept {
    value = std::exp(std::log(pivot) * (1.0 - factor) + std::log(value) * factor);
}
