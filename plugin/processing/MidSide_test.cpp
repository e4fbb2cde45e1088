#include "plugin/processing/MidSide.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(MidSide, SeparateAndInPlaceAgree) {
    const int32_t n = 11;  // not a multiple of four
    std::vector<float> left(n), right(n), mid(n), side(n);
    for (int32_t i = 0; i < n; ++i) {
        left[i] = 0.1f * i - 0.3f;
        right[i] = 0.5f - 0.07f * i * i;
    }
    left[0] = 1.0f;
    right[0] = 0.5f;
    EncodeMidSide(mid.data(), side.data(), left.data(), right.data(), n);
    EXPECT_EQ(mid[0], 0.75f);
    EXPECT_EQ(side[0], 0.25f);

    std::vector<float> l = left, r = right;
    EncodeMidSide(l.data(), r.data(), l.data(), r.data(), n);
    EXPECT_EQ(l, mid);
    EXPECT_EQ(r, side);

    DecodeMidSide(l.data(), r.data(), l.data(), r.data(), n);
    EXPECT_EQ(l[0], 1.0f);
    EXPECT_EQ(r[0], 0.5f);
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_NEAR(l[i], left[i], 1e-6) << i;
        EXPECT_NEAR(r[i], right[i], 1e-6) << i;
    }
}

TEST(MidSide, NoCountChangesNothing) {
    float a[2] = {1, 2}, b[2] = {3, 4};
    EncodeMidSide(a, b, a, b, 0);
    DecodeMidSide(a, b, a, b, -5);
    EXPECT_EQ(a[1], 2.0f);
    EXPECT_EQ(b[1], 4.0f);
}

// Where each routine writes its results, relative to its inputs.
enum class Placement { Separate, InPlace, InPlaceSwapped };

float Flushed(double x) {
    const float f = static_cast<float>(x);
    return std::fabs(f) < FLT_MIN ? std::copysign(0.0f, f) : f;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Inputs: a spread of ordinary samples with the awkward pairs mixed in
// (overflowing sums, results in the denormal range, signed zeros).
void FillInputs(std::vector<float>& a, std::vector<float>& b) {
    static const float special[][2] = {
        {1.0f, 0.5f},     {FLT_MAX, FLT_MAX},         {FLT_MAX, -FLT_MAX},   {1.5f * FLT_MIN, FLT_MIN},
        {FLT_MIN, 0.0f},  {FLT_MIN / 4, FLT_MIN / 8}, {0.0f, -0.0f},         {-0.0f, -0.0f},
        {1e-15f, 1e-15f}, {3.0e38f, -1.0f},           {-2.5e-38f, 2.4e-38f}, {0.1f, 0.1f}};
    uint32_t seed = 12345;
    for (size_t i = 0; i < a.size(); ++i) {
        if (i % 3 == 1) {
            const auto& pair = special[(i / 3) % (sizeof special / sizeof special[0])];
            a[i] = pair[0];
            b[i] = pair[1];
            continue;
        }
        seed = seed * 1664525u + 1013904223u;
        a[i] = static_cast<float>(static_cast<int32_t>(seed) / 2147483648.0);
        seed = seed * 1664525u + 1013904223u;
        b[i] = static_cast<float>(static_cast<int32_t>(seed) / 2147483648.0) * 0.25f;
    }
}

// Every count, start alignment and placement against a double-precision
// reference, bit for bit; the elements around the range stay untouched.
TEST(MidSide, MatchesDoubleReference) {
    const int32_t counts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 31, 64};
    const int32_t offsets[] = {0, 1, 3};  // in floats: unaligned starts
    const Placement placements[] = {Placement::Separate, Placement::InPlace, Placement::InPlaceSwapped};
    const float guard = -7.0f;
    const int32_t pad = 4;
    for (int32_t count : counts) {
        for (int32_t offset : offsets) {
            for (Placement placement : placements) {
                for (bool encode : {true, false}) {
                    SCOPED_TRACE(testing::Message() << "count " << count << " offset " << offset << " placement "
                                                    << static_cast<int>(placement) << (encode ? " encode" : " decode"));
                    const size_t size = static_cast<size_t>(offset + count + pad);
                    std::vector<float> a(size, guard), b(size, guard), c(size, guard), d(size, guard);
                    std::vector<float> inA(static_cast<size_t>(count)), inB(static_cast<size_t>(count));
                    FillInputs(inA, inB);
                    std::copy(inA.begin(), inA.end(), a.begin() + offset);
                    std::copy(inB.begin(), inB.end(), b.begin() + offset);

                    float* first = c.data() + offset;
                    float* second = d.data() + offset;
                    if (placement == Placement::InPlace) {
                        first = a.data() + offset;
                        second = b.data() + offset;
                    } else if (placement == Placement::InPlaceSwapped) {
                        first = b.data() + offset;
                        second = a.data() + offset;
                    }
                    if (encode)
                        EncodeMidSide(first, second, a.data() + offset, b.data() + offset, count);
                    else
                        DecodeMidSide(first, second, a.data() + offset, b.data() + offset, count);

                    for (int32_t i = 0; i < count; ++i) {
                        const double x = inA[static_cast<size_t>(i)];
                        const double y = inB[static_cast<size_t>(i)];
                        const float sum = Flushed(encode ? (x + y) / 2 : x + y);
                        const float difference = Flushed(encode ? (x - y) / 2 : x - y);
                        ASSERT_TRUE(SameBits(first[i], sum)) << i << ": " << first[i] << " vs " << sum;
                        ASSERT_TRUE(SameBits(second[i], difference)) << i << ": " << second[i] << " vs " << difference;
                        ASSERT_FALSE(first[i] != 0.0f && std::fabs(first[i]) < FLT_MIN) << i;
                        ASSERT_FALSE(second[i] != 0.0f && std::fabs(second[i]) < FLT_MIN) << i;
                        if (encode) {
                            ASSERT_TRUE(std::isfinite(first[i])) << i;
                            ASSERT_TRUE(std::isfinite(second[i])) << i;
                        }
                    }
                    for (const std::vector<float>* buffer : {&a, &b, &c, &d}) {
                        for (int32_t i = 0; i < offset; ++i) ASSERT_EQ((*buffer)[static_cast<size_t>(i)], guard);
                        for (size_t i = static_cast<size_t>(offset + count); i < size; ++i)
                            ASSERT_EQ((*buffer)[i], guard);
                    }
                    if (placement == Placement::Separate) {
                        ASSERT_TRUE(std::equal(inA.begin(), inA.end(), a.begin() + offset));
                        ASSERT_TRUE(std::equal(inB.begin(), inB.end(), b.begin() + offset));
                    }
                }
            }
        }
    }
}

}  // namespace
