#pragma once
// NRenderer_NBitmap: paints a control tree into bitmaps. Every control whose type is not "empty" keeps a
// cached bitmap of its own size in its per-system data table (key "NBCP", owned), in which it paints its
// background and content over a copy of what lies behind it; the painted area is then copied into the
// window's back buffer. A control of type "empty" has no background of its own: it is painted as part of
// its nearest ancestor that is not "empty", into which its invalidated rectangles are merged.
//
// The renderer runs on the GUI thread inside the window's paint handling, under the window lock the control
// base takes, and keeps no lock of its own.

#include <cstdint>

#include "core/containers/NSystemDataTable.h"
#include "gui/style/NRenderer.h"

class NBitmap;

class NRenderer_NBitmap : public NRenderer {
public:
    // The key of the cached bitmap in a control's per-system data table.
    static constexpr int32_t BitmapKey = NSystemDataKey('N', 'B', 'C', 'P');

    // useSystemDrawing goes into every drawer made for painting; with clearTopLevel a top-level control
    // that is not of type "window" has its paint area cleared to opaque black before it paints.
    NRenderer_NBitmap(bool useSystemDrawing, bool clearTopLevel) noexcept
        : useSystemDrawing(useSystemDrawing ? 1 : 0), clearTopLevel(clearTopLevel ? 1 : 0) {}
    ~NRenderer_NBitmap() override;

    void SetOwner(NStyle* style) override;
    // Adds rect (control coordinates) to the control's repaint area and marks the control for repainting;
    // false when a non-empty repaint area already covered it. A control of type "empty" also merges rect,
    // moved into the coordinates of its nearest ancestor that is not "empty" and clipped to that ancestor's
    // visible part, into the ancestor's repaint area.
    bool InvalidateRect(NControl* control, const NRect& rect) override;
    // Paints rect (control coordinates) of the control into its cached bitmap and copies it into the
    // window's back buffer; nothing for a control of type "empty".
    void PaintControl(NControl* control, const NRect& rect) override;
    // A drawer bound to the control's style and state, without a bitmap, for measuring and style queries;
    // returned with DestroyDrawer.
    NDrawer* CreateDrawer(NControl* control) override;
    void DestroyDrawer(NDrawer* drawer) override;
    void UpdateBitmap(NBitmap& bitmap) override;
    void CreateBitmap(NBitmap& bitmap, int32_t width, int32_t height) override;
    // Frees the control's cached bitmap; nothing when it has none.
    void ReleaseControl(NControl* control) override;
    // Puts rect of the cached bitmap of an overlay control (or of a control inside one) back into the
    // window's back buffer, so that overlay controls stay above the sub-controls painted after them;
    // nothing for other controls and for controls without a cached bitmap.
    void PaintOverlay(NControl* control, const NRect& rect) override;

    // The control's cached bitmap, or null.
    static NBitmap* CachedBitmap(const NControl& control) noexcept;

    NStyle* owner = nullptr;
    uint8_t useSystemDrawing;
    uint8_t clearTopLevel;

private:
    // The control's cached bitmap at the control's shown size, made (opaque black) when missing; null when
    // the control's table has no free slot.
    NBitmap* EnsureControlBitmap(NControl& control);
    // Copies area (control coordinates) of the bitmap into the window's back buffer.
    static void CopyToWindow(NControl& control, NBitmap& bitmap, const NRect& area);
};
