#include "hosts/state/NHostStateChunk.h"

#include <algorithm>
#include <climits>

#include "core/NException.h"
#include "plugin/NAudioPlugin.h"
#include "streams/NMemoryStream.h"
#include "streams/NStorage.h"
#include "streams/NZLibStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

// The two bytes every zlib stream begins with: deflate method, and a check making the pair a
// multiple of 31. Plain XML text never begins so ('<' and the byte-order marks have other methods).
bool LooksCompressed(const uint8_t* data, size_t size) {
    return size >= 2 && (data[0] & 0x0F) == 8 && (data[0] >> 4) <= 7 && ((data[0] << 8) | data[1]) % 31 == 0;
}

// The signs that open an element or an attribute: every item a document's tree can hold needs one.
// Each is a single byte in UTF-8, in the 8-bit code pages and in either half of a UTF-16 unit, so the
// count bounds the items whatever the encoding.
int64_t CountItemSigns(const uint8_t* data, size_t size) {
    int64_t count = 0;
    for (size_t i = 0; i < size; ++i) count += (data[i] == '<') + (data[i] == '=');
    return count;
}

// The whole document a zlib stream holds, or false when the stream is damaged or broken off (the
// inflater only reaches its end after the checksum agreed, so a prefix of a state never counts), or
// passes MaxHostStateDocumentBytes or MaxHostStateItems: the expansion stops there.
bool Inflate(const uint8_t* data, size_t size, NMemoryStream& text, NHostStateReading& reading) {
    NMemoryStream source;
    source.AttachData(data, static_cast<int32_t>(size));
    NZLibStream inflater;
    inflater.Init(&source, false, 100);
    uint8_t buffer[NZLibStream::BlockSize];
    bool whole = true;
    for (;;) {
        const int32_t n = inflater.Read(buffer, sizeof(buffer));
        if (n > 0) {
            reading.documentBytes += n;
            reading.items += CountItemSigns(buffer, static_cast<size_t>(n));
        }
        if (reading.documentBytes > MaxHostStateDocumentBytes || reading.items > MaxHostStateItems) {
            whole = false;
            break;
        }
        if (n > 0) text.Write(buffer, n);
        if (n < static_cast<int32_t>(sizeof(buffer))) break;  // the compressed data ended
    }
    inflater.End();
    text.Seek(0, NStream::FromStart);
    return whole;
}

// One document from the stream into root; false for no markup or a syntax failure.
bool ParseDocument(NStream& stream, NXMLItem& root) { return root.Load(stream); }

// Whether the text (code units, separators trimmed from its end) ends by closing the root: with its
// end tag, or as an empty-element tag when the root holds nothing. The XML reader closes elements
// left open at the end of its input, so a cut-off plain text would otherwise load as part of a state.
template <class Unit>
bool ClosesRoot(std::vector<Unit> text, const std::vector<Unit>& name, bool empty) {
    while (!text.empty() && text.back() <= 32) text.pop_back();
    if (text.empty() || text.back() != '>') return false;
    text.pop_back();
    if (empty && !text.empty() && text.back() == '/') return true;
    while (!text.empty() && text.back() <= 32) text.pop_back();
    if (text.size() < name.size() + 2 || !std::equal(name.begin(), name.end(), text.end() - name.size())) return false;
    const size_t slash = text.size() - name.size() - 1;
    return text[slash] == '/' && text[slash - 1] == '<';
}

bool IsCompletePlainDocument(const uint8_t* data, size_t size, const NXMLItem& root) {
    const bool empty = root.SubItemCount() == 0 && root.text.IsEmpty();
    const NString name = root.GetName();
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        // UTF-16, little-endian after its byte-order mark.
        std::vector<char16_t> units;
        for (size_t i = 2; i + 1 < size; i += 2) units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
        std::vector<char16_t> nameUnits;
        for (int32_t i = 0; i < name.Length(); ++i) nameUnits.push_back(name[i]);
        return ClosesRoot(std::move(units), nameUnits, empty);
    }
    const NDataBlockHolder utf8 = name.ToUTF8(false);
    const uint8_t* n = reinterpret_cast<const uint8_t*>(utf8->data);
    return ClosesRoot(std::vector<uint8_t>(data, data + size), std::vector<uint8_t>(n, n + utf8->size), empty);
}

// Our own state's root; a well-formed document of another program is no state of ours: read as one,
// every key it lacks would turn its setting off or to its default, and the user's settings would be
// lost. Names are matched without regard to case, as the items' look-ups are.
bool IsStateRoot(const NXMLItem& root) { return root.GetName().CompareNoCase(NString("settings")) == 0; }

bool ReadStateDocument(const uint8_t* data, size_t size, NXMLItem& root, NHostStateReading& reading) {
    if (LooksCompressed(data, size)) {
        try {
            NMemoryStream text;
            if (Inflate(data, size, text, reading)) {
                if (ParseDocument(text, root)) return IsStateRoot(root);
            } else if (reading.documentBytes > MaxHostStateDocumentBytes || reading.items > MaxHostStateItems) {
                return false;  // beyond the limits: refused whole, never read again as plain text
            }
        } catch (const NException&) {
            // Not a state after all: the bytes may still be plain text.
        }
    }
    reading = NHostStateReading{static_cast<int64_t>(size), CountItemSigns(data, size)};
    if (reading.items > MaxHostStateItems) return false;
    try {
        NMemoryStream plain;
        plain.AttachData(data, static_cast<int32_t>(size));
        return ParseDocument(plain, root) && IsStateRoot(root) && IsCompletePlainDocument(data, size, root);
    } catch (const NException&) {
        return false;
    }
}

}  // namespace

std::vector<uint8_t> SaveHostState(NAudioPlugin& plugin) {
    NXMLItem root(u"settings");
    plugin.Store(NStorage{true, &root});
    NMemoryStream stream;
    NXMLItem::SaveCompressed(root, stream, u"utf-8");
    const int64_t size = stream.GetSize();
    if (size <= 0 || size > INT32_MAX) NThrowStreamFailure(NString("The state could not be written."));
    stream.Seek(0, NStream::FromStart);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (stream.Read(bytes.data(), static_cast<int32_t>(size)) != size)
        NThrowStreamFailure(NString("The state could not be written."));
    return bytes;
}

bool LoadHostState(NAudioPlugin& plugin, const uint8_t* data, size_t size, NHostStateReading* reading) {
    NHostStateReading taken;
    if (reading != nullptr) *reading = taken;
    // A compressed state is smaller than its document, so no state of ours is larger than that.
    if (data == nullptr || size == 0 || size > static_cast<size_t>(MaxHostStateDocumentBytes)) return false;
    // The whole document is read before the plug-in sees any of it: damaged or cut-off bytes leave the
    // plug-in as it was.
    NXMLItem root;
    const bool read = ReadStateDocument(data, size, root, taken);
    if (reading != nullptr) *reading = taken;
    if (!read) return false;
    plugin.Store(NStorage{false, &root});
    return true;
}
