#pragma once
// The system's own bitmaps behind NBitmap's system-backed forms: on Windows device-independent bitmap
// sections that GDI draws into and copies from (graphics/win32/), elsewhere none (graphics/posix/), so
// that every bitmap keeps its pixels in its own memory.

#include <cstdint>
#include <memory>

#include "graphics/NColor.h"
#include "graphics/NVector2DT.h"

// The system bitmap wrapper; defined by the platform that has one (graphics/win32/NGDIObjects.h).
class NSysBitmap;

struct NSysBitmapDelete {
    void operator()(NSysBitmap* bitmap) const noexcept;
};
using NSysBitmapHolder = std::unique_ptr<NSysBitmap, NSysBitmapDelete>;

// Whether the system has bitmaps of its own (false: NewSystemBitmap never makes one).
bool SystemBitmapsExist() noexcept;

// A new system bitmap of size (both sides at least 1) whose memory, rows from the top, is written to
// bits and stays valid as long as the bitmap: without a palette 32 bits a pixel in NColor byte order
// (rows of width * 4 bytes), with one 8-bit indices (rows of the width rounded up to a multiple of 4)
// with the 256 entries as colour table. The memory starts zeroed. An empty holder and null bits when
// the system cannot make it.
NSysBitmapHolder NewSystemBitmap(NVector2DT<int> size, const NColor* palette, uint8_t*& bits);
