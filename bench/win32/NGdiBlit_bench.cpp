// The bitmap drawer's GDI short cuts against the raster kernels doing the same blit: an alpha blend of a
// 256 x 256 picture with per-pixel alpha onto an opaque 800 x 600 system bitmap, and a stretched copy of
// it to 512 x 384. Windows builds only; under Wine the peer is Wine's GDI, not Windows'.
//
// What differs: GDI blends from the premultiplied snapshot (made once, outside the timing, as the drawer
// keeps it) and the kernel from the straight pixels; GDI's stretch takes the nearest pixel where the
// kernel samples four bilinearly, so the stretch pair is not the same work (labelled).
//
// Built by a Windows build with -DQD_BENCH=ON (Google Benchmark from scripts/build-win-deps.sh) and run
// with scripts/wine-run.sh.

#include <benchmark/benchmark.h>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "graphics/win32/NSystemDrawingWin32.h"

namespace {

void FillPicture(NBitmap& bitmap) {
    uint32_t seed = 1;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            bitmap.PixelAt(x, y) = NColor::FromWord(seed);
        }
}

void FillOpaque(NBitmap& bitmap) {
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) bitmap.PixelAt(x, y) = NColor{uint8_t(x), uint8_t(y), 90, 255};
}

// One blit per iteration; with gdi the short cuts are installed for the run.
void Blit(benchmark::State& state, bool gdi, bool stretch) {
    NBitmap source({256, 256}, true), target({800, 600}, true);
    FillPicture(source);
    FillOpaque(target);
    SetSystemDrawing(gdi ? &Win32SystemDrawing() : nullptr);
    NDrawerToNBitmap drawer(target, false);
    NDrawerToNBitmap::PrepareBitmap(source);
    for (auto _ : state) {
        if (stretch)
            drawer.StretchBlt({100, 100, 611, 483}, source, {0, 0, 255, 255}, 255, NColorOp::Copy);
        else
            drawer.BitBlt({100, 100, 355, 355}, source, {0, 0}, 255, NColorOp::Alphablend);
        benchmark::DoNotOptimize(target.PixelAt(200, 200));
    }
    SetSystemDrawing(nullptr);
    const int64_t pixels = stretch ? 512 * 384 : 256 * 256;
    state.SetItemsProcessed(state.iterations() * pixels);
    if (gdi) state.SetLabel(stretch ? "Wine's GDI, nearest pixel (kernel: bilinear)" : "Wine's GDI, not Windows");
}

void BM_GdiAlphaBlend_Ours(benchmark::State& state) { Blit(state, false, false); }
void BM_GdiAlphaBlend_Gdi(benchmark::State& state) { Blit(state, true, false); }
void BM_GdiStretchCopy_Ours(benchmark::State& state) { Blit(state, false, true); }
void BM_GdiStretchCopy_Gdi(benchmark::State& state) { Blit(state, true, true); }

}  // namespace

BENCHMARK(BM_GdiAlphaBlend_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GdiAlphaBlend_Gdi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GdiStretchCopy_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GdiStretchCopy_Gdi)->Unit(benchmark::kMicrosecond);
