#pragma once
// The thin wrappers through which the library talks to GDI: pens, brushes, regions, the DIB sections
// behind system bitmaps, and device contexts. Each wrapper holds a share of a handle record: copies of
// a wrapper share the record, and the handle is released once, when the last share goes.
//
// Handles are the system's opaque handles (HGDIOBJ, HDC, HWND), kept as void* so that no header needs
// the system's own. Failures throw NException (empty context) with the texts given below, passed through
// TranslateText; a failed drawing call has code NException::DrawingFailure (768), all else code 0.
// Rectangles are inclusive; GDI is handed right + 1 and bottom + 1. Colours go to GDI as
// red | green << 8 | blue << 16 (the alpha is dropped).

#include <cstdint>

#include "core/NObject.h"
#include "graphics/NColor.h"
#include "graphics/NRect.h"
#include "graphics/NVector2DT.h"

class NAlphaMask;
class NBitmap;

using NGDIHandle = void*;

// One per handle, shared by the wrappers that copy one another.
struct NGDIHandleRecord {
    NGDIHandle handle = nullptr;
    // A GDI object's: the object it displaced when selected into a device context.
    NGDIHandle secondHandle = nullptr;
    int32_t owned = 0;
    // Device contexts: 0 a memory device context (DeleteDC), 1 a window's (ReleaseDC to window).
    int32_t kind = 0;
    NGDIHandle window = nullptr;
    int32_t references = 1;
};

class NGDIPreObject : public NObject {
public:
    // No record: not initialised.
    NGDIPreObject() noexcept = default;
    // Shares other's record.
    NGDIPreObject(const NGDIPreObject& other) noexcept;
    NGDIPreObject& operator=(const NGDIPreObject& other) noexcept;
    // The most derived class releases (a base destructor cannot reach its release operation).
    ~NGDIPreObject() override = default;

    NGDIHandleRecord* Record() const noexcept { return record_; }
    // The handle, or null without a record.
    NGDIHandle Handle() const noexcept { return record_ != nullptr ? record_->handle : nullptr; }

    // Gives up this wrapper's share: at the last share an owned, non-null handle is released and the
    // record freed. The wrapper is not initialised afterwards.
    void Reset() noexcept;

protected:
    // Releases the handle of a record whose last share went.
    virtual void ReleaseHandle(NGDIHandleRecord& record) noexcept = 0;
    // Reset, then a new record of its own holding handle.
    void Adopt(NGDIHandle handle, bool owned);

    NGDIHandleRecord* record_ = nullptr;
};

// A pen, brush, region or bitmap; released with DeleteObject.
class NGDIObject : public NGDIPreObject {
public:
    NGDIObject() noexcept = default;
    NGDIObject(NGDIHandle handle, bool owned) { Adopt(handle, owned); }
    NGDIObject(const NGDIObject&) noexcept = default;
    NGDIObject& operator=(const NGDIObject&) noexcept = default;
    ~NGDIObject() override;

protected:
    void ReleaseHandle(NGDIHandleRecord& record) noexcept override;
};

class NWin32Pen : public NGDIObject {
public:
    // A pen of the style (Win32 pen styles, passed through), width and colour.
    // Throws "Could not create system pen.".
    NWin32Pen(int32_t width, const NColor& colour, int32_t style);
};

class NWin32Brush : public NGDIObject {
public:
    // The stock hollow brush (not owned). Throws "Could not create hollow brush.".
    NWin32Brush();
    // A solid brush. Throws "Could not create solid brush.".
    explicit NWin32Brush(const NColor& colour);
};

class NWin32Region : public NGDIObject {
public:
    // No region.
    NWin32Region() noexcept = default;
    // The rectangle, or the ellipse inscribed in it. Throws "Could not create rectangular region."
    // (for both shapes).
    NWin32Region(int32_t left, int32_t top, int32_t right, int32_t bottom, bool rectangular);

    // region becomes the area of the mask whose values are at least threshold, in mask coordinates.
    static void FromAlphaMask(const NAlphaMask& mask, NWin32Region& region, uint8_t threshold);
};

class NWin32DC;

// The DIB section behind a system bitmap, with the size GDI reports and the clip rectangle its device
// contexts get.
class NSysBitmap : public NGDIObject {
public:
    // Wraps a bitmap handle; reads its size (0 x 0 and clip 0, 0, -1, -1 when it cannot be read).
    NSysBitmap(NGDIHandle bitmap, bool owned);

