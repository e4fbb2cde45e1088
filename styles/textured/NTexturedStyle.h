#pragma once
// NTexturedStyle: the style that paints every part of every control from pictures, the default style of
// the GUI root. On top of the vector style's tables it holds, for every control kind, elements: records
// that describe one visual part (a window frame, a button face, a tracker's selector) in the seven visual
// states. It chooses a look for a control's state, draws looks and elements, reads them from the style
// definition, sizes borders, captions and client rectangles from them and paints every control kind.
//
// A look is a list of pictures for different minimal sizes, drawn as nine-part images, plus an optional
// flat, two-part gradient or rounded rectangle with a fill and a border colour. Drawing allocates
// nothing: every picture is drawn straight from the bitmaps the element holds.
//
// The element tables are held in one record (Tables) that a definition load fills from scratch and puts
// in place only when the whole load succeeded, so a damaged definition never leaves a half-read style.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/text/NString.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/NColor.h"
#include "graphics/drawing/NDrawer.h"
#include "graphics/NRect.h"
#include "graphics/NVector2DT.h"
#include "gui/content/NContentData.h"
#include "gui/style/NStyleTypes.h"
#include "styles/NBaseStyle.h"

class NCaptionBarButtons;
class NControl;
class NXMLItem;
struct NStyleImageSource;

// The description of a style class.
struct NStyleInfo {
    int32_t first = 0;
    int32_t second = 0;
    NString className;
    NString description;
    NString author;
};

class NTexturedStyle : public NBaseStyle {
public:
    // The header fields of one picture of a look: what a definition's settings carry from item to item.
    struct BitmapEntryFields {
        // The picture is used only for rectangles at least this wide and high ("minw", "minh").
        int32_t minWidth = 0;
        int32_t minHeight = 0;
        // Edge columns left and right, and edge rows top and bottom, drawn unscaled ("hcorner", "vcorner").
        int32_t hCorner = 0;
        int32_t vCorner = 0;
        NBitmapFill hFill = NBitmapFill::Stretch;  // top and bottom edges ("hfill")
        NBitmapFill vFill = NBitmapFill::Stretch;  // left and right edges ("vfill")
        NBitmapFill fill = NBitmapFill::Stretch;   // centre ("fill")
        // Amount (0: none) by which main colour i tints the picture ("changecolortomain0" to "...3").
        uint8_t changeColorToMain[4] = {};
        // Tint with the main colour's saturation as well as its hue ("colorizewithsaturation").
        uint8_t colorizeWithSaturation = 0;
    };
    struct BitmapEntry : BitmapEntryFields {
        NBitmap bitmap;
    };

    // One visual state of an element, without its pictures.
    struct LookFields {
        int32_t width = 0;
        int32_t height = 0;
        // Natural size from the pictures' minimal sizes rather than the last picture's size.
        uint8_t minimalSizeByCorners = 0;
        // Radius of the rounded rectangle; 0 or less draws a square one.
        int32_t cornerSize = 0;
        NColorOp op = NColorOp::Alphablend;
        uint8_t alpha = 255;
        NColor color;           // fill of the rectangle; alpha 0 is not drawn
        NColor rectangleColor;  // border of the rectangle; alpha 0 is not drawn
        // Inset of the rectangle from the drawing rectangle, each side.
        int32_t rectangleBorderX = 0;
        int32_t rectangleBorderY = 0;
        // Brightness step of the two-part gradient fill; 0 fills flat.
        int32_t gradient = 16;
        int32_t defined = 0;
    };
    // The pictures of a look, owned, in definition order.
    struct PictureList : std::vector<std::unique_ptr<BitmapEntry>> {
        // Makes target a deep copy of source: target's pictures are deleted first, then each source
        // picture is appended as a new entry with the same header fields and a copy of its bitmap.
        // Target keeps room for exactly the count when it is 2 or less, else for the next power of two.
        // Assigning a list to itself changes nothing. Returns target.
        static PictureList& Assign(PictureList& target, const PictureList& source);
    };
    struct Look : LookFields {
        PictureList pictures;
    };

