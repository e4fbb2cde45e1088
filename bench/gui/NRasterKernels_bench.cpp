// The raster kernels against pixman on the operations both have: a translucent colour filled over a
// rectangle, a bitmap with per-pixel alpha composited over another, a small tile repeated over a
// rectangle, a coverage mask tinted with a colour over a bitmap, and a bitmap scaled up with bilinear
// sampling, copied and composited. Figures are Mpixel/s of the destination; our side runs on the generic
// loops (OursGeneric) and on each SIMD path (OursSse41, OursAvx2), which write the same pixels.
//
// What the pairs do not compare: pixman works on premultiplied pixels and divides by 255 with rounding,
// our kernels blend straight pixels with >> 8, so the two write different (if close) values; pixman's
// scaled blit samples at pixel centres, ours maps the first and last pixels onto the source's edges.
// Both sides do the same amount of work per pixel: read the destination, combine, write.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchPixels.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/raster/blits/NBitBltKernels.h"
#include "graphics/raster/blits/NMaskBltKernels.h"
#include "graphics/raster/blits/NPatBltKernels.h"
#include "graphics/raster/NRasterSpans.h"
#include "graphics/raster/shapes/NRectangleKernels.h"
#include "graphics/raster/blits/NStretchBltKernels.h"

#ifdef QD_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int32_t side = 512;  // target bitmaps are side x side
constexpr int32_t area = 480;  // every case draws an area x area rectangle at (16, 16)
constexpr int32_t sourceSide = 256;
constexpr int32_t tileSide = 16;

uint32_t Next(uint32_t& x) { return x = x * 1664525u + 1013904223u; }

void CountPixels(benchmark::State& state) {
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(area) * area / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

const NColor translucent = NColor::FromWord(0x80C86432u);

// Each of our cases runs on the generic loops and on each SIMD path ("not run" where the processor lacks
// it); both give the same pixels.
void OnPath(benchmark::State& state, NRasterPath path, void (*body)(benchmark::State&)) {
    const NRasterScopedPath scoped(path);
    if (!scoped.Selected()) {
        state.SkipWithError("not run: the processor lacks this code path");
        return;
    }
    body(state);
}
#define QD_RASTER_BENCH(Case)                                                                            \
    void BM_##Case##_OursGeneric(benchmark::State& state) { OnPath(state, NRasterPath::Generic, Case); } \
    BENCHMARK(BM_##Case##_OursGeneric);                                                                  \
    void BM_##Case##_OursSse41(benchmark::State& state) { OnPath(state, NRasterPath::Sse41, Case); }     \
    BENCHMARK(BM_##Case##_OursSse41);                                                                    \
    void BM_##Case##_OursAvx2(benchmark::State& state) { OnPath(state, NRasterPath::Avx2, Case); }       \
    BENCHMARK(BM_##Case##_OursAvx2);

void FillOver(benchmark::State& state) {
    NBitmap target;
    BenchFillRandom(target, side, side, 1);
    for (auto _ : state) {
        FillRectangleKernel<NColorOp::Alphablend>(target, NRect{16, 16, 16 + area - 1, 16 + area - 1}, translucent);
        benchmark::DoNotOptimize(target.Pixels());
    }
    CountPixels(state);
}
QD_RASTER_BENCH(FillOver)

void BlitOver(benchmark::State& state) {
    NBitmap target, source;
    BenchFillRandom(target, side, side, 1);
    BenchFillRandom(source, side, side, 2);
    for (auto _ : state) {
        BitBltKernel<NColorOp::Alphablend>(target, NRect{16, 16, 16 + area - 1, 16 + area - 1}, source, 0, 0,
                                           NColor::FromWord(0xFF000000u));
        benchmark::DoNotOptimize(target.Pixels());
    }
    CountPixels(state);
}
QD_RASTER_BENCH(BlitOver)

// A 16 x 16 tile repeated over the rectangle.
void PatternOver(benchmark::State& state) {
    NBitmap target, source;
    BenchFillRandom(target, side, side, 1);
    BenchFillRandom(source, tileSide, tileSide, 2);
    for (auto _ : state) {
        PatBltKernel<NColorOp::Alphablend>(target, NRect{16, 16, 16 + area - 1, 16 + area - 1}, source,
                                           NRect{0, 0, tileSide - 1, tileSide - 1}, NColor::FromWord(0xFF000000u), 16,
                                           16);
        benchmark::DoNotOptimize(target.Pixels());
    }
    CountPixels(state);
}
QD_RASTER_BENCH(PatternOver)

void MaskBlit(benchmark::State& state) {
    NBitmap target;
    BenchFillRandom(target, side, side, 1);
    NAlphaMask mask;
    mask.SetSize(area, area);
    uint32_t seed = 3;
    for (int32_t y = 0; y < area; ++y)
        for (int32_t x = 0; x < area; ++x) mask.Set(x, y, uint8_t(Next(seed) >> 24));
    for (auto _ : state) {
        MaskBltKernel<NColorOp::Alphablend>(target, NRect{16, 16, 16 + area - 1, 16 + area - 1}, mask, {0, 0},
                                            translucent);
        benchmark::DoNotOptimize(target.Pixels());
    }
    CountPixels(state);
}
QD_RASTER_BENCH(MaskBlit)

// One stretched copy of the source onto the target, with the given operation.
template <NColorOp Op>
void Stretch(benchmark::State& state) {
    NBitmap target, source;
    BenchFillRandom(target, side, side, 1);
    BenchFillRandom(source, sourceSide, sourceSide, 2);
    for (auto _ : state) {
        StretchBltKernel<Op>(target, NRect{16, 16, 16 + area - 1, 16 + area - 1}, source, 0, 0, sourceSide - 1,
                             sourceSide - 1, NColor::FromWord(0xFF000000u));
        benchmark::DoNotOptimize(target.Pixels());
    }
    CountPixels(state);
}
void StretchCopy(benchmark::State& state) { Stretch<NColorOp::Copy>(state); }
QD_RASTER_BENCH(StretchCopy)
void StretchOver(benchmark::State& state) { Stretch<NColorOp::Alphablend>(state); }
QD_RASTER_BENCH(StretchOver)
#undef QD_RASTER_BENCH

#ifdef QD_HAVE_PIXMAN
constexpr const char* pixmanLabel = "premultiplied, divides by 255: other rounding than ours";

// A pixman image over its own premultiplied copy of a bitmap's pixels.
struct PixmanImage {
    std::vector<uint32_t> words;
    pixman_image_t* image = nullptr;
    PixmanImage(const NBitmap& bitmap) : words(BenchPremultiplied(bitmap)) {
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, bitmap.Width(), bitmap.Height(), words.data(),
                                         bitmap.Width() * 4);
    }
    ~PixmanImage() { pixman_image_unref(image); }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
};

pixman_color_t PixmanColor(NColor c) {
    auto mul = [&](uint32_t v) { return uint16_t((v * c.alpha + 127) / 255 * 257); };
    return pixman_color_t{mul(c.red), mul(c.green), mul(c.blue), uint16_t(c.alpha * 257)};
}

void BM_FillOver_Pixman(benchmark::State& state) {
    NBitmap bitmap;
    BenchFillRandom(bitmap, side, side, 1);
    PixmanImage target(bitmap);
    const pixman_color_t colour = PixmanColor(translucent);
    const pixman_rectangle16_t rect{16, 16, area, area};
    for (auto _ : state) {
        pixman_image_fill_rectangles(PIXMAN_OP_OVER, target.image, &colour, 1, &rect);
        benchmark::DoNotOptimize(target.words.data());
    }
    CountPixels(state);
    state.SetLabel(pixmanLabel);
}
BENCHMARK(BM_FillOver_Pixman);

void BM_BlitOver_Pixman(benchmark::State& state) {
    NBitmap a, b;
    BenchFillRandom(a, side, side, 1);
    BenchFillRandom(b, side, side, 2);
    PixmanImage target(a), source(b);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, source.image, nullptr, target.image, 0, 0, 0, 0, 16, 16, area, area);
        benchmark::DoNotOptimize(target.words.data());
    }
    CountPixels(state);
    state.SetLabel(pixmanLabel);
}
BENCHMARK(BM_BlitOver_Pixman);

void BM_PatternOver_Pixman(benchmark::State& state) {
    NBitmap a, b;
    BenchFillRandom(a, side, side, 1);
    BenchFillRandom(b, tileSide, tileSide, 2);
    PixmanImage target(a), source(b);
    pixman_image_set_repeat(source.image, PIXMAN_REPEAT_NORMAL);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, source.image, nullptr, target.image, 0, 0, 0, 0, 16, 16, area, area);
        benchmark::DoNotOptimize(target.words.data());
    }
    CountPixels(state);
    state.SetLabel(pixmanLabel);
}
BENCHMARK(BM_PatternOver_Pixman);

