// The markup reader of NSTML: turns the tokenizer's elements and texts into
// paragraphs, runs, rows, cells and objects, keeping the font, colour and
// opacity stacks, and records and replays tag sets.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "core/NException.h"
#include "core/text/NString.h"
#include "gui/style/NStyleTypes.h"
#include "gui/stml/NSTML.h"
#include "gui/stml/NSTMLValues.h"
#include "streams/NMemoryStream.h"
#include "streams/codecs/NEncoding.h"
#include "streams/codecs/NTextStream.h"
#include "streams/xml/NXMLItem.h"
#include "values/NValueEnum.h"

namespace {

enum Tag : int32_t {
    TagSetTag,
    NormalTag,
    BoldTag,
    ItalicTag,
    SmallTag,
    Large1Tag,
    Large2Tag,
    Large3Tag,
    Large4Tag,
    TextColorTag,
    LightTag,
    DarkTag,
    RedTag,
    GreenTag,
    BlueTag,
    AlphaTag,
    InverseTag,
    LeftTag,
    CenterTag,
    RightTag,
    JustifyTag,
    ParagraphTag,
    RowTag,
    CellTag,
    ImageTag,
    LineTag,
    RectangleTag,
    IndicatorTag,
    ListItemTag,
    TagCount
};

const char* const TagNames[TagCount] = {
    "tagset",  "normal", "b",    "i",      "s",     "l1",    "l2",        "l3",        "l4",     "cd",
    "clight",  "cdark",  "cred", "cgreen", "cblue", "alpha", "ci",        "left",      "center", "right",
    "justify", "p",      "tr",   "td",     "img",   "hline", "rectangle", "indicator", "li"};
const NEnumNameTable TagTable(TagNames, TagCount);

enum Attribute : int32_t {
    NameAttribute,
    ValueAttribute,
    WidthAttribute,
    HeightAttribute,
    AlignAttribute,
    VAlignAttribute,
    SizeAttribute,
    AlphaAttribute,
    HSpaceAttribute,
    VSpaceAttribute,
    ColorAttribute,
    BorderColorAttribute,
    MinAttribute,
    MaxAttribute,
    MiddleAttribute,
    IdAttribute,
    NumberAttribute,
    IconAttribute,
    BitmapAttribute,
    SingleLineAttribute,
    InvertAttribute,
    FillAlphaAttribute,
    FillAttribute,
    PaddingAttribute,
    BorderAttribute,
    AutosizeAttribute,
    BorderAlphaAttribute,
    CellSpacesAttribute,
    AttributeCount
};

const char* const AttributeNames[AttributeCount] = {
    "name",      "value",  "width",   "height", "align",       "valign",      "size",
    "alpha",     "hspace", "vspace",  "color",  "bordercolor", "min",         "max",
    "middle",    "id",     "number",  "icon",   "bitmap",      "singleline",  "invert",
    "fillalpha", "fill",   "padding", "border", "autosize",    "borderalpha", "cellspaces"};
const NEnumNameTable AttributeTable(AttributeNames, AttributeCount);

int32_t AttributeOf(const NAttribute& pair) { return AttributeTable.Find(pair.name); }

// The style values pushed by the font and colour tags.
constexpr int32_t FontOfTag[] = {0, 1, 2, 3, 4, 5, 6, 7};  // normal, b, i, s, l1 to l4
constexpr int32_t ColorOfTag[] = {0, 3, 4, 5, 6, 7};       // cd, clight, cdark, cred, cgreen, cblue

void ReadObjectAttribute(NSTMLObject& object, int32_t attribute, const NString& value) {
    switch (attribute) {
    case WidthAttribute: NSTMLValues::ReadSize(value, object.widthKind, object.widthValue, object.widthMetric); break;
    case HeightAttribute:
        NSTMLValues::ReadSize(value, object.heightKind, object.heightValue, object.heightMetric);
        break;
    case AlignAttribute: object.align = NSTMLValues::ReadHorizontalLayout(value); break;
    case VAlignAttribute: object.valign = NSTMLValues::ReadVerticalLayout(value); break;
    default: break;
    }
}

void ReadItemAttribute(NSTMLItem& item, int32_t attribute, const NString& value) {
    switch (attribute) {
    case InvertAttribute: item.invert = NSTMLValues::ReadDecimal(value) != 0; break;
    case FillAlphaAttribute: item.fillAlpha = static_cast<uint8_t>(NSTMLValues::ReadHex(value)); break;
    case FillAttribute: item.fillColor = NSTMLValues::ReadColor(value); break;
    default: break;
    }
}

// The markup has no paragraph attribute for the no-content mark; only code that builds a paragraph sets it.
void ReadParagraphAttributes(NSTMLParagraph& paragraph, const NAttributeList& attributes) {
    for (const auto& pair : attributes) {
        const int32_t attribute = AttributeOf(pair);
        if (attribute == SingleLineAttribute) {
            if (NSTMLValues::ReadDecimal(pair.value) != 0)
                paragraph.flags |= NSTMLParagraph::SingleLineFlag;
            else
                paragraph.flags &= static_cast<uint8_t>(~NSTMLParagraph::SingleLineFlag);
        }
    }
    for (const auto& pair : attributes) ReadItemAttribute(paragraph, AttributeOf(pair), pair.value);
}

void ReadCellAttributes(NSTMLTableCell& cell, const NAttributeList& attributes) {
    for (const auto& pair : attributes) {
        const NString& value = pair.value;
        switch (AttributeOf(pair)) {
        case WidthAttribute: NSTMLValues::ReadSize(value, cell.widthKind, cell.widthValue, cell.widthMetric); break;
        case VAlignAttribute: cell.valign = NSTMLValues::ReadVerticalLayout(value); break;
        case PaddingAttribute: cell.padding = NSTMLValues::ReadSpace(value); break;
        case BorderAttribute: cell.border = NSTMLValues::ReadSpace(value); break;
        case AutosizeAttribute: cell.autosize = NSTMLValues::ReadDecimal(value) != 0; break;
        case BorderAlphaAttribute: cell.borderAlpha = static_cast<uint8_t>(NSTMLValues::ReadHex(value)); break;
        default: break;
        }
    }
    for (const auto& pair : attributes) ReadItemAttribute(cell, AttributeOf(pair), pair.value);
}

void ReadRowAttributes(NSTMLTableRow& row, const NAttributeList& attributes) {
    for (const auto& pair : attributes) {
        const NString& value = pair.value;
        switch (AttributeOf(pair)) {
        case HeightAttribute: NSTMLValues::ReadSize(value, row.heightKind, row.heightValue, row.heightMetric); break;
        case PaddingAttribute: row.padding = NSTMLValues::ReadSpace(value); break;
        case CellSpacesAttribute: row.cellSpaces = NSTMLValues::ReadSpace(value); break;
        case BorderAttribute: row.border = NSTMLValues::ReadSpace(value); break;
        case BorderAlphaAttribute: row.borderAlpha = static_cast<uint8_t>(NSTMLValues::ReadHex(value)); break;
        default: break;
        }
    }
}

void ReadImageAttributes(NSTMLImage& image, const NAttributeList& attributes) {
    for (const auto& pair : attributes) {
        const NString& value = pair.value;
        const int32_t attribute = AttributeOf(pair);
        ReadObjectAttribute(image, attribute, value);
        switch (attribute) {
        case IdAttribute: {
            // Up to four characters, the first in the lowest byte.
            uint32_t key = 0;
            for (int32_t i = 0; i < 4 && i < value.Length(); ++i)
                key |= static_cast<uint32_t>(value.CharAt(i) & 0xFF) << (8 * i);
            image.kind = NSTMLImage::KeyKind;
            image.id = static_cast<int32_t>(key);
            break;
        }
        case NumberAttribute:
            image.kind = NSTMLImage::KeyKind;
            image.id = static_cast<int32_t>(NSTMLValues::ReadDecimal(value));
            break;
        case IconAttribute:
            image.kind = NSTMLImage::IconKind;
            image.id = NSTMLValues::ReadStdIcon(value);
            break;
        case BitmapAttribute:
            image.kind = NSTMLImage::BitmapKind;
            image.id = NSTMLValues::ReadStdBitmap(value);
            break;
        default: break;
        }
    }
}

void ReadLineAttributes(NSTMLLine& line, const NAttributeList& attributes) {
    for (const auto& pair : attributes) {
        const NString& value = pair.value;
        const int32_t attribute = AttributeOf(pair);
        ReadObjectAttribute(line, attribute, value);
        switch (attribute) {
        case SizeAttribute: line.size = NSTMLValues::ReadLength(value); break;
        case AlphaAttribute:
            // An opacity beyond 255 would wrap round when it is multiplied into the colour's alpha.
            line.alpha = std::clamp<int32_t>(NSTMLValues::ReadLength(value), 0, 255);
            break;
        case HSpaceAttribute: line.hspace = NSTMLValues::ReadLength(value); break;
        case VSpaceAttribute: line.vspace = NSTMLValues::ReadLength(value); break;
        case ColorAttribute: line.color = NSTMLValues::ReadStdColor(value); break;
        default: break;
        }
    }
}

void ReadRectangleAttributes(NSTMLRectangle& rectangle, const NAttributeList& attributes) {
    for (const auto& pair : attributes) {
        const NString& value = pair.value;
        const int32_t attribute = AttributeOf(pair);
        ReadObjectAttribute(rectangle, attribute, value);
        if (attribute == ColorAttribute) rectangle.color = NSTMLValues::ReadColor(value);
        if (attribute == BorderColorAttribute) rectangle.borderColor = NSTMLValues::ReadColor(value);
    }
}

void ReadIndicatorAttributes(NSTMLIndicator& indicator, const NAttributeList& attributes) {
    for (const auto& pair : attributes) {
        const NString& value = pair.value;
        const int32_t attribute = AttributeOf(pair);
        ReadObjectAttribute(indicator, attribute, value);
        switch (attribute) {
        case ColorAttribute: indicator.color = static_cast<uint32_t>(NSTMLValues::ReadHex(value)); break;
        case BorderColorAttribute: indicator.borderColor = static_cast<uint32_t>(NSTMLValues::ReadHex(value)); break;
        case ValueAttribute: indicator.value = value.ToDouble(); break;
        case MinAttribute: indicator.min = value.ToDouble(); break;
        case MaxAttribute: indicator.max = value.ToDouble(); break;
        case MiddleAttribute: indicator.middle = value.ToDouble(); break;
        default: break;
        }
    }
}

// The value of the first attribute of that name, or null.
const NString* FindAttribute(const NAttributeList& attributes, int32_t wanted) {
    for (const auto& pair : attributes)
        if (AttributeOf(pair) == wanted) return &pair.value;
    return nullptr;
}

// A list removal's failure for a closing list item with no open row.
void RemoveLast(NList<NSTMLTableRow*>& rows) { rows.RemoveAt(rows.Count() - 1); }

}  // namespace

