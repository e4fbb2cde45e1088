#pragma once
// NDrawer: the one drawing interface of the GUI. Every control, style and
// editor paints through it, in the drawer's own pixel coordinates.
//
// The class is three things at once:
// - the interface: the virtual operations below, in this order;
// - as a concrete object, a sub-drawer: it forwards every call to a target
//   drawer with all coordinates shifted by an origin (a graph overlay that
//   paints into part of a larger drawer);
// - the generic bodies of PatBlt, StretchBltH, StretchBltV and
//   DrawBitmapFitted, written with BitBlt and StretchBlt only, that every
//   implementation inherits unless it has its own.
//
// Rectangles are inclusive on every side (NRect) and, like points, passed by
// value. Colour operations 1 to 16 draw; any other value draws nothing. A
// drawer without a style or target has no answer to the style queries
// (GetStyleBitmap to SetFlags): they throw "Service \"{0}\" is not
// implemented." (code 1).
//
// Drawers are used on the GUI thread; all drawers of one bitmap share its
// clip rectangle and pens.

#include <cstdint>

#include "core/NObject.h"
#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "graphics/NColor.h"
#include "graphics/NRect.h"
#include "graphics/NVector2DT.h"

class NAlphaMask;
class NBitmap;
class NFont;

// Layout of a bitmap part drawn into a larger area.
enum class NBitmapFill : int32_t {
    Stretch = 0,   // stretched both ways
    HPattern = 1,  // repeated across, stretched down
    VPattern = 2,  // repeated down, stretched across
    Pattern = 3,   // repeated both ways
};

using NPointList = NList<NVector2DT<int>>;

class NDrawer : public NObject {
public:
    // A sub-drawer of target (may be null: it then draws nothing) with its
    // origin at (originX, originY) of the target; a size of 0 means the
    // target's size less the origin.
    explicit NDrawer(NDrawer* target = nullptr, int32_t originX = 0, int32_t originY = 0, int32_t width = 0,
                     int32_t height = 0) noexcept
        : target(target), originX(originX), originY(originY), width(width), height(height) {}
    ~NDrawer() override;

    // ---- Size and style queries ----------------------------------------------------

    virtual int32_t GetWidth();
    virtual int32_t GetHeight();
    // Bitmap of the style's main table (53 entries) and of its second table (5 entries).
    virtual NBitmap& GetStyleBitmap(int32_t index);       // also known as NDrawer::GetStdIconBitmap
    virtual NBitmap& GetStyleExtraBitmap(int32_t index);  // also known as NDrawer::GetStdBitmap
    // Font by number; -1 is the control's own font.
    virtual NFont& GetFont(int32_t index);
    // Colour of an index as the style colours it for the drawer's control and state.
    virtual NColor GetColor(int32_t index);
    // Colour of an index straight from the style's table.
    virtual NColor GetRawColor(int32_t index);
    // The style's alpha entry for the enabled or disabled state (its low byte is used).
    virtual uint32_t GetStateAlpha();
    virtual int32_t ScaleX(int32_t value);
    virtual int32_t ScaleY(int32_t value);
    // The style's integer metric of an identifier (NStyleMetric).
    virtual int32_t GetMetric(int32_t index);
    // The visual state flags of the control being drawn.
    virtual uint8_t GetFlags();
    virtual void SetFlags(int32_t flags);

    // ---- Clip rectangle ----------------------------------------------------------------

    virtual NRect GetClipRect();
    virtual void SetClipRect(NRect rect);

    // ---- Bitmaps ------------------------------------------------------------------------

    // Tiles the source rectangle over dest from its top-left corner, rows
    // outer, the last tile of each row and column cut.
    virtual void PatBlt(NRect dest, const NBitmap& bitmap, NRect source, uint8_t alpha, NColorOp op);
    virtual void BitBlt(NRect dest, const NBitmap& bitmap, NVector2DT<int> sourcePosition, uint8_t alpha, NColorOp op);
    // Draws colour through a mask; each pixel's weight is the mask's coverage.
    // Also known as MaskBlt.
    virtual void AlphaMask(NRect dest, const NAlphaMask& mask, NVector2DT<int> sourcePosition, const NColor& colour,
                           NColorOp op);
    virtual void StretchBlt(NRect dest, const NBitmap& bitmap, NRect source, uint8_t alpha, NColorOp op);
    // Stretched across, repeated down in rows of the source's height.
    virtual void StretchBltH(NRect dest, const NBitmap& bitmap, NRect source, uint8_t alpha, NColorOp op);
    // Stretched down, repeated across in columns of the source's width.
    virtual void StretchBltV(NRect dest, const NBitmap& bitmap, NRect source, uint8_t alpha, NColorOp op);
    // Draws the source into dest keeping its aspect ratio, shrunk to fit
    // (never enlarged). Fit flags: FitLeft, FitRight, FitWidth, FitTop,
    // FitBottom, FitHeight; without them the picture is centred.
    virtual void DrawBitmapFitted(NRect dest, const NBitmap& bitmap, NRect source, int32_t fitFlags, uint8_t alpha,
                                  NColorOp op);

