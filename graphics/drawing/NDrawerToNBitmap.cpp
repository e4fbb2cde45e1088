#include "graphics/drawing/NDrawerToNBitmap.h"

#include <algorithm>

#include "core/NException.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NSystemDrawing.h"
#include "graphics/text/NTextOutput.h"
#include "graphics/raster/lines/NAntiAliasedLineKernels.h"
#include "graphics/raster/blits/NBitBltKernels.h"
#include "graphics/raster/shapes/NCircleKernels.h"
#include "graphics/raster/blits/NMaskBltKernels.h"
#include "graphics/raster/blits/NPatBltKernels.h"
#include "graphics/raster/lines/NPolyLineKernels.h"
#include "graphics/raster/shapes/NPolygonFill.h"
#include "graphics/raster/shapes/NRectangleKernels.h"
#include "graphics/raster/shapes/NRoundRectangleKernels.h"
#include "graphics/raster/blits/NStretchBltKernels.h"
#include "vector/image/VecImage.h"

namespace {

NSystemDrawing* g_systemDrawing = nullptr;

// The window system's drawing when it holds the bitmap, else null.
NSystemDrawing* SystemDrawingOf(const NBitmap& bitmap) {
    NSystemDrawing* system = g_systemDrawing;
    return system != nullptr && system->HasSystemBitmap(bitmap) ? system : nullptr;
}

// Opaque enough for the system's shape functions, which draw no alpha.
bool IsOpaqueEnough(const NColor& colour, NColorOp op) noexcept {
    return op == NColorOp::Copy || (op == NColorOp::Alphablend && colour.alpha >= 240);
}

// The opacity of a blit, in the alpha byte the kernels read.
NColor OpacityOf(uint8_t alpha) noexcept { return NColor{0, 0, 0, alpha}; }

int32_t NarrowToInt32(int64_t v) noexcept { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Cuts a one-to-one blit as the blit kernel does: dest to the clip
// rectangle and to the part the source covers from sourcePosition. Returns
// the source part of the cut rectangle; false when nothing is left.
bool ClipBlit(const NRect& clip, NRect& dest, NVector2DT<int> size, NVector2DT<int> sourcePosition,
              NRect& sourceRect) noexcept {
    int64_t left = dest.left, top = dest.top, right = dest.right, bottom = dest.bottom;
    int64_t sx = sourcePosition.x, sy = sourcePosition.y;
    if (right < left || bottom < top) return false;
    if (left < clip.left) sx += clip.left - left, left = clip.left;
    if (top < clip.top) sy += clip.top - top, top = clip.top;
    if (sx < 0) left -= sx, sx = 0;
    if (sy < 0) top -= sy, sy = 0;
    right = std::min<int64_t>(right, clip.right);
    bottom = std::min<int64_t>(bottom, clip.bottom);
    right = std::min<int64_t>(right, left + size.x - sx - 1);
    bottom = std::min<int64_t>(bottom, top + size.y - sy - 1);
    if (right < left || bottom < top) return false;
    dest = NRect{NarrowToInt32(left), NarrowToInt32(top), NarrowToInt32(right), NarrowToInt32(bottom)};
    sourceRect =
        NRect{NarrowToInt32(sx), NarrowToInt32(sy), NarrowToInt32(sx + right - left), NarrowToInt32(sy + bottom - top)};
    return true;
}

// A source part the system may read as it is: inside the source bitmap and
// not reversed. Others are left to the kernels, which cut them: the system
// would read pixels outside the source bitmap.
bool InsideSource(const NRect& part, const NBitmap& source) noexcept {
    return !part.IsEmpty() && part.left >= 0 && part.top >= 0 && part.right < source.Width() &&
           part.bottom < source.Height();
}

// The premultiplied copy belongs to the source as a cache of its pixels.
bool PrepareSource(const NBitmap& source) noexcept {
    return NDrawerToNBitmap::PrepareBitmap(const_cast<NBitmap&>(source));
}

}  // namespace

NSystemDrawing* GetSystemDrawing() noexcept { return g_systemDrawing; }
void SetSystemDrawing(NSystemDrawing* drawing) noexcept { g_systemDrawing = drawing; }

NDrawerToNBitmap::~NDrawerToNBitmap() = default;

int32_t NDrawerToNBitmap::GetWidth() { return bitmap->Width(); }
int32_t NDrawerToNBitmap::GetHeight() { return bitmap->Height(); }

NRect NDrawerToNBitmap::GetClipRect() { return bitmap->ClipRect(); }

// Only the bitmap keeps the clip: its system bitmap takes the bitmap's clip each time the system draws,
// so the two cannot disagree when a bitmap's clip is set without a drawer.
void NDrawerToNBitmap::SetClipRect(NRect rect) {
    bitmap->SetClipRect(NRect{std::max(0, rect.left), std::max(0, rect.top), std::min(bitmap->Width() - 1, rect.right),
                              std::min(bitmap->Height() - 1, rect.bottom)});
}

// ---- Blits ----------------------------------------------------------------------------

void NDrawerToNBitmap::BitBlt(NRect dest, const NBitmap& source, NVector2DT<int> sourcePosition, uint8_t alpha,
                              NColorOp op) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::BitBlt", [&] {
        if (op == NColorOp::Copy) {
            bitmap->CopyRect(dest, source, sourcePosition);
            return;
        }
        if (!PrepareSource(source)) return;
        if (op == NColorOp::Alphablend) {
            if (NSystemDrawing* system = SystemDrawingOf(*bitmap)) {
                NRect sourceRect;
                if (!ClipBlit(bitmap->ClipRect(), dest, source.Size(), sourcePosition, sourceRect)) return;
                if (system->AlphaBlend(*bitmap, dest, source, sourceRect, alpha)) return;
                // A refused system blend would otherwise lose the picture without a word: the kernel
                // draws the part already cut.
                sourcePosition = {sourceRect.left, sourceRect.top};
            }
        }
        const NBitBltKernelFn kernel = BitBltKernelFor(op);
        if (kernel == nullptr) return;
        kernel(*bitmap, dest, source, sourcePosition.x, sourcePosition.y, OpacityOf(alpha));
    });
}

