#pragma once
// NRenderer: makes the drawers a style's controls paint with and keeps each control's paint bitmap in the
// control's per-system data table. Owned by its style. The order of the operations is fixed.

#include "core/NObject.h"
#include "graphics/NRect.h"

class NBitmap;
class NControl;
class NDrawer;
class NStyle;

class NRenderer : public NObject {
public:
    NRenderer() = default;
    NRenderer(const NRenderer&) = delete;
    NRenderer& operator=(const NRenderer&) = delete;
    ~NRenderer() override = default;

    virtual void SetOwner(NStyle* style) = 0;
    virtual void Reserved() {}
    // Adds rect (control coordinates) to the control's repaint area; false when it was covered already.
    virtual bool InvalidateRect(NControl* control, const NRect& rect) = 0;
    virtual void PaintControl(NControl* control, const NRect& rect) = 0;
    virtual NDrawer* CreateDrawer(NControl* control) = 0;
    virtual void DestroyDrawer(NDrawer* drawer) = 0;
    // The bitmap's pixels changed.
    virtual void UpdateBitmap(NBitmap& bitmap) = 0;
    virtual void CreateBitmap(NBitmap& bitmap, int32_t width, int32_t height) = 0;
    // Frees what the renderer keeps for a control.
    virtual void ReleaseControl(NControl* control) = 0;
    virtual void ReleaseControlState(NControl* control) { ReleaseControl(control); }
    // The overlay pass, once the whole tree has painted: paints the control's overlay over rect (control
    // coordinates). Base: nothing.
    virtual void PaintOverlay(NControl*, const NRect&) {}
};
