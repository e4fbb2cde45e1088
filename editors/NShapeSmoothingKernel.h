#pragma once
// NShapeSmoothingKernel: a normalised Gaussian smoothing kernel and the circular
// convolution of one cycle with it.
// Named apart from the vector library's NGaussianKernel (signal windows),
// which links into the same binaries: one of the two is to give way to the other.

#include <cstdint>
#include <vector>

class NShapeSmoothingKernel {
public:
    // Half-width in whole points (ceil of the radius).
    int32_t radius = 0;
    // 2 radius + 1 taps, symmetric, summing to 1 (within float rounding).
    std::vector<float> taps;
    // 1 + 2 x the sum of the side taps before normalising.
    double weight = 1.0;

    // A single tap of 1: no smoothing.
    NShapeSmoothingKernel() : taps(1, 1.0f) {}
    // Rebuilds the taps for the radius r unless r equals the stored half-width:
    // tap radius +- d = exp(-(2 d / r)^2), then all divided by their sum. A radius
    // that is not positive (or not finite) gives the single tap 1.
    void SetRadius(double r);
    // dst[i] = sum over d = -radius..radius of tap[radius + d] src[(i + d) mod count];
    // dst may be src. Grows the kernel's padded buffer when needed.
    void Convolve(float* dst, const float* src, int32_t count);

private:
    std::vector<float> padded_;
};
