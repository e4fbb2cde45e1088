#include "gui/content/NContentData.h"

#include <algorithm>

#include "core/text/format/NFormatter.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/style/NEnumTraitsStyle.h"
#include "gui/stml/NSTML.h"
#include "gui/stml/NSTMLValues.h"
#include "streams/xml/NXMLItem.h"
#include "values/NAlignment.h"

NContentData::NContentData() { Clear(); }

NContentData::NContentData(const NContentData& other)
    : flags(other.flags),
      secondFlags(other.secondFlags),
      text(other.text),
      textFlags(other.textFlags),
      textOpacity(other.textOpacity),
      colorIndex(other.colorIndex),
      explicitColor(other.explicitColor),
      textCallback(other.textCallback),
      font(other.font),
      pictureFlags(other.pictureFlags),
      pictureOpacity(other.pictureOpacity),
      pictureOp(other.pictureOp),
      reservedNumber(other.reservedNumber),
      maskColorIndex(other.maskColorIndex),
      pictureKind(other.pictureKind),
      picture(other.picture),
      pictureNumber(other.pictureNumber),
      picturePosition(other.picturePosition),
      spaceBetweenTextAndPicture(other.spaceBetweenTextAndPicture),
      painter(other.painter),
      pictureCallback(other.pictureCallback),
      customObject(other.customObject),
      borderX(other.borderX),
      borderY(other.borderY),
      minimalLineHeight(other.minimalLineHeight),
      fixedWidth(other.fixedWidth),
      fixedHeight(other.fixedHeight),
      alignment(other.alignment) {
    if (other.ownedBitmap_) {
        ownedBitmap_ = std::make_unique<NBitmap>();
        ownedBitmap_->CopyFrom(*other.ownedBitmap_);
        if (picture == other.ownedBitmap_.get()) picture = ownedBitmap_.get();
    }
    if (other.ownedObject_) {
        ownedObject_ = other.ownedObject_->Clone();
        if (customObject == other.ownedObject_.get()) customObject = ownedObject_.get();
    }
    if (other.stml_) stml_ = std::make_unique<NSTML>(*other.stml_);
    attached.SetNotOwned(other.attached.Kind() == NTag::NotOwned ? static_cast<NObject*>(other.attached.Payload())
                                                                 : nullptr);
}

NContentData::~NContentData() = default;

void NContentData::Clear() {
    flags = 0;
    text.Clear();
    textFlags = DefaultTextFlags;
    textOpacity = 255;
    colorIndex = 0;
    textCallback = nullptr;
    font = -1;
    pictureFlags = 0;
    pictureOpacity = 255;
    pictureOp = NColorOp::Alphablend;
    maskColorIndex = 1;
    pictureKind = PictureBitmap;
    picture = nullptr;
    pictureNumber = 0;
    picturePosition = PictureLeft;
    spaceBetweenTextAndPicture = 0;
    painter = nullptr;
    pictureCallback = nullptr;
    customObject = nullptr;
    ownedObject_.reset();
    ownedBitmap_.reset();
    stml_.reset();
    attached.SetNotOwned(nullptr);
}

NString NContentData::GetText() const { return textCallback != nullptr ? textCallback(*this) : text; }

void NContentData::SetText(const NString& value) {
    text = value;
    textCallback = nullptr;
    flags |= HasText;
}

void NContentData::SetStdIcon(int32_t icon) {
    pictureKind = PictureStdIcon;
    pictureNumber = icon;
    flags |= HasPicture;
}

void NContentData::SetStdBitmap(int32_t bitmapNumber) {
    pictureKind = PictureStdBitmap;
    pictureNumber = bitmapNumber;
    flags |= HasPicture;
}

void NContentData::SetBitmap(NBitmap* bitmap) {
    pictureKind = PictureBitmap;
    picture = bitmap;
    flags |= HasPicture;
}

void NContentData::SetOwnedBitmap(std::unique_ptr<NBitmap> bitmap) {
    ownedBitmap_ = std::move(bitmap);
    SetBitmap(ownedBitmap_.get());
    flags = static_cast<uint8_t>(ownedBitmap_ ? flags | OwnsBitmap : flags & ~OwnsBitmap);
}

void NContentData::SetMask(NAlphaMask* mask, int32_t colourIndex) {
    pictureKind = PictureMask;
    picture = mask;
    maskColorIndex = colourIndex;
    flags |= HasPicture;
}

void NContentData::SetBorders(int16_t x, int16_t y) {
    borderX = x;
    borderY = y;
    flags |= ExplicitBorders;
}

