#pragma once
// The modulators' pitch detector over the FFT pitch detector of the
// analysis layer.

#include "audio/analysis/NPitchDetectorFFT.h"
#include "plugin/modulation/modulators/NLFO.h"

class NModulatorPitchDetectorFFT final : public NModulatorPitchDetector {
public:
    void Prepare(double sampleRate, double lowestHz, double highestHz) override;
    void Configure(double threshold, double lowestHz, double highestHz, double stabilization,
                   double speed) noexcept override;
    void SetAccuracy(double figure) noexcept override;
    double Analyse(const float* samples, int32_t count) noexcept override;

    NPitchDetectorFFT detector;
};
