#pragma once
// STML, the library's rich-text markup: captions, info texts, menu items and
// help are written in it. A parsed text is a tree of items that measures
// itself for a width, lays itself out and paints itself through a drawer with
// the fonts, colours, icons and metrics of the window's style.
//
// The tree has three kinds of node:
// - containers (the document itself and table cells) hold a vertical list of
//   block items;
// - block items are paragraphs, table rows and block objects (lines,
//   rectangles, indicators);
// - a paragraph holds runs: styled text and inline images.
// Every container, row and paragraph owns its children; nothing is shared
// between two trees (the image table's bitmaps belong to whoever entered
// them).
//
// Sizes are pixels, rectangles inclusive. Everything is drawn with the
// Alphablend colour operation. A tree is used by one thread at a time (the
// GUI thread).

#include <cstdint>
#include <memory>

#include "core/NObject.h"
#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "graphics/bitmaps/NBitmapTable.h"
#include "graphics/NColor.h"
#include "graphics/NRect.h"
#include "graphics/NVector2DT.h"
#include "streams/xml/NMLParser.h"

class NBitmap;
class NDrawer;
class NFont;
class NSTMLContainer;
class NSTMLObject;
class NSTMLTableCell;
class NSTMLTableRow;
class NSTMLParagraph;

// What every layout and paint operation is handed.
struct NSTMLDrawContext {
    // The document (or container) being laid out; image keys are looked up in
    // its image table when it is a document.
    NSTMLContainer* root = nullptr;
    // Answers the style queries and draws.
    NDrawer* drawer = nullptr;
    // Default font index (never -1 here).
    int32_t font = 0;
    // Default colour.
    NColor color;
};

class NSTMLItem : public NObject {
public:
    NSTMLItem() = default;
    ~NSTMLItem() override = default;
    NSTMLItem& operator=(const NSTMLItem&) = delete;

    // A deep copy owned by the caller; null for an item that cannot be copied.
    virtual std::unique_ptr<NSTMLItem> Clone() const;
    // Lays the item out for width with at most height available; returns the
    // height it uses and stores it in `height`.
    virtual int32_t Layout(NSTMLDrawContext& context, int32_t width, int32_t height);
    // The height the item needs at width; usedWidth receives the width it
    // actually uses.
    virtual int32_t Measure(NSTMLDrawContext& context, int32_t width, int32_t& usedWidth);
    // The narrowest width the item can be laid out in.
    virtual int32_t GetMinimalWidth(NSTMLDrawContext& context);
    // The smallest height the item can take.
    virtual int32_t GetMinimalHeight(NSTMLDrawContext& context);
    // Paints into rect; inverted is the inverse-video state of the parent.
    virtual void Paint(NSTMLDrawContext& context, NRect rect, bool inverted);
    // True when the item holds text that may wrap.
    virtual bool CanWrap() const;
    // True when the item has something to show: a paragraph unless it is marked as having no content, a
    // container or row when any of its items does. The base: false.
    virtual bool HasContent() const;

    // The item's background: with `invert` a fill in the style's text colour
    // (content inverted); otherwise `lines` nested frames in the text colour
    // at lineAlpha, then a bevel fill of `fillAlpha` (text colour) or
    // `fillColor` (content inverted) inside them. Returns the content's
    // inverted state.
    bool PaintBackground(NSTMLDrawContext& context, NRect rect, bool inverted, int32_t lines, uint8_t lineAlpha);

    int32_t height = 0;
    bool invert = false;
    uint8_t fillAlpha = 0;
    // 0xAARRGGBB; alpha 0 means no fill.
    uint32_t fillColor = 0;

protected:
    NSTMLItem(const NSTMLItem&) = default;
};

using NSTMLItemList = NList<std::unique_ptr<NSTMLItem>>;