    // The visual states of an element, in the order of its looks and state alphas.
    enum LookIndex : int32_t {
        Normal = 0,
        Focused = 1,
        Highlighted = 2,
        FocusedHighlighted = 3,
        Clicked = 4,
        ClickedHighlighted = 5,
        Disabled = 6,
    };
    static constexpr int32_t LookCount = 7;

    struct Element {
        Look looks[LookCount];
        // Extra opacity per visual state.
        uint8_t stateAlphas[LookCount] = {255, 255, 255, 255, 255, 255, 255};
        int32_t borderX = 0;
        int32_t borderY = 0;
        int32_t contentOffsetX = 0;
        int32_t contentOffsetY = 0;
        // The content the element carries (none unless its owner gives it one), shared with every taker.
        NSharedContent content;
    };

    // What a definition's element reader hands down while it reads the looks of an element: the values
    // each look and picture entry inherits.
    struct Settings {
        BitmapEntryFields entry;
        LookFields look;
    };

    // ---- Choosing and drawing -------------------------------------------------------------------

    // The look for a visual state (NVisualState bits) and, in alpha, the state alpha. The look is the
    // first present one (defined flag set) of: disabled when not enabled (else normal); clicked
    // highlighted, clicked; focused highlighted, focused; highlighted; normal. The alpha follows the
    // state alone, so a clicked control without clicked looks is drawn with the clicked alpha.
    static const Look& SelectLook(const Element& element, uint8_t state, uint8_t& alpha) noexcept;

    // Draws the look into rect with state alpha s: the first picture whose minimal size fits rect as a
    // nine-part image at alpha ((look alpha + 1) * s) >> 8; then rect is inset by the rectangle
    // borders (the caller sees the change) and the rectangle is drawn: rounded when the corner size is
    // above 0, else filled flat (gradient 0) or in two gradient halves towards a colour gradient steps
    // darker (or lighter, for dark colours), and framed. Colours are drawn at ((alpha + 1) * s) >> 8
    // and skipped when that is 0.
    static void DrawLook(const Look& look, NDrawer& drawer, NRect& rect, uint8_t s);
    // As DrawLook, but the picture is drawn whole with DrawBitmapFitted, rect is not inset and the
    // square fill is always flat.
    static void DrawLookFitted(const Look& look, NDrawer& drawer, NRect rect, int32_t fit, uint8_t s);
    // The second colour of the two-part gradient from colour with step gradient (its low 8 bits).
    static NColor GradientColor(const NColor& colour, int32_t gradient) noexcept;

    // The selected look drawn into (a copy of) rect with its state alpha.
    static void DrawElement(const Element& element, NDrawer& drawer, NRect rect, uint8_t state);
    // The selected look drawn at its own height from rect's top, clipped to rect; the drawer's clip
    // rectangle is restored afterwards, also when drawing throws.
    static void DrawElementClipped(const Element& element, NDrawer& drawer, NRect rect, uint8_t state);
    static void DrawElementFitted(const Element& element, NDrawer& drawer, NRect rect, int32_t fit, uint8_t state);

    // The size an element asks for, from its normal look: its width and height without pictures; the
    // last picture's size; or, with minimalSizeByCorners, the largest minimal width and height.
    static NVector2DT<int> NaturalSize(const Element& element) noexcept;
    // Makes target a deep copy of source (pictures and their bitmaps copied; target's old ones deleted);
    // the content is shared, as contents are.
    static void CopyElement(Element& target, const Element& source);
    // A new reference to the element's content (its count one higher); empty when it has none.
    static NSharedContent GetStyleElementContent(const Element& element) noexcept { return element.content; }

    // ---- Reading ----------------------------------------------------------------------------------

    // Reads the look keys of item into look, each defaulting to prototype's value ("Gradient" to 16):
    // "width", "height", "minimalsizebycorners", "cornersize", "op", "alpha", "color",
    // "rectanglecolor", "rectangleborderx", "rectanglebordery", "Gradient". An unknown "op" name throws.
    static void ReadLook(LookFields& look, const NXMLItem& item, const LookFields& prototype);
    // Reads the picture-entry keys of item into entry, each defaulting to prototype's value (entry may be
    // its own prototype): "minw", "minh", "hcorner", "vcorner", "vfill", "hfill", "fill",
    // "changecolortomain0" to "changecolortomain3", "colorizewithsaturation". An unknown fill name
    // throws.
    static void ReadBitmapEntry(BitmapEntryFields& entry, const NXMLItem& item, const BitmapEntryFields& prototype);

