#include "vector/fft/VecFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "vector/VecTestSupport.h"
#include "vector/VecTesting.h"
#include "vector/fft/VecFftKernels.h"
#include "vector/fft/VecFftTables.h"
#include "vector/fft/VecFftTest.h"

namespace {

using vectest::PathTest;

// ---------------------------------------------------------------------------------------------------
// Statuses and sizes

TEST(VecFftSizes, StatusForEveryOrderAndFlag) {
    // Order outside 0..30 before the flag, the flag before orders 28..30.
    for (int32_t path = 0; path < VecPathCount; ++path) {
        for (int32_t order = -1; order <= 31; ++order) {
            for (int32_t flag : {0, 1, 2, 3, 4, 5, 8, 16}) {
                const bool goodFlag = flag == 1 || flag == 2 || flag == 4 || flag == 8;
                VecStatus expected = VecOk;
                if (order < 0 || order > 30) {
                    expected = VecErrFftOrder;
                } else if (!goodFlag) {
                    expected = VecErrFftFlag;
                } else if (order > 27) {
                    expected = VecErrFftOrder;
                }
                int32_t spec = -1, setup = -1, work = -1;
                VecStatus (*const sizes[VecPathCount])(int32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t*) = {
                    &VecFftRealGetSizes_Generic, &VecFftRealGetSizes_Sse3, &VecFftRealGetSizes_Ssse3,
                    &VecFftRealGetSizes_Sse41, &VecFftRealGetSizes_Avx};
                EXPECT_EQ(sizes[path](order, flag, 0, &spec, &setup, &work), expected)
                    << "path " << path << " order " << order << " flag " << flag;
                if (expected == VecOk) {
                    EXPECT_GT(spec, 0);
                    EXPECT_EQ(setup == 0, order <= 10) << order;
                }
            }
        }
    }
    int32_t a = 0, b = 0;
    EXPECT_EQ(VecFftRealGetSizes_Generic(31, 3, 0, nullptr, &a, &b), VecErrFftOrder);
    EXPECT_EQ(VecFftRealGetSizes_Generic(5, 3, 0, nullptr, &a, &b), VecErrNullPointer);
}

// The work buffer every path reports, by order: 0 for the routine and half-size orders, 4N + 32 for
// the middle orders of the vector paths, nothing for the generic middle orders.
TEST(VecFftSizes, BufferSizes) {
    struct Case {
        int32_t path;
        int32_t order;
        int32_t bytes;
    };
    const Case cases[] = {
        {VecPathGeneric, 0, 0},
        {VecPathGeneric, 6, 0},
        {VecPathGeneric, 11, 0},
        {VecPathGeneric, 12, 0},
        {VecPathGeneric, 13, 0},
        {VecPathGeneric, 14, 2080},
        {VecPathSse3, 6, 0},
        {VecPathSse3, 7, 544},
        {VecPathSse3, 10, 4128},
        {VecPathSse3, 12, 16416},
        {VecPathSse3, 13, 32800},
        {VecPathSse3, 18, 131072 + 32},
        {VecPathSse3, 21, 524288 + 32},
        {VecPathSsse3, 10, 4128},
        {VecPathSse41, 12, 16416},
        {VecPathAvx, 13, 32800},
    };
    for (const Case& c : cases) {
        int32_t spec = 0, setup = 0, work = -1;
        VecStatus (*const sizes[VecPathCount])(int32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t*) = {
            &VecFftRealGetSizes_Generic, &VecFftRealGetSizes_Sse3, &VecFftRealGetSizes_Ssse3, &VecFftRealGetSizes_Sse41,
            &VecFftRealGetSizes_Avx};
        ASSERT_EQ(sizes[c.path](c.order, 8, 0, &spec, &setup, &work), VecOk);
        EXPECT_EQ(work, c.bytes) << "path " << c.path << " order " << c.order;

        // Creation stores the same need; the query adds the 32 bytes of slack.
        if (c.order > 18) continue;
        ffttest::Spec created(c.path, c.order, 8);
        ASSERT_EQ(created.status(), VecOk);
        int32_t bytes = -1;
        EXPECT_EQ(ffttest::Members(c.path).bufferSize(created.get(), &bytes), VecOk);
        EXPECT_EQ(bytes, c.bytes);
    }
}

// ---------------------------------------------------------------------------------------------------
// Transforms against the double-precision reference, and round trips, on every path

using ffttest::Members;
using ffttest::Spec;

// Float rounding of a transform of 2^order points, relative to the spectrum's peak.
double FftTolerance(int32_t order) { return 4e-7 * (order + 2); }

class VecFftPaths : public PathTest {};

TEST_P(VecFftPaths, ForwardMatchesReferenceOrders0To17) {
    for (int32_t order = 0; order <= 17; ++order) {
        const size_t N = size_t{1} << order;
        const std::vector<float> x = ffttest::RandomSignal(N, 100 + order);
        const std::vector<double> want = ffttest::ReferencePacked(x);
        Spec spec(Path(), order, 8);
        ASSERT_EQ(spec.status(), VecOk) << order;
        std::vector<float> data = x;
        ASSERT_EQ(Members(Path()).forward(data.data(), spec.get(), nullptr), VecOk);
        EXPECT_LT(ffttest::RelativeError(data, want), FftTolerance(order)) << "order " << order;
    }
}

// The Generic passes kernel of an even order, step by step as written for it, in single precision on
// interleaved points: the first pass's DFT4, the span-16 pass from table entry n/16 alone, then the
// radix-4 passes from span 64. The inverse is the conjugate of the forward steps on the conjugated input.
using GenericCx = ffttest::ScalarCx;
using ffttest::CxAdd;
using ffttest::CxMinusI;
using ffttest::CxPlusI;
using ffttest::CxSub;
// x ⊗ w: (w.re·x.re - w.im·x.im, w.re·x.im + w.im·x.re).
GenericCx GTimes(GenericCx x, float wre, float wim) { return {wre * x.re - wim * x.im, wre * x.im + wim * x.re}; }
// The twiddled radix-4 combination of x0 and the products A, B, C.
void GRadix4(GenericCx x0, GenericCx A, GenericCx B, GenericCx C, GenericCx* y) {
    const GenericCx s = CxAdd(A, C), d = CxSub(A, C), e1 = CxAdd(x0, B), e0 = CxSub(x0, B);
    y[0] = CxAdd(e1, s);
    y[1] = CxMinusI(e0, d);
    y[2] = CxSub(e1, s);
    y[3] = CxPlusI(e0, d);
}
void ReferenceGenericEvenPasses(std::vector<GenericCx>& z, const float* tw) {
    const int32_t n = static_cast<int32_t>(z.size());
    for (int32_t q = 0; q < n / 4; ++q) {
        GenericCx* u = &z[4 * q];
        const GenericCx a0 = CxAdd(u[0], u[1]), b0 = CxSub(u[0], u[1]), a1 = CxAdd(u[2], u[3]), b1 = CxSub(u[2], u[3]);
        u[0] = CxAdd(a0, a1);
        u[1] = CxMinusI(b0, b1);
        u[2] = CxSub(a0, a1);
        u[3] = CxPlusI(b0, b1);
    }
    const float* e = tw + 6 * (n / 16);
    const float w1re = e[0], w1im = e[1], c16 = e[2], s16 = e[3], w3re = e[4], w3im = e[5];
    for (int32_t base = 0; base < n; base += 16) {
        for (int32_t k = 0; k < 4; ++k) {
            const GenericCx x0 = z[base + k], x1 = z[base + k + 4], x2 = z[base + k + 8], x3 = z[base + k + 12];
            GenericCx A = x2, B = x1, C = x3, y[4];
            if (k == 1) {
                A = GTimes(x2, w1re, w1im);
                B = {(x1.re + x1.im) * c16, (x1.im - x1.re) * c16};
                C = GTimes(x3, w3re, w3im);
            } else if (k == 2) {
                A = {(x2.re + x2.im) * c16, (x2.im - x2.re) * c16};
                B = {x1.im, -x1.re};
                C = {(x3.re - x3.im) * s16, (x3.im + x3.re) * s16};
            } else if (k == 3) {
                A = GTimes(x2, w3re, w3im);
                B = {(x1.re - x1.im) * s16, (x1.im + x1.re) * s16};
                C = {w3im * x3.re - w3re * x3.im, w3im * x3.im + w3re * x3.re};
            }
            GRadix4(x0, A, B, C, y);
            for (int32_t j = 0; j < 4; ++j) z[base + k + 4 * j] = y[j];
        }
    }
    for (int32_t L = 16; 4 * L <= n; L *= 4) {
        for (int32_t base = 0; base < n; base += 4 * L) {
            for (int32_t k = 0; k < L; ++k) {
                const GenericCx x0 = z[base + k], x1 = z[base + k + L], x2 = z[base + k + 2 * L],
                                x3 = z[base + k + 3 * L];
                GenericCx A = x2, B = x1, C = x3, y[4];
                if (k != 0) {
                    const float* t = tw + 6 * static_cast<int64_t>(k) * (n / (4 * L));
                    A = GTimes(x2, t[0], t[1]);
                    B = GTimes(x1, t[2], t[3]);
                    C = GTimes(x3, t[4], t[5]);
                }
                GRadix4(x0, A, B, C, y);
                for (int32_t j = 0; j < 4; ++j) z[base + k + j * L] = y[j];
            }
        }
    }
}

// The Generic complex kernel on bit-reversed data of even orders (16, 64 and 256 points), forward and
// inverse, to the bit against those steps. Random values round the span-16 pass's sums apart from the
// products a general pass would form with entries 2·n/16 and 3·n/16.
TEST(VecFftGenericKernel, EvenOrdersRoundAsTheirStepsSay) {
    for (const int32_t e : {4, 6, 8}) {
        const int32_t n = 1 << e;
        std::vector<float> table(6 * (n / 4 + 1) + 64);
        VecFftBuildTwiddles_Generic(e, VecFftStoredSineTable, 10, table.data());
        const std::vector<float> x = ffttest::RandomSignal(2 * static_cast<size_t>(n), 300 + e);
        for (const bool inverse : {false, true}) {
            SCOPED_TRACE(testing::Message() << n << (inverse ? " inverse" : " forward"));
            std::vector<float> data = x;
            if (inverse) {
                VecFftInverseBitRevCF32Kernel_Generic(data.data(), n, table.data());
            } else {
                VecFftForwardBitRevCF32Kernel_Generic(data.data(), n, table.data());
            }
            std::vector<GenericCx> z(n);
            for (int32_t i = 0; i < n; ++i) z[i] = {x[2 * i], inverse ? -x[2 * i + 1] : x[2 * i + 1]};
            ReferenceGenericEvenPasses(z, table.data());
            for (int32_t i = 0; i < n; ++i) {
                EXPECT_EQ(vectest::Bits(data[2 * i]), vectest::Bits(z[i].re)) << i;
                EXPECT_EQ(vectest::Bits(data[2 * i + 1]), vectest::Bits(inverse ? -z[i].im : z[i].im)) << i;
            }
        }
    }
}

// The radix-2 pass of odd orders rotates point 4 + k = 2 of each group by ∓i exactly, (im, -re) and
// (-im, re): a -0 in the partner's sum stays -0, where a subtraction from zero would give +0. Eight
// points of zeros, the imaginary parts of points 0 and 1 negative: the first pass leaves -0 in Im of
// point 2 (forward) and, conjugated, the inverse gives -0 in Re of point 2 from the same -0 parts.
TEST(VecFftGenericKernel, OddOrderQuarterTurnKeepsTheSignOfZero) {
    std::vector<float> table(6 * 3 + 64);
    VecFftBuildTwiddles_Generic(3, VecFftStoredSineTable, 10, table.data());
    struct Case {
        bool inverse;
        int32_t negativeFloat;  // which float of points 0 and 1 holds -0
        int32_t checkedFloat;   // the float of point 2 that must keep it
    };
    for (const Case c : {Case{false, 1, 5}, Case{true, 0, 4}}) {
        std::vector<float> data(16, 0.0f);
        data[c.negativeFloat] = -0.0f;
        data[2 + c.negativeFloat] = -0.0f;
        if (c.inverse) {
            VecFftInverseBitRevCF32Kernel_Generic(data.data(), 8, table.data());
        } else {
            VecFftForwardBitRevCF32Kernel_Generic(data.data(), 8, table.data());
        }
        EXPECT_EQ(vectest::Bits(data[c.checkedFloat]), vectest::Bits(-0.0f)) << (c.inverse ? "inverse" : "forward");
    }
}

TEST_P(VecFftPaths, RoundTripOrders0To17EveryFlag) {
    for (int32_t order = 0; order <= 17; ++order) {
        const size_t N = size_t{1} << order;
        const std::vector<float> x = ffttest::RandomSignal(N, 200 + order);
        for (int32_t flag : {1, 2, 4, 8}) {
            Spec spec(Path(), order, flag);
            ASSERT_EQ(spec.status(), VecOk);
            int32_t bytes = 0;
            ASSERT_EQ(Members(Path()).bufferSize(spec.get(), &bytes), VecOk);
            std::vector<uint8_t> work(static_cast<size_t>(bytes) + 1);
            std::vector<float> data = x;
            // The caller's buffer at an odd address: the drivers align it themselves.
            void* buffer = bytes > 0 ? work.data() + 1 : nullptr;
            ASSERT_EQ(Members(Path()).forward(data.data(), spec.get(), buffer), VecOk);
            ASSERT_EQ(Members(Path()).inverse(data.data(), spec.get(), buffer), VecOk);
            const double scale = flag == 8 ? static_cast<double>(N) : 1.0;
            double err = 0;
            for (size_t i = 0; i < N; ++i) err = std::max(err, std::fabs(data[i] / scale - x[i]));
            EXPECT_LT(err, FftTolerance(order) * 4) << "order " << order << " flag " << flag;
        }
    }
}

// Published small cases, exact on every path.
TEST_P(VecFftPaths, SmallOrderExamples) {
    struct Case {
        int32_t order;
        std::vector<float> in, out;
    };
    const float r = 0.70710677f;
    const Case forward[] = {
        {1, {3, 5}, {8, -2}},
        {2, {1, 2, 3, 4}, {10, -2, -2, 2}},
        {3, {0, 1, 0, 0, 0, 0, 0, 0}, {1, -1, r, -r, 0, -1, -r, -r}},
    };
    for (const Case& c : forward) {
        Spec spec(Path(), c.order, 8);
        std::vector<float> data = c.in;
        ASSERT_EQ(Members(Path()).forward(data.data(), spec.get(), nullptr), VecOk);
        EXPECT_EQ(data, c.out) << "order " << c.order;
    }
    Spec one(Path(), 1, 8);
    std::vector<float> data = {8, -2};
    ASSERT_EQ(Members(Path()).inverse(data.data(), one.get(), nullptr), VecOk);
    EXPECT_EQ(data, (std::vector<float>{6, 10}));

    // Order 0 passes the word unchanged (negative zero included), and scales by 1 for flags 1, 2, 4.
    for (int32_t flag : {1, 2, 4, 8}) {
        Spec spec(Path(), 0, flag);
        EXPECT_EQ(spec.get()->scaleFactor, flag == 8 ? 0.0f : 1.0f);
        float v = -0.0f;
        ASSERT_EQ(Members(Path()).forward(&v, spec.get(), nullptr), VecOk);
        ASSERT_EQ(Members(Path()).inverse(&v, spec.get(), nullptr), VecOk);
        EXPECT_EQ(vectest::Bits(v), 0x80000000u) << flag;
    }
}

// An impulse gives 1 in every real position; a cosine of bin k0 gives N/2 at 2·k0, a sine -N/2 at
// 2·k0 + 1; a constant gives N at position 0.
TEST_P(VecFftPaths, TonesLandInTheirBins) {
    for (int32_t order : {2, 5, 6, 7, 11, 12, 14, 17}) {
        const int32_t N = 1 << order;
        Spec spec(Path(), order, 8);
        ASSERT_EQ(spec.status(), VecOk);
        std::vector<float> data(N, 0.0f);
        data[0] = 1;
        ASSERT_EQ(Members(Path()).forward(data.data(), spec.get(), nullptr), VecOk);
        for (int32_t i = 0; i < N; ++i) {
            const bool real = i < 2 || i % 2 == 0;
            EXPECT_NEAR(data[i], real ? 1.0f : 0.0f, 1e-6) << order << " " << i;
        }
        const int32_t k0 = N / 4 - 1 > 0 ? N / 4 - 1 : 1;
        std::vector<float> tone(N);
        for (int32_t n = 0; n < N; ++n) {
            const double a = 2.0 * 3.14159265358979323846 * k0 * n / N;
            tone[n] = static_cast<float>(std::cos(a) + std::sin(a) + 1.0);
        }
        ASSERT_EQ(Members(Path()).forward(tone.data(), spec.get(), nullptr), VecOk);
        for (int32_t i = 0; i < N; ++i) {
            double want = 0;
            if (i == 0) want = N;
            if (i == 2 * k0) want = N / 2.0;
            if (i == 2 * k0 + 1) want = -N / 2.0;
            EXPECT_NEAR(tone[i], want, 2e-6 * N) << "order " << order << " position " << i;
        }
    }
}

// The drivers with separate blocks leave the source alone and give the in-place result, with the
// destination on an 8-byte boundary as well.
TEST_P(VecFftPaths, SeparateSourceAndDestination) {
    const ffttest::PathMembers& f = Members(Path());
    for (int32_t order : {3, 6, 7, 10, 16, 17, 18}) {
        const int32_t N = 1 << order;
        Spec spec(Path(), order, 4);
        const std::vector<float> x = ffttest::RandomSignal(N, order);
        std::vector<float> inPlace = x;
        ASSERT_EQ(f.forward(inPlace.data(), spec.get(), nullptr), VecOk);
        std::vector<float> src = x, dst(N + 2, 7.0f);
        ASSERT_EQ(f.forwardKernel(src.data(), dst.data() + 2, spec.get(), nullptr), VecOk);
        EXPECT_EQ(src, x) << order;
        EXPECT_EQ(std::vector<float>(dst.begin() + 2, dst.end()), inPlace) << order;
        std::vector<float> back(N + 2);
        std::vector<float> spectrum(dst.begin() + 2, dst.end());
        ASSERT_EQ(f.inverseKernel(spectrum.data(), back.data() + 2, spec.get(), nullptr), VecOk);
        EXPECT_EQ(std::vector<float>(spectrum), std::vector<float>(dst.begin() + 2, dst.end()));
        std::vector<float> inverseInPlace = inPlace;
        ASSERT_EQ(f.inverse(inverseInPlace.data(), spec.get(), nullptr), VecOk);
        EXPECT_EQ(std::vector<float>(back.begin() + 2, back.end()), inverseInPlace) << order;
    }
}

// The large orders take a separate source by their own roads: a copy and then the reversal in place,
// the 64 x 64 tiles gathered from the source straight into the destination, or a copy and then the
// tiles in place. Every road gives the bits of the in-place transform and leaves the source alone.
TEST_P(VecFftPaths, LargeOrdersFromASeparateSourceGiveTheInPlaceBits) {
    const ffttest::PathMembers& f = Members(Path());
    for (int32_t order : {19, 20, 21, 22}) {
        const size_t N = size_t{1} << order;
        Spec spec(Path(), order, 8);
        ASSERT_EQ(spec.status(), VecOk) << order;
        const std::vector<float> x = ffttest::RandomSignal(N, 300 + order);
        ffttest::Floats src(N), dst(N), inPlace(N);
        std::memcpy(src.at(), x.data(), 4 * N);
        std::memcpy(inPlace.at(), x.data(), 4 * N);
        ASSERT_EQ(f.forward(inPlace.at(), spec.get(), nullptr), VecOk);
        ASSERT_EQ(f.forwardKernel(src.at(), dst.at(), spec.get(), nullptr), VecOk);
        EXPECT_EQ(std::memcmp(src.at(), x.data(), 4 * N), 0) << "source changed, order " << order;
        EXPECT_EQ(std::memcmp(dst.at(), inPlace.at(), 4 * N), 0) << "order " << order;
    }
}

// numpy's rfft of float32 signals (tests/data/fft/make_rfft_fixtures.py).
struct NumpyCase {
    int32_t order;
    std::vector<float> signal;
    std::vector<double> spectrum;
};
const NumpyCase NumpyCases[] = {
#include "tests/data/fft/rfft_fixtures.inc"
};

TEST_P(VecFftPaths, MatchesNumpyOrders0To6) {
    for (const NumpyCase& c : NumpyCases) {
        Spec spec(Path(), c.order, 8);
        std::vector<float> data = c.signal;
        ASSERT_EQ(Members(Path()).forward(data.data(), spec.get(), nullptr), VecOk);
        EXPECT_LT(ffttest::RelativeError(data, c.spectrum), FftTolerance(c.order)) << "order " << c.order;
        // And back, with the inverse scaled by 1/N.
        Spec scaled(Path(), c.order, 2);
        ASSERT_EQ(Members(Path()).inverse(data.data(), scaled.get(), nullptr), VecOk);
        for (size_t i = 0; i < data.size(); ++i) EXPECT_NEAR(data[i], c.signal[i], 1e-6) << c.order;
    }
}

TEST_P(VecFftPaths, Errors) {
    const ffttest::PathMembers& f = Members(Path());
    float data[4] = {};
    int32_t bytes = 0;
    EXPECT_EQ(f.create(nullptr, 3, 8, 0), VecErrNullPointer);
    VecFftRealSpec* spec = nullptr;
    EXPECT_EQ(f.create(&spec, 28, 3, 0), VecErrFftFlag);
    EXPECT_EQ(f.create(&spec, 31, 3, 0), VecErrFftOrder);
    EXPECT_EQ(f.create(&spec, 28, 1, 0), VecErrFftOrder);
    EXPECT_EQ(spec, nullptr);
    EXPECT_EQ(f.forward(data, nullptr, nullptr), VecErrNullPointer);
    EXPECT_EQ(f.inverse(data, nullptr, nullptr), VecErrNullPointer);
    EXPECT_EQ(f.free(nullptr), VecErrNullPointer);
    EXPECT_EQ(f.bufferSize(nullptr, &bytes), VecErrNullPointer);

    // A specification in the caller's memory stays the caller's: free only ends it.
    int32_t specBytes = 0, setupBytes = 0, workBytes = 0;
    ASSERT_EQ(f.sizes(2, 8, 0, &specBytes, &setupBytes, &workBytes), VecOk);
    std::vector<uint8_t> block(static_cast<size_t>(specBytes) + 3);
    ASSERT_EQ(f.init(&spec, 2, 8, 7, block.data() + 3, nullptr), VecOk);
    EXPECT_EQ(spec->owned, 0);
    EXPECT_EQ(spec->hint, 7);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(spec) % 32, 0u);
    EXPECT_EQ(f.forward(nullptr, spec, nullptr), VecErrNullPointer);
    EXPECT_EQ(f.bufferSize(spec, nullptr), VecErrNullPointer);
    EXPECT_EQ(f.free(spec), VecOk);
    EXPECT_EQ(f.free(spec), VecErrWrongObject);
    EXPECT_EQ(f.forward(nullptr, spec, nullptr), VecErrWrongObject);
    EXPECT_EQ(f.inverse(data, spec, nullptr), VecErrWrongObject);
    EXPECT_EQ(f.bufferSize(spec, &bytes), VecErrWrongObject);

