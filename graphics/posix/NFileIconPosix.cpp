#include "graphics/NFileIcon.h"

#include "graphics/bitmaps/NBitmap.h"

bool GetFileIcon(const NString&, int32_t, NBitmap& icon) noexcept {
    icon.Free();
    return false;
}
