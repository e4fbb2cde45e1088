#pragma once
// Test helpers of the graph controls: a drawer that answers the style colour "shape" with one colour, the
// fonts from the test style, and records the lines, fills, frames and texts it is asked for. Test code only.

#include <vector>

#include "core/text/NString.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/style/NTestStyle.h"

namespace NGraphTestSupport {

class RecordingDrawer : public NDrawer {
public:
    struct Figure {
        char kind;  // 'l' line, 'f' fill, 'r' frame, 't' text
        double x1, y1, x2, y2;
        NColor colour;
        NString text;
        uint8_t flags = 0;
    };

    NColor GetColor(int32_t index) override { return index == 7 ? NColor::FromRGBA(0, 0, 255) : shape; }
    NFont& GetFont(int32_t index) override {
        return *style.GetFont(static_cast<NStdFont>(index < 0 ? 0 : index), nullptr, 0);
    }
    NColor GetRawColor(int32_t index) override { return GetColor(index); }
    uint32_t GetStateAlpha() override { return 255; }
    // The test style's metrics, so that contents measure and draw with its borders.
    int32_t GetMetric(int32_t index) override {
        return index >= 0 && index < NStyleMetricCount ? NTestStyleSupport::Metrics[index] : 0;
    }
    uint8_t GetFlags() override { return flags; }
    void SetFlags(int32_t value) override { flags = static_cast<uint8_t>(value); }
    int32_t ScaleX(int32_t value) override { return value; }
    int32_t ScaleY(int32_t value) override { return value; }
    NRect GetClipRect() override { return clip; }
    void SetClipRect(NRect rect) override { clip = rect; }
    void MoveTo(NVector2DT<int> p) override { at = NVector2DT<double>{double(p.x), double(p.y)}; }
    void LineTo(NVector2DT<int> p, const NColor& c, NColorOp) override {
        figures.push_back({'l', at.x, at.y, double(p.x), double(p.y), c, NString()});
        at = NVector2DT<double>{double(p.x), double(p.y)};
    }
    void MoveToF(NVector2DT<double> p) override { at = p; }
    void LineToF(NVector2DT<double> p, const NColor& c, NColorOp) override {
        figures.push_back({'l', at.x, at.y, p.x, p.y, c, NString()});
        at = p;
    }
    void FillRectangle(NRect r, const NColor& c, NColorOp) override { Add('f', r, c); }
    void Rectangle(NRect r, const NColor& c, NColorOp) override { Add('r', r, c); }
    void AlignedTextOut(NFont&, NRect r, const NString& text, uint8_t flags, const NColor& c, NColorOp) override {
        Add('t', r, c);
        figures.back().text = text;
        figures.back().flags = flags;
    }

    std::vector<Figure> Of(char kind) const {
        std::vector<Figure> out;
        for (const Figure& f : figures)
            if (f.kind == kind) out.push_back(f);
        return out;
    }

    NTestStyle style;
    NColor shape = NColor::FromRGBA(10, 20, 30, 200);
    NRect clip{0, 0, 999, 999};
    NVector2DT<double> at;
    uint8_t flags = 0;
    std::vector<Figure> figures;

private:
    void Add(char kind, NRect r, const NColor& c) {
        figures.push_back({kind, double(r.left), double(r.top), double(r.right), double(r.bottom), c, NString()});
    }
};

}  // namespace NGraphTestSupport
