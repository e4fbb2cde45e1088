// The split-format kernels of the Sse3, Ssse3 and Sse41 paths, checked against the interleaved one-call
// kernel bit for bit, a double-precision DFT, and their own contracts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "vector/VecTesting.h"
#include "vector/fft/VecFftKernels.h"
#include "vector/fft/VecFftTables.h"
#include "vector/fft/VecFftTest.h"

namespace {

using ffttest::Floats;

using SplitMedium = void (*)(const float*, const float*, float*, float*, int32_t, const float*, const int32_t*, void*);

// The Sse3 one-call members take a 64-bit count.
template <bool Inverse>
void SplitMediumSse3(const float* reIn, const float* imIn, float* reOut, float* imOut, int32_t n, const float* twiddles,
                     const int32_t* bitReverse, void* work) {
    (Inverse ? VecFftSplitInverseMedium_Sse3 : VecFftSplitForwardMedium_Sse3)(reIn, imIn, reOut, imOut, n, twiddles,
                                                                              bitReverse, work);
}

struct SplitMembers {
    int32_t path;
    SplitMedium medium[2];
    void (*passes[2])(float*, float*, int64_t, const float*, void*);
    void (*residuesInterleaved[2])(const float*, float*, int64_t, const float*, const int32_t*, void*);
    void (*residues[2])(const float*, const float*, float*, int64_t, const float*, const int32_t*);
    void (*radix8Interleaved[2])(const float*, float*, int64_t, int64_t, const float*);
    void (*radix8[2])(const float*, float*, float*, int64_t, int32_t, const float*);
};

#define SPLIT_MEMBERS(P, ForwardMedium, InverseMedium)                                                              \
    SplitMembers {                                                                                                  \
        VecPath##P, {ForwardMedium, InverseMedium}, {&VecFftSplitForwardPasses_##P, &VecFftSplitInversePasses_##P}, \
            {&VecFftSplitForwardResiduesInterleaved_##P, &VecFftSplitInverseResiduesInterleaved_##P},               \
            {&VecFftSplitForwardResidues_##P, &VecFftSplitInverseResidues_##P},                                     \
            {&VecFftSplitForwardRadix8Interleaved_##P, &VecFftSplitInverseRadix8Interleaved_##P},                   \
            {&VecFftSplitForwardRadix8_##P, &VecFftSplitInverseRadix8_##P},                                         \
    }
const SplitMembers Paths[] = {
    SPLIT_MEMBERS(Sse3, &SplitMediumSse3<false>, &SplitMediumSse3<true>),
    SPLIT_MEMBERS(Ssse3, &VecFftSplitForwardMedium_Ssse3, &VecFftSplitInverseMedium_Ssse3),
    SPLIT_MEMBERS(Sse41, &VecFftSplitForwardMedium_Sse41, &VecFftSplitInverseMedium_Sse41),
};

// The twiddle and bit-reversal tables of an n = 2^h point medium transform on a path: the Sse3 path
// follows its own stage plan, the Ssse3 and Sse41 paths the Ssse3 plan.
struct Tables {
    explicit Tables(int32_t h, int32_t path = VecPathSsse3)
        : sine((size_t{1} << std::max(h, 10)) / 4 + 64), twiddles(8 << h), bitReverse(1 << h) {
        const int32_t p = std::max(h, 10);
        VecFftBuildSineTable(p, sine.at());
        VecFftBuildTwiddles_Vector(path == VecPathSse3 ? VecFftPlanSse3 : VecFftPlanSsse3, h, sine.at(), p,
                                   twiddles.at());
        VecBitReverseBuildBlockTable(h, reinterpret_cast<int32_t*>(bitReverse.at()));
    }
    const int32_t* br() { return reinterpret_cast<const int32_t*>(bitReverse.at()); }
    Floats sine, twiddles, bitReverse;
};

// The DFT of interleaved points in double precision.
std::vector<double> Dft(const std::vector<float>& x, bool inverse) {
    std::vector<std::complex<double>> z(x.size() / 2);
    for (size_t i = 0; i < z.size(); ++i) z[i] = {x[2 * i], x[2 * i + 1]};
    ffttest::ReferenceFft(z, inverse ? 1 : -1);
    std::vector<double> out(x.size());
    for (size_t i = 0; i < z.size(); ++i) {
        out[2 * i] = z[i].real();
        out[2 * i + 1] = z[i].imag();
    }
    return out;
}

std::vector<float> Interleave(const float* re, const float* im, int64_t n) {
    std::vector<float> v(2 * n);
    for (int64_t i = 0; i < n; ++i) {
        v[2 * i] = re[i];
        v[2 * i + 1] = im[i];
    }
    return v;
}

// Blocks of four points back to interleaved points.
std::vector<float> FromBlocks(const float* b, int64_t n) {
    std::vector<float> v(2 * n);
    for (int64_t i = 0; i < n; ++i) {
        v[2 * i] = b[8 * (i / 4) + i % 4];
        v[2 * i + 1] = b[8 * (i / 4) + 4 + i % 4];
    }
    return v;
}

// The radix-8 records for m points per sub-transform, in double precision rounded to float.
std::vector<float> Radix8Records(int64_t m) {
    std::vector<float> r(56 * (m / 4) + 8);
    const double pi = 3.14159265358979323846;
    for (int64_t g = 0; g < m / 4; ++g) {
        for (int l = 1; l <= 7; ++l) {
            for (int u = 0; u < 4; ++u) {
                const double a = 2 * pi * l * (4 * g + u) / (8.0 * m);
                r[56 * g + 8 * (l - 1) + u] = static_cast<float>(std::cos(a));
                r[56 * g + 8 * (l - 1) + 4 + u] = static_cast<float>(-std::sin(a));
            }
        }
    }
    return r;
}

// The one-call kernels in split form equal the interleaved one-call kernel to the bit (n = 8 is the
// direct transform, reading neither table nor work area; 16 and 32 end right after the gather), in
// place equal to out of place; the passes on bit-reversed split input give the same bits.
TEST(VecFftSplit, MediumAndPassesEqualTheInterleavedKernel) {
    for (const SplitMembers& m : Paths) {
        if (!VecCodePathSupported(m.path)) continue;
        const VecFftKernelSet& k = *VecFftKernelSetTable[m.path];
        for (const int32_t h : {3, 4, 5, 6, 7, 10, 17}) {
            const int32_t n = 1 << h;
            Tables t(h, m.path);
            const std::vector<float> x = ffttest::RandomSignal(2 * size_t(n), 300 + h);
            std::vector<float> re(n), im(n);
            for (int32_t i = 0; i < n; ++i) {
                re[i] = x[2 * i];
                im[i] = x[2 * i + 1];
            }
            for (int inverse = 0; inverse < 2; ++inverse) {
                Floats work(2 * size_t(n)), interleaved(2 * size_t(n)), reOut(n), imOut(n);
                const float* tw = h == 3 ? nullptr : t.twiddles.at();
                const int32_t* br = h == 3 ? nullptr : t.br();
                void* w = h == 3 ? nullptr : work.at();
                (inverse ? k.inverseFused : k.forwardFused)(x.data(), interleaved.at(), n, tw, br, w);
                const std::vector<float> want(interleaved.at(), interleaved.at() + 2 * n);
                if (h <= 5) {
                    EXPECT_LT(ffttest::RelativeError(want, Dft(x, inverse)), 4e-7 * (h + 2)) << h;
                }
                m.medium[inverse](re.data(), im.data(), reOut.at(), imOut.at(), n, tw, br, w);
                EXPECT_EQ(Interleave(reOut.at(), imOut.at(), n), want) << m.path << " " << h << " " << inverse;

                std::vector<float> reIn = re, imIn = im;
                m.medium[inverse](reIn.data(), imIn.data(), reIn.data(), imIn.data(), n, tw, br, w);
                EXPECT_EQ(Interleave(reIn.data(), imIn.data(), n), want) << "in place " << h;

                // Arrays one float off the 16-byte boundary, in and out.
                Floats reOff(n), imOff(n), reOutOff(n), imOutOff(n);
                std::copy(re.begin(), re.end(), reOff.at(1));
                std::copy(im.begin(), im.end(), imOff.at(1));
                m.medium[inverse](reOff.at(1), imOff.at(1), reOutOff.at(1), imOutOff.at(1), n, tw, br, w);
                EXPECT_EQ(Interleave(reOutOff.at(1), imOutOff.at(1), n), want) << "unaligned " << h;

                if (h >= 6) {
                    std::vector<float> reRev(n), imRev(n);
                    for (int32_t i = 0; i < n; ++i) {
                        const uint32_t r = VecFftReverseBits(static_cast<uint32_t>(i), h);
                        reRev[r] = re[i];
                        imRev[r] = im[i];
                    }
                    m.passes[inverse](reRev.data(), imRev.data(), n, t.twiddles.at(), work.at());
                    EXPECT_EQ(Interleave(reRev.data(), imRev.data(), n), want) << "passes " << h;
                }
            }
        }
    }
}

// The 8-point transforms multiply every odd term by its twiddle, the trivial ones (1 and -i) too: with
// z1 = (inf, 0) alone, O_k = z1, and inf·0 gives NaN in Im Z0, Re Z2, Im Z4 and Re Z6 (either
// direction), while Z1 = ±(inf, ∓inf) stays infinite.
TEST(VecFftSplit, EightPointTransformsMultiplyTheTrivialTwiddlesToo) {
    for (const SplitMembers& m : Paths) {
        if (!VecCodePathSupported(m.path)) continue;
        const VecFftKernelSet& k = *VecFftKernelSetTable[m.path];
        for (int inverse = 0; inverse < 2; ++inverse) {
            std::vector<float> x(16, 0.0f), re(8, 0.0f), im(8, 0.0f);
            x[2] = std::numeric_limits<float>::infinity();
            re[1] = x[2];
            Floats interleaved(16), reOut(8), imOut(8);
            (inverse ? k.inverseFused : k.forwardFused)(x.data(), interleaved.at(), 8, nullptr, nullptr, nullptr);
            // In place: the same bits.
            std::vector<float> inPlace = x;
            (inverse ? k.inverseFused : k.forwardFused)(inPlace.data(), inPlace.data(), 8, nullptr, nullptr, nullptr);
            EXPECT_EQ(std::memcmp(inPlace.data(), interleaved.at(), sizeof(float) * 16), 0);
            m.medium[inverse](re.data(), im.data(), reOut.at(), imOut.at(), 8, nullptr, nullptr, nullptr);
            for (const std::vector<float>& z :
                 {std::vector<float>(interleaved.at(), interleaved.at() + 16), Interleave(reOut.at(), imOut.at(), 8)}) {
                SCOPED_TRACE(testing::Message() << "path " << m.path << ", inverse " << inverse);
                for (const int at : {1, 4, 9, 12}) EXPECT_TRUE(std::isnan(z[at])) << at;
                EXPECT_EQ(z[2], std::numeric_limits<float>::infinity());
                EXPECT_EQ(z[3],
                          inverse ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity());
            }
        }
    }
}

// The 16-point one-call transform of the Sse3 path gathers without the table and runs its one radix-4
// stage from a block area of its own: in place it leaves the work area alone and gives the bits of the
// out-of-place call.
TEST(VecFftSplit, SixteenPointsOfTheFirstPlanTouchNoWorkArea) {
    if (!VecCodePathSupported(VecPathSse3)) GTEST_SKIP();
    const VecFftKernelSet& k = *VecFftKernelSetTable[VecPathSse3];
    Tables t(4, VecPathSse3);
    const std::vector<float> x = ffttest::RandomSignal(32, 16);
    for (int inverse = 0; inverse < 2; ++inverse) {
        Floats apart(32), inPlace(32), work(32);
        for (int32_t i = 0; i < 32; ++i) work.at()[i] = -7.0f;
        const std::vector<float> before(work.at(), work.at() + 32);
        std::memcpy(inPlace.at(), x.data(), sizeof(float) * 32);
        (inverse ? k.inverseFused : k.forwardFused)(x.data(), apart.at(), 16, t.twiddles.at(), t.br(), work.at());
        (inverse ? k.inverseFused : k.forwardFused)(inPlace.at(), inPlace.at(), 16, t.twiddles.at(), t.br(), work.at());
        const std::vector<float> want(apart.at(), apart.at() + 32);
        EXPECT_LT(ffttest::RelativeError(want, Dft(x, inverse)), 4e-7 * 6) << inverse;
        EXPECT_EQ(std::vector<float>(inPlace.at(), inPlace.at() + 32), want) << inverse;
        EXPECT_EQ(std::vector<float>(work.at(), work.at() + 32), before) << inverse;
    }
}

// Two residue calls and one radix-8 combining pass give the DFT of 8n points; interleaved and split
// forms agree to the bit; src = dst and a dst off the 16-byte boundary change nothing; the residue
// kernels never read the points 8j + 4 .. 8j + 7; the inverse chain is the conjugate of the forward
// chain on the conjugated input; a count below m writes only the points k + q·m with k < count.
TEST(VecFftSplit, ResiduesAndRadix8ComposeTheTransform) {
    for (const SplitMembers& m : Paths) {
        if (!VecCodePathSupported(m.path)) continue;
        for (const int32_t h : {6, 8}) {
            const int64_t n = int64_t{1} << h, N = 8 * n;
            Tables t(h, m.path);
            const std::vector<float> records = Radix8Records(n);
            Floats aligned(records.size());
            std::copy(records.begin(), records.end(), aligned.at());
            const float* rec = aligned.at();
            const std::vector<float> x = ffttest::RandomSignal(2 * size_t(N), 500 + h);
            std::vector<float> conjX = x;
            for (int64_t i = 0; i < N; ++i) conjX[2 * i + 1] = -conjX[2 * i + 1];
            std::vector<float> re(N), im(N);
            for (int64_t i = 0; i < N; ++i) {
                re[i] = x[2 * i];
                im[i] = x[2 * i + 1];
            }
            std::vector<float> forward;
            for (int inverse = 0; inverse < 2; ++inverse) {
                const std::vector<float>& in = inverse ? conjX : x;
                Floats blocks(2 * size_t(N)), work(8 * size_t(n)), out(2 * size_t(N));
                m.residuesInterleaved[inverse](in.data(), blocks.at(), n, t.twiddles.at(), t.br(), work.at());
                m.residuesInterleaved[inverse](in.data() + 8, blocks.at() + 8 * n, n, t.twiddles.at(), t.br(),
                                               work.at());
                m.radix8Interleaved[inverse](blocks.at(), out.at(), n, n, rec);
                const std::vector<float> got(out.at(), out.at() + 2 * N);
                EXPECT_LT(ffttest::RelativeError(got, Dft(in, inverse)), 4e-7 * (h + 5)) << m.path << " " << h;
                if (!inverse) {
                    forward = got;
                } else {
                    for (int64_t i = 0; i < 2 * N; ++i) {
                        const float want = i % 2 ? -forward[i] : forward[i];
                        ASSERT_TRUE(got[i] == want) << "conjugate " << h << " " << i;
                    }
                }

                // Split input and output: the same bits.
                std::vector<float> reIn = re, imIn = im;
                for (int64_t i = 0; inverse && i < N; ++i) imIn[i] = -imIn[i];
                Floats splitBlocks(2 * size_t(N)), reOut(N), imOut(N);
                m.residues[inverse](reIn.data(), imIn.data(), splitBlocks.at(), n, t.twiddles.at(), t.br());
                m.residues[inverse](reIn.data() + 4, imIn.data() + 4, splitBlocks.at() + 8 * n, n, t.twiddles.at(),
                                    t.br());
                EXPECT_TRUE(std::equal(splitBlocks.at(), splitBlocks.at() + 2 * N, blocks.at())) << "split residues";
                m.radix8[inverse](splitBlocks.at(), reOut.at(), imOut.at(), n, static_cast<int32_t>(n), rec);
                EXPECT_EQ(Interleave(reOut.at(), imOut.at(), N), got);
            }

            // In place, at an odd dst, and with the unread points poisoned.
            std::vector<float> poisoned = x;
            for (int64_t p = 0; p < N; ++p) {
                if (p % 8 >= 4) poisoned[2 * p] = poisoned[2 * p + 1] = std::numeric_limits<float>::quiet_NaN();
            }
            Floats clean(8 * size_t(n)), odd(8 * size_t(n) + 4), work(8 * size_t(n));
            m.residuesInterleaved[0](x.data(), clean.at(), n, t.twiddles.at(), t.br(), work.at());
            const std::vector<float> want = FromBlocks(clean.at(), 4 * n);
            m.residuesInterleaved[0](poisoned.data(), odd.at(2), n, t.twiddles.at(), t.br(), work.at());
            EXPECT_EQ(FromBlocks(odd.at(2), 4 * n), want) << "odd dst, poisoned source";
            std::vector<float> same = x;
            m.residuesInterleaved[0](same.data(), same.data(), n, t.twiddles.at(), t.br(), work.at());
            EXPECT_EQ(FromBlocks(same.data(), 4 * n), want) << "src = dst";

            // A partial count.
            Floats blocks(2 * size_t(N)), out(2 * size_t(N));
            m.residuesInterleaved[0](x.data(), blocks.at(), n, t.twiddles.at(), t.br(), work.at());
            m.residuesInterleaved[0](x.data() + 8, blocks.at() + 8 * n, n, t.twiddles.at(), t.br(), work.at());
            std::fill(out.at(), out.at() + 2 * N, 7.0f);
            m.radix8Interleaved[0](blocks.at(), out.at(), n, 4, rec);
            for (int64_t p = 0; p < N; ++p) {
                const bool written = p % n < 4;
                EXPECT_EQ(out.at()[2 * p] == 7.0f && out.at()[2 * p + 1] == 7.0f, !written) << p;
                if (written) {
                    EXPECT_EQ(out.at()[2 * p], forward[2 * p]) << p;
                }
            }
        }
    }
}

}  // namespace
