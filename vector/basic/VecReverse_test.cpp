// Reversal on every path, bit for bit against the reference loop, at every address and length.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vector/VecTestSupport.h"
#include "vector/basic/VecBasic.h"

namespace {

using vectest::GuardedBuffer;

// Distinct patterns, NaN payloads and negative zero among them.
template <class T>
std::vector<uint8_t> Elements(int32_t n) {
    std::vector<uint8_t> v(static_cast<size_t>(n) * sizeof(T));
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 37 + 11);
    if (sizeof(T) == 4 && n >= 3) {
        const uint32_t nan = 0x7FA00001u, negativeZero = 0x80000000u;
        std::memcpy(v.data(), &nan, 4);
        std::memcpy(v.data() + 8, &negativeZero, 4);
    }
    return v;
}

template <class T>
std::vector<uint8_t> Reversed(const std::vector<uint8_t>& v) {
    std::vector<uint8_t> r(v.size());
    const size_t n = v.size() / sizeof(T);
    for (size_t i = 0; i < n; ++i) std::memcpy(&r[(n - 1 - i) * sizeof(T)], &v[i * sizeof(T)], sizeof(T));
    return r;
}

class VecReverseTest : public vectest::PathTest {
protected:
    template <class T, class Copy, class InPlace>
    void Check(Copy copy, InPlace inPlace) {
        // The SIMD kernels take vectors at any byte address; the Generic path takes element-aligned ones.
        const size_t step = Path() == VecPathGeneric ? sizeof(T) : 1;
        for (size_t offset = 0; offset < 32; offset += step) {
            for (int32_t n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 18, 31, 32, 33, 63, 64, 65, 135, 136, 137, 300}) {
                const std::vector<uint8_t> values = Elements<T>(n), expected = Reversed<T>(values);
                std::vector<uint8_t> src(values);  // exactly n elements: a read past either end shows under ASan
                GuardedBuffer dst(src.size(), offset);
                copy(reinterpret_cast<const T*>(src.data()), dst.as<T>(), n);
                ASSERT_EQ(std::memcmp(dst.data(), expected.data(), expected.size()), 0)
                    << sizeof(T) << "-byte, " << n << " at " << offset;
                ASSERT_TRUE(dst.GuardsIntact()) << n << " at " << offset;
                // The end of the source at other alignments.
                for (size_t srcOffset : {0, 1, 2, 4, 8}) {
                    if (srcOffset % step != 0) continue;
                    GuardedBuffer placed(src.size(), srcOffset), out(src.size(), offset);
                    std::memcpy(placed.data(), values.data(), values.size());
                    copy(placed.as<T>(), out.as<T>(), n);
                    ASSERT_EQ(std::memcmp(out.data(), expected.data(), expected.size()), 0)
                        << sizeof(T) << "-byte, " << n << " from " << srcOffset << " to " << offset;
                    ASSERT_TRUE(out.GuardsIntact()) << n << " from " << srcOffset << " to " << offset;
                }
                GuardedBuffer place(src.size(), offset);
                std::memcpy(place.data(), values.data(), values.size());
                inPlace(place.as<T>(), n);
                ASSERT_EQ(std::memcmp(place.data(), expected.data(), expected.size()), 0)
                    << "in place, " << n << " at " << offset;
                ASSERT_TRUE(place.GuardsIntact()) << "in place, " << n << " at " << offset;
            }
        }
    }
};

TEST_P(VecReverseTest, Float) {
    Check<float>([](const float* s, float* d, int32_t n) { ASSERT_EQ(VecReverseF32(s, d, n), VecOk); },
                 [](float* v, int32_t n) { ASSERT_EQ(VecReverseInPlaceF32(v, n), VecOk); });
}

TEST_P(VecReverseTest, SixteenBit) {
    Check<int16_t>([](const int16_t* s, int16_t* d, int32_t n) { ASSERT_EQ(VecReverseS16(s, d, n), VecOk); },
                   [](int16_t* v, int32_t n) { ASSERT_EQ(VecReverseInPlaceS16(v, n), VecOk); });
}

TEST_P(VecReverseTest, EightBit) {
    Check<uint8_t>([](const uint8_t* s, uint8_t* d, int32_t n) { ASSERT_EQ(VecReverseU8(s, d, n), VecOk); },
                   [](uint8_t* v, int32_t n) { ASSERT_EQ(VecReverseInPlaceU8(v, n), VecOk); });
}

VEC_INSTANTIATE_PATHS(VecReverseTest);

}  // namespace
