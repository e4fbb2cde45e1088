#include "audio/files/NAudioSample.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "audio/files/AudioTestSupport.h"
#include "audio/files/NAudioConvert.h"
#include "core/containers/NContainersTestSupport.h"

using audio_test::ExpectFailure;

namespace {

uint32_t SampleBits(float v) { return std::bit_cast<uint32_t>(v); }

// One sample value of each depth through ConvertFromInterleaved, against the value the rule gives,
// written out as the nearest float of a decimal constant.
struct ConversionCase {
    int32_t bits;
    bool isFloat;
    int32_t channels;
    std::vector<uint8_t> sample;  // one sample, little-endian
    double expected;              // exact value of the rule, rounded to float for the check
};

TEST(NAudioSampleConversion, EachDepthFollowsItsRuleIncludingTheExtremes) {
    const double inv127 = static_cast<double>(1.0f / 127.0f);
    const double inv32767 = static_cast<double>(1.0f / 32767.0f);
    const double inv8388607 = static_cast<double>(1.0f / 8388607.0f);
    const double mono32 = static_cast<double>(std::bit_cast<float>(0x30000001u));
    const ConversionCase cases[] = {
        // 8 bits: unsigned, offset 127 (not 128), so 127 is silence and 0 is exactly -1.
        {8, false, 1, {127}, 0.0},
        {8, false, 1, {0}, -1.0},
        {8, false, 1, {255}, 128 * inv127},
        {8, false, 1, {128}, inv127},
        // 16 bits: -32768 lies below -1 (no clipping).
        {16, false, 1, {0x00, 0x80}, -32768 * inv32767},
        {16, false, 1, {0xFF, 0x7F}, 1.0},
        {16, false, 1, {0x01, 0x00}, inv32767},
        {16, false, 2, {0x00, 0x80}, -32768 * inv32767},
        // 24 bits: sign extension from bit 23.
        {24, false, 1, {0x00, 0x00, 0x80}, -8388608 * inv8388607},
        {24, false, 1, {0xFF, 0xFF, 0x7F}, 1.0},
        {24, false, 1, {0xFF, 0xFF, 0xFF}, -inv8388607},
        // 32-bit integers, one channel: the float product with 0x30000001.
        {32,
         false,
         1,
         {0xFF, 0xFF, 0xFF, 0x7F},
         static_cast<double>(2147483648.0f * std::bit_cast<float>(0x30000001u))},
        {32, false, 1, {0x00, 0x00, 0x00, 0x80}, -2147483648.0 * mono32},
        // Several channels: the product with 1/2147483520 in double, rounded once.
        {32, false, 2, {0xFF, 0xFF, 0xFF, 0x7F}, 2147483647.0 * 4.656613150633165e-10},
        {32, false, 3, {0x01, 0x00, 0x00, 0x00}, 4.656613150633165e-10},
        // Channels four at a time and the rest one by one.
        {8, false, 5, {0}, -1.0},
        {24, false, 6, {0xFF, 0xFF, 0xFF}, -inv8388607},
        {32, false, 8, {0x01, 0x00, 0x00, 0x00}, 4.656613150633165e-10},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.channels << " channels, first byte "
                                        << int(c.sample[0]));
        std::vector<uint8_t> data;
        for (int32_t ch = 0; ch < c.channels; ++ch) data.insert(data.end(), c.sample.begin(), c.sample.end());
        NAudioSample clip;
        clip.ConvertFromInterleaved(data.data(), static_cast<int32_t>(data.size()), c.bits, c.channels, c.isFloat);
        ASSERT_EQ(clip.length, 1);
        ASSERT_EQ(clip.channelCount, c.channels);
        for (int32_t ch = 0; ch < c.channels; ++ch) {
            EXPECT_EQ(SampleBits(clip.channelData[ch][0]), SampleBits(static_cast<float>(c.expected)));
        }
    }
}

