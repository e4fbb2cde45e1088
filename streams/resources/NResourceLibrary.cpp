#include "streams/resources/NResourceLibrary.h"

#include <memory>
#include <utility>

#include "core/NException.h"
#include "core/text/NString.h"
#include "streams/xml/NXMLItem.h"

namespace {

int32_t ReadLength(NStream& source) {
    uint8_t b[4];
    if (source.Read(b, 4) != 4) NStream::ThrowReadError();
    uint32_t v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
                 static_cast<uint32_t>(b[3]) << 24;
    return static_cast<int32_t>(v);
}

void WriteLength(NStream& target, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    target.Write(b, 4);
}

// "resource" over the first eight characters, without regard to case.
bool IsEntryElement(const NXMLItem& item) {
    static const NString prefix("resource");
    return item.name.Length() >= 8 && NString::CompareNoCase(item.name, 0, prefix, 0, 8) == 0;
}

}  // namespace

NMemoryStream& NResourceEntry::GetMemoryStream() {
    if (compressed != 0) NThrowGeneral("Attempt to attach compressed resource using memory-stream.");
    stream.Seek(0, NStream::FromStart);
    return stream;
}

NStream& NResourceEntry::OpenForReading() {
    stream.Seek(0, NStream::FromStart);
    if (compressed == 0) return stream;
    inflater.Init(&stream, false, 100);
    return inflater;
}

NResourceLibrary::NResourceLibrary() : data_(NDataBlock::Create()) {}

NResourceLibrary::~NResourceLibrary() { DeleteEntries(); }

void NResourceLibrary::DeleteEntries() noexcept { entries_.Clear(); }

void NResourceLibrary::ReadHeader(NStream& source, int32_t& indexLength, int32_t& dataLength) {
    ReadLength(source);  // not interpreted
    indexLength = ReadLength(source);
    dataLength = ReadLength(source);
    // Lengths beyond 2^31 - 1 read as negative: no stream holds that much.
    if (indexLength < 0 || dataLength < 0) NStream::ThrowReadError();
    // A source that knows its size: refuse lengths it cannot hold before
    // allocating for them.
    int64_t left = -1;
    try {
        left = source.GetSize() - source.GetPosition();
    } catch (const NException&) {
    }
    if (left >= 0 && static_cast<int64_t>(indexLength) + dataLength > left) NStream::ThrowReadError();
}

// The old entries point into the index and the data about to be replaced, so
// they go first, whether or not the new library loads.
void NResourceLibrary::ClearIndex() {
    DeleteEntries();
    index_.DeleteSubItems();
    index_.text.Clear();
    while (index_.AttributeCount() > 0) index_.RemoveAttribute(index_.AttributeAt(0).name);
}

void NResourceLibrary::Load(NStream& source) {
    ClearIndex();

    int32_t indexLength, dataLength;
    ReadHeader(source, indexLength, dataLength);

    NMemoryStream indexStream;
    if (indexLength > 0) {
        NDataBlockHolder block(NDataBlock::Create());
        block->Allocate(indexLength);
        if (source.Read(block->data, indexLength) != indexLength) NStream::ThrowReadError();
        indexStream.SetBuffer(block.Get());
    }
    NXMLItem::LoadCompressedOrPlain(index_, indexStream);

    // Owned data replaces whatever the library held.
    NDataBlockHolder data(NDataBlock::Create());
    data->Allocate(dataLength);
    if (dataLength > 0 && source.Read(data->data, dataLength) != dataLength) NStream::ThrowReadError();
    data_ = std::move(data);

    BuildTable();
}

void NResourceLibrary::LoadInPlace(NMemoryStream& source) {
    ClearIndex();

    int32_t indexLength, dataLength;
    // The announced lengths are checked against the source's bytes.
    ReadHeader(source, indexLength, dataLength);

    NMemoryStream indexStream;
    indexStream.AttachData(source.GetCurrentData(), indexLength);
    NXMLItem::LoadCompressedOrPlain(index_, indexStream);
    source.Seek(indexLength, NStream::FromCurrent);

    data_->DestroyBuffer();
    data_->Borrow(source.GetCurrentData(), dataLength);

    BuildTable();
}

void NResourceLibrary::Save(NStream& target) {
    NMemoryStream indexStream;
    NXMLItem::SaveCompressed(index_, indexStream, "utf-8");
    WriteLength(target, 0);
    WriteLength(target, static_cast<int32_t>(indexStream.GetSize()));
    WriteLength(target, data_->size);
    if (indexStream.GetSize() > 0) target.Write(indexStream.Block()->data, static_cast<int32_t>(indexStream.GetSize()));
    if (data_->size > 0) target.Write(data_->data, data_->size);
}

void NResourceLibrary::BuildTable() {
    NXMLItem* resources = index_.GetOrAddSubItem("resources");
    for (int32_t i = 0; i < resources->SubItemCount(); ++i) {
        NXMLItem* element = resources->SubItem(i);
        if (!IsEntryElement(*element)) continue;

        NString id = element->GetRequiredAttribute("id");
        uint8_t compressed = static_cast<uint8_t>(element->GetAttributeOrDefault("compressed", "0").ToInteger(10));
        int64_t size = element->GetRequiredAttribute("size").ToInteger(10);
        int64_t offset = element->GetRequiredAttribute("offset").ToInteger(10);
        // The index is outside data like the rest: never read beyond the data.
        if (offset < 0 || size < 0 || offset > data_->size || size > data_->size - offset) {
            NString format = TranslateText("Resource \"{0}\" lies outside of the library data.", NString());
            NThrowStreamFailure(NStream::FillMessage(format, id));
        }

        auto entry = std::make_unique<NResourceEntry>();
        entry->identifier = id;
        entry->compressed = compressed;
        entry->element = element;
        entry->stream.AttachData(data_->data != nullptr ? data_->data + offset : nullptr, static_cast<int32_t>(size));
        entries_.Add(std::move(entry));
    }
}

NResourceEntry& NResourceLibrary::GetResource(const NString& id) {
    for (const std::unique_ptr<NResourceEntry>& e : entries_) {
        if (e->identifier.CompareNoCase(id) == 0) {
            e->stream.Seek(0, NStream::FromStart);
            return *e;
        }
    }
    NString format = TranslateText("Cannot find requested resource ({0}).", NString());
    NThrowGeneral(NStream::FillMessage(format, id));
}