// ---- Parse state ----------------------------------------------------------------------------

void NSTML::ResetParseState() {
    fontStack.Clear();
    fontStack.Add(-1);
    colorStack.Clear();
    colorStack.Add(-1);
    alphaStack.Clear();
    alphaStack.Add(255);
    inverseDepth = 0;
    currentContainer = this;
    currentParagraph = nullptr;
    recordingTagSet = nullptr;
    alignment = 3;
    tagSets.Clear();
    replayDepth_ = 0;
    replayed_ = 0;
}

void NSTML::Parse(const NString& text) {
    ResetParseState();
    NDataBlockHolder bytes = text.ToUTF8(false);
    NMemoryStream stream;
    if (bytes.Get() != nullptr) stream.AttachData(bytes.Get()->data, bytes.Get()->size);
    NTextStream textStream(stream, NEncoding::UTF8(), NTextStream::Reading);
    NTextStreamReadScope discard(textStream);
    NMLReader reader(&textStream);
    NMLParser::Parse(reader);
}

bool NSTML::OnText(const NString& text) {
    if (currentContainer == nullptr) return false;
    if (currentParagraph == nullptr) StartParagraph();
    NList<NSTMLParagraph::Run>& runs = currentParagraph->runs;
    NSTMLParagraph::Run& last = runs[runs.Count() - 1];
    if (runs.Count() == 1 && last.text.IsEmpty()) {
        NString trimmed = text;
        trimmed.TrimLeft();
        last.text.Append(trimmed);
    } else {
        last.text.Append(text);
    }
    return false;
}

