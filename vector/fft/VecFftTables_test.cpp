#include "vector/fft/VecFftTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "vector/VecTestSupport.h"
#include "vector/fft/VecFftKernels.h"
#include "vector/fft/VecFftTest.h"

namespace {

using vectest::Bits;

// Room for any table of these tests, 32-byte aligned.
struct Room {
    std::vector<float> storage = std::vector<float>(1 << 20);
    float* Floats() {
        return reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(storage.data()) + 31) & ~uintptr_t{31});
    }
    int32_t* Ints() { return reinterpret_cast<int32_t*>(Floats()); }
};

TEST(VecFftTables, StoredSineTableFollowsItsRuleBitForBit) {
    const double h = 6.283185307179586 / 1024.0;
    for (int j = 0; j <= 256; ++j) {
        const double v = j <= 128 ? std::sin(j * h) : std::cos((256 - j) * h);
        EXPECT_EQ(Bits(VecFftStoredSineTable[j]), Bits(static_cast<float>(v))) << j;
    }
    EXPECT_EQ(Bits(VecFftStoredSineTable[128]), 0x3F3504F3u);
    EXPECT_EQ(VecFftStoredSineTable[256], 1.0f);
}

// A table read with a stride from a larger sine table equals the one read from a table of its own
// size: equal angles give equal values whichever table they come from.
TEST(VecFftTables, StrideGivesTheSameTwiddles) {
    Room big, small, a, b;
    VecFftBuildSineTable(14, big.Floats());
    VecFftBuildSineTable(9, small.Floats());
    const float* end1 = VecFftBuildTwiddles_Generic(9, big.Floats(), 14, a.Floats());
    const float* end2 = VecFftBuildTwiddles_Generic(9, small.Floats(), 9, b.Floats());
    ASSERT_EQ(end1 - a.Floats(), end2 - b.Floats());
    for (int i = 0; i < 6 * (128 + 1); ++i) EXPECT_EQ(Bits(a.Floats()[i]), Bits(b.Floats()[i])) << i;
    // The computed large table agrees with the stored one where their angles meet.
    for (int j = 0; j <= 256; ++j) EXPECT_EQ(Bits(big.Floats()[16 * j]), Bits(VecFftStoredSineTable[j])) << j;
}

TEST(VecFftTables, GenericTwiddlesHoldNoNegativeZero) {
    Room room;
    float* t = room.Floats();
    const float* end = VecFftBuildTwiddles_Generic(2, VecFftStoredSineTable, 10, t);
    EXPECT_EQ(end, t + 16);  // align32 of 2 entries of 24 bytes
    const float want[12] = {1, 0, 1, 0, 1, 0, 0, -1, -1, 0, 0, 1};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Bits(t[i]), Bits(want[i])) << i;  // every zero +0
    for (int e : {3, 6, 10}) {
        end = VecFftBuildTwiddles_Generic(e, VecFftStoredSineTable, 10, t);
        EXPECT_EQ(end - t, (6 * ((1 << e) / 4 + 1) + 7) / 8 * 8);
        for (const float* p = t; p < end - 7; ++p) EXPECT_NE(Bits(*p), 0x80000000u);
    }
}

TEST(VecFftTables, StagePlans) {
    // The radices of each plan for e = 4 .. 17, as the kernels consume them; the Avx plan is the Ssse3 one.
    const char* const sse3[] = {"4",   "8",    "44",   "84",   "444",   "484",  "884",
                                "888", "4884", "8884", "8888", "48884", "48888"};
    const char* const ssse3[] = {"4",   "8",    "44",   "48",   "88",    "448",   "488",
                                 "888", "4488", "4888", "8888", "44888", "48888", "88888"};
    for (int e = 4; e <= 17; ++e) {
        for (int plan = 0; plan < 3; ++plan) {
            if (plan == 0 && e == 17) continue;
            std::string radices;
            for (int done = 2; done < e;) {
                const int R = VecFftStageRadix(static_cast<VecFftPlan>(plan), e, done);
                radices += static_cast<char>('0' + R);
                done += R == 4 ? 2 : 3;
            }
            EXPECT_EQ(radices, plan == 0 ? sse3[e - 4] : ssse3[e - 4]) << "e " << e << " plan " << plan;
        }
    }
}

