#include "graphics/text/NTextOutput.h"

#include <algorithm>

#include "core/NException.h"
#include "graphics/raster/NTextKernels.h"

namespace {
// Held at the int32 range: INT32_MAX + 1 would be undefined and wrap the shadow's rectangle around.
int32_t MoveByOne(int32_t v) noexcept { return v == INT32_MAX ? v : v + 1; }
}  // namespace

NColor TextShadowColor(const NColor& colour, uint8_t strength) noexcept {
    return NColor{static_cast<uint8_t>(255 - colour.blue), static_cast<uint8_t>(255 - colour.green),
                  static_cast<uint8_t>(255 - colour.red), static_cast<uint8_t>(((colour.alpha + 1) * strength) >> 8)};
}

void AlignedTextOutToBitmap(NBitmap& target, NFont& font, NRect rect, const NString& text, uint8_t flags,
                            const NColor& colour, NColorOp op, uint8_t shadowStrength) noexcept {
    target.ClearCacheSlots();
    NCatchAll("NDrawerToNBitmap::AlignedTextOut", [&] {
        const NTextKernelFn kernel = TextKernelFor(op);  // the operation is chosen once per call
        if (kernel == nullptr) return;
        if (font.LineHeight() > 10) {
            const NColor shadow = TextShadowColor(colour, shadowStrength);
            if (shadow.alpha != 0) {
                const NRect moved{MoveByOne(rect.left), MoveByOne(rect.top), MoveByOne(rect.right),
                                  MoveByOne(rect.bottom)};
                kernel(target, moved, text, font, flags, shadow);
            }
        }
        if (colour.alpha != 0) kernel(target, rect, text, font, flags, colour);
    });
}
