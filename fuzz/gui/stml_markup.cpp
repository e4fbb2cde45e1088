// The rich-text markup on any text: parsed into a document (twice, the second appending), copied,
// measured at small and at the largest widths, and painted into a small bitmap. Markup comes from
// translations and style files, so no input may crash, hang or overflow.

#include <memory>

#include "fuzz/FuzzSupport.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/text/NFont.h"
#include "gui/stml/NSTML.h"
#include "gui/stml/NSTMLDrawerSupport.h"

namespace {

// Glyphs of fixed advances without masks: layout without a font file.
class FixedFont : public NFont {
public:
    FixedFont() { SetMetrics(8, 2, 10); }
    void RenderGlyph(char16_t character, NGlyph& glyph) override {
        glyph.advanceX = 3 + character % 7;
        glyph.filled = true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > FuzzSupport::MaxInput / 16) return -1;
    const NString text = FuzzSupport::TextOf(data, size);
    NSTML document;
    NBitmap picture(NVector2DT<int>{3, 2}, false);
    document.AddImage(0, NSTML::ImageBitmap, &picture);
    FuzzSupport::Refusable([&] { document.Parse(text); });
    FuzzSupport::Refusable([&] { document.Parse(text); });
    NSTML copy(document);

    static NBitmap target(NVector2DT<int>{64, 48}, false);
    static FixedFont font;
    static NSTMLDrawerSupport::StyleDrawer drawer(target, {&font, &font, &font, &font, &font, &font, &font, &font});
    int32_t used = 0;
    for (int32_t width : {0, 1, 37, 2147483647}) copy.MeasureHeight(drawer, width, used, -1);
    copy.ComputeOptimalWidth(drawer, 30, 0);
    copy.PaintDocument(drawer, NRect{0, 0, 63, 47}, false, -1, NColor{});
    copy.PaintDocument(drawer, NRect{-5, 3, 20, 90}, true, 2, NColor{1, 2, 3, 200});
    std::unique_ptr<NSTMLItem> clone = document.Clone();
    return 0;
}
