#include "styles/NStyleImages.h"

#include <cmath>

#include "core/NException.h"
#include "core/text/NString.h"
#include "graphics/bitmaps/NBitmap.h"
#include "streams/resources/NResourceLibrary.h"

NResourceLibrary& NStyleImageSource::GetResources() const {
    if (resources == nullptr) NThrowGeneral(TranslateText("Style resources have not been loaded."));
    return *resources;
}

namespace {
// trunc(extent * factor), limited so that no factor, however large or not a number, reaches the
// integer conversion undefined.
int32_t ScaledExtent(int32_t extent, double factor) {
    double v = std::trunc(double(extent) * factor);
    if (!(v > 0.0)) return 0;
    if (v > 1e6) v = 1e6;
    return int32_t(v);
}
}  // namespace

void LoadStyleImage(const NStyleImageSource& style, NBitmap& bitmap, const NString& name, bool scale) {
    NResourceLibrary& library = style.GetResources();
    NResourceEntry* found = nullptr;
    for (int32_t i = 0; i < library.EntryCount() && found == nullptr; ++i) {
        if (library.Entry(i).identifier.CompareNoCase(name) == 0) found = &library.Entry(i);
    }
    if (found == nullptr) {
        bitmap.Resize({1, 1}, true);
        bitmap.PixelAt(0, 0) = NColor{};
    } else {
        LoadTGAFromResource(bitmap, *found, false);
    }
    if (!scale) return;
    const double low = std::fmin(style.resizeX, style.resizeY);
    const double high = std::fmax(style.resizeX, style.resizeY);
    if (low < 1.0 || high + 1e-50 >= 1.5)
        bitmap.ScaleTo({ScaledExtent(bitmap.Width(), style.resizeX), ScaledExtent(bitmap.Height(), style.resizeY)});
}
