#include "graphics/drawing/NDrawer.h"

#include <algorithm>

#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "graphics/bitmaps/NBitmap.h"

namespace {

// Coordinates moved by an origin, held at the int32 range: a wrapped sum would be undefined and could bring
// a figure far outside the drawer back into view.
int32_t Shift(int32_t value, int32_t by) noexcept {
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(value) + by, INT32_MIN, INT32_MAX));
}
int32_t Narrow(int64_t value) noexcept {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

NRect ShiftRect(NRect r, int32_t dx, int32_t dy) noexcept {
    return NRect{Shift(r.left, dx), Shift(r.top, dy), Shift(r.right, dx), Shift(r.bottom, dy)};
}

}  // namespace

NDrawer::~NDrawer() = default;

NDrawer& NDrawer::Target(const char* service) const {
    if (target == nullptr)
        NThrowNotImplemented(
            NFormatter(TranslateText("Service \"{0}\" is not implemented.")).AddText(service).GetResult());
    return *target;
}

// ---- Forwarding -----------------------------------------------------------------------

int32_t NDrawer::GetWidth() {
    if (width != 0 || target == nullptr) return width;
    return Shift(target->GetWidth(), Narrow(-static_cast<int64_t>(originX)));
}

int32_t NDrawer::GetHeight() {
    if (height != 0 || target == nullptr) return height;
    return Shift(target->GetHeight(), Narrow(-static_cast<int64_t>(originY)));
}

NBitmap& NDrawer::GetStyleBitmap(int32_t index) { return Target("GetStyleBitmap").GetStyleBitmap(index); }
NBitmap& NDrawer::GetStyleExtraBitmap(int32_t index) {
    return Target("GetStyleExtraBitmap").GetStyleExtraBitmap(index);
}
NFont& NDrawer::GetFont(int32_t index) { return Target("GetFont").GetFont(index); }
NColor NDrawer::GetColor(int32_t index) { return Target("GetColor").GetColor(index); }
NColor NDrawer::GetRawColor(int32_t index) { return Target("GetRawColor").GetRawColor(index); }
uint32_t NDrawer::GetStateAlpha() { return Target("GetStateAlpha").GetStateAlpha(); }
int32_t NDrawer::ScaleX(int32_t value) { return Target("ScaleX").ScaleX(value); }
int32_t NDrawer::ScaleY(int32_t value) { return Target("ScaleY").ScaleY(value); }
int32_t NDrawer::GetMetric(int32_t index) { return Target("GetMetric").GetMetric(index); }
uint8_t NDrawer::GetFlags() { return Target("GetFlags").GetFlags(); }
void NDrawer::SetFlags(int32_t flags) { Target("SetFlags").SetFlags(flags); }

NRect NDrawer::GetClipRect() {
    if (target == nullptr) return NRect{};
    return ShiftRect(target->GetClipRect(), Narrow(-static_cast<int64_t>(originX)),
                     Narrow(-static_cast<int64_t>(originY)));
}

void NDrawer::SetClipRect(NRect rect) {
    if (target != nullptr) target->SetClipRect(ShiftRect(rect, originX, originY));
}

void NDrawer::BitBlt(NRect dest, const NBitmap& bitmap, NVector2DT<int> sourcePosition, uint8_t alpha, NColorOp op) {
    if (target != nullptr) target->BitBlt(ShiftRect(dest, originX, originY), bitmap, sourcePosition, alpha, op);
}

void NDrawer::AlphaMask(NRect dest, const NAlphaMask& mask, NVector2DT<int> sourcePosition, const NColor& colour,
                        NColorOp op) {
    if (target != nullptr) target->AlphaMask(ShiftRect(dest, originX, originY), mask, sourcePosition, colour, op);
}

void NDrawer::StretchBlt(NRect dest, const NBitmap& bitmap, NRect source, uint8_t alpha, NColorOp op) {
    if (target != nullptr) target->StretchBlt(ShiftRect(dest, originX, originY), bitmap, source, alpha, op);
}

void NDrawer::AlignedTextOut(NFont& font, NRect rect, const NString& text, uint8_t flags, const NColor& colour,
                             NColorOp op) {
    if (target != nullptr) target->AlignedTextOut(font, ShiftRect(rect, originX, originY), text, flags, colour, op);
}

