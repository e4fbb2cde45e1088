#pragma once
// NBaseStyleTestStyle: the base style made concrete for tests and benchmarks, with fixed borders and
// captions and no painting. Test and benchmark code only.

#include "styles/NBaseStyle.h"

// Every kind has outer borders 2 x 3 and inner borders 4 x 5; a caption is 10 plus its type, 100 more
// with the system border. Painting does nothing.
class NBaseStyleTestStyle : public NBaseStyle {
public:
    int32_t GetCaptionHeight(NControlType, NCaptionType caption, bool systemBorder) override {
        return 10 + int32_t(caption) + (systemBorder ? 100 : 0);
    }
    void GetBorders(NControlType, bool inner, int32_t& x, int32_t& y) override {
        x = inner ? 4 : 2;
        y = inner ? 5 : 3;
    }
    void GetInfo(NStyleInfo&) override {}
    void PaintBackground(NControl*, NDrawer&, int32_t) override {}
    void OffsetPressedContent(NControl*, NRect&, int32_t) override {}
    double GetTrackerPosition(NControl*, int32_t) override { return 0.0; }
    NRect& GetTrackerValueRect(NRect& rect, NControl*) override { return rect; }
    int32_t HandleScrollBarMouse(NControl*, NSystemEvent*, int32_t) override { return 0; }
    NStdCursor GetScrollBarCursor(NControl*, int32_t, int32_t, int32_t) override { return NStdCursor::Arrow; }
    void DrawItemCheckBox(NControl*, NDrawer&, NCheckBoxState, const NRect&) override {}
    void DrawItemBackground(NControl*, NDrawer&, const NRect&, int32_t, bool) override {}
    void DrawTreeExpander(NControl*, NDrawer&, const NRect&, int32_t, int32_t, bool) override {}
    void DrawTreeLine(NControl*, NDrawer&, int32_t, int32_t, int32_t, int32_t) override {}
    void DrawTab(NControl*, NDrawer&, const NRect&, bool) override {}
    void DrawMenuBarItem(NControl*, NDrawer&, const NRect&, bool, bool) override {}
    void DrawSplitter(NControl*, NDrawer&, const NRect&, int32_t, bool) override {}
};