TEST(NAudioSampleConversion, ThirtyTwoBitIntegersAgreeAcrossChannelCountsUpToRounding) {
    // The one-channel path scales in float with 0x30000001, the others in double: the results may
    // differ by one rounding step, never more.
    const int32_t values[] = {2147483647, -2147483647 - 1, 1, -1, 123456789, -987654321, 65536};
    for (int32_t v : values) {
        uint8_t bytes[12];
        for (int i = 0; i < 3; ++i) std::memcpy(bytes + 4 * i, &v, 4);
        NAudioSample mono, stereo, three;
        mono.ConvertFromInterleaved(bytes, 4, 32, 1, false);
        stereo.ConvertFromInterleaved(bytes, 8, 32, 2, false);
        three.ConvertFromInterleaved(bytes, 12, 32, 3, false);
        const float a = mono.channelData[0][0];
        EXPECT_EQ(SampleBits(stereo.channelData[1][0]), SampleBits(three.channelData[2][0]));
        EXPECT_LE(std::fabs(a - stereo.channelData[0][0]), std::fabs(a) * 1.2e-7f) << v;
    }
}

TEST(NAudioSampleConversion, FloatsAreCopiedBitForBitOnEveryPath) {
    const uint32_t patterns[] = {0x7FC00001u, 0xFFFFFFFFu, 0x7F800000u, 0xFF800000u, 0x80000000u,
                                 0x00000001u, 0x3F800000u, 0x7F7FFFFFu, 0x7FA00000u /* signalling NaN */};
    const int32_t n = static_cast<int32_t>(std::size(patterns));
    for (int32_t channels : {1, 2, 3}) {
        std::vector<uint32_t> data;
        for (int32_t f = 0; f < n; ++f)
            for (int32_t c = 0; c < channels; ++c) data.push_back(patterns[(f + c) % n]);
        NAudioSample clip;
        clip.ConvertFromInterleaved(reinterpret_cast<const uint8_t*>(data.data()),
                                    static_cast<int32_t>(data.size() * 4), 32, channels, true);
        ASSERT_EQ(clip.length, n);
        for (int32_t f = 0; f < n; ++f)
            for (int32_t c = 0; c < channels; ++c)
                EXPECT_EQ(SampleBits(clip.channelData[c][f]), patterns[(f + c) % n])
                    << channels << " channels, frame " << f;
    }
}

TEST(NAudioSampleConversion, BlockPathsEqualTheSampleRuleForLongBlocks) {
    // Mono 16- and 32-bit data take the vector library; the loop over frames must give the same.
    std::vector<uint8_t> data(4 * 1001 + 2);
    uint32_t x = 1;
    for (auto& b : data) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    for (int32_t bits : {16, 32}) {
        NAudioSample clip;
        clip.ConvertFromInterleaved(data.data(), static_cast<int32_t>(data.size()), bits, 1, false);
        const int32_t width = bits / 8;
        ASSERT_EQ(clip.length, static_cast<int32_t>(data.size()) / width);
        for (int32_t i = 0; i < clip.length; ++i) {
            float expected;
            if (bits == 16) {
                int16_t s;
                std::memcpy(&s, &data[2 * i], 2);
                expected = static_cast<float>(s) * (1.0f / 32767.0f);
            } else {
                int32_t s;
                std::memcpy(&s, &data[4 * i], 4);
                expected = static_cast<float>(s) * std::bit_cast<float>(0x30000001u);
            }
            ASSERT_EQ(SampleBits(clip.channelData[0][i]), SampleBits(expected)) << bits << " bits, sample " << i;
        }
    }
}

TEST(NAudioSampleConversion, IncompleteFramesAreDroppedAndGuardsStayZero) {
    const uint8_t data[7] = {1, 0, 2, 0, 3, 0, 4};  // one 16-bit stereo frame and three stray bytes
    NAudioSample clip;
    clip.ConvertFromInterleaved(data, 7, 16, 2, false);
    EXPECT_EQ(clip.length, 1);
    NAudioSample empty;
    empty.ConvertFromInterleaved(data, 3, 16, 2, false);
    EXPECT_EQ(empty.length, 0);
    EXPECT_EQ(empty.channelCount, 2);
    for (int32_t c = 0; c < 2; ++c) {
        ASSERT_NE(empty.channelData[c], nullptr);
        EXPECT_EQ(empty.channelData[c][-1], 0.0f);
        EXPECT_EQ(empty.channelData[c][0], 0.0f);
        EXPECT_EQ(clip.channelData[c][-1], 0.0f);
        EXPECT_EQ(clip.channelData[c][1], 0.0f);
    }
}

