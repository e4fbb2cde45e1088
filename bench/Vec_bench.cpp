// The vector library's basic kernels on every code path this processor runs, beside the plain loops
// and C library calls they replace. Arguments: code path (0 Generic .. 4 Avx), element count.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "vector/VecDispatch.h"
#include "vector/VecTesting.h"
#include "vector/basic/VecBasic.h"

namespace {

const char* const kPathNames[VecPathCount] = {"Generic", "Sse3", "Ssse3", "Sse41", "Avx"};

std::vector<float> RandomFloats(size_t n) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> u(-100.0f, 100.0f);
  std::vector<float> v(n);
  for (auto& x : v) x = u(rng);
  return v;
}

// Selects the benchmark's code path for its run; false (and the benchmark skipped) when the
// processor cannot run it.
bool SelectPath(benchmark::State& state, VecScopedCodePath& scoped) {
  if (!scoped.Selected()) {
    state.SkipWithError("code path not supported by this processor");
    return false;
  }
  state.SetLabel(kPathNames[state.range(0)]);
  return true;
}

void PathArgs(benchmark::internal::Benchmark* b) {
  for (int64_t n : {256, 4096, 65536, 1 << 22}) {
    for (int64_t path = 0; path < VecPathCount; ++path) b->Args({path, n});
  }
}
void ScalarArgs(benchmark::internal::Benchmark* b) {
  for (int64_t n : {256, 4096, 65536, 1 << 22}) b->Args({-1, n});
}

void Finish(benchmark::State& state, size_t bytesPerElement) {
  state.SetItemsProcessed(state.iterations() * state.range(1));
  state.SetBytesProcessed(state.iterations() * state.range(1) * static_cast<int64_t>(bytesPerElement));
}

void BM_Magnitude(benchmark::State& state) {
  VecScopedCodePath scoped(static_cast<int32_t>(state.range(0)));
  if (!SelectPath(state, scoped)) return;
  const int32_t n = static_cast<int32_t>(state.range(1));
  const std::vector<float> src = RandomFloats(2 * static_cast<size_t>(n));
  std::vector<float> dst(n);
  for (auto _ : state) {
    VecMagnitudeCF32(src.data(), dst.data(), n);
    benchmark::DoNotOptimize(dst.data());
  }
  Finish(state, 12);
}
BENCHMARK(BM_Magnitude)->Apply(PathArgs);

void BM_MagnitudeScalarLoop(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(1));
  const std::vector<float> src = RandomFloats(2 * static_cast<size_t>(n));
  std::vector<float> dst(n);
  for (auto _ : state) {
    for (int32_t i = 0; i < n; ++i) dst[i] = std::sqrt(src[2 * i] * src[2 * i] + src[2 * i + 1] * src[2 * i + 1]);
    benchmark::DoNotOptimize(dst.data());
  }
  Finish(state, 12);
}
BENCHMARK(BM_MagnitudeScalarLoop)->Apply(ScalarArgs);

void BM_Phase(benchmark::State& state) {
  VecScopedCodePath scoped(static_cast<int32_t>(state.range(0)));
  if (!SelectPath(state, scoped)) return;
  const int32_t n = static_cast<int32_t>(state.range(1));
  const std::vector<float> src = RandomFloats(2 * static_cast<size_t>(n));
  std::vector<float> dst(n);
  for (auto _ : state) {
    VecPhaseCF32(src.data(), dst.data(), n);
    benchmark::DoNotOptimize(dst.data());
  }
  Finish(state, 12);
}
BENCHMARK(BM_Phase)->Apply(PathArgs);

void BM_PhaseAtan2fLoop(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(1));
  const std::vector<float> src = RandomFloats(2 * static_cast<size_t>(n));
  std::vector<float> dst(n);
  for (auto _ : state) {
    for (int32_t i = 0; i < n; ++i) dst[i] = std::atan2(src[2 * i + 1], src[2 * i]);
    benchmark::DoNotOptimize(dst.data());
  }
  Finish(state, 12);
}
BENCHMARK(BM_PhaseAtan2fLoop)->Apply(ScalarArgs);

void BM_Fill(benchmark::State& state) {
  VecScopedCodePath scoped(static_cast<int32_t>(state.range(0)));
  if (!SelectPath(state, scoped)) return;
  const int32_t n = static_cast<int32_t>(state.range(1));
  std::vector<float> dst(n);
  for (auto _ : state) {
    VecSetF32(0.5f, dst.data(), n);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  Finish(state, 4);
}
BENCHMARK(BM_Fill)->Apply(PathArgs);

void BM_FillScalarLoop(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(1));
  std::vector<float> dst(n);
  for (auto _ : state) {
    float* d = dst.data();
    benchmark::DoNotOptimize(d);
    for (int32_t i = 0; i < n; ++i) d[i] = 0.5f;
    benchmark::ClobberMemory();
  }
  Finish(state, 4);
}
BENCHMARK(BM_FillScalarLoop)->Apply(ScalarArgs);

void BM_FillMemset(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(1));
  std::vector<float> dst(n);
  for (auto _ : state) {
    std::memset(dst.data(), 0, 4 * static_cast<size_t>(n));
    benchmark::ClobberMemory();
  }
  Finish(state, 4);
}
BENCHMARK(BM_FillMemset)->Apply(ScalarArgs);

void BM_Copy(benchmark::State& state) {
  VecScopedCodePath scoped(static_cast<int32_t>(state.range(0)));
  if (!SelectPath(state, scoped)) return;
  const int32_t n = static_cast<int32_t>(state.range(1));
  const std::vector<float> src = RandomFloats(static_cast<size_t>(n));
  std::vector<float> dst(n);
  for (auto _ : state) {
    VecCopyF32(src.data(), dst.data(), n);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  Finish(state, 8);
}
BENCHMARK(BM_Copy)->Apply(PathArgs);

void BM_CopyScalarLoop(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(1));
  const std::vector<float> src = RandomFloats(static_cast<size_t>(n));
  std::vector<float> dst(n);
  for (auto _ : state) {
    const float* s = src.data();
    float* d = dst.data();
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(d);
    for (int32_t i = 0; i < n; ++i) d[i] = s[i];
    benchmark::ClobberMemory();
  }
  Finish(state, 8);
}
BENCHMARK(BM_CopyScalarLoop)->Apply(ScalarArgs);

void BM_CopyMemcpy(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(1));
  const std::vector<float> src = RandomFloats(static_cast<size_t>(n));
  std::vector<float> dst(n);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), 4 * static_cast<size_t>(n));
    benchmark::ClobberMemory();
  }
  Finish(state, 8);
}
BENCHMARK(BM_CopyMemcpy)->Apply(ScalarArgs);

}  // namespace
