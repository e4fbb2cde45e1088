#include "values/units/NValueScale.h"

#include <cmath>

template <int Power>
double NValueScalePower<Power>::Scale(double position) {
    // Limited before the power: an even power of a position below 0 would land at the top of the range
    // (-1 gives 1), and one above 1 would overshoot it.
    if (position < 0.0) position = 0.0;
    if (position > 1.0) position = 1.0;
    double square = position * position;
    return Power == 2 ? square : square * square;
}

template <int Power>
double NValueScalePower<Power>::GetNormalized() const {
    double root = std::sqrt(inner_->GetNormalized());
    return Power == 2 ? root : std::sqrt(root);
}

template class NValueScalePower<2>;
template class NValueScalePower<4>;
