#pragma once
// The repaint benchmarks' shared parts: frames per second, and their pixman peer, which fills the
// rectangles a repaint paints, in the same order and colours, into one 32-bit image.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/NColor.h"
#include "graphics/NRect.h"

#ifdef QD_HAVE_PIXMAN
#include <pixman.h>
#endif

inline void BenchCountFrames(benchmark::State& state) {
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

#ifdef QD_HAVE_PIXMAN
inline void BenchPixmanFills(benchmark::State& state, const std::vector<NRect>& rects,
                             const std::vector<NColor>& colours, int32_t width, int32_t height) {
    std::vector<uint32_t> bits(size_t(width) * height);
    for (auto _ : state) {
        for (size_t i = 0; i < rects.size(); ++i) {
            const NRect& r = rects[i];
            pixman_fill(bits.data(), width, 32, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1,
                        colours[i].Word());
        }
        benchmark::DoNotOptimize(bits.data());
    }
    BenchCountFrames(state);
}
#endif
