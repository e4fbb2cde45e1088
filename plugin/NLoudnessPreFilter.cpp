#include "plugin/NLoudnessPreFilter.h"

#include <cmath>

void NLoudnessPreFilter::Setup(double sampleRate) {
    NAudioFilters::Biquad& shelf = sections[0];
    shelf.type = NAudioFilters::HighShelf;
    shelf.frequency = 1501.5;
    shelf.q = 0.7072;
    shelf.gain = 4.0;
    shelf.sampleRate = sampleRate;
    const double w0 = 9434.20273873015 / sampleRate;  // 2 pi × 1501.5 / rate
    shelf.cosW0 = std::cos(w0);
    shelf.alpha = std::sin(w0) / 1.4144;
    shelf.ComputeCoefficients(std::pow(10.0, 0.1));

    NAudioFilters::Biquad& highPass = sections[1];
    highPass.type = NAudioFilters::HighPass;
    highPass.frequency = 38.05;
    highPass.q = 0.5;
    highPass.gain = 0.0;
    highPass.sampleRate = sampleRate;
    const double w1 = 239.07520093818323 / sampleRate;  // 2 pi × 38.05 / rate
    highPass.cosW0 = std::cos(w1);
    highPass.alpha = std::sin(w1);
    highPass.ComputeCoefficients(1.0);
    const double lift = std::pow(10.0, 0.00216);
    highPass.b0 *= lift;
    highPass.b1 *= lift;
    highPass.b2 *= lift;
}
