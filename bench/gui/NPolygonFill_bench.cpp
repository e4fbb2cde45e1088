// Polygon fill of a 500-point star (alternating outer and inner radius about the centre of a 512 x 512
// bitmap) with a translucent colour, against pixman filling the same star as a fan of triangles through its
// trapezoid rasteriser. Figures are Mpixel/s of the pixels our fill writes, on both sides.
//
// What the pair does not compare: pixman's fill is anti-aliased (edge coverage computed per pixel, an 8-bit
// mask composited over premultiplied pixels), a different and costlier job than our integer spans at full
// coverage; the two do not write the same pixels.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/raster/shapes/NPolygonFill.h"

#ifdef QD_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int32_t side = 512;
constexpr int32_t points = 500;
constexpr double centre = 256, outer = 240, inner = 120;

NList<NVector2DT<int>> Star() {
    NList<NVector2DT<int>> star;
    for (int32_t i = 0; i < points; ++i) {
        const double angle = i * 6.283185307179586 / points, radius = i % 2 == 0 ? outer : inner;
        star.Add(NVector2DT<int>{static_cast<int>(std::lround(centre + radius * std::cos(angle))),
                                 static_cast<int>(std::lround(centre + radius * std::sin(angle)))});
    }
    return star;
}

const NColor translucent = NColor::FromWord(0x80C86432u);

// The pixels our fill writes: its AddAndOverflow of blue 1 on a black bitmap.
double StarPixels() {
    NBitmap bitmap;
    bitmap.Resize({side, side}, false);
    for (int64_t i = 0; i < int64_t(side) * side; ++i) bitmap.Pixels()[i] = NColor::FromWord(0);
    FillPolygonKernel<NColorOp::AddAndOverflow>(bitmap, Star(), NColor::FromWord(1));
    double n = 0;
    for (int64_t i = 0; i < int64_t(side) * side; ++i) n += bitmap.Pixels()[i].blue;
    return n;
}

void CountPixels(benchmark::State& state) {
    static const double pixels = StarPixels();
    state.counters["Mpixel/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StarFill_Ours(benchmark::State& state) {
    NBitmap target;
    target.Resize({side, side}, false);
    for (int64_t i = 0; i < int64_t(side) * side; ++i) target.Pixels()[i] = NColor::FromWord(0xFF102030u);
    const NList<NVector2DT<int>> star = Star();
    for (auto _ : state) {
        FillPolygonKernel<NColorOp::Alphablend>(target, star, translucent);
        benchmark::DoNotOptimize(target.Pixels());
    }
    CountPixels(state);
}
BENCHMARK(BM_StarFill_Ours);

void BM_StarFill_Pixman(benchmark::State& state) {
#ifdef QD_HAVE_PIXMAN
    std::vector<uint32_t> words(size_t(side) * side, 0xFF102030u);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, words.data(), side * 4);
    // The translucent colour, premultiplied.
    const auto mul = [](uint32_t v, uint32_t a) { return uint16_t((v * a + 127) / 255 * 257); };
    const pixman_color_t colour{mul(translucent.red, translucent.alpha), mul(translucent.green, translucent.alpha),
                                mul(translucent.blue, translucent.alpha), uint16_t(translucent.alpha * 257)};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    const NList<NVector2DT<int>> star = Star();
    std::vector<pixman_triangle_t> fan;
    const pixman_point_fixed_t middle{pixman_double_to_fixed(centre), pixman_double_to_fixed(centre)};
    for (int32_t i = 0; i < points; ++i) {
        const NVector2DT<int> a = star[i], b = star[(i + 1) % points];
        fan.push_back({middle,
                       {pixman_int_to_fixed(a.x), pixman_int_to_fixed(a.y)},
                       {pixman_int_to_fixed(b.x), pixman_int_to_fixed(b.y)}});
    }
    for (auto _ : state) {
        pixman_composite_triangles(PIXMAN_OP_OVER, solid, target, PIXMAN_a8, 0, 0, 0, 0, int(fan.size()), fan.data());
        benchmark::DoNotOptimize(words.data());
    }
    pixman_image_unref(solid);
    pixman_image_unref(target);
    CountPixels(state);
    state.SetLabel("anti-aliased, a different job: triangle fan through the trapezoid rasteriser, premultiplied");
#else
    state.SkipWithError("not run: pixman is not installed");
#endif
}
BENCHMARK(BM_StarFill_Pixman);

}  // namespace
