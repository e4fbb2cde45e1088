#include "graphics/NFileIcon.h"

bool GetSystemFileIcon(const NString&, int32_t, NBitmap&) noexcept { return false; }