    int32_t width = 0;
    int32_t height = 0;
    NRect clip;

    // dc becomes a memory device context with the bitmap selected; when the clip rectangle is not the
    // whole bitmap, a region of it is the clip region. Restore the bitmap (dc.RestoreObject) before dc
    // goes.
    void GetDC(NWin32DC& dc);
};

class NWin32DC : public NGDIPreObject {
public:
    NWin32DC() noexcept = default;
    // Wraps an existing device context (a memory one, kind 0).
    NWin32DC(NGDIHandle dc, bool owned) { Adopt(dc, owned); }
    NWin32DC(const NWin32DC&) noexcept = default;
    NWin32DC& operator=(const NWin32DC&) noexcept = default;
    ~NWin32DC() override;

    // A new owned memory device context compatible with the screen.
    // Throws "Could not create device context compatible with desktop.".
    void CreateMemoryDC();
    // The same, compatible with other's device context. Throws "Could not close a device context.".
    void CreateCompatibleMemoryDC(const NWin32DC& other);
    // The device context of window (null: the screen), owned, kind 1.
    // Throws "Could create device context for a window.".
    void AttachWindowDC(NGDIHandle window);

    // Selects object and keeps what it displaced in object's record. An object without a record or
    // handle throws "Not initialized GDI object specified to select." (code 0); a refused selection
    // "GDI operation error." (code 768).
    void SelectObject(NGDIObject& object);
    // Selects back what SelectObject displaced for object (nothing when nothing was).
    // No record: "Not initialized GDI object specified to select.".
    void RestoreObject(NGDIObject& object);
    // No record or handle: "Not initialized clipping region specified to select." (code 0).
    void SelectClipRegion(const NWin32Region& region);

    // The drawing calls; each throws "GDI operation error." (code 768) when GDI refuses it.
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void DrawFocusRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Corner ellipses of cornerWidth x cornerHeight.
    void RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth, int32_t cornerHeight);
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The closed outline through the points, filled with the brush.
    void Polygon(const NVector2DT<int>* points, int32_t count);
    // The open line through the points (the last point's own pixel is left out, as GDI draws lines).
    void PolyLine(const NVector2DT<int>* points, int32_t count);
    // Not inclusive: width and height as GDI takes them.
    void BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const NWin32DC& source, int32_t sourceX,
                int32_t sourceY, uint32_t rasterOperation);
    void StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, const NWin32DC& source, int32_t sourceX,
                    int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rasterOperation);
    // Lays the source rectangle over the destination, scaled, by constantAlpha and, with perPixelAlpha,
    // by the source's premultiplied alpha. A destination empty either way draws nothing.
    void AlphaBlend(const NRect& dest, const NWin32DC& source, const NRect& sourceRect, uint8_t constantAlpha,
                    bool perPixelAlpha);
    // Covers dest with copies of the source rectangle from its top-left corner, rows outer; tiles at the
    // right and bottom edges are cut, with the matching part of the source.
    void AlphaBlendTiled(const NRect& dest, const NWin32DC& source, const NRect& sourceRect, uint8_t constantAlpha,
                         bool perPixelAlpha);

protected:
    void ReleaseHandle(NGDIHandleRecord& record) noexcept override;
};

// A Win32 cursor made from a picture: pixels whose alpha is below alphaThreshold are transparent, the
// others opaque in their own colour. Destroyed with the wrapper.
class NWin32Cursor : public NObject {
public:
    // Throws "Could not create system cursor.".
    NWin32Cursor(const NBitmap& picture, int16_t hotSpotX, int16_t hotSpotY, uint8_t alphaThreshold);
    NWin32Cursor(const NWin32Cursor&) = delete;
    NWin32Cursor& operator=(const NWin32Cursor&) = delete;
    ~NWin32Cursor() override;

    NGDIHandle Handle() const noexcept { return cursor_; }

private:
    NGDIHandle cursor_ = nullptr;
};

// Draws four nested inverted dotted frames on the screen (x + i, y + i to x + width - i,
// y + height - i inclusive, i = 0 to 3): the same call again removes them. The flag is not used.
void DrawDragFrame(NGDIHandle window, int32_t x, int32_t y, int32_t width, int32_t height, int32_t flag);
