#include "gui/layout/NLayoutBorder.h"

#include <algorithm>

NLayoutBorder::NLayoutBorder(NControl* owner, int32_t margin)
    : NLayout(owner), left(margin), top(margin), right(margin), bottom(margin) {}

NRect NLayoutBorder::Arrange(NControl*, const NRect& rect) {
    const NRect inside{Bound(int64_t(rect.left) + left), Bound(int64_t(rect.top) + top),
                       Bound(int64_t(rect.right) - right), Bound(int64_t(rect.bottom) - bottom)};
    if (inside.right < inside.left || inside.bottom < inside.top) return Empty();
    return inside;
}

void NLayoutBorder::ComputeSize(NControl*, NLayoutSizes& sizes, const SizeComputer&) {
    const int64_t w = int64_t(left) + right;
    const int64_t h = int64_t(top) + bottom;
    sizes.consumedWidth = Bound(sizes.consumedWidth + w);
    sizes.consumedHeight = Bound(sizes.consumedHeight + h);
    sizes.neededWidth = Bound(std::max<int64_t>(0, sizes.neededWidth - w));
    sizes.neededHeight = Bound(std::max<int64_t>(0, sizes.neededHeight - h));
    sizes.ClearTrailing();
}