// A vertical list of items, painted top to bottom.
class NSTMLContainer : public NSTMLItem {
public:
    NSTMLContainer() = default;
    // Copies the item fields and clones every child.
    NSTMLContainer(const NSTMLContainer& other);
    ~NSTMLContainer() override;

    std::unique_ptr<NSTMLItem> Clone() const override;
    int32_t Layout(NSTMLDrawContext& context, int32_t width, int32_t height) override;
    int32_t Measure(NSTMLDrawContext& context, int32_t width, int32_t& usedWidth) override;
    int32_t GetMinimalWidth(NSTMLDrawContext& context) override;
    int32_t GetMinimalHeight(NSTMLDrawContext& context) override;
    void Paint(NSTMLDrawContext& context, NRect rect, bool inverted) override;
    bool CanWrap() const override;
    bool HasContent() const override;

    // Document operations for content descriptions. The context is built
    // from the arguments: font -1 becomes 0, a colour of alpha 0 the style's
    // text colour.
    // Summed heights of the items at width; usedWidth the widest.
    int32_t MeasureHeight(NDrawer& drawer, int32_t width, int32_t& usedWidth, int32_t font);
    // Within one pixel, the narrowest width at which the items are no taller
    // than maxHeight (between the widest minimal width and the natural width).
    int32_t ComputeOptimalWidth(NDrawer& drawer, int32_t maxHeight, int32_t font);
    // Lays the items out at the rectangle's size and paints them.
    void PaintDocument(NDrawer& drawer, NRect rect, bool inverted, int32_t font, NColor color);

    NSTMLItemList items;

protected:
    NSTMLDrawContext MakeContext(NDrawer& drawer, int32_t font, NColor color);
    // The items stacked from rect's top, each as tall as its stored height.
    void PaintItems(NSTMLDrawContext& context, NRect rect, bool inverted);
};

// A table cell: a container with its column rules.
class NSTMLTableCell : public NSTMLContainer {
public:
    NSTMLTableCell() = default;
    NSTMLTableCell(const NSTMLTableCell& other) = default;
    ~NSTMLTableCell() override;

    // A new cell with clones of the children and every cell field; null
    // when the cell itself cannot be allocated.
    std::unique_ptr<NSTMLItem> Clone() const override;
    int32_t Layout(NSTMLDrawContext& context, int32_t width, int32_t height) override;
    int32_t Measure(NSTMLDrawContext& context, int32_t width, int32_t& usedWidth) override;
    int32_t GetMinimalWidth(NSTMLDrawContext& context) override;
    int32_t GetMinimalHeight(NSTMLDrawContext& context) override;
    void Paint(NSTMLDrawContext& context, NRect rect, bool inverted) override;

    // Padding plus border lines, on each side.
    int32_t Inset() const noexcept { return int32_t(padding) + int32_t(border); }

    // The width the row's column layout gave the cell.
    int32_t width = 0;
    // 0 pixels, 1 percent of the row's free width, 2 a style metric.
    int32_t widthKind = 1;
    // Pixels or percent; 0 percent: a share of the percent left over.
    int32_t widthValue = 0;
    int32_t widthMetric = 0;
    int16_t padding = 2;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    // 0 top, 1 centre, 2 bottom.
    int32_t valign = 0;
    // The column takes the width of its content.
    bool autosize = false;
};

// A paragraph of runs.
class NSTMLParagraph : public NSTMLItem {
public:
    static constexpr uint8_t AlignmentMask = 3;  // 0 left, 1 centre, 2 right, 3 justified
    static constexpr uint8_t SingleLineFlag = 0x10;
    static constexpr uint8_t NoContentFlag = 0x20;  // the paragraph counts as showing nothing

    struct Run {
        // An inline image (owned), or null for text.
        std::unique_ptr<NSTMLObject> object;
        // An image's run holds one character.
        NString text;
        // NStdFont index; -1 the context's font.
        int32_t font = -1;
        // NStdColor index; -1 the context's colour.
        int32_t color = -1;
        // Multiplied into the colour's alpha.
        uint8_t alpha = 255;
        // Characters painted as inverse-video cells.
        bool inverse = false;
    };