TEST(VecFftTables, VectorTwiddleRecords) {
    Room room;
    float* t = room.Floats();
    // E = 16: one radix-4 record of W_16^(q·l), l = 0 .. 3, on every vector path.
    const float* end = VecFftBuildTwiddles_Vector(VecFftPlanSse3, 4, VecFftStoredSineTable, 10, t);
    EXPECT_EQ(end, t + 32);
    float* other = t + 64;
    for (const int builder : {1, 2}) {
        std::fill(other, other + 24, 5.0f);
        const float* otherEnd = builder == 1
                                    ? VecFftBuildTwiddles_Vector(VecFftPlanSsse3, 4, VecFftStoredSineTable, 10, other)
                                    : VecFftBuildTwiddles_Avx(4, VecFftStoredSineTable, 10, other);
        EXPECT_EQ(otherEnd, other + 32) << builder;
        for (int i = 0; i < 24; ++i) EXPECT_EQ(Bits(other[i]), Bits(t[i])) << builder << " " << i;
    }
    const float want[24] = {1,
                            0.9238795f,
                            0.70710677f,
                            0.38268343f,
                            0,
                            -0.38268343f,
                            -0.70710677f,
                            -0.9238795f,
                            1,
                            0.70710677f,
                            0,
                            -0.70710677f,
                            0,
                            -0.70710677f,
                            -1,
                            -0.70710677f,
                            1,
                            0.38268343f,
                            -0.70710677f,
                            -0.9238795f,
                            0,
                            -0.9238795f,
                            -0.70710677f,
                            0.38268343f};
    for (int i = 0; i < 24; ++i) EXPECT_EQ(Bits(t[i]), Bits(want[i])) << i;
    // Nothing for E <= 8.
    EXPECT_EQ(VecFftBuildTwiddles_Vector(VecFftPlanSse3, 3, VecFftStoredSineTable, 10, t), t);
    // M = 512 on the Sse3 plan 4 8 4: 1 record of 96 bytes, 4 of 224, 32 of 96 (4064 bytes), in 8·512.
    EXPECT_EQ(96 + 4 * 224 + 32 * 96, 8 * (512 - 4));
    end = VecFftBuildTwiddles_Vector(VecFftPlanSse3, 9, VecFftStoredSineTable, 10, t);
    EXPECT_EQ((end - t) * 4, 8 * 512);
}

TEST(VecFftTables, BitReversalTables) {
    Room room;
    int32_t* t = room.Ints();
    const int32_t block64[17] = {0, 16, 8, 24, 4, 20, 12, 28, 2, 18, 10, 26, 6, 22, 14, 30, 0};
    EXPECT_EQ(VecBitReverseBuildBlockTable(6, t), t + 24);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(t[i], block64[i]) << i;

    const int32_t pairs32[9] = {4, 16, 12, 24, 0, 28, 20, 8, 0};
    VecBitReverseBuildPairList(5, t);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(t[i], pairs32[i]) << i;
    VecBitReverseBuildPairList(3, t);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[1], 4);
    EXPECT_EQ(t[2], 0);
    EXPECT_EQ(VecBitReverseBuildPairList(1, t), t);

    // Tiled: 2^(m-12) offsets 64·rev, then the 1025-entry pair list of 4096 elements.
    const int32_t* end = VecBitReverseBuildTiledTable(20, 6, t);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[1], 64 * 128);
    EXPECT_EQ(t[255], 64 * 255);
    EXPECT_GE(end - t, 256 + 1025);
}

// Both permutations put element i at rev(i), and each is its own inverse.
TEST(VecFftTables, PermutationsReverseIndexBits) {
    Room tableRoom;
    for (int L = 2; L <= 10; ++L) {
        const int32_t M = 1 << L;
        std::vector<float> data(2 * M), copy(2 * M);
        for (int i = 0; i < M; ++i) {
            data[2 * i] = static_cast<float>(i);
            data[2 * i + 1] = static_cast<float>(-i);
        }
        VecBitReverseBuildPairList(L, tableRoom.Ints());
        VecBitReverseCF32_Generic(data.data(), copy.data(), M, tableRoom.Ints());
        std::vector<float> inPlace = data;
        VecBitReverseInPlaceCF32_Generic(inPlace.data(), M, tableRoom.Ints());
        for (int i = 0; i < M; ++i) {
            const int r = static_cast<int>(VecFftReverseBits(i, L));
            EXPECT_EQ(copy[2 * r], static_cast<float>(i)) << L << " " << i;
            EXPECT_EQ(inPlace[2 * r + 1], static_cast<float>(-i)) << L << " " << i;
        }
        VecBitReverseInPlaceCF32_Generic(inPlace.data(), M, tableRoom.Ints());
        EXPECT_EQ(inPlace, data);

        // The block permutations of the vector paths (M = 8 or 16 and more).
        if (L == 2) continue;
        VecBitReverseBuildBlockTable(L, tableRoom.Ints());
        for (int path = VecPathSse3; path <= VecPathSse41; ++path) {
            if (!VecCodePathSupported(path)) continue;
            const VecFftKernelSet& k = *VecFftKernelSetTable[path];
            std::vector<float> blockCopy(2 * M), blockInPlace = data;
            k.bitReverseCopy(data.data(), blockCopy.data(), M, tableRoom.Ints());
            k.bitReverseInPlace(blockInPlace.data(), M, tableRoom.Ints());
            EXPECT_EQ(blockCopy, copy) << "path " << path << " L " << L;
            EXPECT_EQ(blockInPlace, copy) << "path " << path << " L " << L;
        }
    }
}

