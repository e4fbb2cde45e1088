#include "audio/gui/NEqualizerBandGraph.h"

#include <algorithm>
#include <cmath>

#include "controls/graphs/NGraphEditor.h"
#include "core/NRounding.h"
#include "core/text/format/NFormatter.h"
#include "core/threads/NLock.h"
#include "core/threads/NSynchronizationObject.h"
#include "graphics/drawing/NDrawer.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"  // NSystemEvent
#include "hosts/module/NModule.h"
#include "gui/windows/NWindows.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr int32_t EqualizerBandGraphColorCount = 10;
constexpr uint8_t EqualizerBandGraphCentred = 1 | 8 | 16;  // centre, middle, single line

struct EqualizerBandGraphColors {
    NColor table[EqualizerBandGraphColorCount];
    EqualizerBandGraphColors() {
        static constexpr uint8_t hues[EqualizerBandGraphColorCount] = {0, 31, 63, 95, 127, 159, 191, 223, 0, 31};
        for (int32_t k = 0; k < EqualizerBandGraphColorCount; ++k) {
            table[k].FromHSV(hues[k], 100, k % 2 == 0 ? 120 : 60);
            table[k].alpha = 255;
        }
    }
};

// Built while the module loads, the colours before the pictures, and destroyed at exit in the reverse order.
const EqualizerBandGraphColors equalizerBandGraphColors;
NBitmap equalizerBandGraphImages[EqualizerBandCount];

}  // namespace

NBitmap* NEqualizerBandGraph::BandPointImages() noexcept { return equalizerBandGraphImages; }

namespace {
bool equalizerBandGraphImagesLoaded = false;
}  // namespace

void NEqualizerBandGraph::LoadBandPointImages(NGraphEditor& editor) {
    if (equalizerBandGraphImagesLoaded) return;
    equalizerBandGraphImagesLoaded = true;
    NModule* module = GetModule();
    if (module == nullptr) return;
    NBitmap* images = BandPointImages();
    LoadTGAFromResource(images[0], module->GetResource(NString("eqeqpoint")), false);
    for (int32_t i = 1; i < EqualizerBandCount; ++i) images[i].CopyFrom(images[i - 1]);
    NStyle* style = editor.topWindow != nullptr ? editor.topWindow->style : nullptr;
    if (style == nullptr && NWindows::Root() != nullptr) style = NWindows::Root()->DefaultStyle();
    NFont* font = style != nullptr ? style->GetFont(NStdFont::Bold, nullptr, 0) : nullptr;
    const NColor* colors = BandColors();
    for (int32_t i = 0; i < EqualizerBandCount; ++i) {
        // The picture is grey: it takes the band colour's hue and saturation and keeps its own lightness.
        // Colorize proper keeps each pixel's own saturation and would leave every point grey.
        images[i].Tint(colors[i]);
        if (font == nullptr) continue;
        NString number;
        NString::FromInteger(number, (i + 1) % 10, 10);
        const NVector2DT<int> size = images[i].Size();
        NDrawerToNBitmap drawer(images[i]);
        drawer.AlignedTextOut(*font, NRect{0, 0, size.x - 1, size.y - 1}, number, EqualizerBandGraphCentred,
                              NColor::FromRGBA(0, 0, 0, 150), NColorOp::Overlay);
    }
}

const NColor* NEqualizerBandGraph::BandColors() noexcept { return equalizerBandGraphColors.table; }

bool NEqualizerBandGraph::TypeHasQ(int32_t type) noexcept {
    return type != NAudioFilters::LowPass6 && type != NAudioFilters::HighPass6 && type != NAudioFilters::AllPass6;
}

bool NEqualizerBandGraph::TypeHasGain(int32_t type) noexcept {
    return type == NAudioFilters::Peak || type == NAudioFilters::LowShelf || type == NAudioFilters::HighShelf;
}

NEqualizerBandGraph::NEqualizerBandGraph(NEqualizerBase& owner) : equalizer(owner) {}

void NEqualizerBandGraph::GetRanges(double& minX, double& maxX, double& minY, double& maxY) {
    minX = minimumX;
    maxX = maximumX;
    minY = minimumY;
    maxY = maximumY;
}

void NEqualizerBandGraph::UpdateTransform(NGraphEditor& editor) {
    transform = ComputeGraphTransform(editor, minimumX, maximumX, minimumY, maximumY);
}

