// Repainting a window of 100 controls into its back buffer with the bitmap renderer and the tests' flat
// style: the whole window (every control painted into its cached bitmap over a copy of its parent's pixels,
// then copied into the back buffer), and one button invalidated. Figures are frames/s.
//
// No library repaints a control tree this way, so the peer is a lower bound, labelled so: pixman filling
// the same rectangles with the same colours straight into an image of the window's size. It keeps no
// bitmap per control and copies nothing, so it does a fraction of the renderer's work per frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/BenchRepaint.h"
#include "gui/style/NRendererTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindows.h"

namespace {

constexpr int32_t windowWidth = 800;
constexpr int32_t windowHeight = 600;

// The window, 9 panels in a 3 x 3 grid and 10 buttons in each: 100 controls.
struct Scene {
    Scene() {
        auto* system = new NRendererTestSupport::BackBufferWindowSystem();
        windowSystem = system;
        style = new NTestStyle();
        root = std::make_unique<NWindows>(nullptr, style, system);
        NWindows::SetRoot(root.get());
        window = std::make_unique<NWindow>(nullptr, NString("window"));
        NRendererTestSupport::AddPanelsOfButtons(*window);
        NRendererTestSupport::Place(*window);
        renderer = style->GetRenderer();
        NRendererTestSupport::PaintTree(*renderer, *window);
    }
    ~Scene() {
        window.reset();
        NWindows::SetRoot(nullptr);
    }
    // The rectangles (window coordinates) and colours the style fills, in painting order.
    void Fills(std::vector<NRect>& rects, std::vector<NColor>& colours, NControl& control) {
        rects.push_back(NRect{control.windowX, control.windowY, control.windowX + control.width - 1,
                              control.windowY + control.height - 1});
        colours.push_back(NTestStyle::FlatColor(control.controlType, control.GetVisualState()));
        for (int32_t i = 0; i < control.children.Count(); ++i) Fills(rects, colours, *control.children[i]);
    }
    NControl* OneButton() const { return window->children[4]->children[5]; }

    NWindowSystem* windowSystem;  // owned by the root
    NTestStyle* style;            // owned by the root
    std::unique_ptr<NWindows> root;
    std::unique_ptr<NControl> window;
    NRenderer* renderer = nullptr;
};

void BM_RepaintWhole_Ours(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) NRendererTestSupport::PaintTree(*scene.renderer, *scene.window);
    BenchCountFrames(state);
}
BENCHMARK(BM_RepaintWhole_Ours);

void BM_RepaintOne_Ours(benchmark::State& state) {
    Scene scene;
    NControl* button = scene.OneButton();
    for (auto _ : state) {
        scene.renderer->InvalidateRect(button, NRect{0, 0, button->width - 1, button->height - 1});
        scene.renderer->PaintControl(button, button->repaintRect);
        button->repaintRect = NRect{};
        button->repaintPending = 0;
    }
    BenchCountFrames(state);
}
BENCHMARK(BM_RepaintOne_Ours);

#ifdef QD_HAVE_PIXMAN
constexpr const char* pixmanLabel = "lower bound: fills the same rectangles into one image, no bitmaps, no copies";

void FillWithPixman(benchmark::State& state, bool whole) {
    Scene scene;
    std::vector<NRect> rects;
    std::vector<NColor> colours;
    scene.Fills(rects, colours, *scene.window);
    if (!whole) {
        NControl* button = scene.OneButton();
        rects.assign(1, NRect{button->windowX, button->windowY, button->windowX + button->width - 1,
                              button->windowY + button->height - 1});
        colours.assign(1, NTestStyle::FlatColor(button->controlType, button->GetVisualState()));
    }
    BenchPixmanFills(state, rects, colours, windowWidth, windowHeight);
    state.SetLabel(pixmanLabel);
}

void BM_RepaintWhole_Pixman(benchmark::State& state) { FillWithPixman(state, true); }
BENCHMARK(BM_RepaintWhole_Pixman);

void BM_RepaintOne_Pixman(benchmark::State& state) { FillWithPixman(state, false); }
BENCHMARK(BM_RepaintOne_Pixman);
#else
void BM_RepaintWhole_Pixman(benchmark::State& state) { state.SkipWithError("not run: pixman is not installed"); }
BENCHMARK(BM_RepaintWhole_Pixman);
void BM_RepaintOne_Pixman(benchmark::State& state) { state.SkipWithError("not run: pixman is not installed"); }
BENCHMARK(BM_RepaintOne_Pixman);
#endif

}  // namespace
