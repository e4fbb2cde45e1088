#include "plugin/modulation/modulators/NModulatorPitchDetectorFFT.h"

void NModulatorPitchDetectorFFT::Prepare(double sampleRate, double lowestHz, double highestHz) {
    detector.minFrequency = lowestHz;
    detector.maxFrequency = highestHz;
    detector.SetSampleRate(sampleRate);
}

void NModulatorPitchDetectorFFT::Configure(double threshold, double lowestHz, double highestHz, double stabilization,
                                           double speed) noexcept {
    detector.threshold = threshold;
    detector.minFrequency = lowestHz;
    detector.maxFrequency = highestHz;
    detector.stabilization = stabilization;
    detector.speed = speed;
    detector.UpdateStabilizationCount();
    detector.UpdateSmoothing();
}

void NModulatorPitchDetectorFFT::SetAccuracy(double figure) noexcept {
    // The frame size stays, so the set-up allocates nothing.
    detector.overlap = figure;
    detector.Setup();
}

double NModulatorPitchDetectorFFT::Analyse(const float* samples, int32_t count) noexcept {
    detector.AddSamples(samples, count);
    return detector.pitch;
}