    // A refused flag leaves the header dead; a large order needs its set-up buffer.
    EXPECT_EQ(f.init(&spec, 2, 3, 0, block.data(), nullptr), VecErrFftFlag);
    EXPECT_EQ(spec->tag, 0);
    EXPECT_EQ(f.init(&spec, 11, 8, 0, block.data(), nullptr), VecErrNullPointer);
    EXPECT_EQ(f.init(&spec, 2, 8, 0, nullptr, nullptr), VecErrNullPointer);
    EXPECT_EQ(f.init(&spec, 28, 8, 0, block.data(), nullptr), VecErrFftOrder);
}

// Scaling flags and the factors set-up stores.
TEST_P(VecFftPaths, ScaleFactors) {
    for (int32_t order : {0, 3, 7, 12}) {
        const float n = static_cast<float>(1 << order);
        Spec f1(Path(), order, 1), f2(Path(), order, 2), f4(Path(), order, 4), f8(Path(), order, 8);
        EXPECT_EQ(f1.get()->scaleForward, 1);
        EXPECT_EQ(f1.get()->scaleInverse, 0);
        EXPECT_EQ(f1.get()->scaleFactor, 1.0f / n);
        EXPECT_EQ(f2.get()->scaleForward, 0);
        EXPECT_EQ(f2.get()->scaleInverse, 1);
        EXPECT_EQ(f4.get()->scaleFactor, static_cast<float>(1.0 / std::sqrt(static_cast<double>(n))));
        EXPECT_EQ(f8.get()->scaleFactor, 0.0f);
        EXPECT_EQ(f8.get()->scaleForward + f8.get()->scaleInverse, 0);
    }
}