void NDrawerToNBitmap::StretchBlt(NRect dest, const NBitmap& source, NRect sourceRect, uint8_t alpha, NColorOp op) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::StretchBlt", [&] {
        const NStretchBltKernelFn kernel = StretchBltKernelFor(op);
        if (kernel == nullptr || dest.IsEmpty()) return;
        NSystemDrawing* system = InsideSource(sourceRect, source) ? SystemDrawingOf(*bitmap) : nullptr;
        if (op == NColorOp::Copy && system != nullptr && system->HasSystemBitmap(source) &&
            system->StretchCopy(*bitmap, dest, source, sourceRect))
            return;
        if (!PrepareSource(source)) return;
        if (op == NColorOp::Alphablend && system != nullptr) {
            // The system scales into the whole destination, so only the clip rectangle cuts it.
            if (bitmap->ClipRect().IsEmpty() || system->AlphaBlend(*bitmap, dest, source, sourceRect, alpha)) return;
            // A refused system blend would otherwise lose the picture without a word: the kernel draws it.
        }
        kernel(*bitmap, dest, source, static_cast<float>(sourceRect.left), static_cast<float>(sourceRect.top),
               static_cast<float>(sourceRect.right), static_cast<float>(sourceRect.bottom), OpacityOf(alpha));
    });
}

