// Hexadecimal and binary values on any text: the hexadecimal stream, and binary values kept in an
// item's text read plain and compressed, into a stream and into a block. A value read whole
// writes back as the same bytes.

#include <vector>

#include "fuzz/FuzzSupport.h"
#include "streams/codecs/NHexaStream.h"
#include "streams/xml/NXMLItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > FuzzSupport::MaxInput) return -1;
    const bool compressed = (data[0] & 1) != 0;
    const int32_t blockLength = data[0] * 16;

    {
        NMemoryStream target;
        FuzzSupport::AttachInput(target, data + 1, size - 1);
        NHexaStream hex(&target);
        std::vector<uint8_t> buffer(1 + data[0]);
        FuzzSupport::Refusable([&] {
            while (hex.Read(buffer.data(), static_cast<int32_t>(buffer.size())) > 0) {
            }
        });
    }

    NXMLItem item("value");
    item.text = FuzzSupport::TextOf(data + 1, size - 1);
    NMemoryStream out;
    if (FuzzSupport::Refusable([&] { NXMLItem::ReadBinary(item, out, compressed); })) {
        // Read whole: the bytes written back as a value read the same.
        NXMLItem again("value");
        NXMLItem::WriteBinary(again, out, compressed);
        NMemoryStream back;
        NXMLItem::ReadBinary(again, back, compressed);
        FuzzSupport::Check(back.GetSize() == out.GetSize() &&
                               std::equal(out.Block()->data, out.Block()->data + out.GetSize(), back.Block()->data),
                           "a binary value does not write back");
    }
    std::vector<uint8_t> block(static_cast<size_t>(blockLength) + 1);
    FuzzSupport::Refusable([&] { NXMLItem::ReadBinaryBlock(item, block.data(), blockLength, compressed); });
    return 0;
}