    // Reads one look from a state item: its keys over settings.look, the item's picture-entry keys into
    // settings.entry, then one picture entry per "image" sub-item (the old ones deleted first); the
    // first picture's size becomes the look's size, the look is marked defined, and its colours are
    // tinted with the main colours by settings.entry's amounts.
    static void LoadLook(Look& look, const NXMLItem& item, const NStyleImageSource& style, Settings& settings);
    // Reads one picture entry from an "image" item: its keys over settings.entry, the corner clamp
    // (minimal sizes above twice the corners), the picture named by the required "id", then the image
    // operations in their fixed order: contrast and brightness ("changecontrast", "changebrightness"),
    // saturation ("changesaturation", "multiplysaturation"), and the tints by main colours 0 to 3.
    static void LoadImageEntry(BitmapEntry& entry, const NXMLItem& item, const NStyleImageSource& style,
                               Settings settings);

    // ---- The per-kind element sets ------------------------------------------------------------------

    // An element with the settings of a caption bar.
    struct CaptionElement : Element {
        NColor captionTextColor{255, 255, 255, 255};
        NColorOp captionTextOp = NColorOp::Alphablend;
        NStdFont captionFont = NStdFont::Normal;
        int32_t captionHeight = 0;
        int32_t topBorder = 0;
        // Rows of the caption band that the caption picture covers.
        int32_t captionImageHeight = 0;
        // Insets of the caption panel (the bar's buttons) in the caption band.
        int32_t contentTopBorder = 0;
        int32_t contentBottomBorder = 0;
        int32_t contentLeftBorder = 0;
        int32_t contentRightBorder = 0;
        int32_t captionTextOffset = 0;
        // The caption band is drawn first and the frame only below it.
        int32_t backgroundUnderCaption = 0;
        int32_t centerText = 1;
    };
    // A frame and its small, normal and large caption (caption types 1 to 3).
    struct WindowElements {
        Element frame;
        CaptionElement captions[3];
    };
    struct ButtonElement {
        Element element;
        // Shift of a pressed button's content.
        int32_t contentMoveX = 0;
        int32_t contentMoveY = 0;
    };
    // A check box frame and its marks for the states off, on and grayed.
    struct CheckElements {
        Element image;
        Element on;
        Element off;
        Element grayed;
    };
    struct TrackerElements {
        Element image;
        Element selector;
        Element valueButton;
        // The image covers the whole scale and the selector lies on top.
        int32_t selectorOverlay = 0;
        // Margin at both ends of the scale.
        int32_t borderSize = 0;
        int32_t valueButtonEnabled = 0;
    };
    struct DialElements {
        Element image;
        Element selector;
        Element valueButton;
        double baseAngle = 0.0;  // radians from straight down at the ends of the range
        double selectorRatio = 0.0;
    };
    struct ScrollBarElements {
        Element image;
        Element locator;
        int32_t arrowSize = 0;
        int32_t minimalLocatorLength = 0;
    };
    struct ItemElements {
        Element image;
        Element item;
        Element selectedItem;
    };
    // The check boxes drawn inside list and tree items.
    struct ItemCheckBoxPictures {
        NBitmap on;
        NBitmap off;
        NBitmap grayed;
        uint8_t alpha = 255;
    };
    struct SelectionElements {
        Element selector;
        Element selectedItem;
    };
    struct TreeSettings {
        NColor lineColor;
        NColor fillColor;
        int32_t parentCrossOffset = 0;
    };
    struct SplitterElements {
        Element vImage;
        Element hImage;
    };
    // Borders and client offset of one control kind, copied from the element that paints it.
    struct KindFrame {
        int32_t borderX = 0;
        int32_t borderY = 0;
        int32_t contentOffsetX = 0;
        int32_t contentOffsetY = 0;
    };