namespace {

// Alphablend onto a system bitmap in pieces, one system blend each: the destination is cut into pieces of
// the source rectangle's size along the repeated axes (rows for a horizontal stretch, columns for a vertical
// one, both for a pattern), anchored at its top-left, the last piece cut, and each piece takes the source
// rectangle cut to its size. A piece the system could not blend is drawn by draw(piece, cut source), so a
// failed system call leaves no piece missing.
template <class Draw>
void BlendPieces(NSystemDrawing& system, NBitmap& target, const NRect& dest, const NBitmap& source,
                 const NRect& sourceRect, uint8_t alpha, bool repeatX, bool repeatY, Draw draw) {
    const NRect clip = target.ClipRect();
    const int64_t stepX =
        repeatX ? int64_t(sourceRect.right) - sourceRect.left + 1 : int64_t(dest.right) - dest.left + 1;
    const int64_t stepY =
        repeatY ? int64_t(sourceRect.bottom) - sourceRect.top + 1 : int64_t(dest.bottom) - dest.top + 1;
    for (int64_t y = dest.top; y <= dest.bottom; y += stepY) {
        const int32_t bottom = int32_t(std::min<int64_t>(y + stepY - 1, dest.bottom));
        if (bottom < clip.top || y > clip.bottom) continue;
        for (int64_t x = dest.left; x <= dest.right; x += stepX) {
            const int32_t right = int32_t(std::min<int64_t>(x + stepX - 1, dest.right));
            if (right < clip.left || x > clip.right) continue;
            const NRect piece{int32_t(x), int32_t(y), right, bottom};
            NRect from = sourceRect;
            if (repeatX) from.right = int32_t(from.left + (right - x));
            if (repeatY) from.bottom = int32_t(from.top + (bottom - y));
            if (!system.AlphaBlend(target, piece, source, from, alpha)) draw(piece, from);
        }
    }
}

}  // namespace

void NDrawerToNBitmap::StretchBltH(NRect dest, const NBitmap& source, NRect sourceRect, uint8_t alpha, NColorOp op) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::StretchBltH", [&] {
        const NStretchBltHKernelFn kernel = StretchBltHKernelFor(op);
        if (kernel == nullptr || dest.IsEmpty() || !PrepareSource(source)) return;
        auto draw = [&](const NRect& to, const NRect& from) {
            kernel(*bitmap, to, source, static_cast<float>(from.left), from.top, static_cast<float>(from.right),
                   from.bottom, OpacityOf(alpha));
        };
        NSystemDrawing* system = InsideSource(sourceRect, source) ? SystemDrawingOf(*bitmap) : nullptr;
        if (op == NColorOp::Alphablend && system != nullptr) {
            // Rows of the source's height, each stretched across by the system.
            BlendPieces(*system, *bitmap, dest, source, sourceRect, alpha, false, true, draw);
            return;
        }
        draw(dest, sourceRect);
    });
}

void NDrawerToNBitmap::StretchBltV(NRect dest, const NBitmap& source, NRect sourceRect, uint8_t alpha, NColorOp op) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::StretchBltV", [&] {
        const NStretchBltVKernelFn kernel = StretchBltVKernelFor(op);
        if (kernel == nullptr || dest.IsEmpty() || !PrepareSource(source)) return;
        auto draw = [&](const NRect& to, const NRect& from) {
            kernel(*bitmap, to, source, from.left, static_cast<float>(from.top), from.right,
                   static_cast<float>(from.bottom), OpacityOf(alpha));
        };
        NSystemDrawing* system = InsideSource(sourceRect, source) ? SystemDrawingOf(*bitmap) : nullptr;
        if (op == NColorOp::Alphablend && system != nullptr) {
            // Columns of the source's width, each stretched down by the system.
            BlendPieces(*system, *bitmap, dest, source, sourceRect, alpha, true, false, draw);
            return;
        }
        draw(dest, sourceRect);
    });
}

