#pragma once
// NDrawerToNBitmap: the software drawer. It draws into one NBitmap (not
// owned) whose pixels it addresses directly; pens and clip rectangle live in
// the bitmap, so all drawers of one bitmap share them.
//
// Each drawing method switches once on the operation and calls the raster
// kernel instance of that operation (values outside 1 to 16 draw nothing),
// or takes a short cut through the window system (NSystemDrawing) when one
// is installed and the bitmap has a system bitmap. No exception leaves a
// drawing method: an NException ends the call silently, any other is
// reported as "SYSTEM EXCEPTION! NDrawerToNBitmap::<method>".
//
// Every drawing method empties the bitmap's cache slots first
// (NBaseBitmap::ClearCacheSlots): what was derived from the pixels goes.
//
// The style queries (GetStyleBitmap to SetFlags) are the sub-drawer's: a
// plain bitmap drawer has no target and they throw.

#include <cstdint>

#include "graphics/drawing/NDrawer.h"

class NDrawerToNBitmap : public NDrawer {
public:
    // A drawer of bitmap; useSystemDrawing lets opaque shapes go to the
    // window system (every drawer the program makes passes false).
    explicit NDrawerToNBitmap(NBitmap& bitmap, bool useSystemDrawing = false) noexcept
        : bitmap(&bitmap), useSystemDrawing(useSystemDrawing ? 1 : 0) {}
    ~NDrawerToNBitmap() override;

    int32_t GetWidth() override;
    int32_t GetHeight() override;

    NRect GetClipRect() override;
    // Stores the rectangle clamped to the bitmap: left and top at least 0,
    // right and bottom at most width - 1 and height - 1; a reversed
    // rectangle stays as it is (empty).
    void SetClipRect(NRect rect) override;

    void PatBlt(NRect dest, const NBitmap& source, NRect sourceRect, uint8_t alpha, NColorOp op) override;
    // Copy copies the source pixels unchanged, alpha byte included, and
    // ignores alpha; every other operation blends by the alpha.
    void BitBlt(NRect dest, const NBitmap& source, NVector2DT<int> sourcePosition, uint8_t alpha, NColorOp op) override;
    void AlphaMask(NRect dest, const NAlphaMask& mask, NVector2DT<int> sourcePosition, const NColor& colour,
                   NColorOp op) override;
    void StretchBlt(NRect dest, const NBitmap& source, NRect sourceRect, uint8_t alpha, NColorOp op) override;
    void StretchBltH(NRect dest, const NBitmap& source, NRect sourceRect, uint8_t alpha, NColorOp op) override;
    void StretchBltV(NRect dest, const NBitmap& source, NRect sourceRect, uint8_t alpha, NColorOp op) override;

    // The text with a shadow of textShadowStrength (see AlignedTextOutToBitmap).
    void AlignedTextOut(NFont& font, NRect rect, const NString& text, uint8_t flags, const NColor& colour,
                        NColorOp op) override;

    void MoveTo(NVector2DT<int> point) override;
    void LineTo(NVector2DT<int> point, const NColor& colour, NColorOp op) override;
    void MoveToF(NVector2DT<double> point) override;
    void LineToF(NVector2DT<double> point, const NColor& colour, NColorOp op) override;
    void Rectangle(NRect rect, const NColor& colour, NColorOp op) override;
    // Copy, and Alphablend of an opaque colour, write the colour's four
    // bytes unchanged; the other operations go through the fill kernel.
    void FillRectangle(NRect rect, const NColor& colour, NColorOp op) override;
    void FillRectangleGradient(NRect rect, const NColor& first, const NColor& second, int32_t direction,
                               NColorOp op) override;
    void RoundRectangle(NRect rect, int32_t radius, const NColor& colour, NColorOp op) override;
    void FillRoundRectangle(NRect rect, int32_t radius, const NColor& colour, NColorOp op) override;
    void Circle(NVector2DT<int> centre, int32_t radius, const NColor& colour, NColorOp op) override;
    void FillCircle(NVector2DT<int> centre, int32_t radius, const NColor& colour, NColorOp op) override;
    void PolyLine(const NPointList& points, const NColor& colour, NColorOp op) override;
    void FillPolygon(const NPointList& points, const NColor& colour, NColorOp op) override;

    // The pixel when it lies inside the clip rectangle, else opaque black.
    NColor GetPixel(NVector2DT<int> point) override;
    void SetPixel(NVector2DT<int> point, const NColor& colour) override;

    // Gives the bitmap a new size as a system bitmap.
    static void CreateBitmap(NBitmap& bitmap, NVector2DT<int> size);
    // False for a bitmap without pixels; otherwise makes its premultiplied
    // system copy when it has none (false when that fails).
    static bool PrepareBitmap(NBitmap& bitmap) noexcept;
    // Drops the premultiplied system copy, and the objects cached on the bitmap, after the pixels changed.
    static void UpdateBitmap(NBitmap& bitmap) noexcept;

    NBitmap* bitmap;
    uint8_t useSystemDrawing;
};

// Fills rect with a linear gradient from first to second, one column at a
// time from the left (direction 1) or one row at a time from the top (any
// other direction), each through the drawer's FillRectangle with op. Line i
// of n = max(1, extent - 1) has t = i * 255 / n and each byte
// (second * t + first * (255 - t)) >> 8. Nothing for an empty rectangle.
void FillRectangleGradientBody(NDrawer& drawer, NRect rect, const NColor& first, const NColor& second,
                               int32_t direction, NColorOp op);
