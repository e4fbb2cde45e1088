#include "gui/style/NRenderer_NBitmap.h"

#include <algorithm>

#include "graphics/bitmaps/NBitmap.h"
#include "gui/control/NControl.h"
#include "gui/style/NDrawerUsingStyle.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"

namespace {

constexpr NColor OpaqueBlack{0, 0, 0, 255};

// The common part; the empty rectangle when there is none.
NRect IntersectRects(const NRect& a, const NRect& b) noexcept {
    const NRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
    return r.IsEmpty() ? NRect{} : r;
}

NRect Offset(const NRect& r, int32_t dx, int32_t dy) noexcept {
    return NRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The nearest ancestor whose type is not "empty", or null.
NControl* PaintingAncestor(const NControl& control) noexcept {
    NControl* ancestor = control.parent;
    while (ancestor != nullptr && ancestor->controlType == NControlType::Empty) ancestor = ancestor->parent;
    return ancestor;
}

// Cached bitmaps are always of the 32-bit form.
void FillOpaqueBlack(NBitmap& bitmap, const NRect& area) {
    for (int32_t y = area.top; y <= area.bottom; ++y)
        std::fill_n(&bitmap.PixelAt(area.left, y), area.right - area.left + 1, OpaqueBlack);
}

// The strength of the shadow under the control's text.
uint8_t TextShadowOf(NControl& control, NStyle* style) {
    return style != nullptr && control.GetFlag(NControlFlag::TextShadow) ? style->GetTextShadowAlpha(&control) : 0;
}

// Puts the whole bitmap back as its clip rectangle when painting ends, whichever way it ends.
class ClipReset {
public:
    explicit ClipReset(NBitmap& bitmap) noexcept : bitmap_(bitmap) {}
    ~ClipReset() { bitmap_.ResetClipRect(); }
    ClipReset(const ClipReset&) = delete;
    ClipReset& operator=(const ClipReset&) = delete;

private:
    NBitmap& bitmap_;
};

}  // namespace

NRenderer_NBitmap::~NRenderer_NBitmap() = default;

void NRenderer_NBitmap::SetOwner(NStyle* style) { owner = style; }

bool NRenderer_NBitmap::InvalidateRect(NControl* control, const NRect& rect) {
    NRect& dirty = control->repaintRect;
    // An empty repaint area covers nothing, so that even an empty rectangle marks a clean control.
    if (!dirty.IsEmpty() && rect.left >= dirty.left && rect.top >= dirty.top && rect.right <= dirty.right &&
        rect.bottom <= dirty.bottom)
        return false;
    dirty = dirty.United(rect);
    control->repaintPending = 1;
    if (control->controlType != NControlType::Empty) return true;

    NControl* ancestor = PaintingAncestor(*control);
    if (ancestor == nullptr) return true;
    // Window positions differ by the child's offsets inside each parent (layout, client origin, overlay).
    NRect moved = Offset(rect, control->windowX - ancestor->windowX, control->windowY - ancestor->windowY);
    NRect visible = Offset(ancestor->clipRect, -ancestor->windowX, -ancestor->windowY);
    ancestor->repaintRect = ancestor->repaintRect.United(IntersectRects(moved, visible));
    ancestor->repaintPending = 1;
    return true;
}

NBitmap* NRenderer_NBitmap::CachedBitmap(const NControl& control) noexcept {
    return static_cast<NBitmap*>(static_cast<NObject*>(control.systemData.Get(BitmapKey)));
}

NBitmap* NRenderer_NBitmap::EnsureControlBitmap(NControl& control) {
    const int32_t width = control.ShownWidth();
    const int32_t height = control.ShownHeight();
    NBitmap* bitmap = CachedBitmap(control);
    if (bitmap != nullptr) {
        // The same size keeps the pixels.
        NDrawerToNBitmap::CreateBitmap(*bitmap, NVector2DT<int>{width, height});
        return bitmap;
    }
    bitmap = new NBitmap();
    if (!control.systemData.Attach(BitmapKey, bitmap, true)) return nullptr;  // the table deleted it
    NDrawerToNBitmap::CreateBitmap(*bitmap, NVector2DT<int>{width, height});
    if (!bitmap->IsEmpty()) FillOpaqueBlack(*bitmap, NRect{0, 0, width - 1, height - 1});
    return bitmap;
}

void NRenderer_NBitmap::PaintControl(NControl* control, const NRect& rect) {
    if (control->controlType == NControlType::Empty) return;
    NBitmap* bitmap = EnsureControlBitmap(*control);
    if (bitmap == nullptr || bitmap->IsEmpty()) return;
    const NRect area = IntersectRects(rect, NRect{0, 0, bitmap->Width() - 1, bitmap->Height() - 1});
    if (area.IsEmpty()) return;
    ClipReset reset(*bitmap);
    bitmap->SetClipRect(area);

    // What lies behind the control, so that it may paint only part of its area.
    if (control->parent != nullptr) {
        NControl* ancestor = PaintingAncestor(*control);
        NBitmap* behind = ancestor != nullptr ? CachedBitmap(*ancestor) : nullptr;
        if (behind != nullptr && !behind->IsEmpty()) {
            NRect target = area;
            bitmap->CopyRect(target, *behind,
                             NVector2DT<int>{area.left + control->windowX - ancestor->windowX,
                                             area.top + control->windowY - ancestor->windowY});
        }
    } else if (control->controlType != NControlType::Window && clearTopLevel != 0) {
        FillOpaqueBlack(*bitmap, area);
    }

    NStyle* style = control->GetStyle();
    NDrawerUsingStyle<NDrawerToNBitmap> drawer(bitmap, style, control, control->GetVisualState(),
                                               TextShadowOf(*control, style), useSystemDrawing != 0);
    drawer.SetClipRect(area);
    control->PaintBackground(drawer);
    if (!control->GetFlag(NControlFlag::Collapsed)) control->Paint(drawer);

    CopyToWindow(*control, *bitmap, area);
}

void NRenderer_NBitmap::CopyToWindow(NControl& control, NBitmap& bitmap, const NRect& area) {
    NWindowSystem* windowSystem = NControl::GetWindowSystem();
    if (windowSystem == nullptr) return;
    NDrawer* backBuffer = nullptr;
    windowSystem->GetBackBufferDrawer(control.topWindow, backBuffer);
    if (backBuffer == nullptr) return;
    backBuffer->BitBlt(Offset(area, control.windowX, control.windowY), bitmap, NVector2DT<int>{area.left, area.top},
                       255, NColorOp::Copy);
}

void NRenderer_NBitmap::PaintOverlay(NControl* control, const NRect& rect) {
    bool inOverlay = false;
    for (const NControl* c = control; c != nullptr && !inOverlay; c = c->parent)
        inOverlay = c->GetFlag(NControlFlag::Overlay);
    if (!inOverlay) return;
    NBitmap* bitmap = CachedBitmap(*control);
    if (bitmap == nullptr || bitmap->IsEmpty()) return;
    const NRect area = IntersectRects(rect, NRect{0, 0, bitmap->Width() - 1, bitmap->Height() - 1});
    if (!area.IsEmpty()) CopyToWindow(*control, *bitmap, area);
}

NDrawer* NRenderer_NBitmap::CreateDrawer(NControl* control) {
    NStyle* style = control->GetStyle();
    return new NDrawerUsingStyle<NDrawerToNBitmap>(nullptr, style, control, control->GetVisualState(),
                                                   TextShadowOf(*control, style), false);
}

void NRenderer_NBitmap::DestroyDrawer(NDrawer* drawer) { delete drawer; }

void NRenderer_NBitmap::UpdateBitmap(NBitmap& bitmap) {
    if (!bitmap.IsEmpty()) NDrawerToNBitmap::UpdateBitmap(bitmap);
}

void NRenderer_NBitmap::CreateBitmap(NBitmap& bitmap, int32_t width, int32_t height) {
    NDrawerToNBitmap::CreateBitmap(bitmap, NVector2DT<int>{width, height});
}

void NRenderer_NBitmap::ReleaseControl(NControl* control) { control->systemData.Release(BitmapKey); }