TEST(NAudioSampleConversion, RefusesDepthsAndChannelCountsItCannotHoldWithoutChangingTheClip) {
    const uint8_t data[64] = {};
    NAudioSample clip;
    clip.ConvertFromInterleaved(data, 8, 16, 2, false);
    const float* before = clip.channelData[0];
    for (int32_t bits : {0, 12, 20, 64}) {
        ExpectFailure([&] { clip.ConvertFromInterleaved(data, 64, bits, 1, false); }, "Invalid source bitrate.", 0);
        EXPECT_EQ(clip.channelData[0], before);
        EXPECT_EQ(clip.length, 2);
    }
    for (int32_t channels : {0, -1, 9, 1000}) {
        ExpectFailure([&] { clip.ConvertFromInterleaved(data, 64, 16, channels, false); }, "Invalid channel count.", 0);
    }
    // Counts whose frame size overflows 32 bits (4 x 2^30 wraps to a zero divisor).
    for (int32_t channels : {0x40000000, 0x7FFFFFFF}) {
        ExpectFailure([&] { clip.ConvertFromInterleaved(data, 64, 32, channels, false); }, "Invalid channel count.", 0);
    }
}

TEST(NAudioSampleConversion, SwapSampleBytesReversesWholeSamplesOnly) {
    struct Case {
        int32_t bytesPerSample;
        int32_t byteCount;
        std::vector<uint8_t> expected;  // of the block 0, 1, ..., 8 after the swap
    };
    const Case cases[] = {
        {2, 7, {1, 0, 3, 2, 5, 4, 6, 7, 8}},  // three pairs; the odd byte and the bytes past the count stay
        {3, 7, {2, 1, 0, 5, 4, 3, 6, 7, 8}},  // the group at 6 is not held whole: untouched
        {3, 9, {2, 1, 0, 5, 4, 3, 8, 7, 6}},  {4, 9, {3, 2, 1, 0, 7, 6, 5, 4, 8}},
        {1, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},  // other sizes change nothing
        {5, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},  {2, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {2, -4, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        NAudioSample::SwapSampleBytes(block.data(), c.byteCount, c.bytesPerSample);
        EXPECT_EQ(block, c.expected) << c.bytesPerSample << " bytes per sample, " << c.byteCount << " bytes";
    }
}

TEST(NAudioSampleAllocation, CachedObjectsAreReleasedWithTheClip) {
    int live = 0;
    int notOwnedLive = 0;
    NContainersTestSupport::Counted notOwned(&notOwnedLive);
    {
        NAudioSample clip;
        EXPECT_EQ(clip.cachedObjects.UsedCount(), 0);
        clip.name = NString("loop");
        clip.AllocateChannels(2, 16);
        EXPECT_TRUE(clip.cachedObjects.Attach(NSystemDataKey('W', 'F', 'R', 'M'),
                                              new NContainersTestSupport::Counted(&live), true));
        EXPECT_TRUE(clip.cachedObjects.Attach(NSystemDataKey('P', 'E', 'A', 'K'), &notOwned, false));
        EXPECT_EQ(live, 1);
    }
    EXPECT_EQ(live, 0) << "an owned object dies with the clip";
    EXPECT_EQ(notOwnedLive, 1) << "a borrowed one stays its owner's";
}

TEST(NAudioSampleAllocation, SameShapeKeepsSamplesOtherShapesReallocate) {
    NAudioSample clip;
    EXPECT_EQ(clip.sampleRate, 44100);
    EXPECT_EQ(clip.channelCount, 1);
    EXPECT_EQ(clip.bitsPerSample, 16);
    EXPECT_TRUE(clip.isFloatSource);
    clip.AllocateChannels(3, 5);
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(clip.channelData[c], clip.channelBlocks[c] + 1);
        EXPECT_EQ(clip.channelData[c][-1], 0.0f);
        EXPECT_EQ(clip.channelData[c][5], 0.0f);
        for (int32_t i = 0; i < 5; ++i) clip.channelData[c][i] = 1.0f + c;
    }
    EXPECT_EQ(clip.channelData[3], nullptr);
    clip.AllocateChannels(3, 5);
    EXPECT_EQ(clip.channelData[2][4], 3.0f);
    clip.AllocateWithRate(3, 44100, 5, false);
    EXPECT_EQ(clip.channelData[2][4], 3.0f);
    clip.AllocateWithRate(3, 44100, 5, true);
    EXPECT_EQ(clip.channelData[2][4], 0.0f);
    clip.AllocateWithRate(2, 96000, 7, false);
    EXPECT_EQ(clip.sampleRate, 96000);
    EXPECT_EQ(clip.length, 7);
    EXPECT_EQ(clip.channelData[2], nullptr);
    clip.FreeChannels();
    EXPECT_EQ(clip.length, 0);
    EXPECT_EQ(clip.channelCount, 2);
    EXPECT_EQ(clip.channelData[0], nullptr);
    ExpectFailure([&] { clip.AllocateChannels(9, 1); }, "Invalid channel count.", 0);
    ExpectFailure([&] { clip.AllocateChannels(1, -1); }, "Invalid channel count.", 0);
}

TEST(NAudioSampleAllocation, LengthsAProcessCannotAddressAreOutOfMemory) {
    // Only a 32-bit process has lengths whose block size does not fit its address space.
    if (sizeof(size_t) > 4) GTEST_SKIP() << "every int32 length is addressable in a 64-bit process";
    for (int32_t frames : {0x3FFFFFFF, 0x7FFFFFFF}) {
        NAudioSample clip;
        clip.AllocateChannels(1, 4);
        ExpectFailure([&] { clip.AllocateChannels(2, frames); }, "Out of memory.", NException::General);
        EXPECT_EQ(clip.channelData[0], nullptr);
        EXPECT_EQ(clip.length, 0);
    }
}

TEST(NAudioSample, DeinterleavesPairsOfWords) {
    // Five whole pairs: a group of four and one more; the odd last word is left.
    const float source[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    float a[6] = {-1, -1, -1, -1, -1, -1}, b[6] = {-1, -1, -1, -1, -1, -1};
    NAudioSample::DeinterleavePairs(a, b, source, 11);
    EXPECT_EQ(std::vector<float>(a, a + 6), (std::vector<float>{1, 3, 5, 7, 9, -1}));
    EXPECT_EQ(std::vector<float>(b, b + 6), (std::vector<float>{2, 4, 6, 8, 10, -1}));
}

TEST(NAudioConvert, ExtendedFloatsAndRatesRoundHalvesUp) {
    struct Case {
        uint8_t bytes[10];
        double value;
        bool rateOk;
        int32_t rate;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100.0, true, 44100},
        {{0x40, 0x0D, 0xAC, 0x45, 0, 0, 0, 0, 0, 0}, 22050.5, true, 22051},
        {{0x40, 0x0D, 0xAC, 0x44, 0xE0, 0, 0, 0, 0, 0}, 22050.4375, true, 22050},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0, true, 0},
        {{0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 1.0, true, 1},
        {{0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, -44100.0, true, -44100},
        // The low word adds its share: 44100 + 2^31 x 2^-32.
        {{0x40, 0x1E, 0, 0, 0xAC, 0x44, 0x80, 0, 0, 0}, 44100.5, true, 44101},
        {{0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, inf, false, 0},
        {{0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, -inf, false, 0},
        {{0x40, 0x1E, 0x80, 0, 0, 0, 0, 0, 0, 0}, 2147483648.0, false, 0},
    };
    for (const Case& c : cases) {
        const double value = DecodeExtendedFloat80(c.bytes);
        EXPECT_EQ(value, c.value) << c.value;
        int32_t rate = -7;
        EXPECT_EQ(RoundSampleRate(value, rate), c.rateOk) << c.value;
        EXPECT_EQ(rate, c.rateOk ? c.rate : -7) << c.value;
    }
    int32_t rate = 3;
    EXPECT_FALSE(RoundSampleRate(std::nan(""), rate));
}

}  // namespace