bool NSTML::OnElement(const NString& name, NAttributeList& attributes, bool closing) {
    HandleElement(name, attributes, closing);
    return false;
}

void NSTML::StartParagraph() {
    auto paragraph = std::make_unique<NSTMLParagraph>();
    paragraph->flags = static_cast<uint8_t>(alignment | (singleLine ? NSTMLParagraph::SingleLineFlag : 0));
    NSTMLParagraph::Run run;
    run.font = fontStack[fontStack.Count() - 1];
    run.color = colorStack[colorStack.Count() - 1];
    run.alpha = alphaStack[alphaStack.Count() - 1];
    run.inverse = inverseDepth > 0;
    paragraph->runs.Add(std::move(run));
    currentParagraph = paragraph.get();
    currentContainer->items.Add(std::move(paragraph));
}

void NSTML::UpdateCurrentRun() {
    if (currentParagraph == nullptr) StartParagraph();
    NList<NSTMLParagraph::Run>& runs = currentParagraph->runs;
    if (!runs[runs.Count() - 1].text.IsEmpty()) runs.Add(NSTMLParagraph::Run());
    NSTMLParagraph::Run& run = runs[runs.Count() - 1];
    run.font = fontStack[fontStack.Count() - 1];
    run.color = colorStack[colorStack.Count() - 1];
    run.alpha = alphaStack[alphaStack.Count() - 1];
    run.inverse = inverseDepth > 0;
}

