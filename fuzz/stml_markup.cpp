// The rich-text markup on any text: parsed into a document (twice, the second appending), copied,
// measured at small and at the largest widths, and painted into a small bitmap. Markup comes from
// translations and style files, so no input may crash, hang or overflow.

#include <memory>

#include "fuzz/FuzzSupport.h"
#include "graphics/NBitmap.h"
#include "graphics/NDrawerToNBitmap.h"
#include "graphics/NFont.h"
#include "gui/stml/NSTML.h"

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

// Answers the style queries: one font, colours by index, square icons.
class Drawer : public NDrawerToNBitmap {
public:
    explicit Drawer(NBitmap& target) : NDrawerToNBitmap(target), icon_(NVector2DT<int>{6, 6}, false) {}
    NFont& GetFont(int32_t) override { return font_; }
    NColor GetColor(int32_t index) override { return NColor{uint8_t(index * 30), 40, 50, 255}; }
    NColor GetRawColor(int32_t index) override { return GetColor(index); }
    NBitmap& GetStyleBitmap(int32_t) override { return icon_; }
    NBitmap& GetStyleExtraBitmap(int32_t) override { return icon_; }
    uint32_t GetStateAlpha() override { return 255; }
    int32_t ScaleX(int32_t value) override { return value; }
    int32_t ScaleY(int32_t value) override { return value; }
    int32_t GetMetric(int32_t index) override { return index; }
    uint8_t GetFlags() override { return 1; }
    void SetFlags(int32_t) override {}

private:
    FixedFont font_;
    NBitmap icon_;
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
    static Drawer drawer(target);
    int32_t used = 0;
    for (int32_t width : {0, 1, 37, 2147483647}) copy.MeasureHeight(drawer, width, used, -1);
    copy.ComputeOptimalWidth(drawer, 30, 0);
    copy.PaintDocument(drawer, NRect{0, 0, 63, 47}, false, -1, NColor{});
    copy.PaintDocument(drawer, NRect{-5, 3, 20, 90}, true, 2, NColor{1, 2, 3, 200});
    std::unique_ptr<NSTMLItem> clone = document.Clone();
    return 0;
}