    NSTMLParagraph() = default;
    NSTMLParagraph(const NSTMLParagraph& other);
    ~NSTMLParagraph() override;

    std::unique_ptr<NSTMLItem> Clone() const override;
    int32_t Layout(NSTMLDrawContext& context, int32_t width, int32_t height) override;
    int32_t Measure(NSTMLDrawContext& context, int32_t width, int32_t& usedWidth) override;
    int32_t GetMinimalWidth(NSTMLDrawContext& context) override;
    int32_t GetMinimalHeight(NSTMLDrawContext& context) override;
    void Paint(NSTMLDrawContext& context, NRect rect, bool inverted) override;
    bool CanWrap() const override;
    bool HasContent() const override;

    // The width of the widest word (a run of objects and characters above 32).
    int32_t GetWidestWord(NSTMLDrawContext& context);

    NList<Run> runs;
    uint8_t flags = 0;

private:
    // The height of a paragraph without lines: the first run font's line height.
    int32_t EmptyHeight(NSTMLDrawContext& context);
};

// A row of cells (also a list item: a bullet cell and a content cell).
class NSTMLTableRow : public NSTMLItem {
public:
    NSTMLTableRow() = default;
    NSTMLTableRow(const NSTMLTableRow& other);
    ~NSTMLTableRow() override;

    std::unique_ptr<NSTMLItem> Clone() const override;
    int32_t Layout(NSTMLDrawContext& context, int32_t width, int32_t height) override;
    int32_t Measure(NSTMLDrawContext& context, int32_t width, int32_t& usedWidth) override;
    int32_t GetMinimalWidth(NSTMLDrawContext& context) override;
    int32_t GetMinimalHeight(NSTMLDrawContext& context) override;
    void Paint(NSTMLDrawContext& context, NRect rect, bool inverted) override;
    bool HasContent() const override;

    // Gives fixed and autosized cells their widths and the 0-percent cells
    // their share of the percent left; returns the summed fixed width.
    int32_t ComputeFixedWidths(NSTMLDrawContext& context);
    // Fixed widths, then each percent cell its part of freeWidth - fixed.
    // Returns the fixed width.
    int32_t AssignWidths(NSTMLDrawContext& context, int32_t freeWidth);

    // Padding plus border lines, on each side.
    int32_t Inset() const noexcept { return int32_t(padding) + int32_t(border); }
    // Space taken by the cell spaces.
    int32_t SpacesWidth() const noexcept;
    // A height not taken from the content (pixels or a metric, not percent).
    bool HasFixedHeight() const noexcept { return (heightValue != 0 || heightKind == 2) && heightKind != 1; }
    int32_t FixedHeight(NSTMLDrawContext& context) const;

    NList<std::unique_ptr<NSTMLTableCell>> cells;
    // 0 pixels, 1 percent of the available height, 2 a style metric.
    int32_t heightKind = 0;
    // 0: the height of the content.
    int32_t heightValue = 0;
    int32_t heightMetric = 0;
    int16_t padding = 0;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int16_t cellSpaces = 0;
};

// A drawable object with its own size rules.
class NSTMLObject : public NSTMLItem {
public:
    NSTMLObject() = default;
    ~NSTMLObject() override;

    // The height for the width given, cached in height (also known as NSTMLObject::GetHeight).
    int32_t Layout(NSTMLDrawContext& context, int32_t width, int32_t height) override;
    int32_t Measure(NSTMLDrawContext& context, int32_t width, int32_t& usedWidth) override;
    int32_t GetMinimalWidth(NSTMLDrawContext& context) override;
    int32_t GetMinimalHeight(NSTMLDrawContext& context) override;
    // Sizes and places the object inside rect and hands the placed rectangle
    // (clipped to rect) to Draw.
    void Paint(NSTMLDrawContext& context, NRect rect, bool inverted) override;

