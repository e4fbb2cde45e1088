#include "vector/fft/VecFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "vector/VecTestSupport.h"
#include "vector/fft/VecFftKernels.h"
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
      {VecPathGeneric, 0, 0},       {VecPathGeneric, 6, 0},       {VecPathGeneric, 11, 0},
      {VecPathGeneric, 12, 0},      {VecPathGeneric, 13, 0},      {VecPathGeneric, 14, 2080},
      {VecPathSse3, 6, 0},          {VecPathSse3, 7, 544},        {VecPathSse3, 10, 4128},
      {VecPathSse3, 12, 16416},     {VecPathSse3, 13, 32800},     {VecPathSse3, 18, 131072 + 32},
      {VecPathSse3, 21, 524288 + 32}, {VecPathSsse3, 10, 4128}, {VecPathSse41, 12, 16416},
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
    VecFftRealSpec* s = nullptr;
    VecStatus (*const create[VecPathCount])(VecFftRealSpec**, int32_t, int32_t, int32_t) = {
        &VecFftRealCreate_Generic, &VecFftRealCreate_Sse3, &VecFftRealCreate_Ssse3, &VecFftRealCreate_Sse41,
        &VecFftRealCreate_Avx};
    ASSERT_EQ(create[c.path](&s, c.order, 8, 0), VecOk);
    int32_t bytes = -1;
    EXPECT_EQ(VecFftRealGetBufferSize_Generic(s, &bytes), VecOk);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(VecFftRealFree_Generic(s), VecOk);
  }
}

// ---------------------------------------------------------------------------------------------------
// Transforms against the double-precision reference, and round trips, on every path

using ffttest::Members;
using ffttest::Spec;

// Float rounding of a transform of 2^order points, relative to the spectrum's peak.
double Tolerance(int32_t order) { return 4e-7 * (order + 2); }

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
    EXPECT_LT(ffttest::RelativeError(data, want), Tolerance(order)) << "order " << order;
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
      EXPECT_LT(err, Tolerance(order) * 4) << "order " << order << " flag " << flag;
    }
  }
}

VEC_INSTANTIATE_PATHS(VecFftPaths);

}  // namespace
