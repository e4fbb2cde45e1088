#include "hosts/state/NHostStateChunk.h"

#include <climits>

#include "core/NException.h"
#include "plugin/NAudioPlugin.h"
#include "streams/NMemoryStream.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLDocument.h"
#include "streams/xml/NXMLItem.h"

std::vector<uint8_t> SaveHostState(NAudioPlugin& plugin) {
    NXMLItem root(u"settings");
    plugin.Store(NStorage{true, &root});
    NMemoryStream stream;
    NXMLDocument::SaveCompressed(root, stream, u"utf-8");
    const int64_t size = stream.GetSize();
    stream.Seek(0, NStream::FromStart);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0) stream.Read(bytes.data(), static_cast<int32_t>(size));
    return bytes;
}

bool LoadHostState(NAudioPlugin& plugin, const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0 || size > static_cast<size_t>(INT32_MAX)) return false;
    NXMLItem root;
    try {
        NMemoryStream stream;
        stream.AttachData(data, static_cast<int32_t>(size));
        NXMLDocument::LoadCompressedOrPlain(root, stream);
    } catch (const NException&) {
        return false;
    }
    // Bytes without any markup load as no element at all: they are no state either.
    if (root.GetName().IsEmpty()) return false;
    plugin.Store(NStorage{false, &root});
    return true;
}