void NEqualizerBandGraph::PointPixel(const BandPoint& band, int32_t& x, int32_t& y) const {
    // Zoomed far in, a point lies far beyond the 32-bit range of pixels.
    x = NGraphEditor::TruncatedPixel(transform.x.ToPixel(band.x));
    y = NGraphEditor::TruncatedPixel(transform.y.ToPixel(band.y));
}

int32_t NEqualizerBandGraph::FindPoint(int32_t x, int32_t y) const {
    int32_t disabledHit = -1;
    for (int32_t i = 0; i < EqualizerBandCount; ++i) {
        const BandPoint& band = equalizer.bands[i];
        int32_t px, py;
        PointPixel(band, px, py);
        if (std::abs(px - x) > hitRadius || std::abs(py - y) > hitRadius) continue;
        if (band.enabled) return i;
        disabledHit = i;
    }
    return disabledHit;
}

int32_t NEqualizerBandGraph::FindWidthHandle(int32_t x, int32_t y, bool recordSide) {
    for (int32_t i = 0; i < EqualizerBandCount; ++i) {
        const BandPoint& band = equalizer.bands[i];
        if (!band.enabled || !TypeHasQ(band.type)) continue;
        int32_t px, py;
        PointPixel(band, px, py);
        if (std::abs(py - y) > hitRadius || std::abs(px - x) > hitRadius + 50) continue;
        if (recordSide) SetFlags(LeftHandle, x < px);
        return i;
    }
    return -1;
}

NString NEqualizerBandGraph::GetWidthText(const BandPoint& band) {
    return NString("Q\n") + NFormatter("{0;.2}").AddDouble(NEqualizerBase::QualityOf(band.q)).GetResult();
}

void NEqualizerBandGraph::Normalize() {
    for (BandPoint& band : equalizer.bands) {
        // The maximum first, then the minimum: with inverted limits the minimum wins (where std::clamp
        // would be undefined).
        band.x = std::max(std::min(std::isnan(band.x) ? minimumX : band.x, maximumX), minimumX);
        band.y = std::max(std::min(std::isnan(band.y) ? minimumY : band.y, maximumY), minimumY);
        band.q = std::clamp(std::isnan(band.q) ? 0.0 : band.q, 0.0, 1.0);
        band.type = std::clamp(band.type, 0, static_cast<int32_t>(NEqualizerBase::MaxBandType));
    }
}

void NEqualizerBandGraph::Fire(NEvent<NOnItemParams<int32_t>>& event, int32_t index) {
    NOnItemParams<int32_t> params;
    params.sender = this;
    params.item = index;
    event.CallNow(params);
}

void NEqualizerBandGraph::SetActive(int32_t index) {
    if (activeIndex != nullptr) *activeIndex = index;
}