// A heap that refuses every block.
void* Refuse(uint64_t) { return nullptr; }
void ReleaseNothing(void*) {}

TEST_P(VecFftPaths, AllocationFailures) {
    const ffttest::PathMembers& f = Members(Path());
    Spec spec(Path(), 12, 8);
    ASSERT_EQ(spec.status(), VecOk);
    std::vector<float> data(4096, 1.0f);
    VecAllocateHook oldAllocate;
    VecReleaseHook oldRelease;
    VecTestSetAllocatorHooks(&Refuse, &ReleaseNothing, &oldAllocate, &oldRelease);
    VecFftRealSpec* created = nullptr;
    const VecStatus createStatus = f.create(&created, 12, 8, 0);
    const VecStatus forwardStatus = f.forward(data.data(), spec.get(), nullptr);
    std::vector<uint8_t> work(spec.get()->workBufferSize + 32);
    const VecStatus withBuffer = f.forward(data.data(), spec.get(), work.data());
    VecTestSetAllocatorHooks(oldAllocate, oldRelease, nullptr, nullptr);
    EXPECT_EQ(createStatus, VecErrNoMemory);
    EXPECT_EQ(created, nullptr);
    // The generic path needs no work buffer at order 12; the others allocate one when given none.
    EXPECT_EQ(forwardStatus, Path() == VecPathGeneric ? VecOk : VecErrNoMemory);
    EXPECT_EQ(withBuffer, VecOk);
}

