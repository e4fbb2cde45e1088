// The colour operations applied to every pixel of a 256 x 256 bitmap with a colour of partial alpha
// at coverage 255, in Mpixel/s: BM_ColorOp<Name>_Ours runs the step the kernels inline, with the
// operation fixed outside the pixel loop; the variant OursSwitch chooses it per pixel at run time. The
// peer BM_ColorOpAlphablend_Loop is a plain loop with the same arithmetic written out, built alike.

#include <benchmark/benchmark.h>

#include <vector>

#include "graphics/NPixelOps.h"

namespace {

constexpr int32_t pixelCount = 256 * 256;
constexpr NColor colour{200, 100, 30, 180};

std::vector<NColor> Target() {
    std::vector<NColor> pixels(pixelCount);
    uint32_t x = 99;
    for (NColor& p : pixels) p = NColor::FromWord(x = x * 1664525u + 1013904223u);
    return pixels;
}

void SetPixelRate(benchmark::State& state) {
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * pixelCount / 1e6, benchmark::Counter::kIsRate);
}

template <NColorOp Op>
void BM_ColorOp_Ours(benchmark::State& state) {
    std::vector<NColor> pixels = Target();
    for (auto _ : state) {
        for (NColor& p : pixels) PlotPixel<Op>(p, colour, 255);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state);
}

template <NColorOp Op>
void BM_ColorOp_OursSwitch(benchmark::State& state) {
    std::vector<NColor> pixels = Target();
    NColorOp op = Op;
    benchmark::DoNotOptimize(op);
    for (auto _ : state) {
        for (NColor& p : pixels) PlotPixel(op, p, colour, 255);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state);
}

void BM_ColorOpAlphablend_Loop(benchmark::State& state) {
    std::vector<NColor> pixels = Target();
    const uint32_t a = ((colour.alpha + 1u) * 255u) >> 8;
    for (auto _ : state) {
        for (NColor& p : pixels) {
            p.blue = uint8_t((colour.blue * a + p.blue * (255 - a)) >> 8);
            p.green = uint8_t((colour.green * a + p.green * (255 - a)) >> 8);
            p.red = uint8_t((colour.red * a + p.red * (255 - a)) >> 8);
        }
        benchmark::ClobberMemory();
    }
    SetPixelRate(state);
}

#define QD_COLOR_OP_BENCH(Name)                                                                                   \
    void BM_ColorOp##Name##_Ours(benchmark::State& state) { BM_ColorOp_Ours<NColorOp::Name>(state); }             \
    void BM_ColorOp##Name##_OursSwitch(benchmark::State& state) { BM_ColorOp_OursSwitch<NColorOp::Name>(state); } \
    BENCHMARK(BM_ColorOp##Name##_Ours);                                                                           \
    BENCHMARK(BM_ColorOp##Name##_OursSwitch);
QD_COLOR_OP_BENCH(Alphablend)
QD_COLOR_OP_BENCH(Modulate)
QD_COLOR_OP_BENCH(Copy)
QD_COLOR_OP_BENCH(Overlay)
QD_COLOR_OP_BENCH(Color)
QD_COLOR_OP_BENCH(Invert)
QD_COLOR_OP_BENCH(Add)
QD_COLOR_OP_BENCH(Subtract)
QD_COLOR_OP_BENCH(Lighten)
QD_COLOR_OP_BENCH(Darken)
QD_COLOR_OP_BENCH(Difference)
QD_COLOR_OP_BENCH(IncContrast)
QD_COLOR_OP_BENCH(DecContrast)
QD_COLOR_OP_BENCH(LightenByContrast)
QD_COLOR_OP_BENCH(DarkenByContrast)
QD_COLOR_OP_BENCH(AddAndOverflow)
BENCHMARK(BM_ColorOpAlphablend_Loop);

}  // namespace