    // Everything a textured definition fills, in declaration order.
    struct Tables {
        WindowElements window;
        WindowElements panel;
        WindowElements control;  // also list boxes and tree controls
        WindowElements menu;
        WindowElements edit;  // also switchers
        ButtonElement button;
        ButtonElement captionButton;
        CheckElements checkBox;
        CheckElements radioButton;
        TrackerElements tracker;
        TrackerElements progressBar;
        DialElements rotator;
        DialElements knob;
        ScrollBarElements hScrollBar;
        ScrollBarElements vScrollBar;
        ItemElements tabSet;
        ItemElements menuBar;
        ItemCheckBoxPictures itemCheckBox;
        SelectionElements listItems;
        SelectionElements menuItems;
        TreeSettings tree;
        SplitterElements splitter;
        KindFrame kindFrames[NControlTypeCount];

        // The window elements that serve a control kind (window, panel, control, list box, tree control,
        // edit, switcher, menu), or null.
        const WindowElements* WindowElementsOf(NControlType type) const noexcept;
    };

    // ---- Per-control caption state -------------------------------------------------------------------

    // The caption bar of a captioned control: an unframed overlay panel "CaptionPanel" over the caption
    // band, holding the bar's buttons. Owned by the control's data table; the panel is a child of the
    // control that only the style deletes (ReleaseControl), never this record.
    class ControlCaptionInstance : public NObject {
    public:
        // Makes the panel in control: unframed, not owned by the parent's child deletion, an overlay that
        // leaves mouse presses to the window, without state saving; a double click on it collapses a
        // collapsable control or maximizes and restores a window.
        ControlCaptionInstance(NControl* control, NStyle* style);
        ~ControlCaptionInstance() override = default;

        NControl* panel;
        // Indexed by CaptionSlot; null until first needed.
        NControl* buttons[5] = {};
        // The buttons placed by the last update.
        int32_t placedCount = 0;
    };
    // The standard buttons' places in a caption instance.
    enum CaptionSlot : int32_t { CloseSlot = 0, MinimizeSlot, MaximizeSlot, HelpSlot, CollapseSlot };
    // What the style keeps for a caption-button item: the button made for it, deleted with the tag.
    class SpecialCaptionButtonTag : public NObject {
    public:
        ~SpecialCaptionButtonTag() override;
        NControl* button = nullptr;
    };

    // ---- The style ----------------------------------------------------------------------------------

    // The key of a control's caption state in its per-system data table ("CCDE"), and of the style's
    // record in a caption-button item's table ("CSBC").
    static constexpr int32_t CaptionInstanceKey = 0x45444343;
    static constexpr int32_t SpecialCaptionButtonKey = 0x43425343;
    // The key under which a button of the bar refers to its caption-button item ("CCBI"; not owned).
    static constexpr int32_t CaptionButtonItemKey = 0x49424343;

    // The maker of caption-bar buttons the controls layer installs (not owned; null: bars hold no
    // buttons). Set it before windows are prepared and keep it while any bar exists.
    static void SetCaptionBarButtons(NCaptionBarButtons* maker) noexcept;
    static NCaptionBarButtons* GetCaptionBarButtons() noexcept;
    // What a click of the "Help" caption button with Ctrl, Alt and Shift held calls: the documentation
    // generator of the help layer, asking for a place (ask, a left click) or writing at once (a right
    // click). Null: nothing happens.
    static void (*documentationGenerator)(NControl* control, bool ask);

    // Empty elements, no pictures; the style name empty and the default style name "Default". The
    // contents arrive with LoadDefinition.
    NTexturedStyle();
    ~NTexturedStyle() override;

