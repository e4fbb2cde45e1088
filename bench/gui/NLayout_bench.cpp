// Layout passes over a tree of 500 controls: the arrangement pass (every container applies its layouts)
// and the minimal-size pass (bottom-up over the tree), reported as whole-tree passes per second; once with
// side and client layouts in every panel, once with a grid of four columns.
//
// No peer: there is no other layout engine here that places the same controls by the same rules, and a
// hand-written loop would only restate one of our layouts. The figures are printed alone, for tracking.

#include <benchmark/benchmark.h>

#include <vector>

#include "gui/control/NControl.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"

namespace {

// A window of 20 panels; each panel has a top row of 8 controls, a left column of 8, and a client column
// of 8 sharing the rest (20 * 25 = 500 controls with the panels); or, with grids, the 24 controls of each
// panel in a grid of four columns, one column in four sharing the free width, one control in twelve
// spanning two columns.
// The i-th control of a panel.
NControl* Leaf(NControl* panel, int32_t i) {
    auto* c = new NControl(panel, "");
    c->width = 10 + i;
    c->height = 8 + i % 5;
    c->minimalWidth = 6;
    c->minimalHeight = 4;
    return c;
}

struct Tree {
    NControlTestSupport::Root root;
    NWindow window{nullptr, "window"};
    std::vector<NControl*> containers;

    explicit Tree(bool grids = false) {
        auto* column = new NLayoutVertical(&window);
        containers.push_back(&window);
        for (int32_t p = 0; p < 20; ++p) {
            auto* panel = new NControl(&window, "");
            column->AddControl(panel);
            containers.push_back(panel);
            if (grids) {
                auto* grid = new NLayoutGrid(panel, 4, 0);
                for (int32_t i = 0; i < 24; ++i) {
                    NControl* c = Leaf(panel, i);
                    c->layoutRatioX = i % 4 == 1 ? 100 : 0;
                    c->layoutRatioY = 0;
                    grid->AddControl(c);
                    if (i % 12 == 2) grid->SetControlSpan(c, 2, true);
                }
                continue;
            }
            auto* top = new NLayoutTop(panel);
            auto* left = new NLayoutLeft(panel);
            auto* client = new NLayoutVertical(panel);
            for (int32_t i = 0; i < 24; ++i) {
                NControl* c = Leaf(panel, i);
                c->layoutRatioX = i % 3 == 0 ? 0 : 100;
                c->layoutRatioY = i % 2;
                (i < 8 ? static_cast<NLayout*>(top) : i < 16 ? static_cast<NLayout*>(left) : client)->AddControl(c);
            }
        }
        window.UpdateMinimalSize();
        window.clientRect = NRect{0, 0, window.minimalWidth + 199, window.minimalHeight + 99};
    }
};

void Arrange(benchmark::State& state, bool grids) {
    Tree tree(grids);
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

void MinimalSize(benchmark::State& state, bool grids) {
    Tree tree(grids);
    for (auto _ : state) {
        tree.window.UpdateMinimalSize();
        benchmark::DoNotOptimize(tree.window.minimalWidth);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("whole-tree passes, 500 controls");
}

void BM_LayoutArrange_Ours(benchmark::State& state) { Arrange(state, false); }
void BM_LayoutMinimalSize_Ours(benchmark::State& state) { MinimalSize(state, false); }
void BM_LayoutGridArrange_Ours(benchmark::State& state) { Arrange(state, true); }
void BM_LayoutGridMinimalSize_Ours(benchmark::State& state) { MinimalSize(state, true); }
BENCHMARK(BM_LayoutArrange_Ours)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LayoutMinimalSize_Ours)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LayoutGridArrange_Ours)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LayoutGridMinimalSize_Ours)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
