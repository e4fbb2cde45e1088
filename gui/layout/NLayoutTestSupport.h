#pragma once
// Helpers for layout tests: a window whose style has a chosen layout spacing, and a plastic control whose
// content keeps a fixed area (as wrapped text does).

#include <gtest/gtest.h>

#include <cstdint>

#include "gui/control/NControl.h"
#include "gui/control/NControlTestSupport.h"

namespace NLayoutTestSupport {

class SpacedStyle : public NControlTestSupport::RectStyle {
public:
    int32_t space = 0;
    int32_t GetMetric(NStyleMetric metric) override { return metric == NStyleMetric::DefLayoutSpace ? space : 0; }
};

// A top-level window that uses style (not owned) for its spacing.
struct Window : NWindow {
    explicit Window(NStyle* windowStyle) : NWindow(nullptr, "window") {
        style = windowStyle;
        clientRect = NRect{0, 0, -1, -1};
    }
};

// A child of a given size, minimal size and ratios.
inline NControl* Child(NControl* parent, int32_t w, int32_t h, int32_t ratioX = 0, int32_t ratioY = 0) {
    auto* c = new NControl(parent, "");
    c->width = w;
    c->height = h;
    c->layoutRatioX = ratioX;
    c->layoutRatioY = ratioY;
    return c;
}

// Extent along one axis is area divided by the other, rounded up.
struct Plastic : NControl {
    Plastic(NControl* parent, int32_t contentArea) : NControl(parent, ""), area(contentArea) {
        SetFlag(NControlFlag::Plastic);
    }
    int32_t ComputePlasticSize(int32_t, int32_t extent) override {
        return extent > 0 ? (area + extent - 1) / extent : 0;
    }
    int32_t area;
};

// A GUI root with the test doubles and a window with a spaced style.
struct WindowFixture : ::testing::Test {
    NControlTestSupport::Root root;
    SpacedStyle style;
    Window window{&style};
};

inline NRect RectOf(const NControl* c) { return NRect{c->x, c->y, c->x + c->width - 1, c->y + c->height - 1}; }

}  // namespace NLayoutTestSupport
