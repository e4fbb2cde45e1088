#pragma once
// NContentData: what a control shows on its face or in its caption: a text, a rich text (NSTML), a
// standard icon, a standard bitmap, a bitmap or an alpha mask, with its font, colour, opacity, alignment,
// borders and the arrangement of picture and text.
//
// Controls, items and captions hold contents shared: a content carries its own reference count (1 when
// made), NSharedContent is the holder of one reference, and whoever changes a content that others also
// hold first takes a private copy (NSharedContent::Edit). The count changes atomically, so contents may
// be shared between the trees of different windows; the content itself is read and changed under the
// lock of whoever holds it.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/containers/NTag.h"
#include "core/text/NString.h"
#include "graphics/NColor.h"
#include "graphics/NRect.h"
#include "graphics/NVector2DT.h"

class NAlphaMask;
class NBaseBitmap;
class NBitmap;
class NContentObject;
class NDrawer;
class NFont;
class NFormatter;
class NSTML;
class NSharedContent;
class NXMLItem;

class NContentData {
public:
    // Bits of flags.
    static constexpr uint8_t HasText = 0x01;
    static constexpr uint8_t HasPicture = 0x02;
    static constexpr uint8_t CustomDrawn = 0x04;  // painter, else customObject, draws and measures
    static constexpr uint8_t IsSTML = 0x08;
    static constexpr uint8_t OwnsBitmap = 0x10;       // the bitmap object is deleted with the content
    static constexpr uint8_t ExplicitBorders = 0x20;  // also known as OwnBorders
    static constexpr uint8_t FixedSize = 0x40;        // fixedWidth and fixedHeight hold a size (SetFixedSize)

    // Picture kinds.
    static constexpr int32_t PictureBitmap = 0;        // picture is an NBitmap
    static constexpr int32_t PictureMask = 1;          // picture is an NAlphaMask drawn in maskColorIndex
    static constexpr int32_t PictureStdIcon = 2;       // pictureNumber is an NStdIcon
    static constexpr int32_t PictureStdBitmap = 3;     // pictureNumber is an NStdBitmap
    static constexpr int32_t PictureFromCallback = 4;  // pictureCallback returns the picture

    // Picture positions beside the text. 2 is below the text, as the content's own description and its
    // measuring and drawing place it (text above, picture at the bottom); "above" is 3 alone.
    static constexpr int32_t PictureRight = 0;
    static constexpr int32_t PictureLeft = 1;
    static constexpr int32_t PictureBelow = 2;
    static constexpr int32_t PictureAbove = 3;

    static constexpr uint8_t DefaultTextFlags = 8;
    static constexpr uint8_t SingleLineTextFlag = 0x10;
    static constexpr uint8_t DefaultAlignment = 5;  // left and top

    // Supplies the text in place of the stored one.
    using TextCallback = NString (*)(const NContentData& content);
    // Draws the content in place of the usual drawing; such a content measures 0 wide. Also known as DrawCallback.
    using Painter = void (*)(const NContentData& content, NDrawer& drawer, const NRect& rect);
    // Supplies the picture of kind PictureFromCallback (null: none); it stays the callback's.
    using PictureCallback = const NBaseBitmap* (*)(const NContentData& content, NDrawer& drawer);

    // Layout bounds that stand for no limit.
    static constexpr int32_t UnlimitedRight = 2147483645;
    static constexpr int32_t UnlimitedBottom = 2147483646;

    // An empty content: flags 0, empty text, alignment left and top, borders 0, the defaults of Clear.
    NContentData();
    // Text, flags, font, colours, opacities, picture, positions, borders, alignment and callbacks copied;
    // an owned bitmap, an owned custom object and the rich text cloned, a bitmap or custom object that is
    // not owned shared. An attached object that is not owned is shared; an owned one is not copied (both
    // contents would delete it). The copy is unshared (count 1).
    NContentData(const NContentData& other);
    NContentData& operator=(const NContentData&) = delete;
    // Deletes an owned bitmap, an owned custom object, the rich text and an owned attached value.
    virtual ~NContentData();

    // Back to the defaults: flags 0, empty text, text flags 8, opacities 255, colour index 0, font -1,
    // mask colour index 1, picture kind 0 and no picture, picture position 1, space 0, no callbacks, no
    // custom object, no attached value; an owned bitmap, an owned custom object and the rich text are
    // deleted, a bitmap or custom object that is not owned is only forgotten. Borders, alignment and the
    // explicit colour stay.
    void Clear();

