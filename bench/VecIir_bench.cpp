// The IIR filters on every code path this processor runs, beside a plain scalar loop of the same
// cascade in transposed direct form II (the same recurrence, built in the same file with the same
// flags). Cascades of 1 and 3 biquad sections, blocks of 32 to 1024 samples, filtered out of place
// from the same input again and again. Arguments: code path (0 Generic .. 4 Avx, -1 for the scalar
// loop), sections, block length.
//
// After the runs a table gives ns per sample (median of the repetitions) and the ratio ours / loop
// for each pair: below 1 the library is faster. Not compared: set-up costs (state creation, taps
// loading), which neither side pays per block; the scalar loop keeps no block tables and allocates
// nothing either.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "bench/BenchScalarIir.h"
#include "vector/VecDispatch.h"
#include "vector/VecTesting.h"
#include "vector/iir/VecIir.h"

namespace {

const char* const kPathNames[VecPathCount] = {"Generic", "Sse3", "Ssse3", "Sse41", "Avx"};

// Peaking, low-pass and high-shelf-like sections, normalised (a0 = 1), stable.
std::vector<double> Taps(int sections) {
    const double pool[3][6] = {{1.0316, -1.9447, 0.9197, 1.0, -1.9447, 0.9513},
                               {0.0286, 0.0572, 0.0286, 1.0, -1.4838, 0.5982},
                               {1.2401, -1.8926, 0.7322, 1.0, -1.6853, 0.7650}};
    std::vector<double> taps;
    for (int s = 0; s < sections; ++s) taps.insert(taps.end(), pool[s % 3], pool[s % 3] + 6);
    return taps;
}

template <class T>
std::vector<T> Noise(size_t n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<T> u(T(-1), T(1));
    std::vector<T> v(n);
    for (auto& x : v) x = u(rng);
    return v;
}

// The peer: ScalarCascade (BenchScalarIir.h).

enum Form { kF64, kF32F64, kF32 };
const char* const kFormNames[] = {"F64", "F32F64", "F32"};

template <Form F>
void BM_Iir(benchmark::State& state) {
    using D = std::conditional_t<F == kF64, double, float>;
    VecScopedCodePath scoped(static_cast<int32_t>(state.range(0)));
    if (!scoped.Selected()) {
        state.SkipWithError("not run: code path not supported by this processor");
        return;
    }
    state.SetLabel(kPathNames[state.range(0)]);
    const int32_t sections = static_cast<int32_t>(state.range(1)), n = static_cast<int32_t>(state.range(2));
    const std::vector<double> taps = Taps(sections);
    VecIirState* iir = nullptr;
    if constexpr (F == kF64) {
        VecIirCreateBiquadF64(&iir, taps.data(), sections, nullptr);
    } else if constexpr (F == kF32F64) {
        VecIirCreateBiquadF32F64(&iir, taps.data(), sections, nullptr);
    } else {
        const std::vector<float> ftaps(taps.begin(), taps.end());
        VecIirCreateBiquadF32(&iir, ftaps.data(), sections, nullptr);
    }
    const std::vector<D> src = Noise<D>(n);
    std::vector<D> dst(n);
    for (auto _ : state) {
        if constexpr (F == kF64) {
            VecIirFilterF64(src.data(), dst.data(), n, iir);
        } else if constexpr (F == kF32F64) {
            VecIirFilterF32F64(src.data(), dst.data(), n, iir);
        } else {
            VecIirFilterF32(src.data(), dst.data(), n, iir);
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    if constexpr (F == kF32) {
        VecIirFreeF32(iir);
    } else if constexpr (F == kF64) {
        VecIirFreeF64(iir);
    } else {
        VecIirFreeF32F64(iir);
    }
}

template <Form F>
void BM_ScalarLoop(benchmark::State& state) {
    using D = std::conditional_t<F == kF64, double, float>;
    using S = std::conditional_t<F == kF32, float, double>;
    const int64_t sections = state.range(1), n = state.range(2);
    std::vector<S> taps;
    const std::vector<double> given = Taps(static_cast<int>(sections));
    for (int64_t s = 0; s < sections; ++s) {
        for (int k : {0, 1, 2, 4, 5}) taps.push_back(static_cast<S>(given[6 * s + k]));
    }
    std::vector<S> delay(2 * sections, S(0));
    const std::vector<D> src = Noise<D>(n);
    std::vector<D> dst(n);
    for (auto _ : state) {
        ScalarCascade(src.data(), dst.data(), n, taps.data(), delay.data(), sections);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

const int64_t kLengths[] = {32, 64, 128, 256, 512, 1024};

void PathArgs(benchmark::internal::Benchmark* b) {
    for (int64_t sections : {1, 3})
        for (int64_t n : kLengths)
            for (int64_t path = 0; path < VecPathCount; ++path) b->Args({path, sections, n});
}
void LoopArgs(benchmark::internal::Benchmark* b) {
    for (int64_t sections : {1, 3})
        for (int64_t n : kLengths) b->Args({-1, sections, n});
}

#define VEC_IIR_BENCH(F)                                                                                   \
    BENCHMARK(BM_Iir<F>)->Name("BM_Iir" #F)->Apply(PathArgs)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.02); \
    BENCHMARK(BM_ScalarLoop<F>)->Name("BM_ScalarLoop" #F)->Apply(LoopArgs)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.02);
VEC_IIR_BENCH(kF64)
VEC_IIR_BENCH(kF32F64)
VEC_IIR_BENCH(kF32)

// Keeps the medians (ns per sample) and their spread while the console shows every run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
    struct Figure {
        double median = -1, stddev = 0;
        bool failed = false;
    };
    std::map<std::string, Figure> figures;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            Figure& f = figures[r.run_name.function_name + "/" + r.run_name.args];
            if (r.error_occurred) f.failed = true;
            const double perSample = r.GetAdjustedRealTime() / static_cast<double>(r.run_name.args.empty() ? 1 : Length(r));
            if (r.aggregate_name == "median") f.median = perSample;
            if (r.aggregate_name == "stddev") f.stddev = perSample;
        }
    }

 private:
    static int64_t Length(const Run& r) {
        const std::string& args = r.run_name.args;  // "path/sections/n"
        return std::stoll(args.substr(args.rfind('/') + 1));
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nns per sample (median of 5 repetitions, ± standard deviation); ratio = ours / scalar loop\n");
    std::printf("%-7s %-8s %4s %5s %18s %18s %7s\n", "form", "path", "sec", "n", "ours", "scalar loop", "ratio");
    for (const char* form : kFormNames) {
        for (int sections : {1, 3}) {
            for (int64_t n : kLengths) {
                // Keys as the reporter keeps them: function name, then path/sections/n.
                char key[96];
                std::snprintf(key, sizeof key, "BM_ScalarLoopk%s/-1/%d/%lld", form, sections, static_cast<long long>(n));
                const auto peer = reporter.figures.find(key);
                for (int path = 0; path < VecPathCount; ++path) {
                    std::snprintf(key, sizeof key, "BM_Iirk%s/%d/%d/%lld", form, path, sections, static_cast<long long>(n));
                    const auto ours = reporter.figures.find(key);
                    if (ours == reporter.figures.end() || peer == reporter.figures.end()) continue;
                    if (ours->second.failed || ours->second.median < 0) {
                        std::printf("%-7s %-8s %4d %5lld %18s\n", form, kPathNames[path], sections,
                                    static_cast<long long>(n), "not run");
                        continue;
                    }
                    const auto& o = ours->second;
                    const auto& p = peer->second;
                    std::printf("%-7s %-8s %4d %5lld %9.3f ± %6.3f %9.3f ± %6.3f %7.2f\n", form, kPathNames[path],
                                sections, static_cast<long long>(n), o.median, o.stddev, p.median, p.stddev,
                                o.median / p.median);
                }
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