void NDrawerToNBitmap::PatBlt(NRect dest, const NBitmap& source, NRect sourceRect, uint8_t alpha, NColorOp op) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::PatBlt", [&] {
        const NPatBltKernelFn kernel = PatBltKernelFor(op);
        if (kernel == nullptr || dest.IsEmpty() || !PrepareSource(source)) return;
        NSystemDrawing* system = InsideSource(sourceRect, source) ? SystemDrawingOf(*bitmap) : nullptr;
        if (op == NColorOp::Alphablend && system != nullptr) {
            // Tiles anchored at the destination's top-left, one system blend each.
            BlendPieces(*system, *bitmap, dest, source, sourceRect, alpha, true, true,
                        [&](const NRect& to, const NRect& from) {
                            kernel(*bitmap, to, source, from, OpacityOf(alpha), to.left, to.top);
                        });
            return;
        }
        kernel(*bitmap, dest, source, sourceRect, OpacityOf(alpha), dest.left, dest.top);
    });
}

void NDrawerToNBitmap::AlphaMask(NRect dest, const NAlphaMask& mask, NVector2DT<int> sourcePosition,
                                 const NColor& colour, NColorOp op) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::AlphaMask", [&] {
        const NMaskBltKernelFn kernel = MaskBltKernelFor(op);
        const NColor local = colour;
        if (kernel != nullptr) kernel(*bitmap, dest, mask, sourcePosition, local);
    });
}

// ---- Text -------------------------------------------------------------------------------

void NDrawerToNBitmap::AlignedTextOut(NFont& font, NRect rect, const NString& text, uint8_t flags, const NColor& colour,
                                      NColorOp op) {
    AlignedTextOutToBitmap(*bitmap, font, rect, text, flags, colour, op, textShadowStrength);
}

// ---- Pens and lines ---------------------------------------------------------------------

void NDrawerToNBitmap::MoveTo(NVector2DT<int> point) { bitmap->pen = point; }

void NDrawerToNBitmap::MoveToF(NVector2DT<double> point) { bitmap->floatingPen = point; }

void NDrawerToNBitmap::LineTo(NVector2DT<int> point, const NColor& colour, NColorOp op) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::LineTo", [&] {
        const NLineToKernelFn kernel = LineToKernelFor(op);
        const NColor local = colour;
        if (kernel != nullptr) kernel(*bitmap, point, local);
    });
}

void NDrawerToNBitmap::LineToF(NVector2DT<double> point, const NColor& colour, NColorOp op) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::LineToF", [&] {
        const NAntiAliasedLineKernelFn kernel = AntiAliasedLineKernelFor(op);
        const NColor local = colour;
        if (kernel != nullptr) kernel(*bitmap, point, local);
    });
}

// ---- Shapes -----------------------------------------------------------------------------

namespace {

// The system path of a shape: taken when the drawer allows it, the colour is
// opaque enough and the window system holds the bitmap. False when the shape
// is still to be drawn (by the kernel), also after a failed system call.
bool DrawBySystem(NDrawerToNBitmap& drawer, NSystemShapeCall call, NColorOp op) {
    if (drawer.useSystemDrawing == 0 || !IsOpaqueEnough(call.colour, op)) return false;
    NSystemDrawing* system = SystemDrawingOf(*drawer.bitmap);
    if (system == nullptr) return false;
    call.clip = drawer.bitmap->ClipRect();
    return system->DrawShape(*drawer.bitmap, call);
}

// Square centre +- radius, held at the int32 range.
NRect BoundsOf(NVector2DT<int> centre, int32_t radius) noexcept {
    return NRect{NarrowToInt32(int64_t(centre.x) - radius), NarrowToInt32(int64_t(centre.y) - radius),
                 NarrowToInt32(int64_t(centre.x) + radius), NarrowToInt32(int64_t(centre.y) + radius)};
}

}  // namespace

// The frame goes to the system only when the drawer allows system drawing, as every other shape does, though
// the rectangle could always go there: the system sets every pixel it lights to the colour at alpha 255, so a
// translucent colour drawn with Copy, or an Alphablend at 240 to 254, would come out opaque, and drawers that
// keep system drawing off (all the program makes) must keep every pixel's alpha their own.
void NDrawerToNBitmap::Rectangle(NRect rect, const NColor& colour, NColorOp op) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::Rectangle", [&] {
        const NRectangleKernelFn kernel = RectangleKernelFor(op);
        if (kernel == nullptr) return;
        const NColor local = colour;
        if (DrawBySystem(*this, {NSystemShape::Rectangle, rect, 0, nullptr, local, {}}, op)) return;
        kernel(*bitmap, rect, local);
    });
}

