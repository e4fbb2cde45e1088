#include "plugin/modulation/modulators/NAutoTuner.h"

#include <cmath>

namespace {
double Limit01(double v) noexcept { return v >= 0.0 ? (v <= 1.0 ? v : 1.0) : 0.0; }
}  // namespace

void NAutoTuner::Configure(double newSpeed, double newDepth, double sampleRate) noexcept {
    speed = newSpeed;
    depth = newDepth;
    const double rate = std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0;
    const double slowness = 1.0 - Limit01(newSpeed);
    samplesPerTimeConstant_ = 0.1 * slowness * slowness * rate;
}

double NAutoTuner::Process(double note, int32_t count) noexcept {
    if (!std::isfinite(note)) return tuned_;
    const double target = note + Limit01(depth) * (std::floor(note + 0.5) - note);
    if (!started_ || samplesPerTimeConstant_ < 1e-50) {
        tuned_ = target;
        started_ = true;
        return tuned_;
    }
    const double keep = std::exp(-static_cast<double>(count > 0 ? count : 0) / samplesPerTimeConstant_);
    tuned_ = target + (tuned_ - target) * keep;
    return tuned_;
}