    // The text; with a text callback, the callback's answer.
    NString GetText() const;
    // Sets the text (and the has-text flag) and drops the text callback.
    void SetText(const NString& value);
    // Pictures: each sets the kind, the picture and the has-picture flag. The pictures stay the caller's
    // and must outlive the content; SetOwnedBitmap gives the content the bitmap to delete.
    void SetStdIcon(int32_t icon);
    void SetStdBitmap(int32_t bitmapNumber);
    void SetBitmap(NBitmap* bitmap);
    void SetOwnedBitmap(std::unique_ptr<NBitmap> bitmap);
    void SetMask(NAlphaMask* mask, int32_t colourIndex);
    // Sets both borders and the explicit-borders flag.
    void SetBorders(int16_t x, int16_t y);
    // Sets the fixed-size flag and keeps the low 16 bits of the width and the height.
    void SetFixedSize(NVector2DT<int> size);
    // Custom drawing: each sets the custom-drawn flag. A painter takes precedence over an object. An
    // object given by pointer stays the caller's (it must outlive the content and its copies, which share
    // it); an owned object is deleted with the content, and each copy gets a clone of its own, so that a
    // private copy's object can change without the other holders seeing it.
    void SetPainter(Painter function);
    void SetCustomObject(NContentObject* object);
    void SetOwnedCustomObject(std::unique_ptr<NContentObject> object);
    void SetPictureCallback(PictureCallback callback);

    // Clears the content and makes it the rich text given.
    void SetSTMLObject(std::unique_ptr<NSTML> document);
    // Clears the content and makes it the rich text parsed from text; bit 4 of the text flags (single
    // line) as they were before makes a document whose paragraphs never wrap. Markup the tokenizer
    // refuses throws NException; what was parsed up to there stays the content.
    // Also known as NContentData::SetSTMLText.
    void SetSTMLFromText(const NString& text);
    NSTML* GetSTML() const noexcept { return stml_.get(); }

    // Reads the attributes of a content element (names in any case): "stml" (rich text; "text", "icon"
    // and "bitmap" are then not read), else "text", then "icon" or else "bitmap" (names of the standard
    // icons and bitmaps, unknown names 0); "font" (a standard font name); "alignment" ("left,center" and
    // the like); "borderx", "bordery" and "spacebetweentextandbitmap" (decimal). Missing attributes keep
    // the current values. The borders are only stored: they count once the explicit-borders flag is set
    // (SetBorders), as the style's borders stay in use otherwise.
    void LoadFromXML(NXMLItem& element);

    // Draws a picture of the content into dest with the drawer's fitted bitmap drawing (fit flags, the
    // operation). A mask (picture kind 1, picture an NAlphaMask) becomes a temporary picture in the
    // drawer's colour of maskColorIndex whose alpha carries the opacity, drawn at alpha 255; any other
    // picture (an NBitmap; standard numbers already turned into the style's bitmaps) is drawn with the
    // opacity as its alpha. A null or empty picture draws nothing.
    static void DrawPicture(const NContentData& content, NDrawer& drawer, NRect dest, const NBaseBitmap* picture,
                            uint8_t fitFlags, uint8_t opacity, NColorOp op);

    // ---- Measuring and drawing ------------------------------------------------------------------------
    // All measure through a drawer bound to the control's style (its fonts, metrics 2 to 5, colours and
    // standard pictures) and take no lock: callers hold the window lock or their own content lock.
    // Sizes include the borders: the explicit ones with ExplicitBorders, else the style's metrics 4 and 5.

    // The width a text needs to fit into height: with the single-line flag its one-line width; otherwise
    // the narrowest width (found by bisection between the widest word and the one-line width) at which
    // the wrapped text is no taller than height.
    static int32_t MeasureTextWidth(const NString& text, NFont& font, int32_t height, uint8_t textFlags);
    // With the single-line flag the one-line width, otherwise the widest word.
    static int32_t MeasureMinimalTextWidth(const NString& text, NFont& font, uint8_t textFlags);
    // The widest run of characters above code 32, each counted as its advance plus the font's spacing.
    static int32_t MeasureWidestWord(const NString& text, NFont& font);