bool NEqualizerBandGraph::Inside(const NGraphEditor& editor, int32_t x, int32_t y) const {
    const NRect& r = editor.clientRect;
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

int32_t NEqualizerBandGraph::OnEvent(NGraphEditor& editor, NSystemEvent& event) {
    // Presses, moves and releases change the bands and may open the band window: the editor's window is
    // held exclusively for the whole handling. A wheel step keeps the reading hold it came with.
    NSynchronizationObjectHolder hold(editor.GetWindowLock(), event.type == NSystemEvent::Wheel ? 0 : 1);
    const int32_t x = event.x - editor.windowX;
    const int32_t y = event.y - editor.windowY;
    const bool ctrl = (event.modifiers & NSystemEvent::Ctrl) != 0;
    const bool inside = Inside(editor, x, y);
    // The end of a drag or wheel step, called with the equalizer's lock held: the change is announced
    // before the lock is let go. A changed band is clamped before anyone hears of it, so that neither the
    // host nor the filter design ever sees a value outside the ranges.
    auto endStep = [&](int32_t index) {
        Normalize();
        Fire(PointChanged, index);
    };
    switch (event.type) {
    case NSystemEvent::LeftDown: {
        ClearFlags(DraggingPoint | DraggingWidth);
        if (!inside) return 0;
        lastMouseX = x;
        lastMouseY = y;
        dragIndex = FindPoint(x, y);
        if (dragIndex >= 0) {
            SetActive(dragIndex);
            SetFlags(DraggingPoint);
            return 1;
        }
        widthDragIndex = FindWidthHandle(x, y, true);
        if (widthDragIndex < 0) return 0;
        SetFlags(DraggingWidth);
        SetActive(widthDragIndex);
        return 1;
    }
    case NSystemEvent::MouseMove: {
        if (HasFlags(DraggingPoint) && dragIndex >= 0) {
            {
                NSynchronizerHolder hold(equalizer.lock, -1);
                BandPoint& band = equalizer.bands[dragIndex];
                const bool keepX = (event.modifiers & NSystemEvent::Shift) != 0;
                const bool keepY = (event.modifiers & NSystemEvent::Alt) != 0;
                double nx, ny;
                if (ctrl) {
                    nx = band.x + (x - lastMouseX) * 0.0005 * (maximumX - minimumX);
                    ny = band.y + (lastMouseY - y) * 0.0005 * (maximumY - minimumY);
                } else {
                    nx = transform.x.FromPixel(x);
                    ny = transform.y.FromPixel(y);
                }
                if (!keepX) band.x = nx;
                if (!keepY) band.y = ny;
                endStep(dragIndex);
            }
            editor.Invalidate();
            lastMouseX = x;
            lastMouseY = y;
            return 1;
        }
        if (HasFlags(DraggingWidth) && widthDragIndex >= 0) {
            double d = lastMouseX - x;
            if (HasFlags(LeftHandle)) d = -d;
            {
                NSynchronizerHolder hold(equalizer.lock, -1);
                BandPoint& band = equalizer.bands[widthDragIndex];
                band.q = std::clamp(band.q - d * (ctrl ? 0.0005 : 0.005), 0.0, 1.0);
                endStep(widthDragIndex);
            }
            editor.Invalidate();
            if (x != lastMouseX || y != lastMouseY) {
                // The pointer goes back to where the drag started, so the handle can be dragged without end.
                if (!editor.SetCursorPosition(lastMouseX, lastMouseY)) {
                    lastMouseX = x;
                    lastMouseY = y;
                }
            }
            return 1;
        }
        lastMouseX = x;
        lastMouseY = y;
        return 0;
    }
    case NSystemEvent::LeftUp: {
        int32_t used = 0;
        // The held index is cleared before PointChanged fires: the recompute it starts must no longer see
        // the released band as the one listened to, or with auto-listen on the equalizer would go on
        // playing that band alone after the release.
        if (activeIndex != nullptr && *activeIndex >= 0) {
            const int32_t held = *activeIndex;
            *activeIndex = -1;
            Fire(PointChanged, held);
            used = 1;
        }
        if (HasAnyFlag(DraggingPoint | DraggingWidth)) {
            editor.Invalidate();
            used = 1;
        }
        ClearFlags(DraggingPoint | DraggingWidth);
        return used;
    }
    case NSystemEvent::RightDown:
        rightPressIndex = -1;
        if (!inside) return 0;
        rightPressIndex = FindPoint(x, y);
        if (rightPressIndex < 0) rightPressIndex = FindWidthHandle(x, y, true);
        return rightPressIndex >= 0 ? 1 : 0;
    case NSystemEvent::RightUp: {
        if (!inside || rightPressIndex < 0) return 0;
        const int32_t pressed = rightPressIndex;
        rightPressIndex = -1;
        if (FindPoint(x, y) == pressed) {
            Fire(PointRightClicked, pressed);
        } else if (FindWidthHandle(x, y, true) == pressed) {
            equalizer.bands[pressed].q = NEqualizerBase::DefaultQ;
            Fire(PointChanged, pressed);
            editor.Invalidate();
        }
        return 1;
    }
    case NSystemEvent::LeftDoubleClick:
        if (!inside) return 0;
        return OnLeftDoubleClick(editor, x, y);
    case NSystemEvent::Wheel: {
        if (!inside) return 0;
        const int32_t hit = FindPoint(x, y);
        if (hit < 0 || !TypeHasQ(equalizer.bands[hit].type)) return 0;
        const int32_t steps = NSystemEvent::WheelDeltaToSteps(event.wheel);
        {
            NSynchronizerHolder hold(equalizer.lock, -1);
            BandPoint& band = equalizer.bands[hit];
            band.q = std::clamp(band.q + steps * (ctrl ? 0.0005 : 0.025), 0.0, 1.0);
            endStep(hit);
        }
        editor.Invalidate();
        return 1;
    }
    default: return 0;
    }
}

int32_t NEqualizerBandGraph::OnLeftDoubleClick(NGraphEditor& editor, int32_t x, int32_t y) {
    const int32_t hit = FindPoint(x, y);
    if (hit >= 0) {
        {
            NSynchronizerHolder hold(equalizer.lock, -1);
            equalizer.bands[hit].enabled = !equalizer.bands[hit].enabled;
        }
        Fire(PointChanged, hit);
        editor.Invalidate();
        return 1;
    }
    const int32_t handle = FindWidthHandle(x, y, false);
    if (handle >= 0) {
        equalizer.bands[handle].q = NEqualizerBase::DefaultQ;
        Fire(PointChanged, handle);
        editor.Invalidate();
        return 1;
    }
    const double vx = transform.x.FromPixel(x);
    const double vy = transform.y.FromPixel(y);
    int32_t nearest = -1;
    double best = 0.0;
    for (int32_t i = 0; i < EqualizerBandCount; ++i) {
        const BandPoint& band = equalizer.bands[i];
        if (band.enabled) continue;
        const double d = (band.x - vx) * (band.x - vx) + (band.y - vy) * (band.y - vy);
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    if (nearest < 0) return 0;
    // Written under the lock like every other whole-band change, and clamped: a pointer in the client
    // rectangle but outside the plot maps to values beyond the ranges, and the audio side copies the bands
    // under this lock, so it would otherwise design from a half-written or out-of-range band.
    {
        NSynchronizerHolder hold(equalizer.lock, -1);
        BandPoint revived;
        revived.x = vx;
        revived.y = vy;
        equalizer.bands[nearest] = revived;
        Normalize();
    }
    dragIndex = FindPoint(x, y);
    lastMouseX = x;
    lastMouseY = y;
    SetActive(dragIndex);
    SetFlags(DraggingPoint);
    Fire(PointChanged, nearest);
    editor.Invalidate();
    return 1;
}

int32_t NEqualizerBandGraph::GetCursorAt(NGraphEditor& editor, int32_t x, int32_t y) {
    (void)editor;
    if (HasFlags(DraggingPoint)) return static_cast<int32_t>(NStdCursor::Move);
    if (HasFlags(DraggingWidth)) return static_cast<int32_t>(NStdCursor::Hollow);
    if (FindPoint(x, y) >= 0) return static_cast<int32_t>(NStdCursor::Move);
    // The side is recorded only when a drag starts.
    const uint32_t keep = GetFlagWord();
    const int32_t handle = FindWidthHandle(x, y, false);
    SetFlagWord(keep);
    return handle >= 0 ? static_cast<int32_t>(NStdCursor::ArrowLR) : -1;
}

void NEqualizerBandGraph::Draw(NGraphEditor& editor, NDrawer& drawer) {
    // A band at an edge of the range would paint half its picture and its handles over the axis labels:
    // the editor's two graph clip rectangles, its frame (the plot grown by one pixel) and then its handle
    // area, bound them.
    NSavedClipRect savedClip(drawer);
    drawer.SetClipRect(savedClip.rect.Intersected(editor.frameRect));
    NColor base = GetItemColor(0, drawer);
    base.red = static_cast<uint8_t>(255 - base.red);
    base.green = static_cast<uint8_t>(255 - base.green);
    base.blue = static_cast<uint8_t>(255 - base.blue);
    const uint32_t p = std::min<uint32_t>(255u, (base.alpha * drawer.GetStateAlpha()) / 255u);
    const NColor* colors = BandColors();
    NSynchronizerHolder hold(equalizer.lock, -1);
    drawer.SetClipRect(drawer.GetClipRect().Intersected(editor.overlayRect));
    const NBitmap* images = BandPointImages();
    for (int32_t i = EqualizerBandCount - 1; i >= 0; --i) {
        const BandPoint& band = equalizer.bands[i];
        const NBitmap& image = images[i];
        const NVector2DT<int> imageSize = image.Size();
        const bool hasImage = imageSize.x > 0 && imageSize.y > 0;
        hitRadius = hasImage ? imageSize.x / 2 : 5;
        const uint32_t pBand = band.enabled ? p : (p * 51u) >> 8;
        const int32_t sx = NGraphEditor::RoundedPixel(transform.x.ToPixel(band.x));
        const int32_t sy = NGraphEditor::RoundedPixel(transform.y.ToPixel(band.y));
        const int32_t v = RoundHalfUpToInt32(band.q * 40.0 + hitRadius + 10);
        NColor colour = colors[i];
        if (colour.alpha == 0) colour = base;
        colour.alpha = static_cast<uint8_t>((((pBand * 221u) >> 8) * (colour.alpha + 1u)) >> 8);
        if (band.enabled && TypeHasQ(band.type)) {
            drawer.FillRectangle(NRect{sx - v + 1, sy - 1, sx - hitRadius, sy + 1}, colour, NColorOp::Alphablend);
            drawer.FillRectangle(NRect{sx + hitRadius, sy - 1, sx + v - 1, sy + 1}, colour, NColorOp::Alphablend);
            drawer.FillRectangle(NRect{sx - v - 1, sy - 3, sx - v + 1, sy + 3}, colour, NColorOp::Alphablend);
            drawer.FillRectangle(NRect{sx + v - 1, sy - 3, sx + v + 1, sy + 3}, colour, NColorOp::Alphablend);
        }
        if (hasImage) {
            const int32_t left = sx - imageSize.x / 2, top = sy - imageSize.y / 2;
            drawer.BitBlt(NRect{left, top, left + imageSize.x - 1, top + imageSize.y - 1}, image, NVector2DT<int>{0, 0},
                          static_cast<uint8_t>(pBand), NColorOp::Alphablend);
            continue;
        }
        drawer.FillCircle(NVector2DT<int>{sx, sy}, hitRadius, colour, NColorOp::Alphablend);
        NColor white = NColor::FromRGBA(255, 255, 255, static_cast<uint8_t>(pBand));
        NString number;
        NString::FromInteger(number, i + 1, 10);
        drawer.AlignedTextOut(drawer.GetFont(static_cast<int32_t>(NStdFont::Small)),
                              NRect{sx - hitRadius, sy - hitRadius, sx + hitRadius, sy + hitRadius}, number,
                              EqualizerBandGraphCentred, white, NColorOp::Alphablend);
    }
    if (HasFlags(DraggingPoint) && dragIndex >= 0) {
        const BandPoint& band = equalizer.bands[dragIndex];
        editor.pointText = pointTextFunction != nullptr ? pointTextFunction(*this, band)
                                                        : editor.GetPointText(NVector2DT<double>{band.x, band.y});
    } else if (HasFlags(DraggingWidth) && widthDragIndex >= 0) {
        editor.pointText = GetWidthText(equalizer.bands[widthDragIndex]);
    }
}

void NEqualizerBandGraph::AddHelpInfo(NXMLItem& help) {
    AddHelpParagraph(help,
                     "<control>Left mouse button</control> can be used to drag a <i>point</i> or <i>point width</i>. "
                     "Hold <control>Ctrl</control> for more accuracy. Hold <control>Shift</control> to keep X "
                     "coordinate and move just with Y. Hold <control>Alt</control> to keep Y coordinate and move just "
                     "with X.");
    AddHelpParagraph(help, "<control>Left mouse button double-click</control> enables or disables the point.");
    AddHelpParagraph(help,
                     "<control>Mouse wheel</control> modifies a <i>point width</i>. Hold <control>Ctrl</control> for "
                     "more accuracy.");
    AddHelpParagraph(help, "<control>Right mouse button</control> can be used to change filter type of a band.");
}

bool NEqualizerBandGraph::SaveState(NXMLItem& item) {
    NSynchronizerHolder hold(equalizer.lock, -1);
    for (BandPoint& band : equalizer.bands) band.Store({true, item.AddSubItem(NString("point"))});
    return true;
}

void NEqualizerBandGraph::LoadState(NXMLItem& item) {
    int32_t read = 0;
    {
        NSynchronizerHolder hold(equalizer.lock, -1);
        for (int32_t i = 0; i < item.SubItemCount() && read < EqualizerBandCount; ++i) {
            NXMLItem* sub = item.SubItem(i);
            if (sub->name.CompareNoCase(NString("point")) != 0) continue;
            BandPoint band;
            band.Store({false, sub});
            equalizer.bands[read++] = band;
        }
        Normalize();
    }
    // Every band read is announced, as an edit is: left unannounced, the equalizer would go on filtering
    // through the sections of the bands it had before while the graph shows the restored ones.
    for (int32_t i = 0; i < read; ++i) Fire(PointChanged, i);
}
