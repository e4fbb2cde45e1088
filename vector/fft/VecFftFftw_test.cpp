// The real FFT against FFTW (single precision) at the orders the plug-in uses, and at large orders
// in a test of their own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vector/VecTestSupport.h"
#include "vector/fft/VecFft.h"
#include "vector/fft/VecFftTest.h"

#if QD_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

using ffttest::Members;
using ffttest::Spec;

class VecFftFftw : public vectest::PathTest {};

#if QD_HAVE_FFTW
// FFTW's r2c result in our packed layout, computed in single precision.
std::vector<double> FftwPacked(const std::vector<float>& x) {
    const int n = static_cast<int>(x.size());
    std::vector<float> in = x;
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in.data(), out, FFTW_ESTIMATE);
    fftwf_execute(plan);
    std::vector<double> packed(n);
    packed[0] = out[0][0];
    packed[1] = out[n / 2][0];
    for (int k = 1; k < n / 2; ++k) {
        packed[2 * k] = out[k][0];
        packed[2 * k + 1] = out[k][1];
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    return packed;
}

// FFTW's unnormalised c2r of our packed spectrum.
std::vector<double> FftwInverse(const std::vector<float>& packed) {
    const int n = static_cast<int>(packed.size());
    fftwf_complex* in = fftwf_alloc_complex(n / 2 + 1);
    std::vector<float> out(n);
    fftwf_plan plan = fftwf_plan_dft_c2r_1d(n, in, out.data(), FFTW_ESTIMATE);
    in[0][0] = packed[0];
    in[0][1] = 0;
    in[n / 2][0] = packed[1];
    in[n / 2][1] = 0;
    for (int k = 1; k < n / 2; ++k) {
        in[k][0] = packed[2 * k];
        in[k][1] = packed[2 * k + 1];
    }
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    return std::vector<double>(out.begin(), out.end());
}
#endif

TEST_P(VecFftFftw, PlugInOrdersMatchFftw) {
#if QD_HAVE_FFTW
    for (int32_t order : {10, 12, 13}) {
        const size_t N = size_t{1} << order;
        const std::vector<float> x = ffttest::RandomSignal(N, 300 + order);
        Spec spec(Path(), order, 8);
        ASSERT_EQ(spec.status(), VecOk);
        std::vector<float> data = x;
        ASSERT_EQ(Members(Path()).forward(data.data(), spec.get(), nullptr), VecOk);
        // Both single precision: their difference is twice the rounding of one.
        EXPECT_LT(ffttest::RelativeError(data, FftwPacked(x)), 2 * 4e-7 * (order + 2)) << "order " << order;
        const std::vector<double> back = FftwInverse(data);
        ASSERT_EQ(Members(Path()).inverse(data.data(), spec.get(), nullptr), VecOk);
        EXPECT_LT(ffttest::RelativeError(data, back), 2 * 4e-7 * (order + 2)) << "order " << order;
    }
#else
    GTEST_SKIP() << "FFTW is not part of this build";
#endif
}

VEC_INSTANTIATE_PATHS(VecFftFftw);

// Orders 18 up to QD_FFT_LARGE_MAX_ORDER (at most 27; 18 alone without it): a tone in its bin, the same
// bits from separate source and destination blocks, and a round trip.
class VecFftLarge : public vectest::PathTest {};

TEST_P(VecFftLarge, TonesAndRoundTrips) {
    const char* bound = std::getenv("QD_FFT_LARGE_MAX_ORDER");
    const int32_t maxOrder = bound != nullptr ? std::min(std::atoi(bound), 27) : 18;
    for (int32_t order = 18; order <= maxOrder; ++order) {
        const int32_t N = 1 << order;
        const int32_t k0 = N / 8 + 3;
        Spec spec(Path(), order, 8);
        ASSERT_EQ(spec.status(), VecOk) << order;
        int32_t bytes = 0;
        ASSERT_EQ(Members(Path()).bufferSize(spec.get(), &bytes), VecOk);
        std::vector<uint8_t> work(static_cast<size_t>(bytes));
        std::vector<float> data(N);
        for (int32_t n = 0; n < N; ++n) {
            const double a = 2.0 * 3.14159265358979323846 * static_cast<double>((int64_t{k0} * n) % N) / N;
            data[n] = static_cast<float>(std::cos(a) + std::sin(a));
        }
        const std::vector<float> x = data;
        std::vector<float> apart(N);
        ASSERT_EQ(Members(Path()).forwardKernel(x.data(), apart.data(), spec.get(), work.data()), VecOk);
        ASSERT_EQ(Members(Path()).forward(data.data(), spec.get(), work.data()), VecOk);
        EXPECT_EQ(0, std::memcmp(apart.data(), data.data(), sizeof(float) * N)) << "order " << order;
        double err = 0;
        for (int32_t i = 0; i < N; ++i) {
            double want = 0;
            if (i == 2 * k0) want = N / 2.0;
            if (i == 2 * k0 + 1) want = -N / 2.0;
            err = std::max(err, std::fabs(data[i] - want));
        }
        EXPECT_LT(err / (N / 2.0), 4e-7 * (order + 2)) << "order " << order;
        ASSERT_EQ(Members(Path()).inverse(data.data(), spec.get(), work.data()), VecOk);
        err = 0;
        for (int32_t i = 0; i < N; ++i) err = std::max(err, std::fabs(static_cast<double>(data[i]) / N - x[i]));
        EXPECT_LT(err, 1.6e-6 * (order + 2)) << "order " << order;
    }
}

VEC_INSTANTIATE_PATHS(VecFftLarge);

}  // namespace
