#include "setup/payload/NLargeResourceLibrary.h"

#include <cstring>
#include <vector>

#include "core/NException.h"
#include "setup/payload/NBZIPStream.h"
#include "streams/NMemoryStream.h"
#include "streams/NZLibStream.h"
#include "streams/crypto/NMD5Stream.h"

namespace {

[[noreturn]] void NLargeResourceLibraryThrowFormat() {
    NThrowFailure(NException::General, TranslateText("Invalid large resource library format."));
}

uint64_t NLargeResourceLibraryReadLittleEndian(const uint8_t* bytes, int32_t count) {
    uint64_t value = 0;
    for (int32_t i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

// Everything the decompressor gives, refusing more than limit bytes: a small packed index may unpack
// to far more than any setup definition holds.
void NLargeResourceLibraryUnpack(NStream& unpacker, std::vector<uint8_t>& out, int64_t limit) {
    uint8_t block[4096];
    for (;;) {
        const int32_t n = unpacker.Read(block, sizeof block);
        if (n <= 0) return;
        if (static_cast<int64_t>(out.size()) + n > limit) NLargeResourceLibraryThrowFormat();
        out.insert(out.end(), block, block + n);
    }
}

// A decimal attribute of an entry element; text that is no number, or a negative one, is refused.
int64_t NLargeResourceLibraryNumber(const NXMLItem& element, const char* name) {
    const NString text = element.GetRequiredAttribute(name);
    int32_t used = 0;
    const int64_t value = text.ToInteger(10, &used);
    if (used == 0 || value < 0) NLargeResourceLibraryThrowFormat();
    return value;
}

}  // namespace

void NLargeResourceLibrary::Open(NStream& source) {
    source_ = &source;
    entriesPacked_ = false;
    bzip2_ = false;
    indexStart_ = 0;
    DeleteSubItems();

    const int64_t size = source.GetSize();
    if (size < TailSize) NStream::ThrowReadError();
    source.Seek(-TailSize, NStream::FromEnd);
    uint8_t tail[TailSize];
    if (ReadFully(source, tail, TailSize) != TailSize) NStream::ThrowReadError();
    const uint64_t packedSize = NLargeResourceLibraryReadLittleEndian(tail + 16, 8);
    const uint32_t flags = static_cast<uint32_t>(NLargeResourceLibraryReadLittleEndian(tail + 24, 4));
    if (packedSize > static_cast<uint64_t>(MaxPackedIndexSize)) NLargeResourceLibraryThrowFormat();
    // The stored index must lie inside the library, before its tail.
    if (static_cast<int64_t>(packedSize) > size - TailSize) NStream::ThrowReadError();
    entriesPacked_ = (flags & FlagEntriesPacked) != 0;
    bzip2_ = (flags & FlagBZip2) != 0;

    const int32_t stored = static_cast<int32_t>(packedSize);
    indexStart_ = size - TailSize - stored;
    source.Seek(-(TailSize + static_cast<int64_t>(stored)), NStream::FromEnd);
    std::vector<uint8_t> index(static_cast<size_t>(stored));
    if (ReadFully(source, index.data(), stored) != stored) NStream::ThrowReadError();

    if ((flags & FlagIndexPacked) != 0) {
        NMemoryStream packed;
        packed.AttachData(index.data(), stored);
        std::vector<uint8_t> unpacked;
        if (bzip2_) {
            NBZIPStream unpacker(&packed, false, 100);
            NLargeResourceLibraryUnpack(unpacker, unpacked, MaxIndexSize);
        } else {
            NZLibStream unpacker;
            unpacker.Init(&packed, false, 100);
            NLargeResourceLibraryUnpack(unpacker, unpacked, MaxIndexSize);
        }
        index.swap(unpacked);
    }

    NMD5Stream md5;
    md5.Write(index.data(), static_cast<int32_t>(index.size()));
    md5.Finish();
    NMemoryStream digest;
    md5.WriteDigest(digest);
    digest.Seek(0, NStream::FromStart);
    uint8_t computed[16];
    if (ReadFully(digest, computed, 16) != 16 || std::memcmp(computed, tail, 16) != 0)
        NThrowFailure(NException::General, TranslateText("Resource library file is corrupt."));

    NMemoryStream document;
    document.AttachData(index.data(), static_cast<int32_t>(index.size()));
    // An index without any markup holds no definition: as unusable as a damaged one.
    if (!Load(document)) NLargeResourceLibraryThrowFormat();
}

void NLargeResourceLibrary::CheckEntry(const NXMLItem& element, void (*onRead)(void* context, int64_t read),
                                       void* context) {
    std::unique_ptr<NLargeResourceLibraryStream> entry = OpenEntry(element);
    std::vector<uint8_t> block(65536);
    int64_t read = 0;
    for (;;) {
        const int32_t n = entry->Read(block.data(), static_cast<int32_t>(block.size()));
        if (n <= 0) break;
        read += n;
        if (onRead != nullptr) onRead(context, read);
    }
    // A packed entry must end where its size says: one more read reaches the stream's end (and its
    // last checksum) or finds content the index does not count.
    const bool ends = !entriesPacked_ || entry->GetSubstream()->Read(block.data(), 1) == 0;
    if (read != entry->GetSize() || !ends)
        NThrowFailure(NException::General, TranslateText("Resource library file is corrupt."));
}

std::unique_ptr<NLargeResourceLibraryStream> NLargeResourceLibrary::OpenEntry(const NXMLItem& element) {
    if (source_ == nullptr) NThrowFailure(NException::NotInitialized, TranslateText("Resource library is not open."));
    const int64_t start = NLargeResourceLibraryNumber(element, "filestart");
    const int64_t size = NLargeResourceLibraryNumber(element, "filesize");
    // Stored bytes lie before the index; unpacked, the content is the stored bytes themselves.
    if (start > indexStart_) NLargeResourceLibraryThrowFormat();
    if (!entriesPacked_ && size > indexStart_ - start) NLargeResourceLibraryThrowFormat();

    source_->Seek(start, NStream::FromStart);
    auto entry = std::make_unique<NLargeResourceLibraryStream>();
    if (entriesPacked_) {
        std::unique_ptr<NStream> unpacker;
        if (bzip2_) {
            unpacker = std::make_unique<NBZIPStream>(source_, false, 100);
        } else {
            auto zlib = std::make_unique<NZLibStream>();
            zlib->Init(source_, false, 100);
            unpacker = std::move(zlib);
        }
        entry->Attach(std::move(unpacker), true, 0, size);
    } else {
        entry->Attach(source_, true, start, size);
    }
    return entry;
}