void NDrawer::MoveTo(NVector2DT<int> point) {
    if (target != nullptr) target->MoveTo({Shift(point.x, originX), Shift(point.y, originY)});
}

void NDrawer::LineTo(NVector2DT<int> point, const NColor& colour, NColorOp op) {
    if (target != nullptr) target->LineTo({Shift(point.x, originX), Shift(point.y, originY)}, colour, op);
}

void NDrawer::MoveToF(NVector2DT<double> point) {
    if (target != nullptr) target->MoveToF({point.x + originX, point.y + originY});
}

void NDrawer::LineToF(NVector2DT<double> point, const NColor& colour, NColorOp op) {
    if (target != nullptr) target->LineToF({point.x + originX, point.y + originY}, colour, op);
}

void NDrawer::Rectangle(NRect rect, const NColor& colour, NColorOp op) {
    if (target != nullptr) target->Rectangle(ShiftRect(rect, originX, originY), colour, op);
}

void NDrawer::FillRectangle(NRect rect, const NColor& colour, NColorOp op) {
    if (target != nullptr) target->FillRectangle(ShiftRect(rect, originX, originY), colour, op);
}

void NDrawer::FillRectangleGradient(NRect rect, const NColor& first, const NColor& second, int32_t direction,
                                    NColorOp op) {
    if (target != nullptr)
        target->FillRectangleGradient(ShiftRect(rect, originX, originY), first, second, direction, op);
}

void NDrawer::RoundRectangle(NRect rect, int32_t radius, const NColor& colour, NColorOp op) {
    if (target != nullptr) target->RoundRectangle(ShiftRect(rect, originX, originY), radius, colour, op);
}

void NDrawer::FillRoundRectangle(NRect rect, int32_t radius, const NColor& colour, NColorOp op) {
    if (target != nullptr) target->FillRoundRectangle(ShiftRect(rect, originX, originY), radius, colour, op);
}

void NDrawer::Circle(NVector2DT<int> centre, int32_t radius, const NColor& colour, NColorOp op) {
    if (target != nullptr) target->Circle({Shift(centre.x, originX), Shift(centre.y, originY)}, radius, colour, op);
}

void NDrawer::FillCircle(NVector2DT<int> centre, int32_t radius, const NColor& colour, NColorOp op) {
    if (target != nullptr) target->FillCircle({Shift(centre.x, originX), Shift(centre.y, originY)}, radius, colour, op);
}

void NDrawer::PolyLine(const NPointList& points, const NColor& colour, NColorOp op) {
    if (target == nullptr) return;
    if (originX == 0 && originY == 0) return target->PolyLine(points, colour, op);
    NPointList moved(points);
    for (auto& p : moved) p = {Shift(p.x, originX), Shift(p.y, originY)};
    target->PolyLine(moved, colour, op);
}

void NDrawer::FillPolygon(const NPointList& points, const NColor& colour, NColorOp op) {
    if (target == nullptr) return;
    if (originX == 0 && originY == 0) return target->FillPolygon(points, colour, op);
    NPointList moved(points);
    for (auto& p : moved) p = {Shift(p.x, originX), Shift(p.y, originY)};
    target->FillPolygon(moved, colour, op);
}

NColor NDrawer::GetPixel(NVector2DT<int> point) {
    if (target == nullptr) return NColor{0, 0, 0, 255};
    return target->GetPixel({Shift(point.x, originX), Shift(point.y, originY)});
}

void NDrawer::SetPixel(NVector2DT<int> point, const NColor& colour) {
    if (target != nullptr) target->SetPixel({Shift(point.x, originX), Shift(point.y, originY)}, colour);
}

// ---- Generic bodies ---------------------------------------------------------------------
// Loop counters are 64-bit so that a rectangle reaching the end of the int32
// range ends its loop; an empty source rectangle draws nothing (its step
// would be 0 or negative).

void NDrawer::PatBlt(NRect dest, const NBitmap& bitmap, NRect source, uint8_t alpha, NColorOp op) {
    if (bitmap.Width() < 1 || bitmap.Height() < 1) return;
    const int64_t sw = static_cast<int64_t>(source.right) - source.left + 1;
    const int64_t sh = static_cast<int64_t>(source.bottom) - source.top + 1;
    if (sw < 1 || sh < 1) return;
    for (int64_t y = dest.top; y <= dest.bottom; y += sh) {
        for (int64_t x = dest.left; x <= dest.right; x += sw) {
            BitBlt(NRect{Narrow(x), Narrow(y), Narrow(std::min<int64_t>(x + sw - 1, dest.right)),
                         Narrow(std::min<int64_t>(y + sh - 1, dest.bottom))},
                   bitmap, {source.left, source.top}, alpha, op);
        }
    }
}