    static constexpr int32_t FitLeft = 1;
    static constexpr int32_t FitRight = 2;
    static constexpr int32_t FitWidth = 4;
    static constexpr int32_t FitTop = 8;
    static constexpr int32_t FitBottom = 16;
    static constexpr int32_t FitHeight = 32;

    // ---- Text ------------------------------------------------------------------------------

    // Draws a text into a rectangle with the text layout's flags (alignment
    // in bits 0 to 3, single line 0x10).
    virtual void AlignedTextOut(NFont& font, NRect rect, const NString& text, uint8_t flags, const NColor& colour,
                                NColorOp op);

    // ---- Lines and shapes -------------------------------------------------------------------

    virtual void MoveTo(NVector2DT<int> point);
    virtual void LineTo(NVector2DT<int> point, const NColor& colour, NColorOp op);
    virtual void MoveToF(NVector2DT<double> point);
    virtual void LineToF(NVector2DT<double> point, const NColor& colour, NColorOp op);
    // A one-pixel frame.
    virtual void Rectangle(NRect rect, const NColor& colour, NColorOp op);
    virtual void FillRectangle(NRect rect, const NColor& colour, NColorOp op);
    // Direction 1 runs from the first colour at the left to the second at
    // the right; any other from the top down.
    virtual void FillRectangleGradient(NRect rect, const NColor& first, const NColor& second, int32_t direction,
                                       NColorOp op);
    virtual void RoundRectangle(NRect rect, int32_t radius, const NColor& colour, NColorOp op);
    virtual void FillRoundRectangle(NRect rect, int32_t radius, const NColor& colour, NColorOp op);
    virtual void Circle(NVector2DT<int> centre, int32_t radius, const NColor& colour, NColorOp op);
    virtual void FillCircle(NVector2DT<int> centre, int32_t radius, const NColor& colour, NColorOp op);
    // An open line through the points.
    virtual void PolyLine(const NPointList& points, const NColor& colour, NColorOp op);
    virtual void FillPolygon(const NPointList& points, const NColor& colour, NColorOp op);

    // ---- Pixels -----------------------------------------------------------------------------

    virtual NColor GetPixel(NVector2DT<int> point);
    // Writes the colour's four bytes as they are, no operation.
    virtual void SetPixel(NVector2DT<int> point, const NColor& colour);

    // The drawer a sub-drawer forwards to (null in a drawer that draws itself).
    NDrawer* target;
    int32_t originX;
    int32_t originY;
    int32_t width;
    int32_t height;
    // Strength of the shadow under text (0: none); used by the bitmap drawer.
    uint8_t textShadowStrength = 0;

private:
    NDrawer& Target(const char* service) const;
};

// Draws a bitmap part by a layout mode: Stretch with StretchBlt, HPattern
// with StretchBltV, VPattern with StretchBltH, Pattern with PatBlt. Nothing
// for a bitmap without pixels; another mode throws "Invalid bitmap layout
// flags specified for processing.".
void DrawBitmapByLayout(NDrawer& drawer, NRect dest, const NBitmap& bitmap, NRect source, NBitmapFill mode,
                        uint8_t alpha, NColorOp op);

// Draws a bordered bitmap part at any size: corners unscaled, the top and
// bottom edges in edgeModeTB, the left and right edges in edgeModeLR, the
// centre in centreMode. border is the border's width (x) and height (y).
// Also known as DrawNinePatch.
void DrawBitmapWithBorders(NDrawer& drawer, NRect dest, const NBitmap& bitmap, NRect source, NVector2DT<int> border,
                           NBitmapFill centreMode, NBitmapFill edgeModeTB, NBitmapFill edgeModeLR, uint8_t alpha,
                           NColorOp op);

// A selection: the rectangle (either corner order) filled with the style
// colour of colourIndex at about a fifth of its alpha, and framed opaquely
// in the colour whose red, green and blue are the index's low three bytes.
void DrawSelectionRectangle(NDrawer& drawer, NRect rect, int32_t colourIndex);

// A drawer's clip rectangle saved before narrowing it; restored by
// RestoreSavedClipRect, which the holder calls on every exit path.
class NSavedClipRect {
public:
    explicit NSavedClipRect(NDrawer& drawer) : drawer(&drawer), rect(drawer.GetClipRect()) {}
    ~NSavedClipRect();
    NSavedClipRect(const NSavedClipRect&) = delete;
    NSavedClipRect& operator=(const NSavedClipRect&) = delete;

    NDrawer* drawer;
    NRect rect;
};

// Sets the saved rectangle as the drawer's clip rectangle again.
void RestoreSavedClipRect(NSavedClipRect& saved);
