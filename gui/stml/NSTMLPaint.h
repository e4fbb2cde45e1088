#pragma once
// Painting helpers shared by the STML items.

#include <cstdint>

#include "graphics/NColor.h"
#include "graphics/NRect.h"

class NDrawer;
struct NSTMLDrawContext;

namespace NSTMLPaint {

// The value clamped into 32 bits.
int32_t Saturate(int64_t value) noexcept;
// HSV value v becomes 255 - v; hue, saturation and alpha are kept.
NColor InvertBrightness(NColor color);
// The bevel's second colour: with m the largest of red, green and blue,
// m2 = m - 16 from 128 up, else m + 16; each channel scaled by m2 / m (all
// m2 for black); the alpha kept.
NColor BevelSecondColor(NColor color);
// The top half of rect a vertical gradient from the colour to the second
// colour, the rest back to the colour.
void FillBevel(NDrawer& drawer, NRect rect, NColor color);
// A size of kind 2 is the style metric; other kinds the scaled value.
int32_t Metric(NSTMLDrawContext& context, int32_t kind, int32_t value, int32_t metric, bool vertical);

}  // namespace NSTMLPaint