void NDrawer::StretchBltH(NRect dest, const NBitmap& bitmap, NRect source, uint8_t alpha, NColorOp op) {
    if (bitmap.Width() < 1 || bitmap.Height() < 1) return;
    const int64_t sh = static_cast<int64_t>(source.bottom) - source.top + 1;
    if (sh < 1) return;
    for (int64_t y = dest.top; y <= dest.bottom; y += sh) {
        const int64_t e = std::min<int64_t>(y + sh - 1, dest.bottom);
        StretchBlt(NRect{dest.left, Narrow(y), dest.right, Narrow(e)}, bitmap,
                   NRect{source.left, source.top, source.right, Narrow(source.top + (e - y))}, alpha, op);
    }
}

void NDrawer::StretchBltV(NRect dest, const NBitmap& bitmap, NRect source, uint8_t alpha, NColorOp op) {
    if (bitmap.Width() < 1 || bitmap.Height() < 1) return;
    const int64_t sw = static_cast<int64_t>(source.right) - source.left + 1;
    if (sw < 1) return;
    for (int64_t x = dest.left; x <= dest.right; x += sw) {
        const int64_t e = std::min<int64_t>(x + sw - 1, dest.right);
        StretchBlt(NRect{Narrow(x), dest.top, Narrow(e), dest.bottom}, bitmap,
                   NRect{source.left, source.top, Narrow(source.left + (e - x)), source.bottom}, alpha, op);
    }
}

void NDrawer::DrawBitmapFitted(NRect dest, const NBitmap& bitmap, NRect source, int32_t fitFlags, uint8_t alpha,
                               NColorOp op) {
    // Differences, not pixel counts.
    const int64_t sw = static_cast<int64_t>(source.right) - source.left;
    const int64_t sh = static_cast<int64_t>(source.bottom) - source.top;
    const int64_t dw = static_cast<int64_t>(dest.right) - dest.left;
    const int64_t dh = static_cast<int64_t>(dest.bottom) - dest.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    int64_t w, h;
    if (dw >= sw && dh >= sh) {
        w = sw;
        h = sh;
    } else if (dh * sw < sh * dw) {
        h = dh;
        w = dh * sw / sh;
    } else {
        w = dw;
        h = sh * dw / sw;
    }
    int64_t x, y;
    if ((fitFlags & FitWidth) != 0) {
        w = dw;
        x = dest.left;
    } else if ((fitFlags & FitLeft) != 0) {
        x = dest.left;
    } else if ((fitFlags & FitRight) != 0) {
        x = dest.right - w;
    } else {
        x = dest.left + (dw - w) / 2;
    }
    if ((fitFlags & FitHeight) != 0) {
        h = dh;
        y = dest.top;
    } else if ((fitFlags & FitTop) != 0) {
        y = dest.top;
    } else if ((fitFlags & FitBottom) != 0) {
        y = dest.bottom - h;
    } else {
        y = dest.top + (dh - h) / 2;
    }
    const NRect to{Narrow(x), Narrow(y), Narrow(x + w), Narrow(y + h)};
    if (w == sw && h == sh)
        BitBlt(to, bitmap, {source.left, source.top}, alpha, op);
    else
        StretchBlt(to, bitmap, source, alpha, op);
}

// ---- Routines on the interface ----------------------------------------------------------

void DrawBitmapByLayout(NDrawer& drawer, NRect dest, const NBitmap& bitmap, NRect source, NBitmapFill mode,
                        uint8_t alpha, NColorOp op) {
    if (bitmap.Width() < 1 || bitmap.Height() < 1) return;
    switch (mode) {
    case NBitmapFill::Stretch: return drawer.StretchBlt(dest, bitmap, source, alpha, op);
    case NBitmapFill::HPattern: return drawer.StretchBltV(dest, bitmap, source, alpha, op);
    case NBitmapFill::VPattern: return drawer.StretchBltH(dest, bitmap, source, alpha, op);
    case NBitmapFill::Pattern: return drawer.PatBlt(dest, bitmap, source, alpha, op);
    }
    NThrowGeneral(TranslateText("Invalid bitmap layout flags specified for processing."));
}