    // The natural size {width, height} (also known as the natural-size NSTMLObject::Measure).
    virtual NVector2DT<int> GetMinimalSize(NSTMLDrawContext& context);
    virtual void Draw(NSTMLDrawContext& context, NRect rect, bool inverted) = 0;

    // Kind 0 pixels, 1 percent, 2 a style metric; value 0 with kind 0 or 1
    // means the natural size.
    int32_t widthKind = 0;
    int32_t widthValue = 0;
    int32_t widthMetric = 0;
    int32_t heightKind = 0;
    int32_t heightValue = 0;
    int32_t heightMetric = 0;
    // 0 left, 1 centre, 2 right.
    int32_t align = 0;
    // 0 top, 1 centre, 2 bottom.
    int32_t valign = 1;

protected:
    NSTMLObject(const NSTMLObject&) = default;
};

// A horizontal rule.
class NSTMLLine : public NSTMLObject {
public:
    NSTMLLine() {
        widthKind = 1;
        widthValue = 100;
    }
    NSTMLLine(const NSTMLLine&) = default;
    ~NSTMLLine() override;

    std::unique_ptr<NSTMLItem> Clone() const override;
    NVector2DT<int> GetMinimalSize(NSTMLDrawContext& context) override;
    void Draw(NSTMLDrawContext& context, NRect rect, bool inverted) override;

    int32_t size = 1;
    // NStdColor index; -1 the context's colour.
    int32_t color = 1;
    int32_t alpha = 200;
    int32_t hspace = 6;
    int32_t vspace = 6;
};

class NSTMLRectangle : public NSTMLObject {
public:
    NSTMLRectangle() = default;
    NSTMLRectangle(const NSTMLRectangle&) = default;
    ~NSTMLRectangle() override;

    std::unique_ptr<NSTMLItem> Clone() const override;
    void Draw(NSTMLDrawContext& context, NRect rect, bool inverted) override;

    // 0xAARRGGBB; alpha 0 draws nothing.
    uint32_t color = 0xFFFF0000;
    uint32_t borderColor = 0;
};

// A bar showing a value between a minimum and a maximum, grown from middle.
class NSTMLIndicator : public NSTMLObject {
public:
    NSTMLIndicator() = default;
    NSTMLIndicator(const NSTMLIndicator&) = default;
    ~NSTMLIndicator() override;

    std::unique_ptr<NSTMLItem> Clone() const override;
    // A range of zero width (max equal to min, or not finite) has no bar.
    void Draw(NSTMLDrawContext& context, NRect rect, bool inverted) override;

    uint32_t color = 0xFFFF0000;
    uint32_t borderColor = 0xFF000000;
    double value = 0;
    double min = 0;
    double max = 1.0;
    double middle = 0;
};

class NSTMLImage : public NSTMLObject {
public:
    // Kinds: a key of the document's image table, a standard icon, a
    // standard bitmap; an image with none of these finds no picture.
    static constexpr int32_t KeyKind = 0;
    static constexpr int32_t IconKind = 1;
    static constexpr int32_t BitmapKind = 2;
    static constexpr int32_t NoPictureKind = -1;

    NSTMLImage() = default;
    NSTMLImage(const NSTMLImage&) = default;
    ~NSTMLImage() override;

    std::unique_ptr<NSTMLItem> Clone() const override;
    // The size of the bitmap found; 0 by 0 when none is.
    NVector2DT<int> GetMinimalSize(NSTMLDrawContext& context) override;
    // The bitmap stretched into rect at the drawer's state alpha.
    void Draw(NSTMLDrawContext& context, NRect rect, bool inverted) override;

    // The bitmap of kind and id, or null (also for a bitmap without pixels).
    NBitmap* Find(NSTMLDrawContext& context) const;

