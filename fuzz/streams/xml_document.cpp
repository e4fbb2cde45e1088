// The document loader on any bytes: a compressed document, or else the same bytes as plain XML.

#include "fuzz/FuzzSupport.h"
#include "streams/xml/NXMLItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > FuzzSupport::MaxInput) return -1;
    NMemoryStream stream;
    FuzzSupport::AttachInput(stream, data, size);
    NXMLItem item;
    FuzzSupport::Refusable([&] { NXMLItem::LoadCompressedOrPlain(item, stream); });
    return 0;
}
