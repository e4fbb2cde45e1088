#include "graphics/win32/NSystemDrawingWin32.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "core/NException.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/win32/NGDIObjects.h"

namespace {

// GDI keeps coordinates within 27 bits; shapes beyond are left to the kernels.
constexpr int64_t CoordinateLimit = int64_t(1) << 27;

bool WithinLimit(int64_t v) noexcept { return v > -CoordinateLimit && v < CoordinateLimit; }

// The system bitmap holding a 32-bit bitmap's pixels, or null.
NSysBitmap* PixelsSection(const NBitmap& bitmap) noexcept {
    return bitmap.IsIndexed() || bitmap.Pixels() == nullptr ? nullptr : bitmap.SystemBitmap();
}

NRect Intersect(const NRect& a, const NRect& b) noexcept {
    return NRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

// A shape as GDI draws it: the call on dc (already offset so that the shape's coordinates apply).
struct ShapeRequest {
    NRect bounds;  // every pixel the shape may touch
    bool filled;
};

// Works out which GDI call draws what the kernel of the shape draws, and the pixels it may touch.
// False for the cases the kernels define in their own way (negative or degenerate sizes), which stay
// with them: the system draws those otherwise or not at all, and the same call would give a different
// picture depending on whether the bitmap's pixels live in a system bitmap.
bool Plan(const NSystemShapeCall& call, ShapeRequest& request, int32_t& radius) {
    radius = call.radius;
    switch (call.shape) {
    case NSystemShape::Rectangle: {
        // The frame of the normalised rectangle, as the kernel draws an inverted one: handed over as it
        // stands, the exclusive right and bottom would move to the wrong side and shift the frame by a pixel.
        const NRect& r = call.rect;
        request.bounds = NRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                               std::max(r.top, r.bottom)};
        request.filled = false;
        return true;
    }
    case NSystemShape::RoundRectangle:
    case NSystemShape::FillRoundRectangle: {
        if (call.rect.IsEmpty() || radius < 0) return false;
        // The kernels lower the radius to half the shorter side.
        const int32_t most = int32_t(std::min((call.rect.Width() - 1) / 2, (call.rect.Height() - 1) / 2));
        if (radius >= most) radius = most;
        request.bounds = call.rect;
        request.filled = call.shape == NSystemShape::FillRoundRectangle;
        return true;
    }
    case NSystemShape::Circle:
    case NSystemShape::FillCircle:
        if (radius <= 0) return false;
        request.bounds = call.rect;
        request.filled = call.shape == NSystemShape::FillCircle;
        return true;
    case NSystemShape::PolyLine:
    case NSystemShape::FillPolygon: {
        const int32_t count = call.points != nullptr ? call.points->Count() : 0;
        if (count < (call.shape == NSystemShape::PolyLine ? 2 : 3)) return false;
        const NList<NVector2DT<int>>& points = *call.points;
        request.bounds = NRect{points[0].x, points[0].y, points[0].x, points[0].y};
        for (int32_t i = 1; i < count; ++i) {
            request.bounds.left = std::min(request.bounds.left, points[i].x);
            request.bounds.top = std::min(request.bounds.top, points[i].y);
            request.bounds.right = std::max(request.bounds.right, points[i].x);
            request.bounds.bottom = std::max(request.bounds.bottom, points[i].y);
        }
        request.filled = call.shape == NSystemShape::FillPolygon;
        return true;
    }
    }
    return false;
}

// The GDI call of the shape, with pen and brush selected.
void DrawWithSelected(NWin32DC& dc, const NSystemShapeCall& call, int32_t radius) {
    const NRect& r = call.rect;
    switch (call.shape) {
    case NSystemShape::Rectangle:
        dc.Rectangle(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                     std::max(r.top, r.bottom));
        break;
    case NSystemShape::RoundRectangle:
    case NSystemShape::FillRoundRectangle:
        // Corner ellipses of twice the radius, as the kernels' corner circles; an ellipse of the radius
        // itself would draw corners of half the radius asked for.
        dc.RoundRect(r.left, r.top, r.right, r.bottom, 2 * radius, 2 * radius);
        break;
    case NSystemShape::Circle:
    case NSystemShape::FillCircle: dc.Ellipse(r.left, r.top, r.right, r.bottom); break;
    case NSystemShape::PolyLine: dc.PolyLine(&(*call.points)[0], call.points->Count()); break;
    case NSystemShape::FillPolygon: dc.Polygon(&(*call.points)[0], call.points->Count()); break;
    }
}

// Draws the shape in white (pen and, for filled shapes, brush) on the scratch picture; the objects are
// selected back also when a call fails, before they are deleted.
void DrawInScratch(NWin32DC& dc, const NSystemShapeCall& call, int32_t radius, bool filled) {
    const NColor white{255, 255, 255, 255};
    NWin32Pen pen(1, white, PS_SOLID);
    NWin32Brush brush = filled ? NWin32Brush(white) : NWin32Brush();
    dc.SelectObject(pen);
    try {
        dc.SelectObject(brush);
        try {
            DrawWithSelected(dc, call, radius);
        } catch (const NException&) {
            dc.RestoreObject(brush);
            throw;
        }
    } catch (const NException&) {
        dc.RestoreObject(pen);
        throw;
    }
    dc.RestoreObject(brush);
    dc.RestoreObject(pen);
}

class SystemDrawingWin32 final : public NSystemDrawing {
public:
    bool HasSystemBitmap(const NBitmap& bitmap) override { return PixelsSection(bitmap) != nullptr; }