void NSTML::AddInlineObject(std::unique_ptr<NSTMLObject> object) {
    if (currentContainer == nullptr) return;
    UpdateCurrentRun();
    NSTMLParagraph::Run& run = currentParagraph->runs[currentParagraph->runs.Count() - 1];
    run.object = std::move(object);
    run.text = " ";
    UpdateCurrentRun();
}

void NSTML::AddBlock(std::unique_ptr<NSTMLItem> item) { currentContainer->items.Add(std::move(item)); }

void NSTML::OpenRow(std::unique_ptr<NSTMLTableRow> row) {
    if (row != nullptr) {
        rowStack.Add(row.get());
        currentContainer->items.Add(std::move(row));
    } else {
        rowStack.Add(nullptr);
    }
    currentContainer = nullptr;
    currentParagraph = nullptr;
}

void NSTML::CloseRow() {
    RemoveLast(rowStack);
    if (rowStack.IsEmpty()) {
        currentContainer = this;
    } else {
        NSTMLTableRow* top = rowStack[rowStack.Count() - 1];
        // A dropped row, or one left without cells, has no cell to continue in.
        currentContainer = top != nullptr && !top->cells.IsEmpty() ? top->cells[top->cells.Count() - 1].get() : nullptr;
    }
    currentParagraph = nullptr;
}