// Two specifications that differ only in their hint give the same results.
TEST_P(VecFftPaths, HintChangesNothing) {
    const ffttest::PathMembers& f = Members(Path());
    VecFftRealSpec *a = nullptr, *b = nullptr;
    ASSERT_EQ(f.create(&a, 9, 8, 0), VecOk);
    ASSERT_EQ(f.create(&b, 9, 8, 12345), VecOk);
    std::vector<float> x = ffttest::RandomSignal(512, 9), y = x;
    EXPECT_EQ(f.forward(x.data(), a, nullptr), VecOk);
    EXPECT_EQ(f.forward(y.data(), b, nullptr), VecOk);
    EXPECT_EQ(x, y);
    EXPECT_EQ(f.free(a), VecOk);
    EXPECT_EQ(f.free(b), VecOk);
}

VEC_INSTANTIATE_PATHS(VecFftPaths);

// The packed complex routines of 16 and 32 points, step by step: the 4-point DFTs V_(n,j) of z_n,
// z_(n+M/4), z_(n+M/2), z_(n+3M/4); the twiddle products listed for them, each component two rounded
// products and one sum with the signed sine (so the twiddles 1 and ∓i multiply by 1 and 0): 16 points
// V_(n,j) for n = 1 .. 3 and every j, 32 points V_(1,j) for every j and V_(n,j) for n = 2 .. 7 and
// j = 1 .. 3; then for 16 points the 4-point DFTs across n (pairs n, n + 2 first), for 32 points those
// E_q of the even and O_q of the odd n, O_q alone times W_8^q, and E_q ± O_q. Scaled: each output times
// the factor.
std::vector<float> ReferencePackedComplex(const std::vector<float>& x, bool inverse, const float* factor) {
    using C = ffttest::ScalarCx;
    using ffttest::CxAdd, ffttest::CxSub;
    constexpr VecFftCircle32 circle = VecFftMakeCircle32();
    const int M = static_cast<int>(x.size()) / 2, Q = M / 4;
    auto rot = [inverse](C v) { return inverse ? C{-v.im, v.re} : C{v.im, -v.re}; };
    auto dft4 = [&](C x0, C x1, C x2, C x3, C* y) {
        const C a = CxAdd(x0, x2), b = CxAdd(x1, x3), p = CxSub(x0, x2), q = rot(CxSub(x1, x3));
        y[0] = CxAdd(a, b);
        y[2] = CxSub(a, b);
        y[1] = CxAdd(p, q);
        y[3] = CxSub(p, q);
    };
    auto twiddle = [&](C v, int t) {  // v·W_32^(±t)
        const float c = circle.cos[t % 32], s = circle.sin[t % 32];
        const float s0 = inverse ? 0.0f - s : s, s1 = inverse ? s : 0.0f - s;
        return C{v.re * c + v.im * s0, v.im * c + v.re * s1};
    };
    std::vector<std::vector<C>> V(Q, std::vector<C>(4));
    for (int n = 0; n < Q; ++n)
        dft4({x[2 * n], x[2 * n + 1]}, {x[2 * (n + Q)], x[2 * (n + Q) + 1]},
             {x[2 * (n + 2 * Q)], x[2 * (n + 2 * Q) + 1]}, {x[2 * (n + 3 * Q)], x[2 * (n + 3 * Q) + 1]}, V[n].data());
    for (int n = 1; n < Q; ++n)
        for (int j = (M == 32 && n >= 2) ? 1 : 0; j < 4; ++j) V[n][j] = twiddle(V[n][j], (32 / M) * n * j);
    std::vector<C> Z(M);
    for (int j = 0; j < 4; ++j) {
        if (M == 16) {
            const C p0 = CxAdd(V[0][j], V[2][j]), p1 = CxAdd(V[1][j], V[3][j]);
            const C d0 = CxSub(V[0][j], V[2][j]), d1 = rot(CxSub(V[1][j], V[3][j]));
            Z[j] = CxAdd(p0, p1);
            Z[j + 8] = CxSub(p0, p1);
            Z[j + 4] = CxAdd(d0, d1);
            Z[j + 12] = CxSub(d0, d1);
        } else {
            C E[4], O[4];
            dft4(V[0][j], V[2][j], V[4][j], V[6][j], E);
            dft4(V[1][j], V[3][j], V[5][j], V[7][j], O);
            O[1] = twiddle(O[1], 4);
            O[2] = rot(O[2]);
            O[3] = twiddle(O[3], 12);
            for (int q = 0; q < 4; ++q) {
                Z[j + 4 * q] = CxAdd(E[q], O[q]);
                Z[j + 4 * q + 16] = CxSub(E[q], O[q]);
            }
        }
    }
    std::vector<float> out(2 * M);
    for (int k = 0; k < M; ++k) {
        out[2 * k] = factor ? Z[k].re * *factor : Z[k].re;
        out[2 * k + 1] = factor ? Z[k].im * *factor : Z[k].im;
    }
    return out;
}

