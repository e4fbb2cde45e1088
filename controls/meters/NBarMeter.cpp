#include "controls/meters/NBarMeter.h"

#include <algorithm>
#include <cmath>

#include "core/NRounding.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/layout/NLayoutSide.h"

namespace {

NColor BarMeterPick(NDrawer& drawer, const NColor& own, int32_t index) {
    return own.alpha != 0 ? own : drawer.GetColor(index);
}

}  // namespace

NBarMeter::RangeBase::RangeBase() {
    startLink.assigned = true;
    endLink.assigned = true;
}

void NBarMeter::RangeBase::Update() {
    start = *startLink.pointer;
    end = *endLink.pointer;
}

void NBarMeter::RangeColor::Paint(NBarMeter& meter, NDrawer& drawer) {
    meter.DrawSegments(drawer, start, end, BarMeterPick(drawer, ownColor, colorIndex));
}

void NBarMeter::Range2Colors::Paint(NBarMeter& meter, NDrawer& drawer) {
    meter.DrawSegments(drawer, start, std::min(end, split), BarMeterPick(drawer, ownColor1, colorIndex1));
    if (end > split)
        meter.DrawSegments(drawer, std::max(start, split), end, BarMeterPick(drawer, ownColor2, colorIndex2));
}

NBarMeter::NBarMeter(NControl* parent, const NString& id, bool withTextButton, bool textAtRight, int32_t font,
                     int32_t buttonWidth, int32_t buttonHeight)
    : NControl(parent, id) {
    SetFlag(NControlFlag::TabStop, false);
    controlType = NControlType::NoBackground;
    if (!withTextButton) return;
    textButton = new NButton(this, u"text");
    textButton->controlType = NControlType::NoBackground;
    {
        NSynchronizationObjectHolder window = textButton->LockExclusive();
        textButton->font = font;
    }
    textButton->Invalidate();
    textButton->layoutRatioX = 0;
    textButton->layoutRatioY = 0;
    NLayout* side;
    if (textAtRight) {
        textButton->minimalClientWidth = buttonWidth;
        side = new NLayoutRight(this);
    } else {
        textButton->minimalClientHeight = buttonHeight;
        side = new NLayoutBottom(this);
    }
    side->AddControl(textButton);
    NEventBase::ConnectMember(&textButton->clickEvent, this, &NBarMeter::OnTextClicked);
}

NBarMeter::~NBarMeter() = default;

void NBarMeter::OnTextClicked(NOnClickParams*) {
    NOnNotifyParams params;
    params.sender = this;
    notification.CallNow(params);
}

void NBarMeter::GetMinimalContentSize(int32_t& w, int32_t& h) {
    w = 10;
    h = 10;
}

void NBarMeter::Paint(NDrawer& drawer) {
    NColor track = drawer.GetColor(static_cast<int32_t>(NStdColor::Shape));
    track.alpha = static_cast<uint8_t>((track.alpha + 1) * 32 / 256);
    DrawSegments(drawer, minimum, maximum, track);
    for (Range* range : ranges)
        if (static_cast<RangeBase*>(range)->enabled) range->Update();
    for (Range* range : ranges)
        if (static_cast<RangeBase*>(range)->enabled) range->Paint(*this, drawer);
}

NColor NBarMeter::ContrastColor(const NColor& c) noexcept {
    const int32_t m = std::max({c.blue, c.green, c.red});
    const int32_t e = m >= 128 ? m - 64 : m + 64;
    NColor out = c;
    if (m == 0) {
        out.blue = out.green = out.red = static_cast<uint8_t>(e);
        return out;
    }
    out.blue = static_cast<uint8_t>(c.blue * e / m);
    out.green = static_cast<uint8_t>(c.green * e / m);
    out.red = static_cast<uint8_t>(c.red * e / m);
    return out;
}

void NBarMeter::DrawSegments(NDrawer& drawer, double from, double to, const NColor& colour) {
    // A NaN bound would reach the integer rounding of the segment ends, whose result is undefined.
    if (std::isnan(from) || std::isnan(to) || from > to) return;
    const double span = maximum - minimum;
    double lo = (from - minimum) / span;
    if (lo - 1e-20 > 1.0) return;
    double hi = (to - minimum) / span;
    // A bar of no length (minimum = maximum) has no segments to light: its 0 / 0 would reach the rounding.
    if (!(hi > 1e-50) || std::isnan(lo)) return;
    lo = std::clamp(lo, 0.0, 1.0);
    hi = std::clamp(hi, 0.0, 1.0);
    const NRect r = clientRect;
    const int32_t t = segmentPitch;
    if (t <= 0) return;  // a pitch of 0 divides by zero and never steps the loop on
    const NColor edge = ContrastColor(colour);
    const NColorOp op = NColorOp::Alphablend;
    if (r.bottom - r.top + 1 < r.right - r.left + 1) {
        const int32_t n = (r.right - r.left) / t;
        const int32_t first = r.left + t * RoundHalfUpToInt32(n * lo);
        const int32_t last = r.left + t * RoundHalfUpToInt32(n * hi);
        for (int32_t x = first; x <= last; x += t) {
            if (t == 2)
                drawer.FillRectangle(NRect{x, std::min(r.top, r.bottom), x, std::max(r.top, r.bottom)}, colour, op);
            else
                drawer.FillRectangleGradient(NRect{x, r.top, x + t - 2, r.bottom}, colour, edge, 1, op);
        }
        return;
    }
    const int32_t n = (r.bottom - r.top) / t;
    const int32_t low = r.bottom - t * RoundHalfUpToInt32(n * lo);
    const int32_t high = r.bottom - t * RoundHalfUpToInt32(n * hi);
    const int32_t left = std::min(r.left, r.right), right = std::max(r.left, r.right);
    for (int32_t y = high; y <= low; y += t) {
        if (t == 2) {
            drawer.FillRectangle(NRect{left, y, right, y}, colour, op);
        } else if (t == 4) {
            drawer.FillRectangle(NRect{r.left, y - 2, r.right, y - 2}, edge, op);
            drawer.FillRectangle(NRect{r.left, y - 1, r.right, y - 1}, colour, op);
            drawer.FillRectangle(NRect{r.left, y, r.right, y}, edge, op);
        } else {
            drawer.FillRectangleGradient(NRect{r.left, y - t + 2, r.right, y}, colour, edge, 0, op);
        }
    }
}
