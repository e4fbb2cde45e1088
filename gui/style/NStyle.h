#pragma once
// NStyle: the interface through which every control gets its look and geometry: fonts, colours, icons,
// cursors, metrics, borders and captions, default and minimal sizes, hit tests, background painting and
// the per-control state a style attaches to a control. Controls compute none of these themselves; they ask
// the style of their top-level window (the default style of the GUI root when the window has none),
// holding their window lock while they call. The order of the operations is fixed.
//
// Rectangles are inclusive; colours are blue, green, red, alpha.

#include <cstdint>

#include "core/text/NString.h"
#include "core/threads/NEvent.h"
#include "graphics/NColor.h"
#include "graphics/NRect.h"
#include "gui/style/NStyleTypes.h"

class NAlphaMask;
class NBitmap;
class NCaptionButton;
class NContentData;
class NControl;
class NCursor;
class NDrawer;
class NFont;
class NRenderer;
class NStream;
class NWindows;
struct NStyleConfigurationItem;
struct NStyleInfo;
struct NSystemEvent;

class NStyle : public NEventTarget {
public:
    NStyle() = default;
    // Deletes the renderer, then the NEventTarget part disconnects the style.
    ~NStyle() override;

    // Describes the style class.
    virtual void GetInfo(NStyleInfo& info) = 0;
    // Makes the resource library read from the stream the style's library.
    virtual void LoadResources(NStream& stream) = 0;
    virtual void SaveResources(NStream& stream) = 0;
    // The styles folder when set, else "NStyles" in the maker's folder of the common data folder (not
    // created).
    virtual NString GetStylesDirectory();
    // The explicit styles folder; empty (the default) leaves the choice to GetStylesDirectory.
    void SetStylesDirectory(const NString& folder) { stylesFolder_ = folder; }
    // Base: nothing.
    virtual void LoadConfiguration(NStyleConfigurationItem& item);
    virtual void SaveConfiguration(NStyleConfigurationItem& item);
    // Stores the GUI root (and, in the concrete styles, reads the definition).
    virtual void LoadDefinition(NWindows* root);
    // Runs the configuration window; true when something changed. Base: false.
    // Also known as EditConfiguration.
    virtual bool ShowConfiguration(NControl* owner);
    virtual NBitmap* GetStdIcon(NStdIcon icon, NControl* control, uint8_t state) = 0;
    virtual NBitmap* GetStdBitmap(NStdBitmap bitmap, NControl* control, uint8_t state) = 0;
    virtual NFont* GetFont(NStdFont font, NControl* control, uint8_t state) = 0;
    virtual NCursor* GetCursor(NStdCursor cursor) = 0;
    // The colour of a role for a control (may be null) in a state; written to colour and returned.
    virtual NColor& GetColor(NColor& colour, NStdColor role, NControl* control, uint8_t state) = 0;
    virtual int32_t GetMetric(NStyleMetric metric) = 0;
    // Base: 255.
    virtual uint8_t GetTextShadowAlpha(NControl* control);
    // Moves the rectangle's top below the control's caption.
    virtual void ApplyCaptionToRect(NControl* control, NRect& rect) = 0;
    // Adds or subtracts the control's two outer borders of one direction (ContentToOuter, OuterToContent).
    virtual int32_t AddBorders(NControl* control, bool vertical, int32_t size) = 0;
    virtual int32_t RemoveBorders(NControl* control, bool vertical, int32_t size) = 0;
    virtual void GetClientRects(NControl* control, NRect& frame, NRect& client) = 0;
    // Whether a point in control coordinates lies on the control.
    virtual bool HitTest(NControl* control, int32_t x, int32_t y) = 0;
    // Whether a point in control coordinates lies where the window may be dragged.
    virtual bool IsInCaption(NControl* control, int32_t x, int32_t y) = 0;
    // The least content size of the control's type (the style's GetMinimalContentSize).
    virtual void GetMinimalClientSize(NControl* control, int32_t& width, int32_t& height) = 0;
    virtual void GetDefaultSize(NControl* control, int32_t& width, int32_t& height) = 0;
    virtual void GetCollapsedSize(NControl* control, int32_t& width, int32_t& height) = 0;
    // What the style attached to a content item (a caption-button item carries the style's records in its
    // table), or null.
    virtual NObject* GetContentPicture(NControl* control, NCaptionButton* item, int32_t argument) = 0;
    // Base: the value unchanged.
    virtual int32_t ScaleX(int32_t value);
    virtual int32_t ScaleY(int32_t value);
    // The outer size for a content size (ContentSizeToOuter).
    virtual void AddFrame(NControl* control, int32_t contentWidth, int32_t contentHeight, int32_t& width,
                          int32_t& height, bool inner) = 0;
    // (Re)applies the style to a control.
    virtual void PrepareControl(NControl* control) = 0;
    // Lets the style consume an input event first: not 0 when consumed.
    virtual int32_t PreprocessEvent(NControl* control, NSystemEvent* event) = 0;
    // The renderer field (null until one is set).
    virtual NRenderer* GetRenderer();
    virtual void PaintBackground(NControl* control, NDrawer& drawer, int32_t argument) = 0;
    // Drops what the style attached to a control that is being deleted.
    virtual void ReleaseControl(NControl* control) = 0;
    // Lets the style give a top-level window a shape before it is shown: the style fills the empty mask
    // with the window's coverage, or leaves it empty for a rectangular window. Base: leaves it empty.
    // Also known as PrepareWindowShape.
    virtual void GetWindowShape(NControl* window, NAlphaMask& mask);
    // Moves a pressed button's content rectangle by the style's pressed offset (also known as
    // NStyle::AdjustContentRect).
    virtual void OffsetPressedContent(NControl* control, NRect& rect, int32_t argument) = 0;
    virtual double GetTrackerPosition(NControl* control, int32_t x) = 0;
    virtual NRect& GetTrackerValueRect(NRect& rect, NControl* control) = 0;
    virtual int32_t HandleScrollBarMouse(NControl* control, NSystemEvent* event, int32_t argument) = 0;
    virtual NStdCursor GetScrollBarCursor(NControl* control, int32_t x, int32_t y, int32_t argument) = 0;
    virtual void DrawItemCheckBox(NControl* control, NDrawer& drawer, NCheckBoxState state, const NRect& rect) = 0;
    virtual void DrawItemBackground(NControl* control, NDrawer& drawer, const NRect& rect, int32_t itemState,
                                    bool drawSelector) = 0;
    // The tree control's expand box, also known as DrawTreeExpandBox.
    virtual void DrawTreeExpander(NControl* control, NDrawer& drawer, const NRect& rect, int32_t crossX, int32_t crossY,
                                  bool expanded) = 0;
    virtual void DrawTreeLine(NControl* control, NDrawer& drawer, int32_t x0, int32_t y0, int32_t x1, int32_t y1) = 0;
    virtual void DrawTab(NControl* control, NDrawer& drawer, const NRect& rect, bool selected) = 0;
    virtual void DrawMenuBarItem(NControl* control, NDrawer& drawer, const NRect& rect, bool selected,
                                 bool enabled) = 0;
    virtual void DrawSplitter(NControl* control, NDrawer& drawer, const NRect& rect, int32_t orientation,
                              bool pressed) = 0;
    // The control that shows an item of a control (one of its caption buttons) in the window picture given,
    // or null; the documentation's picture export cuts that control out of the picture. Base: null.
    virtual NControl* GetItemControl(NControl* control, NCaptionButton* item, const NBitmap& picture);

    NWindows* GetRoot() const noexcept { return root_; }

protected:
    NRenderer* renderer_ = nullptr;  // owned
    NWindows* root_ = nullptr;
    NString stylesFolder_;
};