    // The outer width the content needs for an outer height.
    int32_t ComputeWidth(NDrawer& drawer, int32_t height) const;
    // The outer height the content needs for an outer width; usedWidth (optional) receives the outer
    // width it then occupies.
    int32_t ComputeHeight(NDrawer& drawer, int32_t width, int32_t* usedWidth = nullptr) const;
    // The narrowest outer width the content can take.
    int32_t ComputeMinimalWidth(NDrawer& drawer) const;
    // The natural size: the text unwrapped, the picture beside or stacked with it. A content 0 wide gets
    // its vertical borders only; an empty text is one line high.
    void ComputeSize(NDrawer& drawer, int32_t& width, int32_t& height) const;
    // The natural height (ComputeSize's).
    int32_t GetHeight(NDrawer& drawer) const;
    // The height of one line of text in font: the font's line height, but at least minimalLineHeight. (Our
    // fonts keep one line height, so the content needs no line mode choosing between two.)
    int32_t GetLineHeight(NFont& font) const;
    // Whether the content can grow in height as it gets narrower: a custom-drawn content as its custom object
    // answers (never while a painter draws it), rich text as its document answers, a text unless it is
    // single-line; any other content cannot. A painter or a custom object draws in place of the text and the
    // document, so it answers first, and a painter, which measures 0 wide, never wraps: the text's or the
    // object's answer would describe what is not drawn (a layout sized for rows that never appear).
    bool CanWrap() const;
    // Draws the content into rect (in the drawer's coordinates): a block of the measured size placed by
    // the alignment (alignment 5 takes the whole rectangle unmeasured), less the borders, clipped to rect;
    // the drawer's clip rectangle is restored afterwards.
    void Draw(NDrawer& drawer, const NRect& rect) const;
    // The picture the content shows: the bitmap or mask, the style's standard icon or bitmap, or the
    // callback's answer; null without the picture flag.
    const NBaseBitmap* ResolvePicture(NDrawer& drawer) const;

    // ---- Shared contents --------------------------------------------------------------------------------
    // Each creator returns a new content holding one reference.

    // A text; flags go to the text flags (callers mostly pass 24).
    static NSharedContent CreateSharedFromString(const NString& text, uint8_t textFlags);
    static NSharedContent CreateSharedFromFormatter(const NFormatter& formatter, uint8_t textFlags);
    // A copy of a 0-terminated 8-bit text (null: empty).
    static NSharedContent CreateSharedFromText(const char* text, uint8_t textFlags);
    // A picture; flags go to the picture flags.
    static NSharedContent CreateSharedWithBitmap(NBitmap* bitmap, uint8_t pictureFlags);
    static NSharedContent CreateSharedWithStdIcon(int32_t icon, uint8_t pictureFlags);
    // A text with a picture at a position (PictureRight to PictureAbove).
    static NSharedContent CreateSharedWithTextAndIcon(const NString& text, int32_t icon, int32_t position);
    // A text with a standard bitmap (NStdBitmap) at a position.
    static NSharedContent CreateSharedWithTextAndStdBitmap(const NString& text, int32_t bitmapNumber, int32_t position);
    // The rich text given, which the content takes over.
    static NSharedContent CreateSharedWithSTML(std::unique_ptr<NSTML> document);
    // The mask is drawn in the style colour colorIndex; it stays the caller's.
    static NSharedContent CreateSharedWithTextAndMask(const NString& text, NAlphaMask* mask, int32_t colorIndex,
                                                      int32_t position);
    // The text is static 8-bit text referred to in place, never copied (string constants; null: empty);
    // the bitmap stays the caller's.
    static NSharedContent CreateSharedWithTextAndBitmap(const char* text, NBitmap* bitmap, int32_t position);

    // The values' display contents (installed by the GUI root with SetValueContentFactory): a new shared
    // content showing text with the text flags, handed out as a raw reference.
    static NContentData* CreateValueContent(const NString& text, int32_t textFlags);

    // Reference operations on raw references (a content pointer that counts as one reference), for
    // those that pass references across a plain pointer; NSharedContent wraps them.
    // One reference more.
    static void AddSharedReference(NContentData* content) noexcept;
    // Drops the reference and nulls it; the last one destroys the content. Nulled, not left as it was: a
    // reference still pointing at a destroyed content would be read or released a second time (a crash).
    static void ReleaseShared(NContentData*& content) noexcept;
    // Makes reference point to other (one reference more there), dropping its old reference; answers
    // reference.
    static NContentData*& AssignShared(NContentData*& reference, NContentData* other) noexcept;
    int32_t SharedCount() const noexcept { return references_.load(std::memory_order_acquire); }

    // ---- Fields -------------------------------------------------------------------------------------------