    void GetInfo(NStyleInfo& info) override;
    // The explicit styles folder, else "NTexturedStyles" in the user's maker folder when that exists, else
    // in the common one.
    NString GetStylesDirectory() override;
    // Reads the style file the item's "Style" names in the styles folder (falling back to the default
    // style, then to the first style file), then takes the item's main colours and size factors; the
    // style name changes only once the file has been read. The definition is not read here.
    void LoadConfiguration(NStyleConfigurationItem& item) override;
    // The vector style's configuration, then "Style" set to the style name.
    void SaveConfiguration(NStyleConfigurationItem& item) override;
    // Runs the textured style's configuration window through the installed window maker; false without one.
    bool ShowConfiguration(NControl* owner) override;
    // Both rectangles are moved by the kind's content offset. A tracker showing its value box answers
    // that box; a rotator its whole area; everything else the vector style's rectangles with the kind's
    // borders.
    void GetClientRects(NControl* control, NRect& frame, NRect& client) override;
    // Width 0; the caption element's caption height plus the kind's border y, or twice the border y.
    void GetCollapsedSize(NControl* control, int32_t& width, int32_t& height) override;
    // The picture of a content decorated by the style; none: contents carry no style tags.
    // The object the style's record of a caption-button item holds (the bar's button made for it), or null.
    NObject* GetContentPicture(NControl* control, NCaptionButton* item, int32_t argument) override;
    // The button the control's caption bar shows for the item, while it is visible; else null.
    NControl* GetItemControl(NControl* control, NCaptionButton* item, const NBitmap& picture) override;
    // The inverted-colours state as the vector style sets it, then the caption bar: made the first time
    // the control has a caption element, then placed over the caption band (hidden without a caption).
    void PrepareControl(NControl* control) override;
    // Places the caption panel of a control's bar over its caption band, fills it from the right and shows
    // it; hides it for a control without caption, or whose kind and caption type have no caption element.
    // The standard buttons, each when it applies: "Close" (caption flag bit 0, top-level), "Maximize" (bit
    // 1, top-level, not collapsed, unshaped, resizable both ways; a toggle showing the maximized state),
    // "Minimize" (bit 2, top-level, no modal window blocking it), "Collapse" (collapsable), "Help" (bit 3,
    // not using the parent's help; acts only with Ctrl, Alt and Shift held). Then one button per
    // caption-button item, the last item first, named "Button{i}" after the item's index, with the item's
    // face, size, help, visibility, enabled state and toggle settings, its state bound to the item's; an
    // item asking for a gap is 8 pixels apart from the button placed before it, unless it is the first.
    // A click of an item's button stores the switched state in the item and calls its click handlers.
    void UpdateCaptionButtons(ControlCaptionInstance& instance, NControl& control);
    // Paints the control's background and kind-specific parts from the elements of its kind.
    void PaintBackground(NControl* control, NDrawer& drawer, int32_t argument) override;
    // Drops a control's caption state: the caption-button items' tags (with the buttons made for them),
    // then the caption panel with what it holds, then the instance; nothing without one.
    void ReleaseControl(NControl* control) override;
    // A pressed button or caption button has its content moved by the element's content move.
    void OffsetPressedContent(NControl* control, NRect& rect, int32_t argument) override;
    // (x - m) / (u - 2m) for border size m over the usable width u (the width less the value box and one
    // pixel while the box shows); 0 when u - 2m is 0.
    double GetTrackerPosition(NControl* control, int32_t x) override;
    // (max(w - c, 0), 0, w - 1, h - 1) for a value box of natural width c while it shows, else empty.
    NRect& GetTrackerValueRect(NRect& rect, NControl* control) override;
    int32_t HandleScrollBarMouse(NControl* control, NSystemEvent* event, int32_t argument) override;
    // "move" while the locator is dragged and over the locator, "link" over the arrow zones, else
    // "arrow".
    NStdCursor GetScrollBarCursor(NControl* control, int32_t x, int32_t y, int32_t argument) override;
    void DrawItemCheckBox(NControl* control, NDrawer& drawer, NCheckBoxState state, const NRect& rect) override;
    void DrawItemBackground(NControl* control, NDrawer& drawer, const NRect& rect, int32_t itemState,
                            bool drawSelector) override;
    // The expander circle and its cross, drawn straight into the drawer's bitmap at the drawer's
    // origin; nothing for a drawer without a bitmap.
    void DrawTreeExpander(NControl* control, NDrawer& drawer, const NRect& rect, int32_t crossX, int32_t crossY,
                          bool expanded) override;
    // A dotted line, drawn like the expander.
    void DrawTreeLine(NControl* control, NDrawer& drawer, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    void DrawTab(NControl* control, NDrawer& drawer, const NRect& rect, bool selected) override;
    void DrawMenuBarItem(NControl* control, NDrawer& drawer, const NRect& rect, bool selected, bool enabled) override;
    void DrawSplitter(NControl* control, NDrawer& drawer, const NRect& rect, int32_t orientation,
                      bool pressed) override;
    // The window element of a kind and size class (the caption type, 1 to 3): the kind's element set as
    // Tables::WindowElementsOf gives it, its small, normal or large caption element; null otherwise.
    const CaptionElement* GetWindowElement(NControlType type, NCaptionType caption) const noexcept;
    // The caption element's caption height, plus its top border without the system border; 0 without a
    // caption element.
    int32_t GetCaptionHeight(NControlType type, NCaptionType caption, bool systemBorder) override;
    // The kind frame's borders (inner and outer alike); 0 for a type without a row.
    void GetBorders(NControlType type, bool inner, int32_t& x, int32_t& y) override;

    // ---- Definition -----------------------------------------------------------------------------------

    // Reads the vector definition and then every textured item into fresh tables; both are put in place
    // only when the whole load succeeded. Stopping part-way with what was read kept would corrupt the
    // style: elements and sizes of two definitions mixed, control sizes raised from pictures of the old
    // one. A failure therefore leaves the previous definition painting, whole.
    // The first load makes the style's renderer. Failures are NExceptions with the reader's message.
    void LoadDefinition(NWindows* root) override;

    // One element from an item: the item's entry and look keys over the initial settings, the required
    // "normal" look, the optional "focused", "hl", "focusedhl", "clicked", "clickedhl" and "disabled"
    // looks (absent ones emptied), the seven state alphas and the borders and content offsets.
    static void LoadElement(Element& element, const NXMLItem& item, const NStyleImageSource& style);
    // The element, then the caption settings; the caption height (and the caption picture height, which
    // defaults to the unscaled caption height) scaled once by the vertical size factor. Scaling the
    // already scaled height again would give a wrong band: at 1.5 a 20-row caption would get a 45-row
    // picture band over a 30-row caption, painting the caption picture into the client area.
    static void LoadCaptionElement(CaptionElement& element, const NXMLItem& item, const NStyleImageSource& style);
    // Raises the kind's default and minimal size in the definition to the element's natural size.
    static void RaiseControlSize(const Element& element, Definition& definition, NControlType type);

    // The tracker's scale from start to end (normalised values) in rect: the value box at the right when
    // it shows, the image left of and right of the selected part (or under it, with the selector
    // overlay), the selector over the selected columns. The drawer's clip rectangle is restored.
    static void DrawTracker(const TrackerElements& tracker, NDrawer& drawer, NControl& control, double start,
                            double end, NRect rect, uint8_t state);
    // A window set's frame and, for caption types 1 to 3, its caption band and caption text.
    // Also known as NTexturedStyle::PaintWindowElements.
    // It takes the element set rather than the window's caption instance: panels, tree controls, edits
    // and menus are framed by the same painting from their own sets (the window's set would paint a
    // window's band and frame on them), and the caption text finds the instance itself.
    void PaintWindowFrame(const WindowElements& set, NControl& control, NDrawer& drawer, NRect rect, uint8_t state);
    // The control's caption in its caption band, in the caption element's colour (scaled by the visual
    // state), font and operation, cut before the caption bar's buttons: its caption content when it has one
    // (drawn left and centred vertically, or centred in the room between the buttons, or in the bar when
    // too wide), else its caption text. Also known as NTexturedStyle::PaintCaptionText.
    void DrawWindowCaptionText(NControl& control, NDrawer& drawer);

    // The opacity factor of a visual state: 1 or the disabled alpha, times the focused, highlighted and
    // clicked alphas for their bits.
    float StateFactor(uint8_t state) const noexcept;

    const Tables& GetTables() const noexcept { return *tables_; }
    // Puts a complete set of tables in place (the definition load's last step; tests build their own).
    void SetTables(std::unique_ptr<Tables> tables) noexcept { tables_ = std::move(tables); }

    NString styleName;
    NString defaultStyleName;

private:
    // Reads every textured item of the definition root into tables, which start as a copy of the parts
    // an absent optional item keeps (dial elements, disabled value buttons); sizes go into definition.
    void ReadTables(Tables& tables, const NXMLItem& root, const NStyleImageSource& source, Definition& definition);

    std::unique_ptr<Tables> tables_;
};
