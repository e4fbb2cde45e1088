#include "values/NValueNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "core/NException.h"
#include "core/text/NString.h"
#include "streams/xml/NXMLItem.h"
#include "values/units/NValueTexts.h"

namespace {

// A double brought into the range of T without undefined conversion: whole
// types saturate (NaN gives 0), float keeps infinities and saturates finite
// values beyond its range.
template <class T>
T Saturate(double x) {
    if constexpr (std::is_integral_v<T>) {
        if (!(x == x)) return 0;
        if (x <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
        // The 64-bit maximum reads as 2^63 here, so everything below it converts.
        if (x >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
        return static_cast<T>(x);
    } else if constexpr (std::is_same_v<T, float>) {
        if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<float>::max())
            return x > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
        return static_cast<float>(x);
    } else {
        return static_cast<T>(x);
    }
}

template <class T>
T SaturateInteger(int64_t x) {
    if (x < static_cast<int64_t>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (x > static_cast<int64_t>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(x);
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

int64_t SaturatingMultiply(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        return ((a < 0) != (b < 0)) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return r;
}

double LimitToUnit(double r) {
    if (!(r > 0.0)) return 0.0;  // NaN included
    return r < 1.0 ? r : 1.0;
}

template <class T>
NString StorageText(T v) {
    if constexpr (std::is_integral_v<T>) {
        return FormatNumberText(NString("{0}"), static_cast<int64_t>(v));
    } else if constexpr (std::is_same_v<T, float>) {
        char buffer[48];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer) - 1, v);
        if (error != std::errc()) return NString("0");
        *end = 0;
        return NString::CopyText(buffer);
    } else {
        return DoubleToStorageText(v);
    }
}

// Writes a number of the calculation type into the variable without wrapping.
template <class S, class C>
void StoreNumber(S* variable, C v) {
    if constexpr (std::is_integral_v<S>) {
        *variable = SaturateInteger<S>(static_cast<int64_t>(v));
    } else {
        *variable = Saturate<S>(static_cast<double>(v));
    }
}

}  // namespace

template <class S, class C, int I, int L>
NValueNumber<S, C, I, L>::NValueNumber()
    : minimum(0), maximum(100), increment(1), maximalIncrement(10), defaultValue(0) {
    if constexpr (I == 0) {
        increment = C(0.1);
        maximalIncrement = C(1);
    }
    if constexpr (L != 0) CacheLogRange();
}

template <class S, class C, int I, int L>
NValueNumber<S, C, I, L>::NValueNumber(const NValueLink<S>& storage, C min, C max)
    : minimum(min), maximum(max), increment(0), maximalIncrement(0), defaultValue(0) {
    // The increment rule: a thousandth of the range (whole part for
    // integers), 1 when that is not above 0.
    double range = static_cast<double>(max) - static_cast<double>(min);
    C inc = I ? Saturate<C>(std::trunc(range * 0.001)) : static_cast<C>(range * 0.001);
    increment = (inc > C(0)) ? inc : C(1);
    maximalIncrement = I ? Saturate<C>(static_cast<double>(increment) * 10.0) : increment * 10;
    Bind(storage);
    defaultValue = Get();
    modified = true;
    if constexpr (L != 0) CacheLogRange();
}

template <class S, class C, int I, int L>
void NValueNumber<S, C, I, L>::Bind(const NValueLink<S>& storage) {
    if (!storage.RefersToSelf()) {
        pointer_ = storage.pointer;
    } else {
        pointer_ = &own_;
        if (storage.assigned) own_ = storage.value;
    }
    Clamp();
}

template <class S, class C, int I, int L>
bool NValueNumber<S, C, I, L>::Set(C v) {
    if constexpr (!I) {
        if (v != v) return false;  // not a number: refused, nothing to clamp
    }
    S before = *pointer_;
    modified = true;
    // Limit before storing, so that a narrow variable never wraps.
    C limited = v;
    if (limited > maximum) limited = maximum;
    if (limited < minimum) limited = minimum;
    StoreNumber(pointer_, limited);
    Clamp();
    return !(*pointer_ == before);
}

template <class S, class C, int I, int L>
void NValueNumber<S, C, I, L>::CacheLogRange() {
    logMinimum = std::log10(static_cast<double>(minimum));
    logMaximum = std::log10(static_cast<double>(maximum));
}

template <class S, class C, int I, int L>
NString NValueNumber<S, C, I, L>::GetText() const {
    return StorageText<S>(*pointer_);
}

template <class S, class C, int I, int L>
bool NValueNumber<S, C, I, L>::SetText(const NString& text) {
    if constexpr (I != 0) {
        int64_t v = 0;
        NString unit;
        if (!ScanIntegerText(text, v, unit) || !unit.IsEmpty()) return false;
        Set(SaturateInteger<C>(v));
    } else {
        NNumberText number;
        if (!ScanNumberText(text, number) || !number.unit.IsEmpty()) return false;
        Set(Saturate<C>(number.number));
    }
    return true;
}

template <class S, class C, int I, int L>
void NValueNumber<S, C, I, L>::LoadDefinition(NXMLItem& element) {
    NValue::LoadDefinition(element);
    auto read = [&element](const char* key, C& field) {
        if (!element.HasAttribute(NString(key))) return false;
        NString text = element.GetAttribute();
        if constexpr (I != 0) {
            field = SaturateInteger<C>(text.ToInteger(10));
        } else {
            // An infinity or NaN ("1e999", "nan") would become the value the definition feeds:
            // such a key is ignored, as if absent.
            const double number = text.ToDouble();
            if (!std::isfinite(number)) return false;
            field = Saturate<C>(number);
        }
        return true;
    };
    read("min", minimum);
    read("max", maximum);
    read("default", defaultValue);
    C value = 0;
    bool hasValue = read("value", value);
    read("inc", increment);
    if (!read("maxinc", maximalIncrement)) maximalIncrement = std::max(maximalIncrement, increment);
    if (element.HasAttribute(NString("format"))) {
        // A format the formatter refuses (an unclosed placeholder) would make
        // every display call throw: the value keeps the format it had.
        NString text = element.GetAttribute();
        try {
            FormatNumberText(text, 0.0);
            format = text;
        } catch (const NException&) {
        }
    }
    if (hasValue) {
        Set(value);
    } else {
        Clamp();
    }
    if constexpr (L != 0) CacheLogRange();
}

template <class S, class C, int I, int L>
const NValueTypeInfo& NValueNumber<S, C, I, L>::GetTypeInfo() const {
    return I ? NValueTypeInfo::IntegerNumber : NValueTypeInfo::FloatNumber;
}

template <class S, class C, int I, int L>
NString NValueNumber<S, C, I, L>::FormatValue() const {
    return FormatNumber(Get());
}

template <class S, class C, int I, int L>
NString NValueNumber<S, C, I, L>::FormatNumber(C v) const {
    if constexpr (I != 0) {
        return FormatNumberText(format, static_cast<int64_t>(v));
    } else {
        return FormatNumberText(format, static_cast<double>(v));
    }
}

template <class S, class C, int I, int L>
bool NValueNumber<S, C, I, L>::ParseNumber(const NString& text, C& out) const {
    if constexpr (I != 0) {
        int64_t v = 0;
        NString unit;
        if (!ScanIntegerText(text, v, unit) || !unit.IsEmpty()) return false;
        out = SaturateInteger<C>(v);
    } else {
        NNumberText number;
        if (!ScanNumberText(text, number) || !number.unit.IsEmpty()) return false;
        out = Saturate<C>(number.number);
    }
    return true;
}

template <class S, class C, int I, int L>
bool NValueNumber<S, C, I, L>::IsParsable(const NString& text) const {
    C v{};
    return ParseNumber(text, v);
}

template <class S, class C, int I, int L>
bool NValueNumber<S, C, I, L>::ParseText(const NString& text) {
    C v{};
    if (!ParseNumber(text, v)) return false;
    return Set(v);
}

template <class S, class C, int I, int L>
void NValueNumber<S, C, I, L>::Clamp() {
    // The maximum first, then the minimum: with inverted limits the minimum wins.
    if (static_cast<C>(*pointer_) > maximum) {
        StoreNumber(pointer_, maximum);
        modified = true;
    }
    if (static_cast<C>(*pointer_) < minimum) {
        StoreNumber(pointer_, minimum);
        modified = true;
    }
}

template <class S, class C, int I, int L>
bool NValueNumber<S, C, I, L>::Increment(int32_t count, int32_t acceleration) {
    double step = std::min(static_cast<double>(maximalIncrement),
                           static_cast<double>(increment) * std::ldexp(1.0, std::clamp(acceleration, -1000, 1000)));
    if constexpr (I != 0) {
        int64_t target = SaturatingAdd(static_cast<int64_t>(Get()), SaturatingMultiply(count, Saturate<int64_t>(step)));
        return Set(SaturateInteger<C>(target));
    } else {
        return Set(static_cast<C>(static_cast<double>(Get()) + count * step));
    }
}

template <class S, class C, int I, int L>
bool NValueNumber<S, C, I, L>::IncrementLinear(int32_t count) {
    if constexpr (I != 0) {
        int64_t target =
            SaturatingAdd(static_cast<int64_t>(Get()), SaturatingMultiply(count, static_cast<int64_t>(increment)));
        return Set(SaturateInteger<C>(target));
    } else {
        return Set(static_cast<C>(static_cast<double>(Get()) + count * static_cast<double>(increment)));
    }
}

template <class S, class C, int I, int L>
double NValueNumber<S, C, I, L>::GetNormalized() const {
    if constexpr (L != 0) {
        if (minimum == maximum) return 1.0;
        if (std::isfinite(logMinimum) && std::isfinite(logMaximum))
            return LimitToUnit((std::log10(static_cast<double>(Get())) - logMinimum) / (logMaximum - logMinimum));
    }
    if (minimum == maximum) return 0.0;
    return LimitToUnit((static_cast<double>(Get()) - static_cast<double>(minimum)) /
                       (static_cast<double>(maximum) - static_cast<double>(minimum)));
}

template <class S, class C, int I, int L>
C NValueNumber<S, C, I, L>::ValueAt(double position) const {
    double min = static_cast<double>(minimum);
    double max = static_cast<double>(maximum);
    if constexpr (L != 0) {
        // Through the logarithmic scale, as SetNormalized maps a position: a linear text would name
        // another value than the one the same position sets on a logarithmic control. Without a usable
        // log range (a limit not above 0) the scale is linear.
        if (std::isfinite(logMinimum) && std::isfinite(logMaximum))
            return Saturate<C>(std::pow(10.0, logMinimum + (logMaximum - logMinimum) * position));
    }
    if constexpr (I != 0) {
        return Saturate<C>(min + std::trunc((max - min) * position + 0.5));
    } else {
        return Saturate<C>(min + (max - min) * position);
    }
}

template <class S, class C, int I, int L>
bool NValueNumber<S, C, I, L>::SetNormalized(double position) {
    if (position != position) return false;
    if constexpr (L != 0) {
        // Stored as computed; whether it changed is decided before the clamp.
        S before = *pointer_;
        modified = true;
        StoreNumber(pointer_, ValueAt(position));
        bool changed = !(*pointer_ == before);
        Clamp();
        return changed;
    } else {
        return Set(ValueAt(position));
    }
}

template <class S, class C, int I, int L>
int32_t NValueNumber<S, C, I, L>::GetStepCount() const {
    if constexpr (I == 0) {
        return 0;
    } else {
        double n = static_cast<double>(maximum) - static_cast<double>(minimum) + 1.0;
        if (n < 1.0) return 1;  // inverted limits: the value can only be the minimum
        return n > 2147483647.0 ? 2147483647 : static_cast<int32_t>(n);
    }
}

template <class S, class C, int I, int L>
bool NValueNumber<S, C, I, L>::SetDefault() {
    return Set(defaultValue);
}

template <class S, class C, int I, int L>
NString NValueNumber<S, C, I, L>::GetDisplayTextAt(double position) const {
    return FormatNumber(ValueAt(position));
}

template class NValueNumber<int, int, 1, 0>;
template class NValueNumber<short, int, 1, 0>;
template class NValueNumber<long long, long long, 1, 0>;
template class NValueNumber<double, double, 0, 0>;
template class NValueNumber<float, double, 0, 0>;
template class NValueNumber<double, double, 0, 1>;
