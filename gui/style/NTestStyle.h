#pragma once
// NTestStyle: a complete style of the tests' own, simple enough that a test can predict every pixel. Each
// control type has one flat colour per visual state (FlatColor), which PaintBackground fills the control
// with inside a border of the dark colour; borders, captions, sizes and metrics come from small fixed tables; fonts are DejaVu Sans from
// Debian's fonts-dejavu-core, loaded on first use. It owns a bitmap renderer made as the textured style
// makes its own (no system drawing, top-level paint areas cleared). Test and benchmark code only.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawer.h"
#include "graphics/text/NFont.h"
#include "gui/control/NControl.h"
#include "gui/control/NCursor.h"
#include "gui/style/NRenderer_NBitmap.h"
#include "gui/style/NStyle.h"

namespace NTestStyleSupport {

// The base colour of each control type, red, green, blue.
constexpr uint32_t TypeColors[NControlTypeCount] = {
    0x000000, 0x000000, 0x203040, 0x406080, 0x808080, 0xA0A0A0, 0x2060C0, 0x603020, 0x30A030, 0xC08020, 0x8020C0,
    0x20C0C0, 0x506070, 0x706050, 0xF0F0F0, 0xC04040, 0x40C040, 0xE0E0D0, 0xD0E0E0, 0x604080, 0xE0D0C0, 0xC0C0E0};

// Border on each side and caption height, in pixels.
constexpr int32_t BorderOf(NControlType type) noexcept {
    return type == NControlType::Window ? 2 : type == NControlType::Panel ? 1 : 0;
}
constexpr int32_t CaptionHeights[NCaptionTypeCount] = {0, 12, 16, 20};

constexpr int32_t Metrics[NStyleMetricCount] = {4, 2, 4, 4, 2,  2,  18, 12, 18, 12, 255, 128, 8, 8,
                                                4, 6, 6, 2, 12, 16, 16, 32, 32, 4,  4,   2,   2};

}  // namespace NTestStyleSupport

class NTestStyle : public NStyle {
public:
    static constexpr NColor DarkColor = NColor::FromRGBA(64, 64, 64);

    NTestStyle() {
        renderer_ = new NRenderer_NBitmap(false, true);
        renderer_->SetOwner(this);
    }

