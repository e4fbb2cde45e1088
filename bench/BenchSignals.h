#pragma once
// Test signals of the audio benchmarks.

#include <random>
#include <vector>

// n samples of uniform white noise in -scale .. scale, the same for the same seed.
inline std::vector<float> BenchNoise(size_t n, unsigned seed, float scale = 1.0f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-scale, scale);
    std::vector<float> v(n);
    for (auto& x : v) x = u(rng);
    return v;
}