void BM_MaskBlit_Pixman(benchmark::State& state) {
    NBitmap bitmap;
    BenchFillRandom(bitmap, side, side, 1);
    PixmanImage target(bitmap);
    // The same coverage bytes in an a8 image (rows padded to 4 bytes).
    std::vector<uint8_t> coverage(size_t(area) * area);
    uint32_t seed = 3;
    for (uint8_t& c : coverage) c = uint8_t(Next(seed) >> 24);
    pixman_image_t* mask =
        pixman_image_create_bits(PIXMAN_a8, area, area, reinterpret_cast<uint32_t*>(coverage.data()), area);
    const pixman_color_t colour = PixmanColor(translucent);
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, solid, mask, target.image, 0, 0, 0, 0, 16, 16, area, area);
        benchmark::DoNotOptimize(target.words.data());
    }
    pixman_image_unref(solid);
    pixman_image_unref(mask);
    CountPixels(state);
    state.SetLabel(pixmanLabel);
}
BENCHMARK(BM_MaskBlit_Pixman);

// The same scaled composite for both operations.
void PixmanStretch(benchmark::State& state, pixman_op_t op) {
    NBitmap a, b;
    BenchFillRandom(a, side, side, 1);
    BenchFillRandom(b, sourceSide, sourceSide, 2);
    PixmanImage target(a), source(b);
    pixman_transform_t scale;
    const double factor = double(sourceSide) / area;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(factor), pixman_double_to_fixed(factor));
    pixman_image_set_transform(source.image, &scale);
    pixman_image_set_filter(source.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(op, source.image, nullptr, target.image, 0, 0, 0, 0, 16, 16, area, area);
        benchmark::DoNotOptimize(target.words.data());
    }
    CountPixels(state);
    state.SetLabel("bilinear at pixel centres, premultiplied: other sampling and rounding than ours");
}
void BM_StretchCopy_Pixman(benchmark::State& state) { PixmanStretch(state, PIXMAN_OP_SRC); }
BENCHMARK(BM_StretchCopy_Pixman);
void BM_StretchOver_Pixman(benchmark::State& state) { PixmanStretch(state, PIXMAN_OP_OVER); }
BENCHMARK(BM_StretchOver_Pixman);
#endif

}  // namespace