    int32_t kind = NoPictureKind;
    int32_t id = 0;
};

// The document: the root container and its own parser.
class NSTML : public NSTMLContainer, public NMLParser {
public:
    static constexpr int32_t ImageSlots = NBitmapTableSize;
    // Image table kinds (those of NBitmapTableSlot).
    static constexpr int32_t ImageBitmap = 0;
    static constexpr int32_t ImageStdIcon = 1;
    static constexpr int32_t ImageStdBitmap = 2;
    // Replays of tag sets inside tag sets go this deep, and one parse replays
    // at most this many recorded elements in all: a tag set that uses itself
    // ends instead of running for ever.
    static constexpr int32_t MaxReplayDepth = 16;
    static constexpr int32_t MaxReplayedElements = 1 << 16;
    // Rows and list items nest this deep; deeper ones are dropped with their
    // content, so that no input builds a tree too deep to walk.
    static constexpr int32_t MaxRowNesting = 48;

    // A slot of the document's picture table: key -1 is free; the style's icon or bitmap number is index.
    using ImageEntry = NBitmapTableSlot;

    struct RecordedElement {
        NString tag;
        NAttributeList attributes;
        bool closing = false;
    };
    struct TagSet {
        NString name;
        NList<std::unique_ptr<RecordedElement>> elements;
    };

    // An empty document.
    NSTML();
    // Items cloned, image table and singleLine copied; the parse state starts
    // empty, so a copy cannot continue a parse.
    NSTML(const NSTML& other);
    ~NSTML() override;

    // A plain container holding clones of the items (no image table).
    std::unique_ptr<NSTMLItem> Clone() const override;

    // Resets the parse state and parses the text, appending to the items.
    // Tokenizer failures throw NException (code 256); what was built up to
    // the failure stays.
    void Parse(const NString& text);
    // Stacks to their bottom entries, the document as current container, no
    // paragraph, alignment justified, tag sets deleted. Items and open rows stay.
    void ResetParseState();

    // Enters an image under key at the first free slot from its home slot.
    // False when the table is full.
    bool AddImage(int32_t key, int32_t kind, NBitmap* bitmap, int32_t number = 0);
    // The slot of key, or -1.
    int32_t FindImageSlot(int32_t key) const noexcept;
    // The bitmap entered under key (a bitmap, or the style's icon or bitmap
    // of the entered number); null when the key is not in the table.
    NBitmap* FindBitmapByKey(int32_t key, NDrawer& drawer) const;
    static int32_t HomeSlot(int32_t key) noexcept { return BitmapTableHomeSlot(key); }

    NBitmapTable images;

    // Parse state.
    NList<int32_t> fontStack;
    NList<int32_t> colorStack;
    NList<uint8_t> alphaStack;
    int32_t inverseDepth = 0;
    NSTMLContainer* currentContainer = nullptr;
    NSTMLParagraph* currentParagraph = nullptr;
    // Open rows and list items, innermost last; null for a row that had no
    // place in the tree (its cells and content are dropped).
    NList<NSTMLTableRow*> rowStack;
    uint8_t alignment = 0;
    bool singleLine = false;
    NList<std::unique_ptr<TagSet>> tagSets;
    TagSet* recordingTagSet = nullptr;

protected:
    bool OnElement(const NString& name, NAttributeList& attributes, bool closing) override;
    bool OnText(const NString& text) override;

private:
    void HandleElement(const NString& name, const NAttributeList& attributes, bool closing);
    void ReplayTagSets(const NString& name, bool closing);
    void StartParagraph();
    void UpdateCurrentRun();
    void AddInlineObject(std::unique_ptr<NSTMLObject> object);
    void AddBlock(std::unique_ptr<NSTMLItem> item);
    void OpenRow(std::unique_ptr<NSTMLTableRow> row);
    void CloseRow();

    int32_t replayDepth_ = 0;
    int32_t replayed_ = 0;
};
