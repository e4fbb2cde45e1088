#pragma once
// NSystemDrawing: the window system's own drawing functions, offered to the
// bitmap drawer as short cuts for opaque shapes and for blits between
// bitmaps that the system holds. The portable drawer decides when a short
// cut may be taken and clips every rectangle first; the window system
// installs an implementation (none is installed by default, and then no
// bitmap has a system bitmap: every shape and blit goes to the raster
// kernels).
//
// Every call draws what the raster kernel of the same shape would draw,
// without anti-aliasing: an open line through the points (not a closed
// outline), corners of the given radius (a corner ellipse of twice the
// radius). The system's closed outline and its corner ellipse of the
// radius itself would give the same call a different picture depending on
// whether the bitmap's pixels happen to live in a system bitmap: a segment
// the caller never asked for, corners of half the asked radius. A call
// that fails returns false and the drawer draws the shape with the kernel
// instead: dropping it would lose the shape whenever the system refused a
// pen, a brush or the call itself, though the kernel can always draw it.

#include <cstdint>

#include "core/containers/NList.h"
#include "graphics/NColor.h"
#include "graphics/NRect.h"
#include "graphics/NVector2DT.h"

class NBitmap;

enum class NSystemShape : int32_t {
    Rectangle,
    RoundRectangle,
    FillRoundRectangle,
    Circle,
    FillCircle,
    PolyLine,
    FillPolygon,
};

// One shape for the system: its rectangle (for circles the bounding square
// centre - radius to centre + radius, inclusive), corner radius, points
// (PolyLine and FillPolygon only, else null), opaque colour (the alpha is
// not drawn) and the clip rectangle to draw within.
struct NSystemShapeCall {
    NSystemShape shape;
    NRect rect;
    int32_t radius;
    const NList<NVector2DT<int>>* points;
    NColor colour;
    NRect clip;
};

class NSystemDrawing {
public:
    virtual ~NSystemDrawing() = default;
    // Whether the system holds the bitmap's pixels and can draw into them.
    virtual bool HasSystemBitmap(const NBitmap& bitmap) = 0;
    virtual bool DrawShape(NBitmap& target, const NSystemShapeCall& call) = 0;
    // Blends source part sourceRect (inside the source) over dest (inside
    // the target's clip rectangle) by the source's per-pixel alpha and the
    // constant alpha, scaled when the sizes differ.
    virtual bool AlphaBlend(NBitmap& target, NRect dest, const NBitmap& source, NRect sourceRect, uint8_t alpha) = 0;
    // Copies source part sourceRect (inside the source) into dest, scaled;
    // dest may reach outside the clip rectangle, which the system applies.
    virtual bool StretchCopy(NBitmap& target, NRect dest, const NBitmap& source, NRect sourceRect) = 0;
};

// The installed implementation, or null. Installed once by the window
// system before any drawing (and by tests); not owned.
NSystemDrawing* GetSystemDrawing() noexcept;
void SetSystemDrawing(NSystemDrawing* drawing) noexcept;