// The packed complex routines of 16 and 32 points of every SIMD row, forward and inverse, plain and
// scaled by 0.1: to the bit against their steps (a NaN where the steps give one), for random points and
// for an infinity at each component of each point, which the products by the constant 0 turn into NaN
// beside it; arrays off the 16-byte boundary give the same bits. The generic routines keep the infinity
// at z_0 exact in every bin.
class VecFftPackedComplexLanes : public PathTest {};

TEST_P(VecFftPackedComplexLanes, TwiddleProductsAsTheirStepsList) {
    const int32_t path = GetParam();
    const float tenth = 0.1f;
    for (int32_t order : {4, 5}) {
        const int32_t M = 1 << order;
        for (const bool inverse : {false, true}) {
            const VecFftSmallEntry* row = (inverse ? VecFftSmallInverseTable : VecFftSmallForwardTable)[path];
            if (path == VecPathGeneric) {
                alignas(32) float in[64] = {}, out[64] = {};
                in[0] = INFINITY;
                row[12 + order].plain(in, out);
                for (int32_t j = 0; j < M; ++j) {
                    EXPECT_EQ(out[2 * j], INFINITY) << "M " << M << ", bin " << j;
                    EXPECT_EQ(out[2 * j + 1], 0.0f) << "M " << M << ", bin " << j;
                }
                continue;
            }
            for (int32_t at = -1; at < 2 * M; ++at) {
                std::vector<float> x = ffttest::RandomSignal(2 * size_t(M), 500 + uint32_t(order));
                if (at >= 0) x[at] = (at % 3 == 0) ? -INFINITY : INFINITY;
                for (const bool scaled : {false, true}) {
                    const std::vector<float> want = ReferencePackedComplex(x, inverse, scaled ? &tenth : nullptr);
                    alignas(32) float in[64 + 8] = {}, out[64 + 8] = {}, shiftedOut[64 + 8] = {};
                    std::memcpy(in, x.data(), sizeof(float) * 2 * M);
                    alignas(32) float shifted[64 + 8] = {};
                    std::memcpy(shifted + 2, x.data(), sizeof(float) * 2 * M);
                    if (scaled) {
                        row[18 + order].scaled(in, out, tenth);
                        row[18 + order].scaled(shifted + 2, shiftedOut + 1, tenth);
                    } else {
                        row[12 + order].plain(in, out);
                        row[12 + order].plain(shifted + 2, shiftedOut + 1);
                    }
                    for (int32_t k = 0; k < 2 * M; ++k) {
                        SCOPED_TRACE(testing::Message()
                                     << "M " << M << (inverse ? " inverse" : " forward") << (scaled ? " scaled" : "")
                                     << ", infinity at " << at << ", float " << k);
                        if (std::isnan(want[k])) {
                            EXPECT_TRUE(std::isnan(out[k]));
                        } else {
                            EXPECT_EQ(vectest::Bits(out[k]), vectest::Bits(want[k]));
                        }
                    }
                    EXPECT_EQ(std::memcmp(shiftedOut + 1, out, 8 * size_t(M)), 0) << "M " << M;
                }
            }
        }
    }
}

