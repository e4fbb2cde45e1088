// Two cases.
//
// A textured look drawn as a nine-part image (corners unscaled, edges and centre stretched, blended
// over the target) against pixman compositing the same picture scaled to the same rectangle with
// bilinear filtering. Figures are Mpixel/s of the destination.
//
// What the pair does not compare: pixman's side is a plain scale of the whole picture, not nine parts
// (no unscaled corners, one transform instead of nine blits), and it works on premultiplied pixels with
// its own rounding; ours blends straight pixels with >> 8. Both read the destination, combine and write
// every pixel once.
//
// A window of 100 controls (9 panels of 10 buttons) repainted whole by the textured style through the
// bitmap renderer: every control painted into its cached bitmap (two-part gradient fill and frame from its
// element) over a copy of its parent's pixels, then copied into the back buffer. Figures are frames/s. No
// library repaints a styled control tree this way, so the peer is the renderer benchmark's lower bound,
// labelled so: pixman filling the same rectangles with the elements' colours straight into one image,
// without gradients, frames, per-control bitmaps or copies.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/BenchPixels.h"
#include "bench/BenchRepaint.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "gui/style/NRendererTestSupport.h"
#include "gui/windows/NWindows.h"
#include "styles/textured/NTexturedStyle.h"
#include "styles/textured/NTexturedStyleTestSupport.h"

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

// ---- A styled window repainted ------------------------------------------------------------------------

constexpr int32_t windowWidth = 800;
constexpr int32_t windowHeight = 600;

struct StyledScene {
    StyledScene() {
        auto* system = new NRendererTestSupport::BackBufferWindowSystem();
        style = new NTexturedStyleTestSupport::PaintStyle(NTexturedStyleTestSupport::FillEveryKind);
        root = std::make_unique<NWindows>(nullptr, style, system);
        NWindows::SetRoot(root.get());
        window = std::make_unique<NWindow>(nullptr, NString("window"));
        window->captionType = NCaptionType::None;
        NRendererTestSupport::AddPanelsOfButtons(*window);
        NRendererTestSupport::Place(*window);
        renderer = style->GetRenderer();
        NRendererTestSupport::PaintTree(*renderer, *window);
    }
    ~StyledScene() {
        window.reset();
        NWindows::SetRoot(nullptr);
    }
    // The rectangles (window coordinates) and the colours of their elements' normal looks.
    void Fills(std::vector<NRect>& rects, std::vector<NColor>& colours, NControl& control) {
        const NTexturedStyle::Tables& t = style->GetTables();
        const NTexturedStyle::Element& element = control.controlType == NControlType::Button  ? t.button.element
                                                 : control.controlType == NControlType::Panel ? t.panel.frame
                                                                                              : t.window.frame;
        rects.push_back(NRect{control.windowX, control.windowY, control.windowX + control.width - 1,
                              control.windowY + control.height - 1});
        colours.push_back(element.looks[NTexturedStyle::Normal].color);
        for (int32_t i = 0; i < control.children.Count(); ++i) Fills(rects, colours, *control.children[i]);
    }

    NTexturedStyle* style;  // owned by the root
    std::unique_ptr<NWindows> root;
    std::unique_ptr<NControl> window;
    NRenderer* renderer = nullptr;
};

void BM_StyledRepaintWhole_Ours(benchmark::State& state) {
    StyledScene scene;
    for (auto _ : state) NRendererTestSupport::PaintTree(*scene.renderer, *scene.window);
    BenchCountFrames(state);
}
BENCHMARK(BM_StyledRepaintWhole_Ours);

#ifdef QD_HAVE_PIXMAN
void BM_StyledRepaintWhole_Pixman(benchmark::State& state) {
    StyledScene scene;
    std::vector<NRect> rects;
    std::vector<NColor> colours;
    scene.Fills(rects, colours, *scene.window);
    BenchPixmanFills(state, rects, colours, windowWidth, windowHeight);
    state.SetLabel("lower bound: flat fills of the same rectangles into one image, no gradients, frames or copies");
}
BENCHMARK(BM_StyledRepaintWhole_Pixman);
#else
void BM_StyledRepaintWhole_Pixman(benchmark::State& state) { state.SkipWithError("not run: pixman is not installed"); }
BENCHMARK(BM_StyledRepaintWhole_Pixman);
#endif

}  // namespace
