// Whatever the reader takes in, the writer writes so that it reads back as the same tree: the
// first byte picks the layout and the encoding, the rest is the document.

#include "fuzz/FuzzSupport.h"
#include "streams/xml/NXMLItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > FuzzSupport::MaxInput) return -1;
    const bool compact = (data[0] & 1) != 0;
    const bool compressed = (data[0] & 2) != 0;
    const NString encoding = (data[0] & 4) != 0 ? NString("utf-16") : NString("utf-8");
    NXMLItem first;
    if (!FuzzSupport::LoadDocument(first, data + 1, size - 1)) return 0;
    // A tree with an unnamed item cannot be written; the writer refuses it.
    NMemoryStream written;
    if (!FuzzSupport::Refusable([&] {
            if (compressed)
                NXMLItem::SaveCompressed(first, written, encoding);
            else
                first.Save(written, compact, encoding);
        }))
        return 0;
    written.Seek(0, NStream::FromStart);
    NXMLItem second;
    try {
        if (compressed)
            NXMLItem::LoadCompressedOrPlain(second, written);
        else
            second.Load(written);
    } catch (const NException&) {
        FuzzSupport::Fail("our own output does not read back");
    }
    FuzzSupport::Check(FuzzSupport::SameTree(first, second), "the tree read back differs");
    return 0;
}