TEST(VecFftTables, RecombinationEnds) {
    Room room;
    float* t = room.Floats();
    // Generic pair k = 0: forward (0.5, 0.5), inverse (1, 0).
    VecFftBuildRecombineForwardTable_Generic(8, VecFftStoredSineTable, 10, t);
    EXPECT_EQ(t[0], 0.5f);
    EXPECT_EQ(t[1], 0.5f);
    VecFftBuildRecombineInverseTable_Generic(8, VecFftStoredSineTable, 10, t);
    EXPECT_EQ(t[0], 1.0f);
    EXPECT_EQ(Bits(t[1]), 0u);
    // Vector records: the last lane (k = N/4) holds (0, 0) forward and (0, -1) inverse.
    const int N = 256;
    VecFftBuildRecombineForwardTable_Vector(8, VecFftStoredSineTable, 10, t);
    EXPECT_EQ(Bits(t[8 * (N / 16 - 1) + 3]), 0u);
    EXPECT_EQ(Bits(t[8 * (N / 16 - 1) + 7]), 0u);
    // F_k is rounded once from double: (1 - sin θ)/2 for k = 1.
    EXPECT_EQ(t[4], static_cast<float>(0.5 - 0.5 * static_cast<double>(VecFftStoredSineTable[4])));
    VecFftBuildRecombineInverseTable_Vector(8, VecFftStoredSineTable, 10, t);
    EXPECT_EQ(Bits(t[8 * (N / 16 - 1) + 3]), 0u);
    EXPECT_EQ(t[8 * (N / 16 - 1) + 7], -1.0f);
}

// workBufferSize after set-up, and the generic cross twiddles of order 14 (64 rows of 128 columns).
TEST(VecFftTables, LargeOrderTables) {
    struct Case {
        int32_t path, order, work;
    };
    for (const Case& c : {Case{VecPathGeneric, 12, 0}, Case{VecPathGeneric, 13, 0}, Case{VecPathGeneric, 14, 2048},
                          Case{VecPathSse3, 18, 131072}, Case{VecPathSse3, 21, 524288}}) {
        ffttest::Spec spec(c.path, c.order, 8);
        ASSERT_EQ(spec.status(), VecOk);
        EXPECT_EQ(spec.get()->workBufferSize, c.work) << c.path << " " << c.order;
    }
    ffttest::Spec spec(VecPathGeneric, 14, 8);
    const float* cross = spec.get()->levelCrossTables[0];
    for (int g = 0; g < 32; ++g) {
        for (int i = 0; i < 8; ++i) EXPECT_EQ(cross[8 * (g * 64) + i], (i % 2 == 0) ? 1.0f : 0.0f) << g;
    }
    for (int j = 0; j < 64; ++j) {
        const int r = static_cast<int>(VecFftReverseBits(j, 6));
        for (int u = 0; u < 4; ++u) {
            const double angle = -2.0 * 3.14159265358979323846 * u * r / 8192.0;
            EXPECT_NEAR(cross[8 * j + 2 * u], std::cos(angle), 1e-7) << j << " " << u;
            EXPECT_NEAR(cross[8 * j + 2 * u + 1], std::sin(angle), 1e-7) << j << " " << u;
        }
    }
}