    // The flat colour of a control type in a visual state: the type's colour, lighter by 48 when
    // highlighted, darker by 64 when clicked, with 32 more blue when focused, and grey (the mean of the
    // three) when disabled; always opaque. Types above 21 take the colour of "control".
    static NColor FlatColor(NControlType type, uint8_t state) noexcept {
        const int32_t t = static_cast<int32_t>(type);
        const uint32_t rgb = NTestStyleSupport::TypeColors[t >= 0 && t < NControlTypeCount ? t : 4];
        int32_t c[3] = {int32_t(rgb >> 16 & 0xFF), int32_t(rgb >> 8 & 0xFF), int32_t(rgb & 0xFF)};
        for (int32_t& v : c) {
            if (state & NVisualState::Highlighted) v += 48;
            if (state & NVisualState::Clicked) v -= 64;
        }
        if (state & NVisualState::Focused) c[2] += 32;
        if (!(state & NVisualState::Enabled)) c[0] = c[1] = c[2] = (c[0] + c[1] + c[2]) / 3;
        for (int32_t& v : c) v = std::clamp(v, 0, 255);
        return NColor::FromRGBA(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]));
    }
    static NControlType TypeOf(const NControl* control) noexcept {
        return control != nullptr ? control->controlType : NControlType::Control;
    }
    static int32_t Border(const NControl* control) noexcept { return NTestStyleSupport::BorderOf(TypeOf(control)); }
    static int32_t CaptionHeight(const NControl* control) noexcept {
        const int32_t t = control != nullptr ? static_cast<int32_t>(control->captionType) : 0;
        return t >= 0 && t < NCaptionTypeCount ? NTestStyleSupport::CaptionHeights[t] : 0;
    }

    void GetInfo(NStyleInfo&) override {}
    void LoadResources(NStream&) override {}
    void SaveResources(NStream&) override {}

    // Icon i is 16 x 16 and bitmap i 32 x 32, filled with the grey (i * 4) and (i * 40).
    NBitmap* GetStdIcon(NStdIcon icon, NControl*, uint8_t) override {
        return Picture(icons_, static_cast<int32_t>(icon), 16, 4);
    }
    NBitmap* GetStdBitmap(NStdBitmap bitmap, NControl*, uint8_t) override {
        return Picture(bitmaps_, static_cast<int32_t>(bitmap), 32, 40);
    }
    // DejaVu Sans (bold for "bold", oblique for "italic") of 12 pixels; "small" 10, "large1" to "large4" 14
    // to 20. Null for a number outside the table.
    NFont* GetFont(NStdFont font, NControl*, uint8_t) override {
        const int32_t i = static_cast<int32_t>(font);
        if (i < 0 || i >= NStdFontCount) return nullptr;
        if (!fonts_[i]) {
            static constexpr int32_t pixels[NStdFontCount] = {12, 12, 12, 10, 14, 16, 18, 20};
            const char* file = i == 1 ? "DejaVuSans-Bold.ttf" : i == 2 ? "DejaVuSans-Oblique.ttf" : "DejaVuSans.ttf";
            auto made = std::make_unique<NFont>();
            NFontDescriptor descriptor;
            descriptor.filePath = NString("/usr/share/fonts/truetype/dejavu/") + NString(file);
            made->LoadFromDescriptor(descriptor);
            made->SetSize(-pixels[i], -pixels[i]);
            fonts_[i] = std::move(made);
        }
        return fonts_[i].get();
    }
    NCursor* GetCursor(NStdCursor cursor) override {
        const int32_t i = static_cast<int32_t>(cursor);
        return i >= 0 && i < NStdCursorCount ? &cursors_[i] : nullptr;
    }
    // Shape: the flat colour of the control's type and the state; text black, highlight yellow, light
    // white, dark grey 64, and the pure red, green and blue.
    NColor& GetColor(NColor& colour, NStdColor role, NControl* control, uint8_t state) override {
        switch (role) {
        case NStdColor::Shape: colour = FlatColor(TypeOf(control), state); break;
        case NStdColor::Highlight: colour = NColor::FromRGBA(255, 255, 0); break;
        case NStdColor::Light: colour = NColor::FromRGBA(255, 255, 255); break;
        case NStdColor::Dark: colour = NColor::FromRGBA(64, 64, 64); break;
        case NStdColor::Red: colour = NColor::FromRGBA(255, 0, 0); break;
        case NStdColor::Green: colour = NColor::FromRGBA(0, 255, 0); break;
        case NStdColor::Blue: colour = NColor::FromRGBA(0, 0, 255); break;
        default: colour = NColor::FromRGBA(0, 0, 0); break;
        }
        return colour;
    }
    int32_t GetMetric(NStyleMetric metric) override {
        const int32_t i = static_cast<int32_t>(metric);
        return i >= 0 && i < NStyleMetricCount ? NTestStyleSupport::Metrics[i] : 0;
    }
    void ApplyCaptionToRect(NControl* control, NRect& rect) override { rect.top += CaptionHeight(control); }
    int32_t AddBorders(NControl* control, bool vertical, int32_t size) override {
        return size + 2 * Border(control) + (vertical ? CaptionHeight(control) : 0);
    }
    int32_t RemoveBorders(NControl* control, bool vertical, int32_t size) override {
        return size - 2 * Border(control) - (vertical ? CaptionHeight(control) : 0);
    }
    // Frame: the whole control; client: inside the border and below the caption.
    void GetClientRects(NControl* control, NRect& frame, NRect& client) override {
        frame = NRect{0, 0, control->ShownWidth() - 1, control->ShownHeight() - 1};
        const int32_t b = Border(control);
        client = NRect{b, b + CaptionHeight(control), frame.right - b, frame.bottom - b};
    }
    bool HitTest(NControl* control, int32_t x, int32_t y) override {
        return x >= 0 && y >= 0 && x < control->ShownWidth() && y < control->ShownHeight();
    }
    bool IsInCaption(NControl* control, int32_t x, int32_t y) override {
        return HitTest(control, x, y) && y < Border(control) + CaptionHeight(control);
    }
    // No least size of its own: the tests' controls keep the sizes they are given.
    void GetMinimalClientSize(NControl*, int32_t& width, int32_t& height) override { width = height = 0; }
    // Windows 200 x 150, panels 100 x 60, everything else 60 x 20.
    void GetDefaultSize(NControl* control, int32_t& width, int32_t& height) override {
        const NControlType type = TypeOf(control);
        width = type == NControlType::Window ? 200 : type == NControlType::Panel ? 100 : 60;
        height = type == NControlType::Window ? 150 : type == NControlType::Panel ? 60 : 20;
    }
    void GetCollapsedSize(NControl* control, int32_t& width, int32_t& height) override {
        width = 0;
        height = 2 * Border(control) + CaptionHeight(control);
    }
    NObject* GetContentPicture(NControl*, NCaptionButton*, int32_t) override { return nullptr; }
    void AddFrame(NControl* control, int32_t contentWidth, int32_t contentHeight, int32_t& width, int32_t& height,
                  bool) override {
        width = AddBorders(control, false, contentWidth);
        height = AddBorders(control, true, contentHeight);
    }
    void PrepareControl(NControl*) override {}
    int32_t PreprocessEvent(NControl*, NSystemEvent*) override { return 0; }
    // The control filled with its flat colour for the drawer's state, its border (if any) in the dark
    // colour; "empty" and "nobackground" paint nothing.
    void PaintBackground(NControl* control, NDrawer& drawer, int32_t) override {
        const NControlType type = TypeOf(control);
        if (type == NControlType::Empty || type == NControlType::NoBackground) return;
        const NRect whole{0, 0, control->ShownWidth() - 1, control->ShownHeight() - 1};
        drawer.FillRectangle(whole, FlatColor(type, drawer.GetFlags()), NColorOp::Copy);
        for (int32_t i = 0; i < Border(control); ++i)
            drawer.Rectangle(NRect{whole.left + i, whole.top + i, whole.right - i, whole.bottom - i}, DarkColor,
                             NColorOp::Copy);
    }
    void ReleaseControl(NControl*) override {}
    void OffsetPressedContent(NControl*, NRect& rect, int32_t) override {
        rect = NRect{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
    }
    double GetTrackerPosition(NControl* control, int32_t x) override {
        const int32_t span = control->ShownWidth() - 1;
        return span > 0 ? std::clamp(double(x) / span, 0.0, 1.0) : 0.0;
    }
    NRect& GetTrackerValueRect(NRect& rect, NControl*) override { return rect = NRect{}; }
    int32_t HandleScrollBarMouse(NControl*, NSystemEvent*, int32_t) override { return 0; }
    NStdCursor GetScrollBarCursor(NControl*, int32_t, int32_t, int32_t) override { return NStdCursor::Arrow; }
    // Light box framed dark; "on" filled with the text colour inside, "grayed" with dark.
    void DrawItemCheckBox(NControl*, NDrawer& drawer, NCheckBoxState state, const NRect& rect) override {
        drawer.FillRectangle(rect, NColor::FromRGBA(255, 255, 255), NColorOp::Copy);
        drawer.Rectangle(rect, NColor::FromRGBA(64, 64, 64), NColorOp::Copy);
        const NRect inner{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
        if (state == NCheckBoxState::On) drawer.FillRectangle(inner, NColor::FromRGBA(0, 0, 0), NColorOp::Copy);
        if (state == NCheckBoxState::Grayed) drawer.FillRectangle(inner, NColor::FromRGBA(64, 64, 64), NColorOp::Copy);
    }
    // A selected item (bit 3 of the item's flags) on highlight.
    void DrawItemBackground(NControl*, NDrawer& drawer, const NRect& rect, int32_t itemState, bool) override {
        if (itemState & 8) drawer.FillRectangle(rect, NColor::FromRGBA(255, 255, 0), NColorOp::Copy);
    }
    void DrawTreeExpander(NControl*, NDrawer& drawer, const NRect& rect, int32_t, int32_t, bool) override {
        drawer.Rectangle(rect, NColor::FromRGBA(64, 64, 64), NColorOp::Copy);
    }
    void DrawTreeLine(NControl*, NDrawer& drawer, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override {
        drawer.MoveTo(NVector2DT<int>{x0, y0});
        drawer.LineTo(NVector2DT<int>{x1, y1}, NColor::FromRGBA(64, 64, 64), NColorOp::Copy);
    }
    void DrawTab(NControl*, NDrawer& drawer, const NRect& rect, bool selected) override {
        drawer.FillRectangle(rect, FlatColor(NControlType::TabSet, selected ? 1 : 0), NColorOp::Copy);
    }
    void DrawMenuBarItem(NControl*, NDrawer& drawer, const NRect& rect, bool selected, bool) override {
        if (selected) drawer.FillRectangle(rect, NColor::FromRGBA(255, 255, 0), NColorOp::Copy);
    }
    void DrawSplitter(NControl*, NDrawer& drawer, const NRect& rect, int32_t, bool pressed) override {
        drawer.FillRectangle(rect, NColor::FromRGBA(64, 64, pressed ? 128 : 64), NColorOp::Copy);
    }

private:
    template <size_t N>
    static NBitmap* Picture(std::array<std::unique_ptr<NBitmap>, N>& table, int32_t i, int32_t side, int32_t step) {
        if (i < 0 || i >= int32_t(N)) return nullptr;
        if (!table[i]) {
            table[i] = std::make_unique<NBitmap>(NVector2DT<int>{side, side}, false);
            const uint8_t grey = uint8_t(i * step);
            std::fill_n(table[i]->Pixels(), side * side, NColor::FromRGBA(grey, grey, grey));
        }
        return table[i].get();
    }

    std::array<std::unique_ptr<NBitmap>, 53> icons_;
    std::array<std::unique_ptr<NBitmap>, NStdBitmapCount> bitmaps_;
    std::array<std::unique_ptr<NFont>, NStdFontCount> fonts_;
    std::array<NCursor, NStdCursorCount> cursors_;
};
