#pragma once
// NTexturedStyle: the style that paints every part of every control from pictures. This file holds its
// elements: the records that describe one visual part (a window frame, a button face, a tracker's
// selector) in the seven visual states, the choice of a look for a control's state, the drawing of looks
// and elements, and the reading of looks and picture entries from a style definition, with the image
// operations that recolour pictures at load time.
//
// A look is a list of pictures for different minimal sizes, drawn as nine-part images, plus an optional
// flat, two-part gradient or rounded rectangle with a fill and a border colour. Drawing allocates
// nothing: every picture is drawn straight from the bitmaps the element holds.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/NBitmap.h"
#include "graphics/NColor.h"
#include "graphics/NDrawer.h"
#include "graphics/NRect.h"
#include "graphics/NVector2DT.h"

class NXMLItem;
struct NStyleImageSource;

class NTexturedStyle {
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
    struct Look : LookFields {
        std::vector<std::unique_ptr<BitmapEntry>> pictures;  // in definition order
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
    // Makes target a deep copy of source (pictures and their bitmaps copied; target's old ones deleted).
    static void CopyElement(Element& target, const Element& source);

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
};
