#include "plugin/modulation/RangeMode.h"

double ApplyRangeMode(double x, const double* value, const double* maxValue, const double* range, int32_t mode,
                      int32_t invert) noexcept {
    const double s = invert != 0 ? -x : x;
    const double a = (s + 1.0) * 0.5;
    const double c = *value;
    const double r = *range;
    switch (mode) {
    case 0: {
        double h = r * 0.5;
        if (c < h) h = c;
        if (1.0 - c < h) h = 1.0 - c;
        return c + h * s;
    }
    case 1: {
        const double b = r * 0.5;
        double centre = c < 1.0 - b ? c : 1.0 - b;
        if (centre < b) centre = b;
        return centre + b * s;
    }
    case 2: {
        const double m = r < 1.0 - c ? r : 1.0 - c;
        return c + a * m;
    }
    case 3: {
        const double m = r < c ? r : c;
        return c - a * m;
    }
    case 4: return c + (*maxValue - c) * a;
    default: return c;
    }
}
