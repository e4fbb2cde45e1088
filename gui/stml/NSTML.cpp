// The STML item tree: construction, copying and the document's image table.
// Layout and painting are in NSTMLLayout.cpp and NSTMLTable.cpp, the markup
// reader in NSTMLParser.cpp.

#include "gui/stml/NSTML.h"

#include <new>
#include <utility>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawer.h"

// ---- Base -----------------------------------------------------------------------------------

std::unique_ptr<NSTMLItem> NSTMLItem::Clone() const { return nullptr; }

bool NSTMLItem::CanWrap() const { return false; }

bool NSTMLItem::HasContent() const { return false; }

// ---- Containers -----------------------------------------------------------------------------

NSTMLContainer::NSTMLContainer(const NSTMLContainer& other) : NSTMLItem(other) {
    items.Reserve(other.items.Count());
    for (const auto& item : other.items) {
        std::unique_ptr<NSTMLItem> copy = item->Clone();
        if (copy != nullptr) items.Add(std::move(copy));
    }
}

NSTMLContainer::~NSTMLContainer() = default;

std::unique_ptr<NSTMLItem> NSTMLContainer::Clone() const { return std::make_unique<NSTMLContainer>(*this); }

NSTMLTableCell::~NSTMLTableCell() = default;

std::unique_ptr<NSTMLItem> NSTMLTableCell::Clone() const {
    // Only the cell itself may come back null; its children's copies fail as
    // every allocation does.
    return std::unique_ptr<NSTMLItem>(new (std::nothrow) NSTMLTableCell(*this));
}

// ---- Paragraphs and rows --------------------------------------------------------------------

NSTMLParagraph::NSTMLParagraph(const NSTMLParagraph& other) : NSTMLItem(other), flags(other.flags) {
    runs.Reserve(other.runs.Count());
    for (const Run& source : other.runs) {
        Run run;
        if (source.object != nullptr) {
            std::unique_ptr<NSTMLItem> copy = source.object->Clone();
            run.object.reset(static_cast<NSTMLObject*>(copy.release()));
        }
        run.text = source.text;
        run.font = source.font;
        run.color = source.color;
        run.alpha = source.alpha;
        run.inverse = source.inverse;
        runs.Add(std::move(run));
    }
}

NSTMLParagraph::~NSTMLParagraph() = default;

std::unique_ptr<NSTMLItem> NSTMLParagraph::Clone() const { return std::make_unique<NSTMLParagraph>(*this); }

bool NSTMLParagraph::CanWrap() const { return (flags & SingleLineFlag) == 0; }

bool NSTMLParagraph::HasContent() const { return (flags & NoContentFlag) == 0; }

NSTMLTableRow::NSTMLTableRow(const NSTMLTableRow& other)
    : NSTMLItem(other),
      heightKind(other.heightKind),
      heightValue(other.heightValue),
      heightMetric(other.heightMetric),
      padding(other.padding),
      borderAlpha(other.borderAlpha),
      border(other.border),
      cellSpaces(other.cellSpaces) {
    cells.Reserve(other.cells.Count());
    for (const auto& cell : other.cells) cells.Add(std::make_unique<NSTMLTableCell>(*cell));
}

NSTMLTableRow::~NSTMLTableRow() = default;

std::unique_ptr<NSTMLItem> NSTMLTableRow::Clone() const { return std::make_unique<NSTMLTableRow>(*this); }

// ---- Objects --------------------------------------------------------------------------------

NSTMLObject::~NSTMLObject() = default;
NSTMLLine::~NSTMLLine() = default;
NSTMLRectangle::~NSTMLRectangle() = default;
NSTMLIndicator::~NSTMLIndicator() = default;
NSTMLImage::~NSTMLImage() = default;

std::unique_ptr<NSTMLItem> NSTMLLine::Clone() const { return std::make_unique<NSTMLLine>(*this); }
std::unique_ptr<NSTMLItem> NSTMLRectangle::Clone() const { return std::make_unique<NSTMLRectangle>(*this); }
std::unique_ptr<NSTMLItem> NSTMLIndicator::Clone() const { return std::make_unique<NSTMLIndicator>(*this); }
std::unique_ptr<NSTMLItem> NSTMLImage::Clone() const { return std::make_unique<NSTMLImage>(*this); }

// ---- Document -------------------------------------------------------------------------------

NSTML::NSTML() = default;

NSTML::NSTML(const NSTML& other)
    : NSTMLContainer(other), NMLParser(), images(other.images), singleLine(other.singleLine) {}

NSTML::~NSTML() = default;

std::unique_ptr<NSTMLItem> NSTML::Clone() const {
    return std::make_unique<NSTMLContainer>(static_cast<const NSTMLContainer&>(*this));
}

bool NSTML::AddImage(int32_t key, int32_t kind, NBitmap* bitmap, int32_t number) {
    const int32_t home = HomeSlot(key);
    for (int32_t i = 0; i < ImageSlots; ++i) {
        ImageEntry& entry = images[(home + i) & (ImageSlots - 1)];
        if (entry.key != -1) continue;
        entry.key = key;
        entry.kind = kind;
        entry.bitmap = bitmap;
        entry.index = number;
        return true;
    }
    return false;
}

int32_t NSTML::FindImageSlot(int32_t key) const noexcept {
    // Key -1 marks a free slot and never names a picture.
    if (key == -1) return -1;
    const int32_t home = HomeSlot(key);
    for (int32_t i = 0; i < ImageSlots; ++i) {
        const int32_t slot = (home + i) & (ImageSlots - 1);
        if (images[slot].key == key) return slot;
    }
    return -1;
}

NBitmap* NSTML::FindBitmapByKey(int32_t key, NDrawer& drawer) const {
    // The table's own lookup: key -1 finds a free slot, which holds no bitmap.
    return ::FindBitmapByKey(images, key, drawer);
}