void NSTML::HandleElement(const NString& name, const NAttributeList& attributes, bool closing) {
    const int32_t tag = TagTable.Find(name);
    if (tag == TagSetTag) {
        if (closing) {
            recordingTagSet = nullptr;
        } else {
            auto set = std::make_unique<TagSet>();
            if (const NString* setName = FindAttribute(attributes, NameAttribute)) set->name = *setName;
            recordingTagSet = set.get();
            tagSets.Add(std::move(set));
        }
        return;
    }
    if (recordingTagSet != nullptr) {
        auto element = std::make_unique<RecordedElement>();
        element->tag = name;
        NXMLItem::CopyAttributeList(element->attributes, attributes);
        element->closing = closing;
        recordingTagSet->elements.Add(std::move(element));
        return;
    }
    switch (tag) {
    case NormalTag:
    case BoldTag:
    case ItalicTag:
    case SmallTag:
    case Large1Tag:
    case Large2Tag:
    case Large3Tag:
    case Large4Tag:
    case TextColorTag:
    case LightTag:
    case DarkTag:
    case RedTag:
    case GreenTag:
    case BlueTag:
    case AlphaTag: {
        if (!closing) {
            if (tag <= Large4Tag) {
                fontStack.Add(FontOfTag[tag - NormalTag]);
            } else if (tag <= BlueTag) {
                colorStack.Add(ColorOfTag[tag - TextColorTag]);
            } else {
                const NString* value = FindAttribute(attributes, ValueAttribute);
                alphaStack.Add(value != nullptr ? static_cast<uint8_t>(NSTMLValues::ReadDecimal(*value)) : 255);
            }
        } else if (tag <= Large4Tag) {
            if (fontStack.Count() > 1) fontStack.RemoveAt(fontStack.Count() - 1);
        } else if (tag <= BlueTag) {
            if (colorStack.Count() > 1) colorStack.RemoveAt(colorStack.Count() - 1);
        } else if (alphaStack.Count() > 1) {
            alphaStack.RemoveAt(alphaStack.Count() - 1);
        }
        if (currentContainer != nullptr) UpdateCurrentRun();
        return;
    }
    case InverseTag:
        inverseDepth += closing ? -1 : 1;
        if (currentContainer != nullptr) UpdateCurrentRun();
        return;
    case LeftTag:
    case CenterTag:
    case RightTag:
    case JustifyTag:
        if (closing) {
            currentParagraph = nullptr;
            return;
        }
        alignment = static_cast<uint8_t>(tag - LeftTag);
        if (currentContainer != nullptr) {
            StartParagraph();
            ReadParagraphAttributes(*currentParagraph, attributes);
        }
        return;
    case ParagraphTag:
        if (closing) {
            currentParagraph = nullptr;
        } else if (currentContainer != nullptr) {
            StartParagraph();
            ReadParagraphAttributes(*currentParagraph, attributes);
        }
        return;
    case RowTag:
        if (!closing) {
            if (currentContainer == nullptr || rowStack.Count() >= MaxRowNesting) {
                OpenRow(nullptr);
            } else {
                auto row = std::make_unique<NSTMLTableRow>();
                ReadRowAttributes(*row, attributes);
                OpenRow(std::move(row));
            }
        } else if (!rowStack.IsEmpty()) {
            CloseRow();
        }
        return;
    case CellTag: {
        NSTMLTableRow* row = rowStack.IsEmpty() ? nullptr : rowStack[rowStack.Count() - 1];
        if (row == nullptr) return;
        if (!closing) {
            auto cell = std::make_unique<NSTMLTableCell>();
            ReadCellAttributes(*cell, attributes);
            currentContainer = cell.get();
            row->cells.Add(std::move(cell));
            currentParagraph = nullptr;
        } else if (!row->cells.IsEmpty()) {
            currentContainer = nullptr;
            currentParagraph = nullptr;
        }
        return;
    }
    case ImageTag:
        if (closing) break;
        if (currentContainer != nullptr) {
            auto image = std::make_unique<NSTMLImage>();
            ReadImageAttributes(*image, attributes);
            AddInlineObject(std::move(image));
        }
        return;
    case LineTag:
        if (closing) break;
        if (currentContainer != nullptr) {
            auto line = std::make_unique<NSTMLLine>();
            ReadLineAttributes(*line, attributes);
            AddBlock(std::move(line));
            currentParagraph = nullptr;
        }
        return;
    case RectangleTag:
        if (closing) break;
        if (currentContainer != nullptr) {
            auto rectangle = std::make_unique<NSTMLRectangle>();
            ReadRectangleAttributes(*rectangle, attributes);
            AddBlock(std::move(rectangle));
        }
        return;
    case IndicatorTag:
        if (closing) break;
        if (currentContainer != nullptr) {
            auto indicator = std::make_unique<NSTMLIndicator>();
            ReadIndicatorAttributes(*indicator, attributes);
            AddBlock(std::move(indicator));
        }
        return;
    case ListItemTag:
        if (closing) {
            CloseRow();
            return;
        }
        if (currentContainer == nullptr || rowStack.Count() >= MaxRowNesting) {
            OpenRow(nullptr);
            return;
        } else {
            const NString* size = FindAttribute(attributes, SizeAttribute);
            const int64_t bulletSize = size != nullptr ? NSTMLValues::ReadDecimal(*size) : 2;
            auto row = std::make_unique<NSTMLTableRow>();
            auto bulletCell = std::make_unique<NSTMLTableCell>();
            bulletCell->autosize = true;
            bulletCell->valign = 1;
            auto bullet = std::make_unique<NSTMLImage>();
            bullet->kind = NSTMLImage::IconKind;
            bullet->id = bulletSize == 1   ? static_cast<int32_t>(NStdIcon::Bullet1)
                         : bulletSize == 2 ? static_cast<int32_t>(NStdIcon::Bullet2)
                                           : static_cast<int32_t>(NStdIcon::Bullet3);
            bulletCell->items.Add(std::move(bullet));
            row->cells.Add(std::move(bulletCell));
            row->cells.Add(std::make_unique<NSTMLTableCell>());
            NSTMLTableCell* content = row->cells[1].get();
            OpenRow(std::move(row));
            currentContainer = content;
        }
        return;
    default: break;
    }
    ReplayTagSets(name, closing);
}

void NSTML::ReplayTagSets(const NString& name, bool closing) {
    if (replayDepth_ >= MaxReplayDepth) return;
    ++replayDepth_;
    struct Leave {
        int32_t& depth;
        ~Leave() { --depth; }
    } leave{replayDepth_};
    // Tag sets are never added while one is replayed (a recorded element is
    // never a "tagset"), so the indexes stay valid.
    for (int32_t s = 0; s < tagSets.Count(); ++s) {
        const TagSet& set = *tagSets[s];
        if (set.name.CompareNoCase(name) != 0) continue;
        const int32_t count = set.elements.Count();
        for (int32_t k = 0; k < count; ++k) {
            const RecordedElement& element = *set.elements[closing ? count - 1 - k : k];
            if (closing && element.closing) continue;
            if (replayed_ >= MaxReplayedElements) return;
            ++replayed_;
            HandleElement(element.tag, element.attributes, closing ? true : element.closing);
        }
    }
}