void NDrawerToNBitmap::RoundRectangle(NRect rect, int32_t radius, const NColor& colour, NColorOp op) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::RoundRectangle", [&] {
        const NRoundRectangleKernelFn kernel = RoundRectangleKernelFor(op);
        if (kernel == nullptr) return;
        const NColor local = colour;
        if (DrawBySystem(*this, {NSystemShape::RoundRectangle, rect, radius, nullptr, local, {}}, op)) return;
        kernel(*bitmap, rect, radius, local);
    });
}

void NDrawerToNBitmap::FillRoundRectangle(NRect rect, int32_t radius, const NColor& colour, NColorOp op) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::FillRoundRectangle", [&] {
        const NRoundRectangleKernelFn kernel = FillRoundRectangleKernelFor(op);
        if (kernel == nullptr) return;
        const NColor local = colour;
        if (DrawBySystem(*this, {NSystemShape::FillRoundRectangle, rect, radius, nullptr, local, {}}, op)) return;
        kernel(*bitmap, rect, radius, local);
    });
}

void NDrawerToNBitmap::Circle(NVector2DT<int> centre, int32_t radius, const NColor& colour, NColorOp op) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::Circle", [&] {
        const NCircleKernelFn kernel = CircleKernelFor(op);
        if (kernel == nullptr) return;
        const NColor local = colour;
        if (DrawBySystem(*this, {NSystemShape::Circle, BoundsOf(centre, radius), radius, nullptr, local, {}}, op))
            return;
        kernel(*bitmap, centre, radius, local);
    });
}

void NDrawerToNBitmap::FillCircle(NVector2DT<int> centre, int32_t radius, const NColor& colour, NColorOp op) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::FillCircle", [&] {
        const NCircleKernelFn kernel = FillCircleKernelFor(op);
        if (kernel == nullptr) return;
        const NColor local = colour;
        if (DrawBySystem(*this, {NSystemShape::FillCircle, BoundsOf(centre, radius), radius, nullptr, local, {}}, op))
            return;
        kernel(*bitmap, centre, radius, local);
    });
}

void NDrawerToNBitmap::PolyLine(const NPointList& points, const NColor& colour, NColorOp op) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::PolyLine", [&] {
        const NPolyLineKernelFn kernel = PolyLineKernelFor(op);
        if (kernel == nullptr || points.Count() == 0) return;
        const NColor local = colour;
        if (DrawBySystem(*this, {NSystemShape::PolyLine, {}, 0, &points, local, {}}, op)) return;
        kernel(*bitmap, points, local);
    });
}

void NDrawerToNBitmap::FillPolygon(const NPointList& points, const NColor& colour, NColorOp op) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::FillPolygon", [&] {
        const NPolygonFillKernelFn kernel = PolygonFillKernelFor(op);
        if (kernel == nullptr || points.Count() == 0) return;
        const NColor local = colour;
        if (DrawBySystem(*this, {NSystemShape::FillPolygon, {}, 0, &points, local, {}}, op)) return;
        kernel(*bitmap, points, local);
    });
}

// ---- Rectangles and pixels ----------------------------------------------------------------

void NDrawerToNBitmap::FillRectangle(NRect rect, const NColor& colour, NColorOp op) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::FillRectangle", [&] {
        const NColor local = colour;
        if (op == NColorOp::Copy || (op == NColorOp::Alphablend && local.alpha == 255)) {
            const NRect& clip = bitmap->ClipRect();
            const NRect cut{std::max(rect.left, clip.left), std::max(rect.top, clip.top),
                            std::min(rect.right, clip.right), std::min(rect.bottom, clip.bottom)};
            if (cut.IsEmpty() || bitmap->Pixels() == nullptr) return;
            VecAssertDone(VecImageSet32(reinterpret_cast<const uint8_t*>(&local),
                                        reinterpret_cast<uint8_t*>(&bitmap->PixelAt(cut.left, cut.top)),
                                        bitmap->Width() * 4, VecSize{int32_t(cut.Width()), int32_t(cut.Height())}));
            return;
        }
        const NFillRectangleKernelFn kernel = FillRectangleKernelFor(op);
        if (kernel != nullptr) kernel(*bitmap, rect, local);
    });
}

