// The input guard: non-finite samples become silence and huge ones the limit; every other sample gets
// exactly the denormal guard's addition.

#include "plugin/NInputGuard.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

TEST(NInputGuard, NonFiniteSamplesAreSilenceAndHugeOnesTheLimit) {
    constexpr float guard = 1e-15f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float most = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const struct {
        float in, out;
    } cases[] = {
        {nan, guard},
        {-nan, guard},
        {std::bit_cast<float>(0x7F800001u), guard},  // a signalling NaN
        {inf, guard},
        {-inf, guard},
        {most, InputLimit + guard},
        {-most, -InputLimit + guard},
        {2.0f * InputLimit, InputLimit + guard},
        {InputLimit, InputLimit + guard},
        {-InputLimit, -InputLimit + guard},
        {0.5f, 0.5f + guard},
        {-0.75f, -0.75f + guard},
        {0.0f, guard},
        {-0.0f, guard},
        {tiny, tiny + guard},
        {1e-20f, 1e-20f + guard},
    };
    // Every length up to a few SIMD widths, each case at every position: the vectorised body and
    // the remainder treat samples alike.
    for (int32_t n = 1; n <= 19; ++n) {
        for (const auto& c : cases) {
            for (int32_t at = 0; at < n; ++at) {
                std::vector<float> in(static_cast<size_t>(n), 0.25f), out(static_cast<size_t>(n));
                in[static_cast<size_t>(at)] = c.in;
                GuardInputSamples(in.data(), guard, out.data(), n);
                for (int32_t i = 0; i < n; ++i) {
                    const float expected = i == at ? c.out : 0.25f + guard;
                    ASSERT_EQ(std::bit_cast<uint32_t>(out[static_cast<size_t>(i)]), std::bit_cast<uint32_t>(expected))
                        << "input " << c.in << " at " << at << " of " << n << ", sample " << i;
                }
            }
        }
    }
    // In place.
    std::vector<float> samples = {nan, 0.5f, -inf};
    GuardInputSamples(samples.data(), 0.0f, samples.data(), 3);
    EXPECT_EQ(samples, (std::vector<float>{0.0f, 0.5f, 0.0f}));
}

}  // namespace