void NContentData::SetFixedSize(NVector2DT<int> size) {
    fixedWidth = static_cast<uint16_t>(size.x & 0xFFFF);
    fixedHeight = static_cast<uint16_t>(size.y & 0xFFFF);
    flags |= FixedSize;
}

void NContentData::SetPainter(Painter function) {
    painter = function;
    flags |= CustomDrawn;
}

void NContentData::SetCustomObject(NContentObject* object) {
    if (object != ownedObject_.get()) ownedObject_.reset();
    customObject = object;
    flags |= CustomDrawn;
}

void NContentData::SetOwnedCustomObject(std::unique_ptr<NContentObject> object) {
    ownedObject_ = std::move(object);
    customObject = ownedObject_.get();
    flags |= CustomDrawn;
}

void NContentData::SetPictureCallback(PictureCallback callback) {
    pictureKind = PictureFromCallback;
    pictureCallback = callback;
    flags |= HasPicture;
}

void NContentData::SetSTMLObject(std::unique_ptr<NSTML> document) {
    Clear();
    flags |= IsSTML;
    stml_ = std::move(document);
}

void NContentData::SetSTMLFromText(const NString& markup) {
    const bool singleLine = (textFlags & SingleLineTextFlag) != 0;
    Clear();
    flags |= IsSTML;
    stml_ = std::make_unique<NSTML>();
    stml_->singleLine = singleLine;
    stml_->Parse(markup);
}

namespace {

// A decimal attribute as rich text reads its numbers; values beyond the field saturate instead of
// wrapping.
int64_t ReadDecimal(const NString& value, int64_t lowest, int64_t highest) {
    return std::clamp(NSTMLValues::ReadSaturated(value), lowest, highest);
}

}  // namespace

void NContentData::LoadFromXML(NXMLItem& element) {
    if (element.HasAttribute("stml")) {
        SetSTMLFromText(element.GetAttribute());
    } else {
        if (element.HasAttribute("text")) SetText(element.GetAttribute());
        if (element.HasAttribute("icon"))
            SetStdIcon(NStdIconNames.Parse(element.GetAttribute()));
        else if (element.HasAttribute("bitmap"))
            SetStdBitmap(NStdBitmapNames.Parse(element.GetAttribute()));
    }
    if (element.HasAttribute("font")) font = NStdFontNames.Parse(element.GetAttribute());
    if (element.HasAttribute("alignment")) alignment = NAlignment::Parse(element.GetAttribute());
    if (element.HasAttribute("borderx")) borderX = int16_t(ReadDecimal(element.GetAttribute(), INT16_MIN, INT16_MAX));
    if (element.HasAttribute("bordery")) borderY = int16_t(ReadDecimal(element.GetAttribute(), INT16_MIN, INT16_MAX));
    if (element.HasAttribute("spacebetweentextandbitmap"))
        spaceBetweenTextAndPicture = int32_t(ReadDecimal(element.GetAttribute(), INT32_MIN, INT32_MAX));
}

void NContentData::DrawPicture(const NContentData& content, NDrawer& drawer, NRect dest, const NBaseBitmap* picture,
                               uint8_t fitFlags, uint8_t opacity, NColorOp op) {
    if (picture == nullptr || picture->IsEmpty()) return;
    const NRect source{0, 0, picture->Width() - 1, picture->Height() - 1};
    if (content.pictureKind == PictureMask) {
        // The opacity goes into the colour; the picture then carries it in its alpha and is laid over
        // at full alpha, so that it is not applied twice.
        NColor colour = drawer.GetColor(content.maskColorIndex);
        colour.alpha = static_cast<uint8_t>(((colour.alpha + 1u) * opacity) >> 8);
        NBitmap temporary;
        static_cast<const NAlphaMask*>(picture)->ToBitmap(temporary, colour);
        drawer.DrawBitmapFitted(dest, temporary, source, fitFlags, 255, op);
        return;
    }
    drawer.DrawBitmapFitted(dest, *static_cast<const NBitmap*>(picture), source, fitFlags, opacity, op);
}

// ---- Shared contents ------------------------------------------------------------------------------------

NSharedContent NContentData::CreateSharedFromString(const NString& value, uint8_t drawingFlags) {
    NSharedContent shared = NSharedContent::Create();
    NContentData& content = shared.Edit();
    content.SetText(value);
    content.textFlags = drawingFlags;
    return shared;
}

NSharedContent NContentData::CreateSharedFromFormatter(const NFormatter& formatter, uint8_t drawingFlags) {
    return CreateSharedFromString(formatter.GetResult(), drawingFlags);
}

