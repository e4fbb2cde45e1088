#include "controls/graphs/NAxisRenderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "core/NException.h"
#include "core/NRounding.h"
#include "values/units/NValueTexts.h"

namespace {

constexpr double AxisRendererTolerance = 1e-50;

// A pixel coordinate as an integer, truncated toward zero. A degenerate window can make it NaN or huge:
// NaN becomes 0 and the rest saturates, so no conversion is undefined.
int64_t AxisRendererTruncate(double pixel) noexcept {
    if (!(pixel == pixel)) return 0;
    if (pixel >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (pixel <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int64_t>(pixel);
}

int32_t AxisRendererClamp(int64_t v) noexcept {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// A label's span along the axis, before a vertical axis is turned over.
struct AxisRendererSpan {
    NAxisRendererList::Item* item;
    int64_t start;
    int64_t end;
};

const NString& AxisRendererDecibelFormat() {
    static const NString format("{0} dB");
    return format;
}

}  // namespace

void NAxisRenderer::MeasureLabels(NDrawer&, int32_t& width, int32_t& height) {
    width = 0;
    height = 0;
}

// ---- NAxisRendererList ------------------------------------------------------------------------------------

NAxisRendererList::Item& NAxisRendererList::AddItem(const NString& text, double value) {
    auto item = std::make_unique<Item>();
    item->label = NContentData::CreateSharedFromString(text, 24);
    item->value = value;
    Item& added = *item;
    items.Add(std::move(item));
    return added;
}

void NAxisRendererList::MeasureLabels(NDrawer& drawer, int32_t& width, int32_t& height) {
    width = 0;
    height = 0;
    for (const auto& item : items) {
        int32_t w = 0;
        int32_t h = 0;
        if (item->label) item->label->ComputeSize(drawer, w, h);
        width = std::max(width, w);
        height = std::max(height, h);
    }
}

void NAxisRendererList::Layout(NDrawer& drawer, const NRect& rect, int32_t orientation, NAxisLayout& result,
                               int32_t labelGap, double windowMinimum, double windowMaximum) {
    const int32_t count = items.Count();
    if (count == 0) return;
    const bool horizontal = orientation == Horizontal;
    const bool mapped =
        !(std::fabs(windowMinimum) <= AxisRendererTolerance && std::fabs(windowMaximum - 1.0) <= AxisRendererTolerance);
    const double windowLength = windowMaximum - windowMinimum;
    auto map = [&](double v) { return mapped ? (v - windowMinimum) / windowLength : v; };
    // A vertical axis is laid out in a local coordinate from 0 and turned over at the end.
    const double s0 = horizontal ? rect.left : 0.0;
    const double s1 = horizontal ? rect.right : double(rect.bottom) - double(rect.top);
    auto pos = [&](double v) { return map(v) * (s1 - s0) + s0; };
    auto shownPixel = [&](double p) { return horizontal ? p : double(rect.bottom) - p; };

    for (const auto& item : items) {
        int32_t w = 0;
        int32_t h = 0;
        if (item->label) item->label->ComputeSize(drawer, w, h);
        item->labelExtent = horizontal ? w : h;
        item->mappedValue = map(item->value);
        item->pixelPosition = pos(item->value);
    }

    result.ticksFlag = ticksFlag;
    const int64_t gap = labelGap;
    int64_t lo = std::numeric_limits<int32_t>::min();
    int64_t hi = std::numeric_limits<int32_t>::max();
    NList<AxisRendererSpan> shown;
    int32_t last = count - 1;
    int32_t first = 0;

    // The end label sits flush with the end and always stays.
    if (std::fabs(items[last]->value - 1.0) <= AxisRendererTolerance) {
        Item* item = items[last].get();
        const int64_t g = AxisRendererTruncate(item->pixelPosition);
        shown.Add(AxisRendererSpan{item, g - item->labelExtent + 1, g});
        hi = g - gap - item->labelExtent;
        --last;
    }
    // So does the start label, flush with the start.
    bool hasStart = false;
    AxisRendererSpan startSpan{nullptr, 0, 0};
    if (count > 1 && std::fabs(items[0]->value) <= AxisRendererTolerance) {
        Item* item = items[0].get();
        const int64_t g = AxisRendererTruncate(item->pixelPosition);
        startSpan = AxisRendererSpan{item, g, g + item->labelExtent - 1};
        lo = g + item->labelExtent + gap;
        hasStart = true;
        first = 1;
    }
    // Inner labels from the end down: a label that collides with the one above it is dropped.
    NList<double> dropped;
    for (int32_t i = last; i >= first; --i) {
        Item* item = items[i].get();
        const int64_t start = AxisRendererTruncate(item->pixelPosition) - item->labelExtent / 2;
        const int64_t end = start + item->labelExtent - 1;
        if (start >= lo && end <= hi) {
            shown.Add(AxisRendererSpan{item, start, end});
            hi = start - gap - 1;
        } else if (ticksFlag && (!mapped || (item->mappedValue >= 0.0 && item->mappedValue < 1.0))) {
            dropped.Add(item->value);
        }
    }
    if (hasStart) shown.Add(startSpan);

    result.labels.Reserve(result.labels.Count() + shown.Count());
    for (int32_t i = shown.Count() - 1; i >= 0; --i) {
        const AxisRendererSpan& s = shown[i];
        Item& item = *s.item;
        if (horizontal) {
            item.labelRect = NRect{AxisRendererClamp(s.start), rect.top, AxisRendererClamp(s.end), rect.bottom};
        } else {
            item.pixelPosition = shownPixel(item.pixelPosition);
            item.labelRect = NRect{rect.left, AxisRendererClamp(int64_t{rect.bottom} - s.end), rect.right,
                                   AxisRendererClamp(int64_t{rect.bottom} - s.start)};
        }
        result.labels.Add(&item);
    }

    if (!ticksFlag) return;
    if (dropped.Count() > 0) {
        // A crowded scale marks where labels had to go.
        for (double v : dropped) result.ticks.Add(NAxisTick{shownPixel(pos(v)), v});
    } else {
        // A scale whose labels all fit shows its subdivisions.
        for (Item* item : result.labels)
            for (double v : item->minorTicks) result.ticks.Add(NAxisTick{shownPixel(pos(v)), v});
    }
}

// ---- The filled scales -------------------------------------------------------------------------------------

NAxisRendererVolumedB::NAxisRendererVolumedB(int32_t maximumdB) : NAxisRendererList(true) {
    AddItem(TranslateText(NString("silence")), 0.0);
    const double scale = 1.0 / std::pow(10.0, 0.05 * maximumdB);
    for (int64_t n = -120; n <= maximumdB; n += 6)
        AddItem(FormatNumberText(AxisRendererDecibelFormat(), n),
                std::sqrt(std::pow(10.0, 0.05 * static_cast<double>(n)) * scale));
}

void NAxisRendererVolumedBValues::SetRange(double minimumdB, double maximumdB, int32_t step, bool unit) {
    RemoveAll();
    // A step of 0 would never advance.
    const int64_t s = step < 1 ? 1 : step;
    int64_t lo = RoundHalfUpToInt32(minimumdB);
    const int64_t hi = RoundHalfUpToInt32(maximumdB);
    // 0 dB falls on a label.
    if (lo < 0 && hi >= 0) lo = (lo / s) * s;
    for (int64_t v = lo; v <= hi; v += s) {
        const NString text = unit ? FormatNumberText(AxisRendererDecibelFormat(), v) : NString::FormatInteger(v, 10);
        AddItem(text, v == hi ? 1.0 : (static_cast<double>(v) - minimumdB) / (maximumdB - minimumdB));
    }
}

namespace {

struct AxisRendererFrequencyRow {
    double hz;
    const char* label;
    int32_t subdivisions;
};

constexpr AxisRendererFrequencyRow AxisRendererFrequencyRows[] = {
    {20.0, "20", 3},   {50.0, "50", 5},   {100.0, "100", 1}, {200.0, "200", 3},   {500.0, "500", 5},
    {1000.0, "1k", 1}, {2000.0, "2k", 3}, {5000.0, "5k", 5}, {10000.0, "10k", 1}, {20000.0, "20k", 0},
};

}  // namespace

NAxisRendererFrequencyLog::NAxisRendererFrequencyLog(double log10Minimum, double log10Maximum)
    : NAxisRendererList(true) {
    // Without extent every position would divide by zero.
    if (!(log10Maximum > log10Minimum)) return;
    const double length = log10Maximum - log10Minimum;
    constexpr int32_t rows = static_cast<int32_t>(std::size(AxisRendererFrequencyRows));
    for (int32_t i = 0; i < rows; ++i) {
        const AxisRendererFrequencyRow& row = AxisRendererFrequencyRows[i];
        const double e = std::log10(row.hz);
        if (!(e >= log10Minimum - 1e-20 && e - 1e-20 <= log10Maximum)) continue;
        Item& item = AddItem(NString(row.label), (e - log10Minimum) / length);
        if (i + 1 >= rows) continue;
        const double next = AxisRendererFrequencyRows[i + 1].hz;
        const double d = row.subdivisions;
        for (int32_t j = 1; j < row.subdivisions; ++j) {
            const double hz = (1.0 - j / d) * row.hz + (j / d) * next;
            item.minorTicks.Add((std::log10(hz) - log10Minimum) / length);
        }
    }
}

void NAxisRendererPercents::SetRange(int32_t minimum, int32_t maximum, int32_t step) {
    RemoveAll();
    // A step of 0 would never end the loop, a negative one would run it past every label.
    const int64_t s = step < 1 ? 1 : step;
    const int64_t extent = int64_t{maximum} - minimum;
    // A range without extent has its one label at the start rather than at NaN.
    const double unit = extent > 0 ? 1.0 / static_cast<double>(extent) : 0.0;
    for (int64_t t = minimum, u = 0; t <= maximum; t += s, u += s)
        AddItem(NString::FormatInteger(t, 10) + NString("%"), static_cast<double>(u) * unit);
}
