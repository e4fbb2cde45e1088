#include "graphics/bitmaps/NBitmapTable.h"

#include "graphics/drawing/NDrawer.h"

NBitmap* FindBitmapByKey(const NBitmapTable& table, int32_t key, NDrawer& drawer) {
    const int32_t home = BitmapTableHomeSlot(key);
    for (int32_t probe = 0; probe < NBitmapTableSize; ++probe) {
        const NBitmapTableSlot& slot = table[(home + probe) & (NBitmapTableSize - 1)];
        if (slot.key != key) continue;
        switch (slot.kind) {
        case 0: return slot.bitmap;
        case 1: return &drawer.GetStyleBitmap(slot.index);
        case 2: return &drawer.GetStyleExtraBitmap(slot.index);
        default: return nullptr;
        }
    }
    return nullptr;
}
