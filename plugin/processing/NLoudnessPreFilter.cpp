#include "plugin/processing/NLoudnessPreFilter.h"

#include <cmath>

namespace {

// A section from its type, frequency, Q and stored gain, with w0 given as the angular frequency over
// the rate, alpha as sin(w0) over twice the Q and the linear gain A.
void DesignSection(NAudioFilters::Biquad& s, int32_t type, double frequency, double q, double gainDb,
                   double angularFrequency, double sampleRate, double A) {
    s.type = type;
    s.frequency = frequency;
    s.q = q;
    s.gain = gainDb;
    s.sampleRate = sampleRate;
    const double w0 = angularFrequency / sampleRate;
    s.cosW0 = std::cos(w0);
    s.alpha = std::sin(w0) / (2.0 * q);
    s.ComputeCoefficients(A);
}

}  // namespace

void NLoudnessPreFilter::Setup(double sampleRate) {
    // 9434.20273873015 = 2 pi × 1501.5 and 239.07520093818323 = 2 pi × 38.05.
    DesignSection(sections[0], NAudioFilters::HighShelf, 1501.5, 0.7072, 4.0, 9434.20273873015, sampleRate,
                  std::pow(10.0, 0.1));
    DesignSection(sections[1], NAudioFilters::HighPass, 38.05, 0.5, 0.0, 239.07520093818323, sampleRate, 1.0);
    NAudioFilters::Biquad& highPass = sections[1];
    const double lift = std::pow(10.0, 0.00216);
    highPass.b0 *= lift;
    highPass.b1 *= lift;
    highPass.b2 *= lift;
}
