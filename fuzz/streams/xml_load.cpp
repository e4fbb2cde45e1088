// The XML reader on any bytes: it reads a tree or refuses with NException, and a tree it reads is
// whole (every link agrees with the sub-item lists).

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > FuzzSupport::MaxInput) return -1;
    NMemoryStream stream;
    FuzzSupport::AttachInput(stream, data, size);
    NXMLItem item;
    FuzzSupport::Refusable([&] { item.Load(stream); });
    NXMLItem::TreeIterator walk;
    walk.Reset(&item);
    while (NXMLItem* i = walk.Next()) {
        for (int32_t k = 0; k < i->SubItemCount(); ++k) {
            const NXMLItem* sub = i->SubItem(k);
            FuzzSupport::Check(sub->Parent() == i && sub->Level() == i->Level() + 1, "sub-item links");
        }
    }
    return 0;
}