// SSE3 order 18 (m = 17: 8 rows of 2^14, tiles of 64 columns, one radix-8 pass): 256 tiles of 16
// records, 8·(2^17 - 2^14) bytes; the first record of tile c serves t = 64c .. 64c + 3 with E = 2^17.
TEST(VecFftTables, ColumnPassRecords) {
    if (!VecCodePathSupported(VecPathSse3)) GTEST_SKIP() << "processor cannot run the Sse3 path";
    ffttest::Spec spec(VecPathSse3, 18, 8);
    ASSERT_EQ(spec.status(), VecOk);
    const float* cross = spec.get()->levelCrossTables[0];
    EXPECT_EQ(
        (reinterpret_cast<const uint8_t*>(spec.get()->recombineForwardTable) - reinterpret_cast<const uint8_t*>(cross)),
        8 * (1 << 17));
    Room sine;
    VecFftBuildSineTable(18, sine.Floats());
    for (int c : {0, 1, 255}) {
        const float* record = cross + c * 16 * 56;
        for (int q = 1; q < 8; ++q) {
            for (int u = 0; u < 4; ++u) {
                float re, im;
                VecFftReadTwiddle(sine.Floats(), 18, 1 << 17, q * (64 * c + u), &re, &im);
                EXPECT_EQ(Bits(record[8 * (q - 1) + u]), Bits(re)) << c << " " << q << " " << u;
                EXPECT_EQ(Bits(record[8 * (q - 1) + 4 + u]), Bits(im)) << c << " " << q << " " << u;
            }
        }
    }
}

// The generic and vector recombinations perform the same operations: equal to the bit, but for the
// sign of a zero imaginary part in slot M/2 (negated as 0 - v by one, by its sign bit by the other).
// The orders cover one step (M = 16), two (M = 32) and many;
// the data sit one float off a 16-byte boundary, as the kernels allow.
TEST(VecFftTables, RecombinationsAgreeToTheBit) {
    for (const int order : {5, 6, 7, 9, 12}) {
        const int M = 1 << (order - 1);
        Room sine, generic, vector;
        const int p = order > 10 ? order : 10;
        const float* table = VecFftStoredSineTable;
        if (order > 10) {
            VecFftBuildSineTable(order, sine.Floats());
            table = sine.Floats();
        }
        VecFftBuildRecombineForwardTable_Generic(order, table, p, generic.Floats());
        VecFftBuildRecombineForwardTable_Vector(order, table, p, vector.Floats());
        const std::vector<float> z = ffttest::RandomSignal(2 * M, 5 + order);
        for (int path = VecPathSse3; path < VecPathCount; ++path) {
            if (!VecCodePathSupported(path)) continue;
            std::vector<float> a = z, b(2 * M + 1);
            std::copy(z.begin(), z.end(), b.begin() + 1);
            VecFftRealRecombineForward_Generic(a.data(), M, generic.Floats());
            VecFftKernelSetTable[path]->recombineForward(b.data() + 1, M, 1, vector.Floats());
            EXPECT_EQ(a, std::vector<float>(b.begin() + 1, b.end())) << path << " order " << order;
        }
        VecFftBuildRecombineInverseTable_Generic(order, table, p, generic.Floats());
        VecFftBuildRecombineInverseTable_Vector(order, table, p, vector.Floats());
        for (int path = VecPathSse3; path < VecPathCount; ++path) {
            if (!VecCodePathSupported(path)) continue;
            std::vector<float> a(2 * M), b(2 * M + 1), c = z;
            VecFftRealRecombineInverse_Generic(z.data(), a.data(), M, generic.Floats());
            VecFftKernelSetTable[path]->recombineInverse(z.data(), b.data() + 1, M, -1, vector.Floats());
            VecFftKernelSetTable[path]->recombineInverse(c.data(), c.data(), M, -1, vector.Floats());
            const std::vector<float> out(b.begin() + 1, b.end());
            EXPECT_EQ(a, out) << path << " order " << order;
            c[0] = c[1] = 0;
            EXPECT_EQ(out, c) << path << " order " << order;  // in place equals out of place
        }
    }
}

// The split and merge of every vector path at the smallest sizes (M = 8 and 16), between guard floats and
// with a table of exactly the steps' size: the Sse3 member's bits on every path, and nothing outside the
// data touched.
// A block of exactly n floats on a 32-byte boundary, so that the sanitizer sees a read past its end. The
// kernels take aligned data, and a 32-bit heap gives only eight bytes.
class ExactAlignedFloats {
public:
    explicit ExactAlignedFloats(size_t n, float fill = 0.0f)
        : floats_(static_cast<float*>(::operator new (n * sizeof(float), std::align_val_t{32}))) {
        std::fill(floats_, floats_ + n, fill);
    }
    ~ExactAlignedFloats() { ::operator delete (floats_, std::align_val_t{32}); }
    ExactAlignedFloats(const ExactAlignedFloats&) = delete;
    ExactAlignedFloats& operator=(const ExactAlignedFloats&) = delete;
    float* data() { return floats_; }
    float& operator[](size_t i) { return floats_[i]; }
    std::vector<float> Copy(size_t first, size_t count) const {
        return std::vector<float>(floats_ + first, floats_ + first + count);
    }

private:
    float* floats_;
};