VEC_INSTANTIATE_PATHS(VecFftPackedComplexLanes);

// The generic join stages, forward and inverse: four 1024-point transforms of the decimated signal
// (sub-block j holds the transform of x[4n + rev_2(j)]) become the 4096-point transform; the width
// of the tiles changes the order of work, never the bits.
TEST(VecFftGenericLarge, JoinStagesInEitherDirection) {
    const int32_t total = 4096, L0 = 1024, K = total / L0;
    const std::vector<float> x = ffttest::RandomSignal(2 * size_t(total), 90);
    std::vector<float> table(total / 2);
    const double pi = 3.14159265358979323846;
    for (int32_t j = 0; j < total / 4; ++j) {
        table[2 * j] = static_cast<float>(std::cos(2 * pi * j / total));
        table[2 * j + 1] = static_cast<float>(-std::sin(2 * pi * j / total));
    }
    for (const int sign : {-1, 1}) {
        std::vector<float> blocks(2 * size_t(total));
        for (int32_t j = 0; j < K; ++j) {
            const int32_t r = static_cast<int32_t>(VecFftReverseBits(static_cast<uint32_t>(j), 2));
            std::vector<std::complex<double>> z(L0);
            for (int32_t n = 0; n < L0; ++n) z[n] = {x[2 * (K * n + r)], x[2 * (K * n + r) + 1]};
            ffttest::ReferenceFft(z, sign);
            for (int32_t n = 0; n < L0; ++n) {
                blocks[2 * (L0 * j + n)] = static_cast<float>(z[n].real());
                blocks[2 * (L0 * j + n) + 1] = static_cast<float>(z[n].imag());
            }
        }
        std::vector<std::complex<double>> want(total);
        for (int32_t n = 0; n < total; ++n) want[n] = {x[2 * n], x[2 * n + 1]};
        ffttest::ReferenceFft(want, sign);
        std::vector<double> wantFloats(2 * size_t(total));
        for (int32_t n = 0; n < total; ++n) {
            wantFloats[2 * n] = want[n].real();
            wantFloats[2 * n + 1] = want[n].imag();
        }
        std::vector<float> first;
        for (const int32_t tile : {256, 2, 1024, 0}) {
            std::vector<float> data = blocks;
            (sign < 0 ? VecFftJoinStagesCF32_Generic : VecFftComplexInverseCombine_Generic)(
                data.data(), total, L0, table.data(), sign < 0 ? 1 : 0, tile);
            EXPECT_LT(ffttest::RelativeError(data, wantFloats), 4e-7 * 14) << sign << " " << tile;
            if (first.empty()) first = data;
            EXPECT_EQ(data, first) << sign << " " << tile;
            // The Avx copies give the same bits.
            if (!VecCodePathSupported(VecPathAvx)) continue;
            std::vector<float> avx = blocks;
            (sign < 0 ? VecFftComplexForwardCombine_Avx : VecFftComplexInverseCombine_Avx)(
                avx.data(), total, L0, table.data(), sign < 0 ? 1 : 0, tile);
            EXPECT_TRUE(std::equal(avx.begin(), avx.end(), data.begin(),
                                   [](float a, float b) { return vectest::Bits(a) == vectest::Bits(b); }))
                << sign << " " << tile;
        }
    }
}