void DrawBitmapWithBorders(NDrawer& drawer, NRect d, const NBitmap& bitmap, NRect s, NVector2DT<int> border,
                           NBitmapFill centreMode, NBitmapFill edgeModeTB, NBitmapFill edgeModeLR, uint8_t alpha,
                           NColorOp op) {
    if (bitmap.Width() < 1 || bitmap.Height() < 1) return;
    if (static_cast<int64_t>(d.right) - d.left == static_cast<int64_t>(s.right) - s.left &&
        static_cast<int64_t>(d.bottom) - d.top == static_cast<int64_t>(s.bottom) - s.top) {
        drawer.BitBlt(d, bitmap, {s.left, s.top}, alpha, op);
        return;
    }
    // The borders' arithmetic stays in 64 bits and is narrowed at the call.
    const int64_t bx = border.x;
    const int64_t by = border.y;
    auto rect = [](int64_t l, int64_t t, int64_t r, int64_t b) {
        return NRect{Narrow(l), Narrow(t), Narrow(r), Narrow(b)};
    };
    if (by > 0) {
        DrawBitmapByLayout(drawer, rect(d.left + bx, d.top, d.right - bx, d.top + by - 1), bitmap,
                           rect(s.left + bx, s.top, s.right - bx, s.top + by - 1), edgeModeTB, alpha, op);
        DrawBitmapByLayout(drawer, rect(d.left + bx, d.bottom - by + 1, d.right - bx, d.bottom), bitmap,
                           rect(s.left + bx, s.bottom - by + 1, s.right - bx, s.bottom), edgeModeTB, alpha, op);
        if (bx > 0) {
            drawer.BitBlt(rect(d.left, d.top, d.left + bx - 1, d.top + by - 1), bitmap, {s.left, s.top}, alpha, op);
            drawer.BitBlt(rect(d.left, d.bottom - by + 1, d.left + bx - 1, d.bottom), bitmap,
                          {s.left, Narrow(s.bottom - by + 1)}, alpha, op);
            drawer.BitBlt(rect(d.right - bx + 1, d.top, d.right, d.top + by - 1), bitmap,
                          {Narrow(s.right - bx + 1), s.top}, alpha, op);
            drawer.BitBlt(rect(d.right - bx + 1, d.bottom - by + 1, d.right, d.bottom), bitmap,
                          {Narrow(s.right - bx + 1), Narrow(s.bottom - by + 1)}, alpha, op);
        }
    }
    if (bx > 0) {
        DrawBitmapByLayout(drawer, rect(d.left, d.top + by, d.left + bx - 1, d.bottom - by), bitmap,
                           rect(s.left, s.top + by, s.left + bx - 1, s.bottom - by), edgeModeLR, alpha, op);
        DrawBitmapByLayout(drawer, rect(d.right - bx + 1, d.top + by, d.right, d.bottom - by), bitmap,
                           rect(s.right - bx + 1, s.top + by, s.right, s.bottom - by), edgeModeLR, alpha, op);
    }
    DrawBitmapByLayout(drawer, rect(d.left + bx, d.top + by, d.right - bx, d.bottom - by), bitmap,
                       rect(s.left + bx, s.top + by, s.right - bx, s.bottom - by), centreMode, alpha, op);
}

void DrawSelectionRectangle(NDrawer& drawer, NRect rect, int32_t colourIndex) {
    NColor fill = drawer.GetColor(colourIndex);
    if (rect.right < rect.left) std::swap(rect.left, rect.right);
    if (rect.bottom < rect.top) std::swap(rect.top, rect.bottom);
    fill.alpha = static_cast<uint8_t>(((fill.alpha + 1) * 50) >> 8);
    drawer.FillRectangle(rect, fill, NColorOp::Alphablend);
    const uint32_t index = static_cast<uint32_t>(colourIndex);
    const NColor frame = NColor::FromRGBA(static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8),
                                          static_cast<uint8_t>(index >> 16), 255);
    drawer.Rectangle(rect, frame, NColorOp::Alphablend);
}

NSavedClipRect::~NSavedClipRect() {
    NCatchAll("RestoreSavedClipRect", [this] { RestoreSavedClipRect(*this); });
}

void RestoreSavedClipRect(NSavedClipRect& saved) { saved.drawer->SetClipRect(saved.rect); }