NSharedContent NContentData::CreateSharedFromText(const char* value, uint8_t drawingFlags) {
    return CreateSharedFromString(NString::CopyText(value), drawingFlags);
}

NSharedContent NContentData::CreateSharedWithBitmap(NBitmap* bitmap, uint8_t drawingFlags) {
    NSharedContent shared = NSharedContent::Create();
    NContentData& content = shared.Edit();
    content.SetBitmap(bitmap);
    content.pictureFlags = drawingFlags;
    return shared;
}

NSharedContent NContentData::CreateSharedWithStdIcon(int32_t icon, uint8_t drawingFlags) {
    NSharedContent shared = NSharedContent::Create();
    NContentData& content = shared.Edit();
    content.SetStdIcon(icon);
    content.pictureFlags = drawingFlags;
    return shared;
}

NSharedContent NContentData::CreateSharedWithTextAndIcon(const NString& value, int32_t icon, int32_t position) {
    NSharedContent shared = NSharedContent::Create();
    NContentData& content = shared.Edit();
    content.SetText(value);
    content.SetStdIcon(icon);
    content.picturePosition = position;
    return shared;
}

NSharedContent NContentData::CreateSharedWithTextAndStdBitmap(const NString& value, int32_t bitmapNumber,
                                                              int32_t position) {
    NSharedContent shared = NSharedContent::Create();
    NContentData& content = shared.Edit();
    content.SetText(value);
    content.SetStdBitmap(bitmapNumber);
    content.picturePosition = position;
    return shared;
}

NSharedContent NContentData::CreateSharedWithSTML(std::unique_ptr<NSTML> document) {
    NSharedContent shared = NSharedContent::Create();
    shared.Edit().SetSTMLObject(std::move(document));
    return shared;
}

NSharedContent NContentData::CreateSharedWithTextAndMask(const NString& value, NAlphaMask* mask, int32_t colour,
                                                         int32_t position) {
    NSharedContent shared = NSharedContent::Create();
    NContentData& content = shared.Edit();
    content.SetText(value);
    content.SetMask(mask, colour);
    content.picturePosition = position;
    return shared;
}

NSharedContent NContentData::CreateSharedWithTextAndBitmap(const char* value, NBitmap* bitmap, int32_t position) {
    NSharedContent shared = NSharedContent::Create();
    NContentData& content = shared.Edit();
    content.SetText(NString(value));  // referred to in place
    content.SetBitmap(bitmap);
    content.picturePosition = position;
    return shared;
}

NContentData* NContentData::CreateValueContent(const NString& value, int32_t drawingFlags) {
    return CreateSharedFromString(value, static_cast<uint8_t>(drawingFlags)).Detach();
}

void NContentData::AddSharedReference(NContentData* content) noexcept {
    if (content != nullptr) content->references_.fetch_add(1, std::memory_order_relaxed);
}

void NContentData::ReleaseShared(NContentData*& content) noexcept {
    NContentData* held = content;
    content = nullptr;
    if (held != nullptr && held->references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete held;
}

NContentData*& NContentData::AssignShared(NContentData*& reference, NContentData* other) noexcept {
    // The new reference first, so that assigning a content to a reference that already holds it never
    // lets the count reach zero on the way.
    AddSharedReference(other);
    ReleaseShared(reference);
    reference = other;
    return reference;
}

NSharedContent::NSharedContent(const NSharedContent& other) noexcept : content_(other.content_) {
    NContentData::AddSharedReference(content_);
}

NSharedContent& NSharedContent::operator=(const NSharedContent& other) noexcept {
    NContentData::AssignShared(content_, other.content_);
    return *this;
}

NSharedContent& NSharedContent::operator=(NSharedContent&& other) noexcept {
    if (this != &other) {
        NContentData::ReleaseShared(content_);
        content_ = other.content_;
        other.content_ = nullptr;
    }
    return *this;
}

NSharedContent NSharedContent::Create() { return Adopt(new NContentData()); }

NSharedContent NSharedContent::Adopt(NContentData* reference) noexcept {
    NSharedContent shared;
    shared.content_ = reference;
    return shared;
}

NContentData* NSharedContent::Detach() noexcept {
    NContentData* reference = content_;
    content_ = nullptr;
    return reference;
}

NContentData& NSharedContent::Edit() {
    if (content_->SharedCount() > 1) {
        // The copy is made while this holder's reference still keeps the original alive; only then is
        // the reference dropped.
        NContentData* copy = new NContentData(*content_);
        NContentData::ReleaseShared(content_);
        content_ = copy;
    }
    return *content_;
}
