#include "graphics/NPixelOps.h"

#include "graphics/bitmaps/NBitmap.h"

namespace {
// The pixel rebuilt from hue, saturation and its own value, blended into it by a.
void Recolor(NColor& p, uint8_t hue, uint8_t saturation, uint32_t a) noexcept {
    NColor n = p;
    n.FromHSV(hue, saturation, p.Value());
    p.blue = NPixelStep::Blend(n.blue, p.blue, a);
    p.green = NPixelStep::Blend(n.green, p.green, a);
    p.red = NPixelStep::Blend(n.red, p.red, a);
}
}  // namespace

void NPixelStep::Color(NColor& p, const NColor& c, uint32_t a) noexcept { Recolor(p, c.Hue(), p.Saturation(), a); }

void NPixelStep::Tint(NColor& p, const NColor& c, uint32_t a) noexcept { Recolor(p, c.Hue(), c.Saturation(), a); }

namespace {
template <NColorOp Op>
void StepOf(NColor& p, const NColor& c, uint32_t a) noexcept {
    ColorOpStep<Op>(p, c, a);
}
using StepFunction = void (*)(NColor&, const NColor&, uint32_t) noexcept;

// One entry per operation, None and AddAndOverflow included.
constexpr StepFunction steps[NColorOpCount] = {
    StepOf<NColorOp::None>,
    StepOf<NColorOp::Alphablend>,
    StepOf<NColorOp::Modulate>,
    StepOf<NColorOp::Copy>,
    StepOf<NColorOp::Overlay>,
    StepOf<NColorOp::Color>,
    StepOf<NColorOp::Invert>,
    StepOf<NColorOp::Add>,
    StepOf<NColorOp::Subtract>,
    StepOf<NColorOp::Lighten>,
    StepOf<NColorOp::Darken>,
    StepOf<NColorOp::Difference>,
    StepOf<NColorOp::IncContrast>,
    StepOf<NColorOp::DecContrast>,
    StepOf<NColorOp::LightenByContrast>,
    StepOf<NColorOp::DarkenByContrast>,
    StepOf<NColorOp::AddAndOverflow>,
};
}  // namespace

void ColorOpStep(NColorOp op, NColor& p, const NColor& c, uint32_t a) noexcept {
    if (IsDrawingColorOp(op)) steps[int32_t(op)](p, c, a);
}

void PlotPixel(NColorOp op, NColor& p, const NColor& colour, uint32_t weight) noexcept {
    ColorOpStep(op, p, colour, EffectiveAlpha(colour.alpha, weight));
}

void BlitPixel(NColorOp op, NColor& p, const NColor& source, uint32_t globalAlpha) noexcept {
    ColorOpStep(op, p, source, EffectiveAlpha(source.alpha, globalAlpha));
}

#define QD_DEFINE_PLOT_PIXEL(Name)                                                                                 \
    void PlotPixel##Name(const NColor* colour, NBitmap& target, int32_t x, int32_t y, uint8_t coverage) noexcept { \
        PlotPixel<NColorOp::Name>(target.PixelAt(x, y), *colour, coverage);                                        \
    }
#define QD_DEFINE_BLIT_PIXEL(Name)                                                                               \
    void BlitPixel##Name(const NColor* colour, NBitmap& target, int32_t x, int32_t y, NColor* source) noexcept { \
        source->alpha = uint8_t(EffectiveAlpha(source->alpha, colour->alpha));                                   \
        ColorOpStep<NColorOp::Name>(target.PixelAt(x, y), *source, source->alpha);                               \
    }
QD_PLOT_PIXEL_ROUTINES(QD_DEFINE_PLOT_PIXEL)
QD_BLIT_PIXEL_ROUTINES(QD_DEFINE_BLIT_PIXEL)
