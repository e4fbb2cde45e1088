// The Avx path's medium kernels, the permutations of every path, the small-order routines of every
// row and the block transfers and block radix passes of the SIMD paths, checked against the generic
// path, a naive bit reversal, a double-precision DFT and their own contracts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "vector/VecTestSupport.h"
#include "vector/VecTesting.h"
#include "vector/fft/VecFft.h"
#include "vector/fft/VecFftKernels.h"
#include "vector/fft/VecFftTables.h"
#include "vector/fft/VecFftTest.h"

namespace {

using ffttest::Members;
using ffttest::Spec;

using ffttest::Floats;

bool AvxRuns() { return VecCodePathSupported(VecPathAvx); }

uint32_t BitsOf(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The Avx transform of every order 0 .. 18, forward and inverse, agrees with the generic one within
// the rounding of either.
TEST(VecFftAvx, MatchesGenericOrders0To18) {
    if (!AvxRuns()) GTEST_SKIP() << "processor cannot run the Avx path";
    for (int32_t order = 0; order <= 18; ++order) {
        const size_t N = size_t{1} << order;
        const std::vector<float> x = ffttest::RandomSignal(N, 700 + order);
        Spec generic(VecPathGeneric, order, 8), avx(VecPathAvx, order, 8);
        ASSERT_EQ(avx.status(), VecOk);
        ASSERT_EQ(generic.status(), VecOk);
        std::vector<float> g = x, a(N);
        ASSERT_EQ(VecFftRealForwardKernel_Generic(g.data(), g.data(), generic.get(), nullptr), VecOk);
        ASSERT_EQ(VecFftRealForwardKernel_Avx(x.data(), a.data(), avx.get(), nullptr), VecOk);
        const std::vector<double> want(g.begin(), g.end());
        EXPECT_LT(ffttest::RelativeError(a, want), 8e-7 * (order + 2)) << "forward order " << order;

        // Inverse of the same spectrum.
        std::vector<float> gi = g, ai = g;
        ASSERT_EQ(VecFftRealInverseKernel_Generic(gi.data(), gi.data(), generic.get(), nullptr), VecOk);
        ASSERT_EQ(VecFftRealInverseKernel_Avx(ai.data(), ai.data(), avx.get(), nullptr), VecOk);
        const std::vector<double> wantInverse(gi.begin(), gi.end());
        EXPECT_LT(ffttest::RelativeError(ai, wantInverse), 8e-7 * (order + 2)) << "inverse order " << order;
    }
}

// The medium kernel equals the bit reversal followed by the passes to the bit, on every SIMD path, at
// every alignment of src and dst the kernels distinguish (the gathers read an aligned src by pairs or,
// from 1024 points on, by runs of four points, an unaligned one by pairs); an aligned, distinct dst
// leaves the work buffer untouched.
TEST(VecFftMedium, EqualsBitReversalAndPassesOnEveryPath) {
    for (const int32_t path : {VecPathSse3, VecPathSsse3, VecPathSse41, VecPathAvx}) {
        if (!VecCodePathSupported(path)) continue;
        const VecFftKernelSet& k = *VecFftKernelSetTable[path];
        for (int32_t h = 6; h <= 13; ++h) {
            const int32_t n = 1 << h;
            Spec spec(path, h + 1, 8);
            ASSERT_EQ(spec.status(), VecOk);
            const VecFftRealSpec* s = spec.get();
            const std::vector<float> x = ffttest::RandomSignal(2 * size_t(n), 800 + h);
            for (bool inverse : {false, true}) {
                auto medium = inverse ? k.inverseFused : k.forwardFused;
                auto passes = inverse ? k.inverseBitRev : k.forwardBitRev;
                Floats ref(2 * n), work(2 * n);
                k.bitReverseCopy(x.data(), ref.at(), n, s->bitReverseTable);
                passes(ref.at(), n, s->twiddleTable, work.at(), 1);

                // Out of place into an aligned dst: the work buffer keeps its sentinel.
                Floats out(2 * n);
                const float sentinel = 12345.0f;
                for (int32_t i = 0; i < 2 * n; ++i) work.at()[i] = sentinel;
                medium(x.data(), out.at(), n, s->twiddleTable, s->bitReverseTable, work.at());
                EXPECT_EQ(std::memcmp(out.at(), ref.at(), 8 * size_t(n)), 0) << h << " " << inverse;
                bool untouched = true;
                for (int32_t i = 0; i < 2 * n; ++i) untouched = untouched && work.at()[i] == sentinel;
                EXPECT_TRUE(untouched) << h;

                // dst 8 bytes past a boundary, and in place: through the work buffer.
                Floats shifted(2 * n + 2);
                medium(x.data(), shifted.at(2), n, s->twiddleTable, s->bitReverseTable, work.at());
                EXPECT_EQ(std::memcmp(shifted.at(2), ref.at(), 8 * size_t(n)), 0) << h;
                std::memcpy(shifted.at(2), x.data(), 8 * size_t(n));
                medium(shifted.at(2), shifted.at(2), n, s->twiddleTable, s->bitReverseTable, work.at());
                EXPECT_EQ(std::memcmp(shifted.at(2), ref.at(), 8 * size_t(n)), 0) << h;

                // src 8 bytes past a boundary, into an aligned dst.
                Floats source(2 * n + 2);
                std::memcpy(source.at(2), x.data(), 8 * size_t(n));
                medium(source.at(2), out.at(), n, s->twiddleTable, s->bitReverseTable, work.at());
                EXPECT_EQ(std::memcmp(out.at(), ref.at(), 8 * size_t(n)), 0) << path << " " << h << " unaligned src";

                // Passes on unaligned data; blocks-of-four output holds the same values.
                k.bitReverseCopy(x.data(), shifted.at(2), n, s->bitReverseTable);
                passes(shifted.at(2), n, s->twiddleTable, work.at(), 1);
                EXPECT_EQ(std::memcmp(shifted.at(2), ref.at(), 8 * size_t(n)), 0) << h;
                Floats blocks(2 * n);
                k.bitReverseCopy(x.data(), blocks.at(), n, s->bitReverseTable);
                passes(blocks.at(), n, s->twiddleTable, work.at(), 0);
                for (int32_t p = 0; p < n; ++p) {
                    const float* b = blocks.at() + 8 * (p / 4) + p % 4;
                    ASSERT_EQ(BitsOf(b[0]), BitsOf(ref.at()[2 * p])) << h << " " << p;
                    ASSERT_EQ(BitsOf(b[4]), BitsOf(ref.at()[2 * p + 1])) << h << " " << p;
                }
            }
        }
    }
}

// An impulse gives exactly 1 + 0i everywhere (no -0 from the twiddles); the inverse is the conjugate
// of the forward transform of the conjugate.
TEST(VecFftAvx, ImpulseAndConjugateSymmetry) {
    if (!AvxRuns()) GTEST_SKIP() << "processor cannot run the Avx path";
    const VecFftKernelSet& k = VecFftKernels_Avx;
    for (int32_t h : {6, 7, 8, 11, 16}) {
        const int32_t n = 1 << h;
        Spec spec(VecPathAvx, h + 1, 8);
        ASSERT_EQ(spec.status(), VecOk);
        const VecFftRealSpec* s = spec.get();
        Floats work(2 * n), out(2 * n);
        std::vector<float> impulse(2 * size_t(n), 0.0f);
        impulse[0] = 1.0f;
        for (auto medium : {k.forwardFused, k.inverseFused}) {
            medium(impulse.data(), out.at(), n, s->twiddleTable, s->bitReverseTable, work.at());
            for (int32_t p = 0; p < n; ++p) {
                ASSERT_EQ(BitsOf(out.at()[2 * p]), BitsOf(1.0f)) << h << " " << p;
                ASSERT_EQ(BitsOf(out.at()[2 * p + 1]), 0u) << h << " " << p;
            }
        }
        const std::vector<float> x = ffttest::RandomSignal(2 * size_t(n), 900 + h);
        std::vector<float> conj = x;
        for (int32_t p = 0; p < n; ++p) conj[2 * p + 1] = -conj[2 * p + 1];
        Floats inv(2 * n);
        k.inverseFused(x.data(), inv.at(), n, s->twiddleTable, s->bitReverseTable, work.at());
        k.forwardFused(conj.data(), out.at(), n, s->twiddleTable, s->bitReverseTable, work.at());
        for (int32_t i = 0; i < 2 * n; ++i) {
            const float want = i % 2 == 1 ? -out.at()[i] : out.at()[i];
            ASSERT_TRUE(inv.at()[i] == want) << h << " " << i;
        }
    }
}

// The complex routines of 1 to 32 points (entries 12 .. 23) on every SIMD path: the DFT in either
// direction within rounding, the same bits on every path, in place equal to out of place at an
// address off every 16-byte boundary, and the scaled entries exactly the rounded products of the
// unscaled results with the factor. Up to 4 points they give the generic row's bits as well.
TEST(VecFftSmallRoutines, PackedComplexRoutines) {
    for (const int32_t k : {0, 1, 2, 3, 4, 5}) {
        const int32_t M = 1 << k;
        const std::vector<float> z = ffttest::RandomSignal(2 * size_t(M), 40 + k);
        for (const bool inverse : {false, true}) {
            std::vector<std::complex<double>> want(M);
            for (int32_t n = 0; n < M; ++n) want[n] = {z[2 * n], z[2 * n + 1]};
            ffttest::ReferenceFft(want, inverse ? 1 : -1);
            std::vector<double> wantFloats(2 * size_t(M));
            for (int32_t n = 0; n < M; ++n) {
                wantFloats[2 * n] = want[n].real();
                wantFloats[2 * n + 1] = want[n].imag();
            }
            std::vector<float> first;
            for (int32_t path = VecPathSse3; path < VecPathCount; ++path) {
                if (!VecCodePathSupported(path)) continue;
                const VecFftSmallEntry* row = inverse ? VecFftSmallInverseTable[path] : VecFftSmallForwardTable[path];
                std::vector<float> out(2 * size_t(M));
                row[12 + k].plain(z.data(), out.data());
                EXPECT_LT(ffttest::RelativeError(out, wantFloats), 4e-7 * (k + 2)) << path << " " << k << inverse;
                if (first.empty()) first = out;
                EXPECT_EQ(out, first) << "path " << path << " order " << k << " inverse " << inverse;
                if (k <= 2) {
                    std::vector<float> generic(2 * size_t(M));
                    (inverse ? VecFftSmallInverseTable : VecFftSmallForwardTable)[VecPathGeneric][12 + k].plain(
                        z.data(), generic.data());
                    EXPECT_EQ(out, generic) << "path " << path << " order " << k << " inverse " << inverse;
                }

                Floats room(2 * size_t(M));
                float* odd = room.at(1);
                std::copy(z.begin(), z.end(), odd);
                row[12 + k].plain(odd, odd);
                EXPECT_EQ(std::vector<float>(odd, odd + 2 * M), out) << "in place " << path << " " << k;

                const float factor = 0.1f;
                std::vector<float> scaled(2 * size_t(M));
                row[18 + k].scaled(z.data(), scaled.data(), factor);
                for (int32_t i = 0; i < 2 * M; ++i) {
                    ASSERT_EQ(BitsOf(scaled[i]), BitsOf(out[i] * factor)) << path << " " << k << " " << i;
                }
            }
        }
    }
}

// The generic 32-point complex routine (entry 17, the half-length transform of order 6) takes its
// even half, the 16-point transform of s_j = z_j + z_(j+16), with a radix-2 first level: s'_j = s_j +
// s_(j+8) gives bins 4j through the 8-point routine (entry 15), and d'_j = s_j - s_(j+8) times W_16^j
// (none for j = 0 and 4, ±c·(sum or difference) for j = 2 and 6) gives bins 4j + 2; to the bit. (The
// inverse takes the radix-4 column scheme, GenericComplexRoutinesTwiddleEachColumnValue.)
TEST(VecFftSmallRoutines, GenericThirtyTwoPointComplexTakesARadix2EvenHalf) {
    using C = ffttest::ScalarCx;
    const float c16 = 0.9238795f, s16 = 0.38268343f, r = 0.70710677f;
    const float cosj[8] = {1.0f, c16, r, s16, 0.0f, 0.0f - s16, 0.0f - r, 0.0f - c16};
    const float sinj[8] = {0.0f, s16, r, c16, 1.0f, c16, r, s16};
    for (uint32_t seed = 0; seed < 8; ++seed) {
        const std::vector<float> z = ffttest::RandomSignal(64, 700 + seed);
        std::vector<float> got(64);
        VecFftSmallForwardTable[VecPathGeneric][17].plain(z.data(), got.data());
        std::vector<float> even(16), odd(16);
        for (int j = 0; j < 8; ++j) {
            const C a{z[2 * j] + z[2 * (j + 16)], z[2 * j + 1] + z[2 * (j + 16) + 1]};
            const C b{z[2 * (j + 8)] + z[2 * (j + 24)], z[2 * (j + 8) + 1] + z[2 * (j + 24) + 1]};
            even[2 * j] = a.re + b.re;
            even[2 * j + 1] = a.im + b.im;
            const C d{a.re - b.re, a.im - b.im};
            // d·W_16^j: cos and sin of 2πj/16.
            const float cs = cosj[j], sn = sinj[j];
            C p;
            if (j == 0) {
                p = d;
            } else if (j == 4) {
                p = C{d.im, 0.0f - d.re};
            } else if (j == 2 || j == 6) {
                p = cs == sn ? C{cs * (d.re + d.im), cs * (d.im - d.re)} : C{cs * (d.re - d.im), cs * (d.im + d.re)};
            } else {
                p = {d.re * cs + d.im * sn, d.im * cs - d.re * sn};
            }
            odd[2 * j] = p.re;
            odd[2 * j + 1] = p.im;
        }
        const VecFftSmallEntry* row = VecFftSmallForwardTable[VecPathGeneric];
        std::vector<float> E(16), O(16);
        row[15].plain(even.data(), E.data());
        row[15].plain(odd.data(), O.data());
        for (int j = 0; j < 8; ++j) {
            for (int part = 0; part < 2; ++part) {
                EXPECT_EQ(vectest::Bits(got[2 * (4 * j) + part]), vectest::Bits(E[2 * j + part]))
                    << "seed " << seed << " bin " << 4 * j;
                EXPECT_EQ(vectest::Bits(got[2 * (4 * j + 2) + part]), vectest::Bits(O[2 * j + part]))
                    << "seed " << seed << " bin " << 4 * j + 2;
            }
        }
    }
}

// The real routines of every row (entries 0 .. 11, orders 0 .. 5, unscaled and scaled by 0.1): the
// packed spectrum (forward) or signal (inverse) within rounding of a double-precision DFT, and the
// generic row's bits on every path, in place at an odd address as well as out of place.
TEST(VecFftSmallRoutines, RealRoutinesOfEveryRowGiveTheGenericBits) {
    for (int32_t k = 0; k <= 5; ++k) {
        const size_t N = size_t{1} << k;
        const std::vector<float> x = ffttest::RandomSignal(N, 60 + k);
        for (const bool inverse : {false, true}) {
            // The inverse of a packed spectrum p is the forward DFT of the signal whose spectrum it is;
            // the reference goes through the full conjugate-symmetric spectrum.
            std::vector<double> want(N);
            if (inverse) {
                std::vector<std::complex<double>> full(N);
                full[0] = x[0];
                if (N > 1) full[N / 2] = x[1];
                for (size_t j = 1; j < N / 2; ++j) {
                    full[j] = {x[2 * j], x[2 * j + 1]};
                    full[N - j] = {x[2 * j], -x[2 * j + 1]};
                }
                ffttest::ReferenceFft(full, 1);
                for (size_t n = 0; n < N; ++n) want[n] = full[n].real();
            } else {
                want = ffttest::ReferencePacked(x);
            }
            for (const bool scaled : {false, true}) {
                const float factor = 0.1f;
                std::vector<double> wanted = want;
                if (scaled) {
                    for (double& v : wanted) v *= factor;
                }
                std::vector<float> generic(N);
                for (int32_t path = VecPathGeneric; path < VecPathCount; ++path) {
                    if (!VecCodePathSupported(path)) continue;
                    const VecFftSmallEntry& entry =
                        (inverse ? VecFftSmallInverseTable : VecFftSmallForwardTable)[path][k + (scaled ? 6 : 0)];
                    auto run = [&](const float* src, float* dst) {
                        if (scaled) {
                            entry.scaled(src, dst, factor);
                        } else {
                            entry.plain(src, dst);
                        }
                    };
                    std::vector<float> out(N);
                    run(x.data(), out.data());
                    EXPECT_LT(ffttest::RelativeError(out, wanted), 4e-7 * (k + 2)) << path << " " << k << inverse;
                    if (path == VecPathGeneric) generic = out;
                    EXPECT_EQ(out, generic) << "path " << path << " order " << k << " inverse " << inverse;
                    Floats room(N);
                    float* odd = room.at(1);
                    std::copy(x.begin(), x.end(), odd);
                    run(odd, odd);
                    EXPECT_EQ(std::vector<float>(odd, odd + N), out) << "in place " << path << " " << k;
                }
            }
        }
    }
}

// The Avx rows form some negated differences of the forward real routines of orders 3 and 5 as
// subtractions from zero where the other rows swap the operands: the same values, but zeros of opposite
// sign can give +0 there and -0 here. In order 3 only Im X[2] (slot 5) can differ; in order 5 only
// Im X[2], Im X[6] to Im X[10] and Im X[14], each of which does for one input of signed zeros below
// (written as signs of x0, x1, ...). Every other output bit agrees, for any mix of signed zeros.
TEST(VecFftSmallRoutines, AvxEightPointForwardSignOfZero) {
    if (!AvxRuns()) GTEST_SKIP() << "processor cannot run the Avx path";
    struct Certain {
        int slot;
        uint32_t sse;       // the slot's bits on the Sse3 row; the Avx row gives the other zero
        const char* signs;  // of x0, x1, ...
    };
    const std::vector<Certain> Order3 = {{5, 0x80000000u, "+++-+++-"}};
    const std::vector<Certain> Order5 = {
        {5, 0x80000000u, "++++++++++++-+++++++++++++++-+++"},  {13, 0x00000000u, "++-+++++++++-+++++-+++++++++-+++"},
        {15, 0x80000000u, "++--+++-++++++++++++++++++++++++"}, {17, 0x80000000u, "+++-+++-+++-+++-+++-+++-+++-+++-"},
        {19, 0x80000000u, "++--+++-++++++++++++++++++++++++"}, {21, 0x80000000u, "++--+++-++---++-+----+++-+++--++"},
        {29, 0x00000000u, "+-++++++++++-++++-++++++++++-+++"},
    };
    const struct {
        int32_t entry;  // plain, or scaled (the order's entry + 6)
        int32_t N;
        std::vector<int> slots;  // where only the sign of a zero may differ
        const std::vector<Certain>& certain;
    } Cases[] = {
        {3, 8, {5}, Order3},
        {9, 8, {5}, Order3},
        {5, 32, {5, 13, 15, 17, 19, 21, 29}, Order5},
        {11, 32, {5, 13, 15, 17, 19, 21, 29}, Order5},
    };
    for (const auto& c : Cases) {
        auto run = [&](int32_t row, const float* x, float* out) {
            const VecFftSmallEntry& e = VecFftSmallForwardTable[row][c.entry];
            if (c.entry < 6) {
                e.plain(x, out);
            } else {
                e.scaled(x, out, 0.5f);
            }
        };
        // The certain inputs first, then zeros of mixed signs.
        const size_t certain = c.certain.size();
        for (uint32_t pattern = 0; pattern < certain + 40; ++pattern) {
            float x[32], sse[32], avx[32];
            uint32_t seed = static_cast<uint32_t>(pattern + 1 - certain) * 2654435761u + 7u;
            for (int32_t i = 0; i < c.N; ++i) {
                seed = seed * 1664525u + 1013904223u;
                const bool negative = pattern < certain ? c.certain[pattern].signs[i] == '-' : (seed >> 28) & 1u;
                x[i] = negative ? -0.0f : 0.0f;
            }
            run(VecPathSse3, x, sse);
            run(VecPathAvx, x, avx);
            if (pattern < certain) {
                const Certain& k = c.certain[pattern];
                EXPECT_EQ(BitsOf(sse[k.slot]), k.sse) << c.entry << " slot " << k.slot;
                EXPECT_EQ(BitsOf(avx[k.slot]), k.sse ^ 0x80000000u) << c.entry << " slot " << k.slot;
            }
            for (int i = 0; i < c.N; ++i) {
                const bool mayDiffer = std::find(c.slots.begin(), c.slots.end(), i) != c.slots.end();
                if (mayDiffer) {
                    EXPECT_EQ(BitsOf(sse[i]) & 0x7FFFFFFFu, BitsOf(avx[i]) & 0x7FFFFFFFu)
                        << c.entry << " pattern " << pattern << " slot " << i;
                } else {
                    EXPECT_EQ(BitsOf(sse[i]), BitsOf(avx[i])) << c.entry << " pattern " << pattern << " slot " << i;
                }
            }
        }
    }
}

// The odd bins of the 8-point real forward on every row, for inputs of zeros of both signs, scaled and
// not: X1 = (v0 + c·(v1 - v3)) + i·(-c·(v1 + v3) - v2) and X3 = (v0 - c·(v1 - v3)) + i·(v2 - c·(v1 + v3)),
// with u and v the first-stage sums and differences (times the factor when scaled). All zeros give
// Im X1 = -0, which a -v2 formed as 0 - v2 turns into +0.
TEST(VecFftSmallRoutines, EightPointOddBinsKeepTheSignOfZero) {
    const float c = 0.70710677f;
    for (int32_t entry : {3, 9}) {
        const float factor = entry == 9 ? 0.5f : 1.0f;
        for (uint32_t pattern = 0; pattern < 256; ++pattern) {
            float x[8];
            for (int i = 0; i < 8; ++i) x[i] = (pattern >> i) & 1u ? -0.0f : 0.0f;
            float v[4];
            for (int n = 0; n < 4; ++n) v[n] = entry == 9 ? (x[n] - x[n + 4]) * factor : x[n] - x[n + 4];
            const float minusC = -c;
            const float want[4] = {v[0] + c * (v[1] - v[3]), minusC * (v[1] + v[3]) - v[2], v[0] - c * (v[1] - v[3]),
                                   v[2] - c * (v[1] + v[3])};
            for (int path = 0; path < VecPathCount; ++path) {
                if (!VecCodePathSupported(path)) continue;
                float out[8];
                const VecFftSmallEntry& e = VecFftSmallForwardTable[path][entry];
                if (entry < 6) {
                    e.plain(x, out);
                } else {
                    e.scaled(x, out, factor);
                }
                const int slots[4] = {2, 3, 6, 7};
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(BitsOf(out[slots[k]]), BitsOf(want[k]))
                        << "path " << path << " entry " << entry << " pattern " << pattern << " slot " << slots[k];
            }
        }
    }
}

// N zeros of random signs, or zeros and ones of random signs: pattern picks the draw, salt the caller.
std::vector<float> SignedZeros(int N, uint32_t pattern, uint32_t salt, bool withOnes) {
    const float values[4] = {0.0f, -0.0f, 1.0f, -1.0f};
    std::vector<float> x(N);
    uint32_t seed = pattern * 2654435761u + salt;
    for (int i = 0; i < N; ++i) {
        seed = seed * 1664525u + 1013904223u;
        x[i] = values[(seed >> 28) & (withOnes ? 3u : 1u)];
    }
    return x;
}

// cos(tπ/16), t = 0 .. 8, the twiddle constants of the small real routines (sin(tπ/16) is entry 8 - t).
constexpr float CosPi16[9] = {1.0f,        0.98078525f, 0.9238795f,  0.8314696f, 0.70710677f,
                              0.55557024f, 0.38268343f, 0.19509032f, 0.0f};

// -(a - b) formed on its own: with the operands swapped, or as a subtraction from zero.
float NegatedDifference(float a, float b, bool fromZero) { return fromZero ? 0.0f - (a - b) : b - a; }

// u·W with W = C - i·S of angle tπ/16, 0 < t < 8: the full product (re·C + im·S) + i·(im·C - re·S);
// for π/4 inside an even half these are the products first, m = c·re, n = c·im, then m + n and n - m.
ffttest::ScalarCx ForwardTwiddle(ffttest::ScalarCx u, int t) {
    const float cs = CosPi16[t], sn = CosPi16[8 - t];
    return {u.re * cs + u.im * sn, u.im * cs - u.re * sn};
}

// The 4-point DFT: a = z0 + z2, b = z1 + z3, p = z0 - z2, q = z1 - z3; Z0 = a + b, Z2 = a - b,
// Z1 = p - i·q, Z3 = p + i·q. -i·q is (Im q, -Re q) merged into the sums, or, apart, with -Re q a negated
// difference of its own.
void ReferenceDft4(const ffttest::ScalarCx* z, bool apart, bool fromZero, ffttest::ScalarCx* Z) {
    using ffttest::CxAdd, ffttest::CxSub;
    const ffttest::ScalarCx a = CxAdd(z[0], z[2]), b = CxAdd(z[1], z[3]), p = CxSub(z[0], z[2]), q = CxSub(z[1], z[3]);
    Z[0] = CxAdd(a, b);
    Z[2] = CxSub(a, b);
    if (apart) {
        const ffttest::ScalarCx t{q.im, NegatedDifference(z[1].re, z[3].re, fromZero)};
        Z[1] = CxAdd(p, t);
        Z[3] = CxSub(p, t);
    } else {
        Z[1] = ffttest::CxMinusI(p, q);
        Z[3] = ffttest::CxPlusI(p, q);
    }
}

// The 8-point DFT from the 4-point DFTs E of the even and O of the odd points: Z_k = E_k + W_8^k·O_k,
// Z_(k+4) = E_k - W_8^k·O_k, with W_8 = c·(1 - i) and W_8^3 = -c·(1 + i) applied to the sum and
// difference of the components, and W_8^2 = -i. apart: -i·O_2 is formed as in ReferenceDft4, its
// negated difference from the sums z1 + z5 and z3 + z7 that O_2 is the difference of.
void ReferenceDft8(const ffttest::ScalarCx* z, bool apart, bool fromZero, ffttest::ScalarCx* Z) {
    using ffttest::CxAdd, ffttest::CxSub;
    const ffttest::ScalarCx even[4] = {z[0], z[2], z[4], z[6]}, odd[4] = {z[1], z[3], z[5], z[7]};
    ffttest::ScalarCx E[4], O[4];
    ReferenceDft4(even, false, false, E);
    ReferenceDft4(odd, false, false, O);
    const float c = CosPi16[4];
    const ffttest::ScalarCx o1{c * (O[1].re + O[1].im), c * (O[1].im - O[1].re)};
    const ffttest::ScalarCx o3{-c * (O[3].re - O[3].im), -c * (O[3].im + O[3].re)};
    Z[0] = CxAdd(E[0], O[0]);
    Z[4] = CxSub(E[0], O[0]);
    Z[1] = CxAdd(E[1], o1);
    Z[5] = CxSub(E[1], o1);
    if (apart) {
        const ffttest::ScalarCx t{O[2].im, NegatedDifference(z[1].re + z[5].re, z[3].re + z[7].re, fromZero)};
        Z[2] = CxAdd(E[2], t);
        Z[6] = CxSub(E[2], t);
    } else {
        Z[2] = ffttest::CxMinusI(E[2], O[2]);
        Z[6] = ffttest::CxPlusI(E[2], O[2]);
    }
    Z[3] = CxAdd(E[3], o3);
    Z[7] = CxSub(E[3], o3);
}

// The direct real forward of N = 2 .. 32 points, step by step as written for it: the first stage
// u_n = x_n + x_(n+N/2) and v_n = x_n - x_(n+N/2), scaled once; the even bins the same scheme one order
// lower on the u_n, but with its π/4 products formed first, at every depth; the odd bins from w_n = (v_n - i·v_(n+N/4))·W_N^n, their DFT of N/4 points, Y_m stored
// as bin 4m+1 or its conjugate as bin N-4m-1. 4 and 8 points in their worked forms.
//
// order is the routine's own (the even halves run inside it) and avx the Avx row: these decide the
// negated differences formed apart, which may sign zeros differently: Im X1 of the 4-point even half,
// from zero on the Avx row in orders 3 and 5, swapped elsewhere; in order 5 besides Im w_0 of the 16-point
// half and -i·q of the 4-point steps of both odd parts (the 16-point half's 4-point DFT, the even half of
// the 32-point one's 8-point DFT), from zero on the Avx row and swapped on the others. The other
// negations, -v_(n+N/4) and the imaginary part of a stored conjugate, are sign flips on every row.
std::vector<float> ReferenceRealForward(const std::vector<float>& x, const float* factor, int order, bool avx,
                                        bool nested = false) {
    using C = ffttest::ScalarCx;
    auto scaled = [factor](float v) { return factor ? v * *factor : v; };
    const int N = static_cast<int>(x.size()), h = N / 2, q = N / 4;
    if (N == 2) return {x[0] + x[1], x[0] - x[1]};
    if (N == 4) {
        const float s = scaled(x[0] + x[2]), t = scaled(x[1] + x[3]), d = scaled(x[0] - x[2]);
        const float e = scaled(NegatedDifference(x[1], x[3], avx && (order == 3 || order == 5)));
        return {s + t, s - t, d, e};
    }
    std::vector<float> u(h), v(h);
    for (int n = 0; n < h; ++n) {
        u[n] = scaled(x[n] + x[n + h]);
        v[n] = scaled(x[n] - x[n + h]);
    }
    const std::vector<float> even = ReferenceRealForward(u, nullptr, order, avx, true);
    std::vector<float> X(N);
    X[0] = even[0];
    X[1] = even[1];
    for (int m = 1; m < q; ++m) {
        X[4 * m] = even[2 * m];
        X[4 * m + 1] = even[2 * m + 1];
    }
    if (N == 8 && nested) {
        // Inside an even half the π/4 products come first: m = c·v1, n = -c·v3.
        const float c = CosPi16[4], m = c * v[1], n = -(c * v[3]);
        X[2] = v[0] + (m + n);
        X[3] = (n - m) - v[2];
        X[6] = v[0] - (m + n);
        X[7] = v[2] + (n - m);
        return X;
    }
    if (N == 8) {
        const float c = CosPi16[4];
        X[2] = v[0] + c * (v[1] - v[3]);
        X[3] = -c * (v[1] + v[3]) - v[2];
        X[6] = v[0] - c * (v[1] - v[3]);
        X[7] = v[2] - c * (v[1] + v[3]);
        return X;
    }
    const bool apart = order == 5;
    C w[8], Y[8];
    w[0] = {v[0], -v[q]};
    if (N == 16 && apart) w[0].im = NegatedDifference(x[q], x[q + h], avx);
    for (int n = 1; n < q; ++n) {
        const float p = v[n], r = v[n + q];
        if (n * 8 == N && !nested) {
            // π/4 at the routine's own first level: c·(p - r) and -c·(p + r).
            const float c = CosPi16[4];
            w[n] = {c * (p - r), -c * (p + r)};
        } else {
            w[n] = ForwardTwiddle({p, -r}, n * 32 / N);
        }
    }
    if (N == 16) {
        ReferenceDft4(w, apart, avx, Y);
    } else {
        ReferenceDft8(w, apart, avx, Y);
    }
    for (int m = 0; m < q; ++m) {
        const int bin = 4 * m + 1 < h ? 4 * m + 1 : N - 4 * m - 1;
        X[2 * bin] = Y[m].re;
        X[2 * bin + 1] = bin == 4 * m + 1 ? Y[m].im : -Y[m].im;
    }
    return X;
}

// The direct real forward routines of 4 to 32 points (entries 2 to 5 and their scaled twins 8 to 11)
// on every row, to the bit against their steps, plain and scaled by 0.5 and by 0.1: for zeros
// of random signs, for ±0 and ±1 mixed, whose exact cancellations make zeros at every stage, and for
// values at which the π/4 twiddles round differently when their products are formed first (x1 = 0.3,
// x3 = 0.2 reach the 8-point even half as v1 and v3, x2 and x6 the 16-point half of 32 points as v2 and
// v6), among random signals; and the public forward transform of the orders that reach them.
TEST(VecFftSmallRoutines, RealForwardFollowsItsSteps) {
    const float c = CosPi16[4], a = 0.3f, b = 0.2f;
    // The bracketing that the chosen values tell apart.
    ASSERT_NE(vectest::Bits(c * (a - b)), vectest::Bits(a * c + (0.0f - b) * c));
    ASSERT_NE(vectest::Bits(-c * (a + b)), vectest::Bits((0.0f - b) * c - a * c));
    for (int order = 2; order <= 5; ++order) {
        const int N = 1 << order;
        std::vector<std::vector<float>> inputs;
        for (uint32_t pattern = 0; pattern < 384; ++pattern)
            inputs.push_back(SignedZeros(N, pattern, 13u, pattern >= 256));
        for (const auto& [i, j] : {std::pair{1, 3}, std::pair{2, 6}}) {
            if (j >= N) continue;
            std::vector<float> x(N, 0.0f);
            x[i] = a;
            x[j] = b;
            inputs.push_back(x);
        }
        for (uint32_t seed = 0; seed < 16; ++seed) inputs.push_back(ffttest::RandomSignal(N, 500 + seed));
        for (size_t i = 0; i < inputs.size(); ++i) {
            const std::vector<float>& x = inputs[i];
            for (const float factor : {1.0f, 0.5f, 0.1f}) {
                const bool scaled = factor != 1.0f;
                for (int path = 0; path < VecPathCount; ++path) {
                    if (!VecCodePathSupported(path)) continue;
                    const std::vector<float> want =
                        ReferenceRealForward(x, scaled ? &factor : nullptr, order, path == VecPathAvx);
                    const VecFftSmallEntry& e = VecFftSmallForwardTable[path][order + (scaled ? 6 : 0)];
                    std::vector<float> got(N);
                    if (scaled) {
                        e.scaled(x.data(), got.data(), factor);
                    } else {
                        e.plain(x.data(), got.data());
                    }
                    for (int n = 0; n < N; ++n)
                        EXPECT_EQ(vectest::Bits(got[n]), vectest::Bits(want[n]))
                            << "path " << path << " order " << order << " input " << i << " factor " << factor
                            << " slot " << n;
                }
            }
        }
        // The public forward transform, unscaled and scaled by 1/N, on the orders each path hands to these
        // routines (up to 4, and on the Generic path 5 as well).
        for (int path = 0; path < VecPathCount; ++path) {
            if (!VecCodePathSupported(path) || order > (path == VecPathGeneric ? 5 : 4)) continue;
            for (const int32_t flag : {8, 1}) {
                Spec spec(path, order, flag);
                ASSERT_EQ(spec.status(), VecOk);
                const float factor = 1.0f / static_cast<float>(N);
                for (size_t i = 0; i < inputs.size(); ++i) {
                    const std::vector<float> want =
                        ReferenceRealForward(inputs[i], flag == 1 ? &factor : nullptr, order, path == VecPathAvx);
                    std::vector<float> got = inputs[i];
                    ASSERT_EQ(Members(path).forward(got.data(), spec.get(), nullptr), VecOk);
                    for (int n = 0; n < N; ++n)
                        EXPECT_EQ(vectest::Bits(got[n]), vectest::Bits(want[n]))
                            << "forward, path " << path << " order " << order << " flag " << flag << " input " << i
                            << " slot " << n;
                }
            }
        }
    }
}

// Every permutation of every path puts point i at rev(i) and back, up to 2^20 points.
TEST(VecFftPermutations, MatchNaiveBitReversalUpTo20Bits) {
    std::vector<int32_t> table((size_t{1} << 18) + 64);
    for (int32_t L = 3; L <= 20; ++L) {
        const int32_t M = 1 << L;
        std::vector<float> data(2 * size_t(M)), want(2 * size_t(M));
        for (int32_t i = 0; i < M; ++i) {
            data[2 * size_t(i)] = static_cast<float>(i);
            data[2 * size_t(i) + 1] = static_cast<float>(-i - 1);
        }
        for (int32_t i = 0; i < M; ++i) {
            const uint32_t r = VecFftReverseBits(static_cast<uint32_t>(i), L);
            want[2 * size_t(r)] = data[2 * size_t(i)];
            want[2 * size_t(r) + 1] = data[2 * size_t(i) + 1];
        }
        for (int32_t path = 0; path < VecPathCount; ++path) {
            if (!VecCodePathSupported(path)) continue;
            if (path == VecPathGeneric) {
                VecBitReverseBuildPairList(L, table.data());
            } else {
                VecBitReverseBuildBlockTable(L, table.data());
            }
            const VecFftKernelSet& k = *VecFftKernelSetTable[path];
            std::vector<float> copy(2 * size_t(M)), inPlace = data;
            k.bitReverseCopy(data.data(), copy.data(), M, table.data());
            k.bitReverseInPlace(inPlace.data(), M, table.data());
            EXPECT_TRUE(copy == want) << "path " << path << " bits " << L;
            EXPECT_TRUE(inPlace == want) << "path " << path << " bits " << L;
            k.bitReverseInPlace(inPlace.data(), M, table.data());
            EXPECT_TRUE(inPlace == data) << "path " << path << " bits " << L;
            if (L != 16 && L != 17) continue;
            // Both traversals of the out-of-place form (up to and above 65536 points), on buffers
            // 16-byte aligned or 8 bytes off, each side on its own.
            const size_t offsets[][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
            for (const auto& offset : offsets) {
                Floats source(2 * size_t(M)), target(2 * size_t(M));
                float* s = source.at(offset[0]);
                float* d = target.at(offset[1]);
                std::copy(data.begin(), data.end(), s);
                k.bitReverseCopy(s, d, M, table.data());
                EXPECT_TRUE(std::equal(want.begin(), want.end(), d))
                    << "path " << path << " bits " << L << " offsets " << offset[0] << ", " << offset[1];
                k.bitReverseInPlace(s, M, table.data());
                EXPECT_TRUE(std::equal(want.begin(), want.end(), s))
                    << "path " << path << " bits " << L << " in place, offset " << offset[0];
            }
        }
    }
}

// The block permutation of every SIMD path in its three forms (buffers on a 16-byte boundary, on an
// 8-byte one, 4 bytes off): point i goes to rev(i), and a second run restores the input; below four
// points nothing moves.
TEST(VecFftPermutations, BlockKernelInEveryAlignmentForm) {
    typedef void (*Block)(float*, int64_t, const int32_t*);
    const struct {
        int32_t path;
        Block block;
    } members[] = {{VecPathSse3, &VecFftBitReverseBlock_Sse3},
                   {VecPathSsse3, &VecFftBitReverseBlock_Ssse3},
                   {VecPathSse41, &VecFftBitReverseBlock_Sse41},
                   {VecPathAvx, &VecFftBitReverseBlock_Avx}};
    std::vector<int32_t> table((size_t{1} << 10) + 64);
    for (int32_t L = 1; L <= 12; ++L) {
        const int32_t M = 1 << L;
        std::vector<float> data(2 * size_t(M)), want(2 * size_t(M));
        for (int32_t i = 0; i < M; ++i) {
            data[2 * size_t(i)] = static_cast<float>(i);
            data[2 * size_t(i) + 1] = static_cast<float>(-i - 1);
        }
        if (L >= 2) VecBitReverseBuildPairList(L, table.data());
        for (int32_t i = 0; i < M; ++i) {
            const uint32_t r = L >= 2 ? VecFftReverseBits(static_cast<uint32_t>(i), L) : static_cast<uint32_t>(i);
            want[2 * size_t(r)] = data[2 * size_t(i)];
            want[2 * size_t(r) + 1] = data[2 * size_t(i) + 1];
        }
        for (const auto& member : members) {
            if (!VecCodePathSupported(member.path)) continue;
            for (size_t offset : {0, 4, 2, 1}) {
                Floats buffer(2 * size_t(M));
                float* b = buffer.at(offset);
                std::copy(data.begin(), data.end(), b);
                member.block(b, M, table.data());
                EXPECT_TRUE(std::equal(want.begin(), want.end(), b))
                    << "path " << member.path << " bits " << L << " offset " << offset;
                member.block(b, M, table.data());
                EXPECT_TRUE(std::equal(data.begin(), data.end(), b))
                    << "path " << member.path << " bits " << L << " offset " << offset << " twice";
            }
        }
    }
}

// The permutation members of every SIMD path, for elements of 4, 8 and 16 bytes with the pair and the
// block tables, against a naive bit reversal on buffers at several alignments: in place twice
// restores the input, out of place leaves the source alone; the pair members do nothing (in place)
// or copy (out of place) below four elements.
TEST(VecFftPermutations, MembersOfEveryElementSize) {
    typedef void (*InPlace)(void*, int64_t, const int32_t*);
    typedef void (*Copy)(const void*, void*, int64_t, const int32_t*);
    struct Member {
        size_t bytes;
        bool pairTable;
        InPlace inPlace;
        Copy copy;
    };
#define PERMUTATION_MEMBERS(P)                                                          \
    {                                                                                   \
        {4, true, &VecFftBitReversePairsInPlaceF32_##P, &VecFftBitReversePairsF32_##P}, \
            {8, true, &VecFftBitReversePairsInPlace_##P, &VecFftBitReversePairs_##P},   \
            {8, true, &VecFftBitReversePairsInPlaceWide_##P, nullptr},                  \
            {16, true, &VecFftBitReversePairsInPlaceC64_##P, nullptr},                  \
            {4, false, &VecFftBitReverseInPlaceF32_##P, &VecFftBitReverseF32_##P},      \
            {8, false, &VecFftBitReverseInPlaceF64_##P, &VecFftBitReverseF64_##P},      \
            {16, false, &VecFftBitReverseInPlaceC64_##P, &VecFftBitReverseC64_##P},     \
    }
    const Member members[4][7] = {PERMUTATION_MEMBERS(Sse3), PERMUTATION_MEMBERS(Ssse3), PERMUTATION_MEMBERS(Sse41),
                                  PERMUTATION_MEMBERS(Avx)};
#undef PERMUTATION_MEMBERS
    // Up to 2^18 elements, above the sizes where the out-of-place block members change their walk
    // (65536 elements of 8 and 16 bytes, 131072 of 4); buffers at these offsets from a 64-byte boundary
    // (source, destination) reach every member's aligned and unaligned moves, the large sizes both
    // aligned and both not.
    std::vector<int32_t> table((size_t{1} << 16) + 64);
    const std::vector<std::pair<size_t, size_t>> Offsets = {{0, 0}, {8, 8}, {4, 4}, {1, 1}, {0, 8}},
                                                 LargeOffsets = {{0, 0}, {1, 1}};
    for (int32_t path = VecPathSse3; path < VecPathCount; ++path) {
        if (!VecCodePathSupported(path)) continue;
        for (const Member& m : members[path - VecPathSse3]) {
            for (int32_t L = m.pairTable ? 0 : 3; L <= 18; ++L) {
                const size_t n = size_t{1} << L, bytes = n * m.bytes;
                std::fill(table.begin(), table.end(), 0);
                if (m.pairTable) {
                    VecBitReverseBuildPairList(L, table.data());
                } else {
                    VecBitReverseBuildBlockTable(L, table.data());
                }
                std::vector<uint8_t> input(bytes), want(bytes);
                for (size_t b = 0; b < bytes; ++b) input[b] = static_cast<uint8_t>(b * 7 + b / 251);
                for (size_t j = 0; j < n; ++j) {
                    const size_t r = VecFftReverseBits(static_cast<uint32_t>(j), L);
                    std::memcpy(want.data() + r * m.bytes, input.data() + j * m.bytes, m.bytes);
                }
                for (const auto& [srcOffset, dstOffset] : L > 14 ? LargeOffsets : Offsets) {
                    vectest::GuardedBuffer data(bytes, srcOffset);
                    std::memcpy(data.data(), input.data(), bytes);
                    if (m.copy != nullptr) {
                        vectest::GuardedBuffer out(bytes, dstOffset);
                        m.copy(data.data(), out.data(), int64_t(n), table.data());
                        ASSERT_EQ(std::memcmp(out.data(), want.data(), bytes), 0)
                            << "path " << path << " bytes " << m.bytes << " copy, bits " << L << " from " << srcOffset
                            << " to " << dstOffset;
                        ASSERT_EQ(std::memcmp(data.data(), input.data(), bytes), 0) << path << " " << L;
                        ASSERT_TRUE(out.GuardsIntact()) << path << " " << L;
                    }
                    m.inPlace(data.data(), int64_t(n), table.data());
                    ASSERT_EQ(std::memcmp(data.data(), want.data(), bytes), 0)
                        << "path " << path << " bytes " << m.bytes << " pairs " << m.pairTable << " bits " << L
                        << " at " << srcOffset;
                    m.inPlace(data.data(), int64_t(n), table.data());
                    ASSERT_EQ(std::memcmp(data.data(), input.data(), bytes), 0) << path << " " << L;
                    ASSERT_TRUE(data.GuardsIntact()) << path << " " << L;
                }
            }
        }
    }
}

// The block members of every SIMD path: the copy's checks; gather then scatter restores a strided
// region byte for byte, or interleaves blocks of four; the planar gather and scatter move planes to
// blocks of four and back; radix passes with unit twiddles are DFTs of their legs taken in
// bit-reversed order, output k in leg k; the radix-2 pass multiplies its second leg by the twiddle.
TEST(VecFftBlockPasses, TransfersAndRadixPasses) {
    struct Members {
        int32_t path;
        VecStatus (*copy)(const float*, float*, int32_t);
        void (*gather)(const float*, float*, uint32_t, uint32_t, int32_t);
        void (*scatter)(float*, const float*, uint32_t, uint32_t, int32_t, int32_t);
        void (*radix4[2])(const float*, float*, uint32_t, uint32_t, const float*);
        void (*radix8[2])(float*, float*, uint32_t, uint32_t, const float*);
        void (*radix2[2])(const float*, float*, uint32_t, uint32_t, const float*);
        void (*gatherPlanar)(const float*, const float*, float*, uint32_t, uint32_t, int32_t);
        void (*scatterPlanar)(float*, float*, const float*, uint32_t, uint32_t, int32_t);
    };
#define BLOCK_MEMBERS(P)                                                                                  \
    Members {                                                                                             \
        VecPath##P, &VecFftBlockCopy_##P, &VecFftBlockGather_##P, &VecFftBlockScatter_##P,                \
            {&VecFftBlockRadix4Forward_##P, &VecFftBlockRadix4Inverse_##P},                               \
            {&VecFftBlockRadix8Forward_##P, &VecFftBlockRadix8Inverse_##P},                               \
            {&VecFftBlockRadix2Forward_##P, &VecFftBlockRadix2Inverse_##P}, &VecFftBlockGatherPlanar_##P, \
            &VecFftBlockScatterPlanar_##P,                                                                \
    }
    const Members all[] = {BLOCK_MEMBERS(Sse3), BLOCK_MEMBERS(Ssse3), BLOCK_MEMBERS(Sse41), BLOCK_MEMBERS(Avx)};
#undef BLOCK_MEMBERS
    for (const Members& m : all) {
        if (!VecCodePathSupported(m.path)) continue;
        float one = 1.0f, out = 0.0f;
        EXPECT_EQ(m.copy(nullptr, &out, 0), VecErrNullPointer);
        EXPECT_EQ(m.copy(&one, nullptr, 4), VecErrNullPointer);
        EXPECT_EQ(m.copy(&one, &out, 0), VecErrBadLength);
        EXPECT_EQ(out, 0.0f);
        EXPECT_EQ(m.copy(&one, &out, 4), VecOk);
        EXPECT_EQ(out, 1.0f);

        // A region of 3 rows of 16 points, 40 points apart, on the 16-byte boundary and one point off it.
        for (int off : {0, 2}) {
            const std::vector<float> x = ffttest::RandomSignal(2 * 130, 11);
            Floats src(2 * 130), buf(2 * 48), back(2 * 130);
            std::copy(x.begin(), x.end(), src.at(off));
            m.gather(src.at(off), buf.at(), 40, 3, 16);
            std::vector<float> restored = x;
            for (int r = 0; r < 3; ++r) std::fill(restored.begin() + 80 * r, restored.begin() + 80 * r + 32, 0.0f);
            std::copy(restored.begin(), restored.end(), back.at(off));
            m.scatter(back.at(off), buf.at(), 40, 3, 16, 0);
            EXPECT_TRUE(std::equal(x.begin(), x.end(), back.at(off))) << m.path;
            m.scatter(back.at(off), buf.at(), 40, 3, 16, 1);
            for (int r = 0; r < 3; ++r) {
                for (int p = 0; p < 16; ++p) {
                    const float* block = x.data() + 80 * r + 8 * (p / 4);
                    EXPECT_EQ(back.at(off)[80 * r + 2 * p], block[p % 4]) << r << " " << p;
                    EXPECT_EQ(back.at(off)[80 * r + 2 * p + 1], block[4 + p % 4]) << r << " " << p;
                }
            }
        }

        // Planar: three rows from planes on the 16-byte boundary and one float off it, into blocks of four
        // and back; rows of 8 points 20 floats apart keep the planes' alignment, rows of 16 points (two
        // steps) 18 floats apart change it from row to row.
        struct PlanarCase {
            uint32_t stride;
            int32_t cols;
        };
        for (const PlanarCase c : {PlanarCase{20, 8}, PlanarCase{18, 16}}) {
            for (int off : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "path " << m.path << " stride " << c.stride << " off " << off);
                const std::vector<float> planes = ffttest::RandomSignal(2 * 64, 12);
                Floats re(64), im(64), planar(2 * 3 * 16), reBack(64), imBack(64);
                std::copy(planes.begin(), planes.begin() + 64, re.at(off));
                std::copy(planes.begin() + 64, planes.end(), im.at(off));
                m.gatherPlanar(re.at(off), im.at(off), planar.at(), c.stride, 3, c.cols);
                for (int r = 0; r < 3; ++r) {
                    for (int p = 0; p < c.cols; ++p) {
                        const float* block = planar.at() + 2 * c.cols * r + 8 * (p / 4);
                        EXPECT_EQ(block[p % 4], re.at(off)[c.stride * r + p]) << r << " " << p;
                        EXPECT_EQ(block[4 + p % 4], im.at(off)[c.stride * r + p]) << r << " " << p;
                    }
                }
                std::fill(reBack.at(), reBack.at() + 64, 0.0f);
                std::fill(imBack.at(), imBack.at() + 64, 0.0f);
                m.scatterPlanar(reBack.at(off), imBack.at(off), planar.at(), c.stride, 3, c.cols);
                for (uint32_t i = 0; i < 60; ++i) {
                    const bool inRow = i < 3 * c.stride && i % c.stride < uint32_t(c.cols);
                    EXPECT_EQ(reBack.at(off)[i], inRow ? re.at(off)[i] : 0.0f) << i;
                    EXPECT_EQ(imBack.at(off)[i], inRow ? im.at(off)[i] : 0.0f) << i;
                }
            }
        }

        // Radix 2 with twiddles: two groups of legs of 8 points, leg 1 times w (forward) or conj(w)
        // (inverse), then the sum and the difference; the table serves both groups.
        const std::vector<float> pairs = ffttest::RandomSignal(2 * 32, 13);
        const std::vector<float> angles = ffttest::RandomSignal(8, 14);
        std::vector<float> w(16);
        for (int run = 0; run < 2; ++run) {
            for (int lane = 0; lane < 4; ++lane) {
                w[8 * run + lane] = std::cos(3.0f * angles[4 * run + lane]);
                w[8 * run + 4 + lane] = std::sin(3.0f * angles[4 * run + lane]);
            }
        }
        Floats wTable(16);
        std::copy(w.begin(), w.end(), wTable.at());
        for (int inverse = 0; inverse < 2; ++inverse) {
            Floats in(64), out(64);
            std::copy(pairs.begin(), pairs.end(), in.at());
            m.radix2[inverse](in.at(), out.at(), 8, 2, wTable.at());
            for (int g = 0; g < 2; ++g) {
                for (int p = 0; p < 8; ++p) {
                    const int run = p / 4, lane = p % 4;
                    auto at = [&](const float* d, int leg) {
                        const float* block = d + 32 * g + 16 * leg + 8 * run;
                        return std::complex<double>(block[lane], block[4 + lane]);
                    };
                    std::complex<double> t(w[8 * run + lane], w[8 * run + 4 + lane]);
                    if (inverse) t = std::conj(t);
                    const std::complex<double> y0 = at(in.at(), 0), y1 = at(in.at(), 1) * t;
                    EXPECT_LT(std::abs(at(out.at(), 0) - (y0 + y1)), 1e-6) << m.path << " " << g << " " << p;
                    EXPECT_LT(std::abs(at(out.at(), 1) - (y0 - y1)), 1e-6) << m.path << " " << g << " " << p;
                }
            }
        }

        // Unit twiddles: legs of m = 4 points, one group; point j of leg l is input a_(rev(l)).
        for (const int R : {2, 4, 8}) {
            const int bits = R == 2 ? 1 : R == 4 ? 2 : 3;
            std::vector<float> ones(8 * (R - 1), 0.0f);
            for (int s = 0; s < R - 1; ++s) std::fill(ones.begin() + 8 * s, ones.begin() + 8 * s + 4, 1.0f);
            Floats table(ones.size());
            std::copy(ones.begin(), ones.end(), table.at());
            const std::vector<float> legs = ffttest::RandomSignal(8 * size_t(R), 20 + R);
            for (int inverse = 0; inverse < 2; ++inverse) {
                Floats data(legs.size());
                std::copy(legs.begin(), legs.end(), data.at());
                if (R == 2) {
                    m.radix2[inverse](data.at(), data.at(), 4, 1, table.at());
                } else if (R == 4) {
                    m.radix4[inverse](data.at(), data.at(), 4, 1, table.at());
                } else {
                    m.radix8[inverse](data.at(), data.at(), 4, 1, table.at());
                }
                for (int lane = 0; lane < 4; ++lane) {
                    std::vector<float> a(2 * R);
                    for (int l = 0; l < R; ++l) {
                        const uint32_t i = VecFftReverseBits(static_cast<uint32_t>(l), bits);
                        a[2 * i] = legs[8 * l + lane];
                        a[2 * i + 1] = legs[8 * l + 4 + lane];
                    }
                    std::vector<std::complex<double>> z(R);
                    for (int i = 0; i < R; ++i) z[i] = {a[2 * i], a[2 * i + 1]};
                    ffttest::ReferenceFft(z, inverse ? 1 : -1);
                    for (int k = 0; k < R; ++k) {
                        EXPECT_NEAR(data.at()[8 * k + lane], z[k].real(), 2e-6) << m.path << " " << R << " " << k;
                        EXPECT_NEAR(data.at()[8 * k + 4 + lane], z[k].imag(), 2e-6) << m.path << " " << R << " " << k;
                    }
                }
            }
        }
    }
}

// One lane's complex value as the block passes compute it, in single precision.
using BlockComplex = ffttest::ScalarCx;
using ffttest::CxAdd;
using ffttest::CxMinusI;
using ffttest::CxPlusI;
using ffttest::CxSub;

// The radix-8 block pass's butterfly of the twiddled legs y0 .. y7, step by step as written for it: the
// sums inside G' and H' are rounded before the product with c.
void ReferenceBlockButterfly8(const BlockComplex* y, bool inverse, BlockComplex* out) {
    float c;
    const uint32_t cBits = 0x3F3504F4u;
    std::memcpy(&c, &cBits, 4);
    const BlockComplex s01 = CxAdd(y[0], y[1]), d01 = CxSub(y[0], y[1]);
    const BlockComplex s23 = CxAdd(y[2], y[3]), d23 = CxSub(y[2], y[3]);
    const BlockComplex s45 = CxAdd(y[4], y[5]), d45 = CxSub(y[4], y[5]);
    const BlockComplex s67 = CxAdd(y[6], y[7]), d67 = CxSub(y[6], y[7]);
    const BlockComplex A = CxAdd(s01, s23), B = CxSub(s01, s23), C = CxAdd(s45, s67), D = CxSub(s45, s67);
    const BlockComplex E = inverse ? CxPlusI(d01, d23) : CxMinusI(d01, d23);
    const BlockComplex F = inverse ? CxMinusI(d01, d23) : CxPlusI(d01, d23);
    const BlockComplex G = inverse ? CxPlusI(d45, d67) : CxMinusI(d45, d67);
    const BlockComplex H = inverse ? CxMinusI(d45, d67) : CxPlusI(d45, d67);
    out[0] = CxAdd(A, C);
    out[4] = CxSub(A, C);
    out[2] = inverse ? CxPlusI(B, D) : CxMinusI(B, D);
    out[6] = inverse ? CxMinusI(B, D) : CxPlusI(B, D);
    const float minusC = -c;
    const BlockComplex g = inverse ? BlockComplex{c * (G.re - G.im), c * (G.im + G.re)}
                                   : BlockComplex{c * (G.re + G.im), c * (G.im - G.re)};
    const BlockComplex h = inverse ? BlockComplex{minusC * (H.re + H.im), minusC * (H.im - H.re)}
                                   : BlockComplex{minusC * (H.re - H.im), minusC * (H.im + H.re)};
    out[1] = CxAdd(E, g);
    out[5] = CxSub(E, g);
    out[3] = CxAdd(F, h);
    out[7] = CxSub(F, h);
}

// The radix-8 block passes of every SIMD path with twiddles, to the bit against the passes' steps in
// scalar single precision (two groups of eight legs of eight points; the table serves both groups; slot
// s multiplies leg rev(s + 1)). Random values round the two bracketings of c·(Re G + Im G) apart in
// about four cases of ten, so a pass that rounds the products first fails here.
TEST(VecFftBlockPasses, RadixEightPassesRoundAsTheirStepsSay) {
    constexpr int R = 8, m = 8, groups = 2;
    static const int legOfSlot[7] = {4, 2, 6, 1, 5, 3, 7};
    const std::vector<float> legs = ffttest::RandomSignal(2 * R * m * groups, 31);
    const std::vector<float> angles = ffttest::RandomSignal(7 * m, 32);
    // Unit p/4 of the table: for each slot, four real parts, then four imaginary parts.
    std::vector<float> w(8 * (R - 1) * (m / 4));
    for (int run = 0; run < m / 4; ++run)
        for (int slot = 0; slot < R - 1; ++slot)
            for (int lane = 0; lane < 4; ++lane) {
                const float angle = 3.0f * angles[7 * (4 * run + lane) + slot];
                w[8 * (R - 1) * run + 8 * slot + lane] = std::cos(angle);
                w[8 * (R - 1) * run + 8 * slot + 4 + lane] = std::sin(angle);
            }
    // Point P of the data in blocks of four: real part at 8·(P/4) + P%4, imaginary part 4 further.
    auto point = [](const float* d, int P) { return BlockComplex{d[8 * (P / 4) + P % 4], d[8 * (P / 4) + P % 4 + 4]}; };
    struct Pass {
        int32_t path;
        void (*radix8[2])(float*, float*, uint32_t, uint32_t, const float*);
    };
    const Pass passes[] = {{VecPathSse3, {&VecFftBlockRadix8Forward_Sse3, &VecFftBlockRadix8Inverse_Sse3}},
                           {VecPathSsse3, {&VecFftBlockRadix8Forward_Ssse3, &VecFftBlockRadix8Inverse_Ssse3}},
                           {VecPathSse41, {&VecFftBlockRadix8Forward_Sse41, &VecFftBlockRadix8Inverse_Sse41}},
                           {VecPathAvx, {&VecFftBlockRadix8Forward_Avx, &VecFftBlockRadix8Inverse_Avx}}};
    for (const Pass& pass : passes) {
        if (!VecCodePathSupported(pass.path)) continue;
        for (int inverse = 0; inverse < 2; ++inverse) {
            SCOPED_TRACE(testing::Message() << "path " << pass.path << (inverse ? " inverse" : " forward"));
            Floats data(legs.size()), table(w.size());
            std::copy(legs.begin(), legs.end(), data.at());
            std::copy(w.begin(), w.end(), table.at());
            pass.radix8[inverse](data.at(), nullptr, m, groups, table.at());
            int differing = 0;
            for (int g = 0; g < groups; ++g) {
                for (int p = 0; p < m; ++p) {
                    BlockComplex y[R];
                    for (int leg = 0; leg < R; ++leg) y[leg] = point(legs.data(), g * R * m + leg * m + p);
                    for (int slot = 0; slot < R - 1; ++slot) {
                        const float* unit = w.data() + 8 * (R - 1) * (p / 4) + 8 * slot;
                        const float wr = unit[p % 4], wi = unit[4 + p % 4];
                        BlockComplex& x = y[legOfSlot[slot]];
                        x = inverse ? BlockComplex{x.re * wr + x.im * wi, x.im * wr - x.re * wi}
                                    : BlockComplex{x.re * wr - x.im * wi, x.im * wr + x.re * wi};
                    }
                    BlockComplex expected[R];
                    ReferenceBlockButterfly8(y, inverse != 0, expected);
                    for (int k = 0; k < R; ++k) {
                        const BlockComplex got = point(data.at(), g * R * m + k * m + p);
                        EXPECT_EQ(vectest::Bits(got.re), vectest::Bits(expected[k].re)) << g << " " << p << " " << k;
                        EXPECT_EQ(vectest::Bits(got.im), vectest::Bits(expected[k].im)) << g << " " << p << " " << k;
                        // The other bracketing, to show the inputs tell the two apart.
                        if (k == 1) {
                            float c;
                            const uint32_t cBits = 0x3F3504F4u;
                            std::memcpy(&c, &cBits, 4);
                            const BlockComplex d45 = CxSub(y[4], y[5]), d67 = CxSub(y[6], y[7]);
                            const BlockComplex G = inverse ? CxPlusI(d45, d67) : CxMinusI(d45, d67);
                            const float productsFirst = inverse ? c * G.re - c * G.im : c * G.re + c * G.im;
                            const float sumFirst = inverse ? c * (G.re - G.im) : c * (G.re + G.im);
                            if (productsFirst != sumFirst) ++differing;
                        }
                    }
                }
            }
            EXPECT_GT(differing, 0);
        }
    }
}

// The 4- and 8-point real inverse, step by step as written for them; scaled, the factor multiplies each
// first-stage value (s, d, e, f and for 8 points p, q, r, t) once.
std::vector<float> ReferenceRealInverse(const std::vector<float>& X, const float* factor) {
    auto scaled = [factor](float v) { return factor ? v * *factor : v; };
    const float root2 = 1.4142135f;
    if (X.size() == 4) {
        const float s = scaled(X[0] + X[1]), d = scaled(X[0] - X[1]), e = scaled(X[2] + X[2]), f = scaled(X[3] + X[3]);
        return {s + e, d - f, s - e, d + f};
    }
    const float a1 = X[2], b1 = X[3], a2 = X[4], b2 = X[5], a3 = X[6], b3 = X[7];
    const float s = scaled(X[0] + X[1]), d = scaled(X[0] - X[1]), e = scaled(a2 + a2), f = scaled(b2 + b2);
    const float p = scaled(a1 + a3), q = scaled(b1 - b3), r = scaled(a1 - a3), t = scaled(b1 + b3);
    std::vector<float> x(8);
    x[0] = (s + e) + (p + p);
    x[4] = (s + e) - (p + p);
    x[2] = (s - e) - (q + q);
    x[6] = (s - e) + (q + q);
    const float g = root2 * (r - t), h = -root2 * (r + t);
    x[1] = (d - f) + g;
    x[5] = (d - f) - g;
    x[3] = (d + f) + h;
    x[7] = (d + f) - h;
    return x;
}

// The 16- and 32-point real inverse, step by step as written for them. First stage: P_j and Q_j from
// bins j and N/2 - j (P_0, Q_0, 2·a_L and 2·b_L real; scaled, each of the N values times the factor
// once). Columns k = 0 .. L/2 of the radix-4 butterflies on the conjugate-symmetric extension, twiddled
// by e^(+2πi·km/N): i is (-im, re) with a true negation, a π/4 angle is its cosine (sign included)
// times a sum or difference, any other angle a full product. Each column's real inverse of L points:
// the 4-point formulas, or the 8-point steps above.
std::vector<float> ReferenceRealInverseColumns(const std::vector<float>& X, const float* factor) {
    auto scaled = [factor](float v) { return factor ? v * *factor : v; };
    const float* const cosines = CosPi16;
    const int N = static_cast<int>(X.size()), L = N / 4;
    using C = ffttest::ScalarCx;
    std::vector<C> P(L + 1), Q(L + 1);
    P[0] = {scaled(X[0] + X[1]), 0.0f};
    Q[0] = {scaled(X[0] - X[1]), 0.0f};
    P[L] = {scaled(X[2 * L] + X[2 * L]), 0.0f};
    Q[L] = {0.0f, scaled(X[2 * L + 1] + X[2 * L + 1])};
    for (int j = 1; j < L; ++j) {
        const float a = X[2 * j], b = X[2 * j + 1], am = X[N - 2 * j], bm = X[N - 2 * j + 1];
        P[j] = {scaled(a + am), scaled(b - bm)};
        Q[j] = {scaled(a - am), scaled(b + bm)};
    }
    auto twiddle = [&](C u, int t) -> C {  // u·e^(+iπt/16), 0 <= t <= 12
        if (t == 0) return u;
        if (t == 8) return {-u.im, u.re};
        const float cs = t <= 8 ? cosines[t] : -cosines[16 - t], sn = t <= 8 ? cosines[8 - t] : cosines[t - 8];
        if (t == 4) return {cs * (u.re - u.im), cs * (u.im + u.re)};
        if (t == 12) return {cs * (u.re + u.im), cs * (u.im - u.re)};
        return {u.re * cs - u.im * sn, u.im * cs + u.re * sn};
    };
    std::vector<std::vector<C>> V(4, std::vector<C>(L / 2 + 1));
    for (int k = 0; k <= L / 2; ++k) {
        // P_(k+L) = conj P_(L-k), Q_(k+L) = -conj Q_(L-k).
        const C p = P[k], q = Q[k], pk = {P[L - k].re, -P[L - k].im}, qk = {-Q[L - k].re, Q[L - k].im};
        const C U[4] = {CxAdd(p, pk), CxPlusI(q, qk), CxSub(p, pk), CxMinusI(q, qk)};
        for (int m = 0; m < 4; ++m) V[m][k] = twiddle(U[m], k * m * (32 / N));
    }
    std::vector<float> x(N);
    for (int m = 0; m < 4; ++m) {
        const std::vector<C>& v = V[m];
        if (L == 4) {
            const float s = v[0].re + v[2].re, d = v[0].re - v[2].re, e = v[1].re + v[1].re, f = v[1].im + v[1].im;
            x[m] = s + e;
            x[m + 4] = d - f;
            x[m + 8] = s - e;
            x[m + 12] = d + f;
        } else {
            const std::vector<float> y =
                ReferenceRealInverse({v[0].re, v[4].re, v[1].re, v[1].im, v[2].re, v[2].im, v[3].re, v[3].im}, nullptr);
            for (int q = 0; q < 8; ++q) x[4 * q + m] = y[q];
        }
    }
    return x;
}

// The Generic row's complex inverse of M = 1 .. 32 points, step by step as written for it: the first
// stage S_j = z_j + z_(j+M/2) and D_j = z_j - z_(j+M/2) (scaled, each of their 2M floats times the
// factor once); up to 4 points the sums and differences of these; from 8 points the column butterflies
// U0 = S_k + S_(k+L), U2 = S_k - S_(k+L), U1 = D_k + i·D_(k+L), U3 = D_k - i·D_(k+L) (L = M/4), each
// value twiddled on its own by e^(+2πi·km/M) (i is (-im, re), a π/4 angle its cosine times a sum or
// difference, any other angle a full product), and each column's inverse of L points gives y(4q + m).
std::vector<ffttest::ScalarCx> ReferenceComplexInverse(const std::vector<ffttest::ScalarCx>& z, const float* factor) {
    using C = ffttest::ScalarCx;
    using ffttest::CxAdd, ffttest::CxSub;
    auto scaled = [factor](C v) { return factor ? C{v.re * *factor, v.im * *factor} : v; };
    const int M = static_cast<int>(z.size());
    if (M == 1) return {scaled(z[0])};
    std::vector<C> S(M / 2), D(M / 2);
    for (int j = 0; j < M / 2; ++j) {
        S[j] = scaled(CxAdd(z[j], z[j + M / 2]));
        D[j] = scaled(CxSub(z[j], z[j + M / 2]));
    }
    if (M == 2) return {S[0], D[0]};
    if (M == 4)
        return {CxAdd(S[0], S[1]), ffttest::CxPlusI(D[0], D[1]), CxSub(S[0], S[1]), ffttest::CxMinusI(D[0], D[1])};
    auto twiddle = [](C u, int t) -> C {  // u·e^(+iπt/16), 0 <= t < 24
        if (t == 0) return u;
        if (t == 8) return {-u.im, u.re};
        const int j = t % 8;
        const float cj = CosPi16[j], sj = CosPi16[8 - j];
        const float cs = t < 8 ? cj : t < 16 ? -sj : -cj, sn = t < 8 ? sj : t < 16 ? cj : -sj;
        if (t == 4) return {cs * (u.re - u.im), cs * (u.im + u.re)};
        if (t == 12) return {cs * (u.re + u.im), cs * (u.im - u.re)};
        return {u.re * cs - u.im * sn, u.im * cs + u.re * sn};
    };
    const int L = M / 4;
    std::vector<std::vector<C>> V(4, std::vector<C>(L));
    for (int k = 0; k < L; ++k) {
        const C U[4] = {CxAdd(S[k], S[k + L]), ffttest::CxPlusI(D[k], D[k + L]), CxSub(S[k], S[k + L]),
                        ffttest::CxMinusI(D[k], D[k + L])};
        for (int m = 0; m < 4; ++m) V[m][k] = twiddle(U[m], k * m * (32 / M));
    }
    std::vector<C> y(M);
    for (int m = 0; m < 4; ++m) {
        const std::vector<C> column = ReferenceComplexInverse(V[m], nullptr);
        for (int q = 0; q < L; ++q) y[4 * q + m] = column[q];
    }
    return y;
}

// The Generic row's complex inverse routines of 1 to 32 points (entries 12 .. 17 and 18 .. 23), plain,
// scaled by 0.1 and by 1: to the bit against their steps, for random points and for zeros and ones of
// both signs; a factor of 1 gives the unscaled bits.
TEST(VecFftSmallInverse, GenericComplexRoutinesTwiddleEachColumnValue) {
    const float tenth = 0.1f, one = 1.0f;
    for (int h = 0; h <= 5; ++h) {
        const int M = 1 << h;
        for (uint32_t pattern = 0; pattern < 24; ++pattern) {
            const std::vector<float> x = pattern < 8 ? ffttest::RandomSignal(2 * M, 300 + 8 * h + pattern)
                                                     : SignedZeros(2 * M, pattern, 7u, true);
            std::vector<ffttest::ScalarCx> z(M);
            std::memcpy(z.data(), x.data(), sizeof(float) * 2 * M);
            const float* const factors[3] = {nullptr, &tenth, &one};
            for (const float* factor : factors) {
                const std::vector<ffttest::ScalarCx> want =
                    ReferenceComplexInverse(z, factor == &one ? nullptr : factor);
                std::vector<float> got(2 * M);
                if (factor)
                    VecFftSmallInverseTable[VecPathGeneric][18 + h].scaled(x.data(), got.data(), *factor);
                else
                    VecFftSmallInverseTable[VecPathGeneric][12 + h].plain(x.data(), got.data());
                for (int n = 0; n < M; ++n) {
                    EXPECT_EQ(BitsOf(got[2 * n]), BitsOf(want[n].re))
                        << "M " << M << " pattern " << pattern << " " << n;
                    EXPECT_EQ(BitsOf(got[2 * n + 1]), BitsOf(want[n].im))
                        << "M " << M << " pattern " << pattern << " " << n;
                }
            }
        }
    }
}

// The real inverse routines of orders 2 to 5 on every row, scaled and unscaled: to the bit against their
// steps; every row gives the Generic row's bits; a factor of 1 gives the unscaled bits;
// and with a factor of 0.1, applied to the first-stage values, some result differs from the rounded
// product of the unscaled result with the factor.
TEST(VecFftSmallInverse, RealRoutinesScaleTheirFirstStage) {
    const float tenth = 0.1f, one = 1.0f;
    for (int order = 2; order <= 5; ++order) {
        const int N = 1 << order;
        int differsFromProduct = 0;
        for (uint32_t seed = 0; seed < 8; ++seed) {
            const std::vector<float> X = ffttest::RandomSignal(N, 60 + 8 * order + seed);
            std::vector<float> generic(N), genericScaled(N);
            VecFftSmallInverseTable[VecPathGeneric][order].plain(X.data(), generic.data());
            VecFftSmallInverseTable[VecPathGeneric][6 + order].scaled(X.data(), genericScaled.data(), tenth);
            for (int n = 0; n < N; ++n)
                if (vectest::Bits(genericScaled[n]) != vectest::Bits(generic[n] * tenth)) ++differsFromProduct;
            {
                const auto reference = order <= 3 ? &ReferenceRealInverse : &ReferenceRealInverseColumns;
                const std::vector<float> plain = reference(X, nullptr), scaled = reference(X, &tenth);
                for (int n = 0; n < N; ++n) {
                    EXPECT_EQ(vectest::Bits(generic[n]), vectest::Bits(plain[n])) << "order " << order << " " << n;
                    EXPECT_EQ(vectest::Bits(genericScaled[n]), vectest::Bits(scaled[n]))
                        << "order " << order << " " << n;
                }
            }
            for (int path = 0; path < VecPathCount; ++path) {
                if (!VecCodePathSupported(path)) continue;
                SCOPED_TRACE(testing::Message() << "path " << path << " order " << order);
                std::vector<float> plain(N), scaled(N), unit(N), inPlace = X;
                VecFftSmallInverseTable[path][order].plain(X.data(), plain.data());
                VecFftSmallInverseTable[path][6 + order].scaled(X.data(), scaled.data(), tenth);
                VecFftSmallInverseTable[path][6 + order].scaled(X.data(), unit.data(), one);
                VecFftSmallInverseTable[path][order].plain(inPlace.data(), inPlace.data());
                for (int n = 0; n < N; ++n) {
                    EXPECT_EQ(vectest::Bits(plain[n]), vectest::Bits(generic[n])) << n;
                    EXPECT_EQ(vectest::Bits(scaled[n]), vectest::Bits(genericScaled[n])) << n;
                    EXPECT_EQ(vectest::Bits(unit[n]), vectest::Bits(plain[n])) << n;
                    EXPECT_EQ(vectest::Bits(inPlace[n]), vectest::Bits(plain[n])) << n;
                }
            }
        }
        EXPECT_GT(differsFromProduct, 0) << "order " << order;
    }
}

// The real inverse routines of orders 2 to 5 on every row, plain and scaled, to the bit against their
// steps for spectra of zeros of both signs and of ±1 among them, whose exact cancellations make zero
// results at every stage.
TEST(VecFftSmallInverse, RealRoutinesKeepTheSignOfZero) {
    for (int order = 2; order <= 5; ++order) {
        const auto reference = order <= 3 ? &ReferenceRealInverse : &ReferenceRealInverseColumns;
        const int N = 1 << order;
        for (uint32_t pattern = 0; pattern < 200; ++pattern) {
            const std::vector<float> X = SignedZeros(N, pattern, 11u, pattern >= 100);
            const float half = 0.5f;
            const std::vector<float> plain = reference(X, nullptr), scaled = reference(X, &half);
            for (int path = 0; path < VecPathCount; ++path) {
                if (!VecCodePathSupported(path)) continue;
                std::vector<float> gotPlain(N), gotScaled(N);
                VecFftSmallInverseTable[path][order].plain(X.data(), gotPlain.data());
                VecFftSmallInverseTable[path][6 + order].scaled(X.data(), gotScaled.data(), half);
                for (int n = 0; n < N; ++n) {
                    EXPECT_EQ(BitsOf(gotPlain[n]), BitsOf(plain[n]))
                        << "path " << path << " order " << order << " pattern " << pattern << " " << n;
                    EXPECT_EQ(BitsOf(gotScaled[n]), BitsOf(scaled[n]))
                        << "path " << path << " order " << order << " pattern " << pattern << " " << n << " scaled";
                }
            }
        }
    }
}

}  // namespace