TEST(VecFftTables, SmallestRecombinationsStayInsideTheirData) {
    constexpr int guard = 32;
    constexpr float marker = 12345.0f;
    // A random signal, and one of zeros of mixed signs, whose results are zeros whose signs must agree.
    for (const int order : {4, 5, -4, -5}) {
        const bool zeros = order < 0;
        const int M = 1 << (std::abs(order) - 1);
        Room forwardRoom, inverseRoom;
        VecFftBuildRecombineForwardTable_Vector(std::abs(order), VecFftStoredSineTable, 10, forwardRoom.Floats());
        VecFftBuildRecombineInverseTable_Vector(std::abs(order), VecFftStoredSineTable, 10, inverseRoom.Floats());
        // Exactly the floats the steps read (eight a step), so that a read before or after them is seen.
        ExactAlignedFloats forwardTable(M), inverseTable(M);
        std::copy(forwardRoom.Floats(), forwardRoom.Floats() + M, forwardTable.data());
        std::copy(inverseRoom.Floats(), inverseRoom.Floats() + M, inverseTable.data());
        std::vector<float> signal = ffttest::RandomSignal(2 * M, 17 + std::abs(order));
        if (zeros) {
            for (int i = 0; i < 2 * M; ++i) signal[static_cast<size_t>(i)] = (i * 5) % 3 == 0 ? -0.0f : 0.0f;
        }
        ExactAlignedFloats z(2 * M);
        std::copy(signal.begin(), signal.end(), z.data());
        std::vector<float> forwardSse3, inverseSse3;
        for (int path = VecPathSse3; path < VecPathCount; ++path) {
            if (!VecCodePathSupported(path)) continue;
            SCOPED_TRACE(testing::Message() << "path " << path << " M " << M << (zeros ? " zeros" : ""));
            ExactAlignedFloats data(2 * M + 2 * guard, marker);
            std::copy(z.data(), z.data() + 2 * M, data.data() + guard);
            VecFftKernelSetTable[path]->recombineForward(data.data() + guard, M, 1, forwardTable.data());
            ExactAlignedFloats out(2 * M + 2 * guard, marker);
            VecFftKernelSetTable[path]->recombineInverse(z.data(), out.data() + guard, M, -1, inverseTable.data());
            for (int i = 0; i < guard; ++i) {
                EXPECT_EQ(data[i], marker) << i;
                EXPECT_EQ(data[guard + 2 * M + i], marker) << i;
                EXPECT_EQ(out[i], marker) << i;
                EXPECT_EQ(out[guard + 2 * M + i], marker) << i;
            }
            const std::vector<float> forward = data.Copy(guard, 2 * M);
            const std::vector<float> inverse = out.Copy(guard, 2 * M);
            if (path == VecPathSse3) {
                forwardSse3 = forward;
                inverseSse3 = inverse;
            } else {
                // Bits, not values: the rows are one routine, so even the sign of a zero agrees.
                for (int i = 0; i < 2 * M; ++i) {
                    EXPECT_EQ(vectest::Bits(forward[i]), vectest::Bits(forwardSse3[i])) << i;
                    EXPECT_EQ(vectest::Bits(inverse[i]), vectest::Bits(inverseSse3[i])) << i;
                }
            }
        }
    }
}

TEST(VecFftTables, ZeroChecksPointerFirst) {
    for (int path = 0; path < VecPathCount; ++path) {
        EXPECT_EQ(VecFftTableBuilderTable[path]->zero(nullptr, 0), VecErrNullPointer);
        uint8_t b[4] = {1, 1, 1, 1};
        EXPECT_EQ(VecFftTableBuilderTable[path]->zero(b, 0), VecErrBadLength);
        EXPECT_EQ(VecFftTableBuilderTable[path]->zero(b, 3), VecOk);
        EXPECT_EQ(b[2], 0);
        EXPECT_EQ(b[3], 1);
    }
}

}  // namespace
