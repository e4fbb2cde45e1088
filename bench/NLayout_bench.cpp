// Layout passes over a tree of 500 controls: the arrangement pass (every container applies its layouts)
// and the minimal-size pass (bottom-up over the tree), reported as whole-tree passes per second.
//
// No peer: there is no other layout engine here that places the same controls by the same rules, and a
// hand-written loop would only restate one of our layouts. The figures are printed alone, for tracking.

#include <benchmark/benchmark.h>

#include <vector>

#include "gui/NControl.h"
#include "gui/NControlTestSupport.h"
#include "gui/layout/NLayoutSide.h"

namespace {

// A window of 20 panels; each panel has a top row of 8 controls, a left column of 8, and a client column
// of 8 sharing the rest (20 * 25 = 500 controls with the panels).
struct Tree {
    NControlTestSupport::Root root;
    NWindow window{nullptr, "window"};
    std::vector<NControl*> containers;

    Tree() {
        auto* column = new NLayoutVertical(&window);
        containers.push_back(&window);
        for (int32_t p = 0; p < 20; ++p) {
            auto* panel = new NControl(&window, "");
            column->AddControl(panel);
            containers.push_back(panel);
            auto* top = new NLayoutTop(panel);
            auto* left = new NLayoutLeft(panel);
            auto* client = new NLayoutVertical(panel);
            for (int32_t i = 0; i < 24; ++i) {
                auto* c = new NControl(panel, "");
                c->width = 10 + i;
                c->height = 8 + i % 5;
                c->minimalWidth = 6;
                c->minimalHeight = 4;
                c->layoutRatioX = i % 3 == 0 ? 0 : 100;
                c->layoutRatioY = i % 2;
                (i < 8 ? static_cast<NLayout*>(top) : i < 16 ? static_cast<NLayout*>(left) : client)->AddControl(c);
            }
        }
        window.UpdateMinimalSize();
        window.clientRect = NRect{0, 0, window.minimalWidth + 199, window.minimalHeight + 99};
    }
};

void BM_LayoutArrange_Ours(benchmark::State& state) {
    Tree tree;
    const NRect full = tree.window.clientRect;
    for (auto _ : state) {
        tree.window.clientRect = full;
        for (NControl* c : tree.containers) {
            if (c != &tree.window) c->clientRect = NRect{0, 0, c->width - 1, c->height - 1};
            c->ArrangeLayouts();
        }
        benchmark::DoNotOptimize(tree.window.clientRect);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("whole-tree passes, 500 controls");
}
BENCHMARK(BM_LayoutArrange_Ours)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LayoutMinimalSize_Ours(benchmark::State& state) {
    Tree tree;
    for (auto _ : state) {
        tree.window.UpdateMinimalSize();
        benchmark::DoNotOptimize(tree.window.minimalWidth);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("whole-tree passes, 500 controls");
}
BENCHMARK(BM_LayoutMinimalSize_Ours)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