void NDrawerToNBitmap::FillRectangleGradient(NRect rect, const NColor& first, const NColor& second, int32_t direction,
                                             NColorOp op) {
    NCatchAll("NDrawerToNBitmap::FillRectangleGradient",
              [&] { FillRectangleGradientBody(*this, rect, first, second, direction, op); });
}

NColor NDrawerToNBitmap::GetPixel(NVector2DT<int> point) {
    return NCatchAll("NDrawerToNBitmap::GetPixel", NColor{0, 0, 0, 255}, [&] {
        if (!bitmap->ClipRect().Contains(point.x, point.y) || bitmap->Pixels() == nullptr) return NColor{0, 0, 0, 255};
        return bitmap->PixelAt(point.x, point.y);
    });
}

void NDrawerToNBitmap::SetPixel(NVector2DT<int> point, const NColor& colour) {
    bitmap->ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::SetPixel", [&] {
        if (bitmap->ClipRect().Contains(point.x, point.y) && bitmap->Pixels() != nullptr)
            bitmap->PixelAt(point.x, point.y) = colour;
    });
}

// ---- Bitmap preparation -------------------------------------------------------------------

void NDrawerToNBitmap::CreateBitmap(NBitmap& target, NVector2DT<int> size) {
    NCatchAll("NDrawerToNBitmap::CreateBitmap", [&] { target.Resize(size, true); });
}

bool NDrawerToNBitmap::PrepareBitmap(NBitmap& target) noexcept {
    return NCatchAll("NDrawerToNBitmap::PrepareBitmap", false, [&] {
        if (target.Width() < 1 || target.Height() < 1) return false;
        if (target.AlphaSystemBitmap() == nullptr) target.CreateAlphaSystemBitmap();
        return true;
    });
}

void NDrawerToNBitmap::UpdateBitmap(NBitmap& target) noexcept {
    target.ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::UpdateBitmap", [&] {
        if (target.Width() > 0 && target.Height() > 0) target.ReleaseAlphaSystemBitmap();
    });
}

// ---- Gradient ---------------------------------------------------------------------------------

void FillRectangleGradientBody(NDrawer& drawer, NRect rect, const NColor& first, const NColor& second,
                               int32_t direction, NColorOp op) {
    if (rect.IsEmpty()) return;
    const bool across = direction == 1;
    const int64_t start = across ? rect.left : rect.top;
    const int64_t end = across ? rect.right : rect.bottom;
    const int64_t span = std::max<int64_t>(1, end - start);
    auto mix = [](uint8_t a, uint8_t b, int64_t t) { return static_cast<uint8_t>((b * t + a * (255 - t)) >> 8); };
    // Lines outside the clip rectangle would draw nothing: skip them without a call.
    const NRect clip = drawer.GetClipRect();
    const int64_t from = std::max<int64_t>(start, across ? clip.left : clip.top);
    const int64_t to = std::min<int64_t>(end, across ? clip.right : clip.bottom);
    for (int64_t i = from; i <= to; ++i) {
        const int64_t t = (i - start) * 255 / span;
        const NColor c{mix(first.blue, second.blue, t), mix(first.green, second.green, t),
                       mix(first.red, second.red, t), mix(first.alpha, second.alpha, t)};
        const int32_t at = static_cast<int32_t>(i);
        drawer.FillRectangle(across ? NRect{at, rect.top, at, rect.bottom} : NRect{rect.left, at, rect.right, at}, c,
                             op);
    }
}
