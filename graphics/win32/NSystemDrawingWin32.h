#pragma once
// The GDI short cuts of the bitmap drawer on bitmaps whose pixels live in DIB sections: opaque shapes
// rasterised by GDI, alpha blends from the premultiplied snapshot, and stretched copies.

#include "graphics/drawing/NSystemDrawing.h"

// The one instance, for the window system (and tests) to install with SetSystemDrawing.
NSystemDrawing& Win32SystemDrawing() noexcept;