    uint8_t flags = 0;
    uint8_t secondFlags = 0;  // free for the controls that show contents
    NString text;
    // Also known as the content's alignment value (24 in most creators' calls).
    uint8_t textFlags = DefaultTextFlags;  // for the drawer's aligned text output; bit 4 single line
    uint8_t textOpacity = 255;             // multiplies the alpha of the text colour
    int32_t colorIndex = 0;                // style colour of the text; -1: explicitColor
    NColor explicitColor;
    TextCallback textCallback = nullptr;
    int32_t font = -1;         // NStdFont; -1: the control's font
    uint8_t pictureFlags = 0;  // the creators' picture flags; Draw fits every picture to the left of its area
    uint8_t pictureOpacity = 255;
    NColorOp pictureOp = NColorOp::Alphablend;  // colour operation the picture is drawn with
    int32_t reservedNumber = 1;                 // free for the controls that show contents
    int32_t maskColorIndex = 1;                 // style colour of a mask picture
    int32_t pictureKind = PictureBitmap;        // also known as PictureKind
    const NBaseBitmap* picture = nullptr;       // kinds 0 and 1
    int32_t pictureNumber = 0;                  // kinds 2 and 3
    int32_t picturePosition = PictureLeft;      // also known as PicturePlacement
    int32_t spaceBetweenTextAndPicture = 0;     // at least the style's spacing; also known as PictureSpacing
    Painter painter = nullptr;
    PictureCallback pictureCallback = nullptr;
    NContentObject* customObject = nullptr;  // owned or the caller's; also known as CustomObject
    int16_t borderX = 0;                     // used with ExplicitBorders, else the style's borders
    int16_t borderY = 0;
    int32_t minimalLineHeight = 0;  // the least height of a line of text (GetLineHeight); kept by Clear
    uint16_t fixedWidth = 0;        // with FixedSize
    uint16_t fixedHeight = 0;
    uint8_t alignment = DefaultAlignment;  // NAlignment of the whole content in the control
    // An attached object; an owned one is deleted with the content. None is a pointer that is not owned
    // (kind 1), null.
    NTag attached;

    // The bitmap the content owns (SetOwnedBitmap), or null; flags holds OwnsBitmap while there is one.
    NBitmap* GetOwnedBitmap() const noexcept { return ownedBitmap_.get(); }
    // The custom object the content owns (SetOwnedCustomObject), or null.
    NContentObject* GetOwnedCustomObject() const noexcept { return ownedObject_.get(); }

private:
    std::unique_ptr<NBitmap> ownedBitmap_;
    std::unique_ptr<NContentObject> ownedObject_;
    std::unique_ptr<NSTML> stml_;
    std::atomic<int32_t> references_{1};
};

// A content that draws and measures itself (NContentData::SetCustomObject). Sizes are those of the
// content area, without the content's borders.
class NContentObject {
public:
    virtual ~NContentObject() = default;
    virtual void Draw(const NContentData& content, NDrawer& drawer, const NRect& rect) = 0;
    virtual int32_t ComputeWidth(const NContentData& content, NDrawer& drawer, int32_t height) = 0;
    // usedWidth (may be null) receives the width it then occupies.
    virtual int32_t ComputeHeight(const NContentData& content, NDrawer& drawer, int32_t width, int32_t* usedWidth) = 0;
    virtual int32_t ComputeMinimalWidth(const NContentData& content, NDrawer& drawer) = 0;
    virtual void ComputeSize(const NContentData& content, NDrawer& drawer, int32_t& width, int32_t& height) = 0;
    // Whether it grows in height as it gets narrower (NContentData::CanWrap); the base: no.
    virtual bool CanWrap(const NContentData& content);
    // An independent copy, for the copy of a content that owns the object.
    virtual std::unique_ptr<NContentObject> Clone() const = 0;
};

// One reference to a shared content, or none. Copies add a reference, the destructor drops it.
class NSharedContent {
public:
    NSharedContent() noexcept = default;
    NSharedContent(const NSharedContent& other) noexcept;
    NSharedContent(NSharedContent&& other) noexcept : content_(other.content_) { other.content_ = nullptr; }
    NSharedContent& operator=(const NSharedContent& other) noexcept;
    NSharedContent& operator=(NSharedContent&& other) noexcept;
    ~NSharedContent() { NContentData::ReleaseShared(content_); }

    // A new empty content (count 1).
    static NSharedContent Create();
    // Takes over a raw reference (count unchanged); null gives an empty holder.
    static NSharedContent Adopt(NContentData* reference) noexcept;
    // Gives the reference to the caller as a raw one; the holder is empty afterwards.
    NContentData* Detach() noexcept;
    void Reset() noexcept { NContentData::ReleaseShared(content_); }

    const NContentData* Get() const noexcept { return content_; }
    const NContentData* operator->() const noexcept { return content_; }
    const NContentData& operator*() const noexcept { return *content_; }
    explicit operator bool() const noexcept { return content_ != nullptr; }
    // The content for a change: a content others hold too is replaced by a private copy first (the
    // others keep the old one). Not on an empty holder.
    NContentData& Edit();

private:
    NContentData* content_ = nullptr;
};
