#pragma once
// Registers one benchmark per vector code path: BM_<Case>_Ours<Path>, each run on that path alone
// and skipped ("not run") where the processor lacks it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "vector/VecDispatch.h"
#include "vector/VecTesting.h"

inline const char* const BenchPathNames[VecPathCount] = {"Generic", "Sse3", "Ssse3", "Sse41", "Avx"};

// Selects the code path for the run; false (and the case skipped) when the processor cannot run it.
inline bool BenchSelectPath(benchmark::State& state, VecScopedCodePath& scoped) {
    if (!scoped.Selected()) {
        state.SkipWithError("not run: code path not supported by this processor");
        return false;
    }
    return true;
}

// run(state, path) measures our case on one path; args gives every case the same arguments as its
// peers. Returns 0 so that a namespace-scope constant can hold the registration.
template <class Run>
int BenchRegisterPaths(const std::string& name, Run run, void (*args)(benchmark::internal::Benchmark*)) {
    for (int32_t path = 0; path < VecPathCount; ++path) {
        const std::string title = "BM_" + name + "_Ours" + BenchPathNames[path];
        benchmark::RegisterBenchmark(title.c_str(), [run, path](benchmark::State& state) {
            run(state, path);
        })->Apply(args);
    }
    return 0;
}