    // GDI rasterises the shape into a black scratch section of the pixels it may touch; every pixel it
    // lights becomes the colour at alpha 255. Drawing straight into the target would leave alpha 0 in
    // every pixel GDI touches, and later blends would take the shape for transparent.
    bool DrawShape(NBitmap& target, const NSystemShapeCall& call) override {
        if (PixelsSection(target) == nullptr) return false;
        ShapeRequest request{};
        int32_t radius = 0;
        if (!Plan(call, request, radius)) return false;
        const NRect& b = request.bounds;
        if (!WithinLimit(b.left) || !WithinLimit(b.top) || !WithinLimit(b.right) || !WithinLimit(b.bottom))
            return false;
        const NRect area = Intersect(Intersect(b, call.clip), NRect{0, 0, target.Width() - 1, target.Height() - 1});
        if (area.IsEmpty()) return true;
        try {
            const int32_t width = int32_t(area.Width()), height = int32_t(area.Height());
            uint8_t* bits = nullptr;
            NSysBitmapHolder scratch = NewSystemBitmap({width, height}, nullptr, bits);
            if (bits == nullptr) return false;
            NWin32DC dc;
            scratch->GetDC(dc);
            SetWindowOrgEx(static_cast<HDC>(dc.Handle()), area.left, area.top, nullptr);
            DrawInScratch(dc, call, radius, request.filled);
            dc.RestoreObject(*scratch);
            GdiFlush();
            const uint32_t* lit = reinterpret_cast<const uint32_t*>(bits);
            const NColor colour{call.colour.blue, call.colour.green, call.colour.red, 255};
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    if ((lit[size_t(y) * width + x] & 0xFFFFFFu) != 0)
                        target.PixelAt(area.left + x, area.top + y) = colour;
            // GDI leaves out a line's last pixel; the kernels draw it.
            if (call.shape == NSystemShape::PolyLine) {
                const NVector2DT<int>& last = (*call.points)[call.points->Count() - 1];
                if (area.Contains(last.x, last.y)) target.PixelAt(last.x, last.y) = colour;
            }
            return true;
        } catch (const NException&) {
            return false;
        }
    }

    bool AlphaBlend(NBitmap& target, NRect dest, const NBitmap& source, NRect sourceRect, uint8_t alpha) override {
        NSysBitmap* to = PixelsSection(target);
        NSysBitmap* from = source.AlphaSystemBitmap();
        if (to == nullptr || from == nullptr) return false;
        return BetweenSections(target, *to, *from, [&](NWin32DC& targetDC, NWin32DC& sourceDC) {
            targetDC.AlphaBlend(dest, sourceDC, sourceRect, alpha, true);
        });
    }

    bool StretchCopy(NBitmap& target, NRect dest, const NBitmap& source, NRect sourceRect) override {
        NSysBitmap* to = PixelsSection(target);
        NSysBitmap* from = PixelsSection(source);
        if (to == nullptr || from == nullptr || dest.IsEmpty() || sourceRect.IsEmpty()) return false;
        return BetweenSections(target, *to, *from, [&](NWin32DC& targetDC, NWin32DC& sourceDC) {
            // Nearest pixels: the default mode would merge the colours of dropped rows by AND.
            SetStretchBltMode(static_cast<HDC>(targetDC.Handle()), COLORONCOLOR);
            targetDC.StretchBlt(dest.left, dest.top, int32_t(dest.Width()), int32_t(dest.Height()), sourceDC,
                                sourceRect.left, sourceRect.top, int32_t(sourceRect.Width()),
                                int32_t(sourceRect.Height()), SRCCOPY);
        });
    }

private:
    // Runs draw with a device context on the target's section, clipped to the target's clip rectangle,
    // and one on the source's; false when a GDI call fails. GDI's queue is flushed before the pixels are
    // touched again.
    template <class Draw>
    static bool BetweenSections(const NBitmap& target, NSysBitmap& to, NSysBitmap& from, Draw draw) {
        try {
            to.clip = target.ClipRect();
            NWin32DC targetDC, sourceDC;
            to.GetDC(targetDC);
            from.GetDC(sourceDC);
            draw(targetDC, sourceDC);
            sourceDC.RestoreObject(from);
            targetDC.RestoreObject(to);
            GdiFlush();
            return true;
        } catch (const NException&) {
            GdiFlush();
            return false;
        }
    }
};

}  // namespace

NSystemDrawing& Win32SystemDrawing() noexcept {
    static SystemDrawingWin32 drawing;
    return drawing;
}
