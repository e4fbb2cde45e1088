// The cost of the bitmap drawer's dispatch: FillRectangle and BitBlt called through the drawer (a
// virtual call, the switch on the operation, the clip and the exception guard) against the same raster
// kernel instance called directly on the same rectangle. Small rectangles show the fixed cost per
// call, large ones that it vanishes. Both sides write the same pixels; figures are calls/s and
// Mpixel/s of the destination.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/BenchPixels.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "graphics/raster/blits/NBitBltKernels.h"
#include "graphics/raster/shapes/NRectangleKernels.h"

namespace {

constexpr int32_t side = 512;
const NColor translucent = NColor::FromWord(0x80C86432u);

void Count(benchmark::State& state, int64_t edge) {
    state.counters["calls/s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(edge) * double(edge) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Rectangles of edge x edge, stepped across the target so that successive calls touch other pixels.
NRect RectAt(int64_t i, int32_t edge) {
    const int32_t steps = side - edge;
    const int32_t x = int32_t((i * 37) % (steps + 1));
    const int32_t y = int32_t((i * 11) % (steps + 1));
    return NRect{x, y, x + edge - 1, y + edge - 1};
}

void BM_DrawerFillRectangle_Ours(benchmark::State& state) {
    const int32_t edge = int32_t(state.range(0));
    NBitmap target;
    BenchFillRandom(target, side, side, 1);
    NDrawerToNBitmap drawer(target);
    NDrawer& through = drawer;
    int64_t i = 0;
    for (auto _ : state) through.FillRectangle(RectAt(i++, edge), translucent, NColorOp::Alphablend);
    benchmark::DoNotOptimize(target.Pixels());
    Count(state, edge);
}

void BM_DrawerFillRectangle_Kernel(benchmark::State& state) {
    const int32_t edge = int32_t(state.range(0));
    NBitmap target;
    BenchFillRandom(target, side, side, 1);
    int64_t i = 0;
    for (auto _ : state) FillRectangleKernel<NColorOp::Alphablend>(target, RectAt(i++, edge), translucent);
    benchmark::DoNotOptimize(target.Pixels());
    state.SetLabel("the kernel called directly");
    Count(state, edge);
}

void BM_DrawerBitBlt_Ours(benchmark::State& state) {
    const int32_t edge = int32_t(state.range(0));
    NBitmap target, source;
    BenchFillRandom(target, side, side, 1);
    BenchFillRandom(source, edge, edge, 2);
    NDrawerToNBitmap drawer(target);
    NDrawer& through = drawer;
    int64_t i = 0;
    for (auto _ : state) through.BitBlt(RectAt(i++, edge), source, {0, 0}, 200, NColorOp::Alphablend);
    benchmark::DoNotOptimize(target.Pixels());
    Count(state, edge);
}

void BM_DrawerBitBlt_Kernel(benchmark::State& state) {
    const int32_t edge = int32_t(state.range(0));
    NBitmap target, source;
    BenchFillRandom(target, side, side, 1);
    BenchFillRandom(source, edge, edge, 2);
    const NColor alpha{0, 0, 0, 200};
    int64_t i = 0;
    for (auto _ : state) BitBltKernel<NColorOp::Alphablend>(target, RectAt(i++, edge), source, 0, 0, alpha);
    benchmark::DoNotOptimize(target.Pixels());
    state.SetLabel("the kernel called directly");
    Count(state, edge);
}

}  // namespace

BENCHMARK(BM_DrawerFillRectangle_Ours)->Arg(4)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_DrawerFillRectangle_Kernel)->Arg(4)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_DrawerBitBlt_Ours)->Arg(4)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_DrawerBitBlt_Kernel)->Arg(4)->Arg(16)->Arg(64)->Arg(256);
