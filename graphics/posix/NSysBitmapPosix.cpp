// No system bitmaps: every bitmap keeps its pixels in its own memory.

#include "graphics/bitmaps/NSysBitmapPlatform.h"

// Never called with a bitmap: none is ever made here.
void NSysBitmapDelete::operator()(NSysBitmap*) const noexcept {}

bool SystemBitmapsExist() noexcept { return false; }

NSysBitmapHolder NewSystemBitmap(NVector2DT<int>, const NColor*, uint8_t*& bits) {
    bits = nullptr;
    return NSysBitmapHolder();
}
