// A textured look drawn as a nine-part image (corners unscaled, edges and centre stretched, blended
// over the target) against pixman compositing the same picture scaled to the same rectangle with
// bilinear filtering. Figures are Mpixel/s of the destination.
//
// What the pair does not compare: pixman's side is a plain scale of the whole picture, not nine parts
// (no unscaled corners, one transform instead of nine blits), and it works on premultiplied pixels with
// its own rounding; ours blends straight pixels with >> 8. Both read the destination, combine and write
// every pixel once.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchPixels.h"
#include "graphics/NBitmap.h"
#include "graphics/NDrawerToNBitmap.h"
#include "styles/NTexturedStyle.h"

#ifdef QD_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int32_t width = 400;
constexpr int32_t height = 300;
constexpr int32_t pictureWidth = 64;
constexpr int32_t pictureHeight = 48;

void CountPixels(benchmark::State& state) {
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(width) * height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_NinePartLook_Ours(benchmark::State& state) {
    NBitmap target;
    BenchFillRandom(target, width, height, 1);
    NTexturedStyle::Look look;
    auto entry = std::make_unique<NTexturedStyle::BitmapEntry>();
    BenchFillRandom(entry->bitmap, pictureWidth, pictureHeight, 2);
    entry->hCorner = 8;
    entry->vCorner = 8;
    look.pictures.push_back(std::move(entry));
    NDrawerToNBitmap drawer(target);
    for (auto _ : state) {
        NRect rect{0, 0, width - 1, height - 1};
        NTexturedStyle::DrawLook(look, drawer, rect, 255);
        benchmark::DoNotOptimize(target.Pixels());
    }
    CountPixels(state);
}
BENCHMARK(BM_NinePartLook_Ours);

#ifdef QD_HAVE_PIXMAN
void BM_NinePartLook_Pixman(benchmark::State& state) {
    NBitmap a, b;
    BenchFillRandom(a, width, height, 1);
    BenchFillRandom(b, pictureWidth, pictureHeight, 2);
    std::vector<uint32_t> targetWords = BenchPremultiplied(a), sourceWords = BenchPremultiplied(b);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, targetWords.data(), width * 4);
    pixman_image_t* source =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, pictureWidth, pictureHeight, sourceWords.data(), pictureWidth * 4);
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(pictureWidth) / width),
                                pixman_double_to_fixed(double(pictureHeight) / height));
    pixman_image_set_transform(source, &scale);
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, 0, 0, width, height);
        benchmark::DoNotOptimize(targetWords.data());
    }
    pixman_image_unref(source);
    pixman_image_unref(target);
    CountPixels(state);
    state.SetLabel("a plain bilinear scale of the whole picture, not nine parts; premultiplied");
}
BENCHMARK(BM_NinePartLook_Pixman);
#endif

}  // namespace
