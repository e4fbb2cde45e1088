#include "plugin/parameters/NParameterInfo.h"

#include <cmath>
#include <cstring>

#include "core/NRandom.h"
#include "core/NRounding.h"
#include "core/text/NStringOperations.h"

namespace {

int32_t RoundToInt(double x) {
    const double r = RoundHalfUp(x);
    if (!(r > -2147483648.0)) return INT32_MIN;  // also NaN
    if (r > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}

// Saturating integer addition, so that a wide range cannot wrap around.
int32_t AddClamped(int32_t a, int32_t b) {
    const int64_t s = static_cast<int64_t>(a) + b;
    return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : static_cast<int32_t>(s);
}

bool IsFull(double amount) { return std::fabs(amount - 1.0) < 1e-50; }

}  // namespace

double DrawUniform() noexcept { return static_cast<double>(NextRandom() & 0x7FFF) / 32767.0; }

uint8_t DrawBit() noexcept { return static_cast<uint8_t>(NextRandom() & 1); }

NParameterInfo::NParameterInfo() noexcept
    : flags(DefaultFlags),
      type(TypeNone),
      formatterContext(nullptr),
      formatter(nullptr),
      userValue(0),
      v{},
      columns{0, 0, 0},
      moveCounts{0, 0, 0},
      moved(0),
      groupControl(nullptr),
      hostParameter(nullptr) {}

NParameterInfo::NParameterInfo(const NParameterInfo& other)
    : flags(other.flags),
      type(other.type),
      name(other.name),
      id(other.id),
      help(other.help),
      subSection(other.subSection),
      section(other.section),
      auxiliary(other.auxiliary),
      formatterContext(other.formatterContext),
      formatter(other.formatter),
      format(other.format),
      userValue(other.userValue),
      v(other.v),
      columns{other.columns[0], other.columns[1], other.columns[2]},
      moveCounts{other.moveCounts[0], other.moveCounts[1], other.moveCounts[2]},
      moved(other.moved),
      textValue(other.textValue),
      groupControl(other.groupControl),
      hostParameter(other.hostParameter) {}

NParameterInfo& NParameterInfo::operator=(const NParameterInfo& other) {
    if (this != &other) {
        auxiliary = other.auxiliary;  // the only member that can throw: first
        flags = other.flags;
        type = other.type;
        name = other.name;
        id = other.id;
        help = other.help;
        subSection = other.subSection;
        section = other.section;
        formatterContext = other.formatterContext;
        formatter = other.formatter;
        format = other.format;
        userValue = other.userValue;
        v = other.v;
        for (int k = 0; k < 3; ++k) {
            columns[k] = other.columns[k];
            moveCounts[k] = other.moveCounts[k];
        }
        moved = other.moved;
        textValue = other.textValue;
        groupControl = other.groupControl;
        hostParameter = other.hostParameter;
    }
    return *this;
}

double NParameterInfo::NormalizedToValue(double normalized) const noexcept {
    double f = normalized;
    if (v.f.curve == CurveSquare) {
        f = normalized * normalized;
    } else if (v.f.curve == CurveFourth) {
        const double sq = normalized * normalized;
        f = sq * sq;
    }
    return v.f.minimum + (v.f.maximum - v.f.minimum) * f;
}

double NParameterInfo::ValueToNormalized(double value) const noexcept {
    const double range = v.f.maximum - v.f.minimum;
    if (range == 0.0) return 0.0;
    const double x = (value - v.f.minimum) / range;
    if (v.f.curve == CurveSquare) return std::sqrt(x);
    if (v.f.curve == CurveFourth) return std::sqrt(std::sqrt(x));
    return x;
}

void NParameterInfo::Randomize(double amount, bool force) {
    if (!force && (flags & FlagRandomizable) == 0) return;
    const bool full = IsFull(amount);
    switch (type) {
    case TypeFloat: {
        if (full) {
            v.f.value = NormalizedToValue(DrawUniform());
        } else {
            double p = ValueToNormalized(v.f.value);
            p = p + DrawUniform() * 2.0 * amount - amount;
            // A value below the minimum has no real root: it counts as 0, else the randomised value
            // would be NaN and reach the effect as such.
            if (!(p >= 0.0)) p = 0.0;
            if (p > 1.0) p = 1.0;
            v.f.value = NormalizedToValue(p);
        }
        if (flags & FlagWholeNumber) v.f.value = RoundHalfUp(v.f.value);
        break;
    }
    case TypeInteger: {
        const double lo = v.i.minimum;
        const double hi = v.i.maximum;
        if (full) {
            v.i.value = RoundToInt(lo + DrawUniform() * (hi - lo));
        } else {
            const double d = (hi - lo) * amount;
            v.i.value = AddClamped(v.i.value, RoundToInt(DrawUniform() * 2.0 * d - d));
        }
        break;
    }
    case TypeEnum: {
        const double n = v.e.itemCount;
        if (full) {
            const double x = DrawUniform() * n;
            v.e.index = x >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(x);
        } else {
            const double d = n * amount;
            v.e.index = AddClamped(v.e.index, RoundToInt(DrawUniform() * 2.0 * d - d));
        }
        break;
    }
    case TypeSwitch:
        if (amount + 1e-50 >= 0.5) v.s.value = DrawBit();
        break;
    case TypeGroup:
        if (v.g.enable != nullptr && amount + 1e-50 >= 0.5) *v.g.enable = DrawBit();
        break;
    default: break;
    }
    ClampValue();
    if (type == TypeFloat) v.f.syncedValue = v.f.value;
}

int32_t NParameterInfo::EnumIndexFromNormalized(double normalized, int32_t count) noexcept {
    if (count <= 1 || !(normalized == normalized)) return 0;
    const double x = std::floor(count * normalized - 0.5 + 0.5);
    if (x <= 0.0) return 0;
    if (x >= count - 1) return count - 1;
    return static_cast<int32_t>(x);
}

double NParameterInfo::GetNormalizedValue() const noexcept {
    switch (type) {
    case TypeFloat: return ValueToNormalized(v.f.value);
    case TypeInteger:
        return v.i.maximum == v.i.minimum
                   ? 0.0
                   : (static_cast<double>(v.i.value) - v.i.minimum) / (static_cast<double>(v.i.maximum) - v.i.minimum);
    case TypeEnum: return v.e.itemCount <= 1 ? 0.0 : static_cast<double>(v.e.index) / (v.e.itemCount - 1);
    case TypeSwitch: return v.s.value ? 1.0 : 0.0;
    case TypeGroup: return v.g.enable != nullptr && *v.g.enable ? 1.0 : 0.0;
    default: return 0.0;
    }
}

double NParameterInfo::GetNormalizedDefault() const noexcept {
    switch (type) {
    case TypeFloat: return ValueToNormalized(v.f.defaultValue);
    case TypeInteger:
        return v.i.maximum == v.i.minimum ? 0.0
                                          : (static_cast<double>(v.i.defaultValue) - v.i.minimum) /
                                                (static_cast<double>(v.i.maximum) - v.i.minimum);
    case TypeEnum: return v.e.itemCount <= 1 ? 0.0 : static_cast<double>(v.e.defaultIndex) / (v.e.itemCount - 1);
    default: return 0.5;
    }
}

void NParameterInfo::SetNormalizedValue(double normalized) noexcept {
    const bool ramp = (flags & FlagRamping) != 0;
    switch (type) {
    case TypeFloat: (ramp ? v.f.rampValue : v.f.value) = NormalizedToValue(normalized); break;
    case TypeInteger: {
        const double x = v.i.minimum + (static_cast<double>(v.i.maximum) - v.i.minimum) * normalized;
        // Out-of-range and NaN inputs saturate rather than overflow.
        const int32_t n = !(x == x)            ? 0
                          : x >= 2147483647.0  ? INT32_MAX
                          : x <= -2147483648.0 ? INT32_MIN
                                               : static_cast<int32_t>(x);
        (ramp ? v.i.rampValue : v.i.value) = n;
        break;
    }
    case TypeEnum: v.e.index = EnumIndexFromNormalized(normalized, v.e.itemCount); break;
    case TypeSwitch: v.s.value = normalized >= 0.5 ? 1 : 0; break;
    case TypeGroup:
        if (v.g.enable != nullptr) *v.g.enable = normalized >= 0.5 ? 1 : 0;
        break;
    default: break;
    }
}

void NParameterInfo::ClampValue() noexcept {
    switch (type) {
    case TypeFloat:
        if (v.f.value > v.f.maximum) v.f.value = v.f.maximum;
        if (v.f.value < v.f.minimum) v.f.value = v.f.minimum;
        break;
    case TypeInteger:
        if (v.i.value > v.i.maximum) v.i.value = v.i.maximum;
        if (v.i.value < v.i.minimum) v.i.value = v.i.minimum;
        break;
    case TypeEnum:
        if (v.e.index > v.e.itemCount - 1) v.e.index = v.e.itemCount - 1;
        if (v.e.index < 0) v.e.index = 0;
        break;
    default: break;
    }
}

void NParameterInfo::SetNumber(const NString& name_, const NString& id_, const NString& help_, double minimum,
                               double maximum, double defaultValue, const NString& format_,
                               NParameterFormatter formatter_) {
    type = TypeFloat;
    name = name_;
    id = id_;
    help = help_;
    v.f.minimum = minimum;
    v.f.maximum = maximum;
    v.f.defaultValue = defaultValue;
    v.f.value = defaultValue;
    v.f.rampValue = defaultValue;
    v.f.syncedValue = defaultValue;
    format = format_;
    formatter = formatter_;
}

void NParameterInfo::SetupEnum(const NString& name_, const NString& id_, const NString& help_, const char* const* items,
                               int32_t itemCount, int32_t defaultIndex, NParameterFormatter formatter_) {
    type = TypeEnum;
    name = name_;
    id = id_;
    help = help_;
    formatter = formatter_;
    v.e.itemNames = items;
    v.e.itemCount = itemCount;
    v.e.defaultIndex = defaultIndex;
    v.e.index = defaultIndex;
    v.e.matchedByName = 0;
}

void NParameterInfo::InitSwitch(const NString& name_, const NString& help_, bool continueGroup, const NString& id_,
                                uint8_t* variable) {
    type = TypeGroup;
    name = name_;
    help = help_;
    id = id_;
    const uint32_t bits = FlagContinueGroup0 | FlagContinueGroup1 | FlagContinueGroup2;
    flags = continueGroup ? flags | bits : flags & ~bits;
    v.g.enable = variable;
    v.g.defaultValue = variable != nullptr ? *variable : 0;
    columns[0] = 1;
    columns[1] = 2;
    columns[2] = 2;
}

void NParameterInfo::CopyValue(NParameterInfo& target, const NParameterInfo& source) {
    target.type = source.type;
    target.name = source.name;
    target.id = source.id;
    target.formatter = source.formatter;
    target.format = source.format;
    switch (source.type) {
    case TypeFloat: target.v.f.value = source.v.f.value; break;
    case TypeInteger: target.v.i.value = source.v.i.value; break;
    case TypeEnum: target.v.e.index = source.v.e.index; break;
    case TypeSwitch: target.v.s.value = source.v.s.value; break;
    case TypeGroup:
        if (target.v.g.enable != nullptr && source.v.g.enable != nullptr) *target.v.g.enable = *source.v.g.enable;
        break;
    case TypeText: target.textValue = source.textValue; break;
    default: break;
    }
}

NString GetParameterFullName(const NSpecialParameterInfo& info) {
    return JoinNonEmptyWithDash(info.section, info.subSection);
}