// The public entries run the path VecInitDispatch chose.
TEST(VecFftEntries, FollowTheCodePath) {
    VecFftRealSpec* spec = nullptr;
    ASSERT_EQ(VecFftRealCreate(&spec, 10, 8, 0), VecOk);
    int32_t bytes = 0;
    ASSERT_EQ(VecFftRealGetBufferSize(spec, &bytes), VecOk);
    std::vector<uint8_t> work(bytes + 1);
    std::vector<float> x = ffttest::RandomSignal(1024, 3), y = x;
    ASSERT_EQ(VecFftRealForward(x.data(), spec, work.data()), VecOk);
    ASSERT_EQ(VecFftRealInverse(x.data(), spec, work.data()), VecOk);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], 1024.0f * y[i], 1e-3);
    EXPECT_EQ(VecFftRealFree(spec), VecOk);
}

// The Ssse3 and Sse41 paths share their kernels and tables up to the large orders: the same bits.
TEST(VecFftEntries, Ssse3AndSse41AgreeBitForBitBelowTheLargeOrders) {
    if (!VecCodePathSupported(VecPathSse41)) GTEST_SKIP() << "processor cannot run the Sse41 path";
    for (int32_t order = 0; order <= 18; ++order) {
        const size_t N = size_t{1} << order;
        Spec a(VecPathSsse3, order, 1), b(VecPathSse41, order, 1);
        ASSERT_EQ(a.status(), VecOk);
        ASSERT_EQ(b.status(), VecOk);
        std::vector<float> x = ffttest::RandomSignal(N, 500 + order), y = x;
        ASSERT_EQ(VecFftRealForward_Ssse3(x.data(), a.get(), nullptr), VecOk);
        ASSERT_EQ(VecFftRealForward_Sse41(y.data(), b.get(), nullptr), VecOk);
        EXPECT_EQ(std::memcmp(x.data(), y.data(), 4 * N), 0) << "forward order " << order;
        ASSERT_EQ(VecFftRealInverse_Ssse3(x.data(), a.get(), nullptr), VecOk);
        ASSERT_EQ(VecFftRealInverse_Sse41(y.data(), b.get(), nullptr), VecOk);
        EXPECT_EQ(std::memcmp(x.data(), y.data(), 4 * N), 0) << "inverse order " << order;
    }
}

}  // namespace
