#pragma once
// NValueNumber<TStore, TCalc, Integral, Logarithmic>: a number value.
//
// The number lives in a variable of type TStore, the value's own or an outside
// one it is bound to; limits, increments and the default are kept as TCalc.
// Integral selects whole-number behaviour (rounding, steps, integer text);
// Logarithmic places the value on a log10 scale for its normalised position.
// Instances built here: <int, int, 1, 0>, <short, int, 1, 0>,
// <long long, long long, 1, 0>, <double, double, 0, 0>, <float, double, 0, 0>
// and <double, double, 0, 1>.

#include <cstdint>

#include "values/NValue.h"
#include "values/NValueLink.h"

template <class TStore, class TCalc, int Integral, int Logarithmic>
class NValueNumber : public NValue {
public:
    using Store = TStore;
    using Calc = TCalc;

    TCalc minimum;
    TCalc maximum;
    TCalc increment;
    TCalc maximalIncrement;
    TCalc defaultValue;
    // One numbered placeholder, filled with the number ("{0}", "{+0.2} dB").
    NString format{"{0}"};
    // log10 of minimum and maximum (logarithmic values; see CacheLogRange).
    double logMinimum = 0.0;
    double logMaximum = 0.0;

    // Own storage holding 0, range 0 to 100, increment 0.1 (integers 1),
    // maximal increment ten increments, default 0, marked modified.
    NValueNumber();
    // Bound to the link's outside variable, or to own storage (holding the
    // link's value when assigned). The variable is clamped into
    // [minimum, maximum] at once; increment = (maximum - minimum) x 0.001
    // (whole part for integers), 1 when that is not above 0; maximal
    // increment = 10 x increment; default = the clamped value.
    NValueNumber(const NValueLink<TStore>& storage, TCalc min, TCalc max);

    // Rebinds the value (a self-referring link: own storage, taking the
    // link's value when assigned) and clamps the variable in use.
    void Bind(const NValueLink<TStore>& storage);
    // The variable in use (own storage or the bound one).
    TStore* Variable() const noexcept { return pointer_; }
    bool IsBound() const noexcept { return pointer_ != &own_; }

    TCalc Get() const noexcept { return static_cast<TCalc>(*pointer_); }
    // Stores v limited to the range, marks modified and clamps; true when the
    // stored value changed.
    bool Set(TCalc v);

    // Stores log10 of minimum and maximum in logMinimum and logMaximum.
    void CacheLogRange();

    NString GetText() const override;
    bool SetText(const NString& text) override;
    // Keys "id", "min", "max", "default", "value", "inc", "maxinc" (a key
    // whose number is not finite is ignored; when
    // absent, maximal increment becomes at least the increment) and "format"
    // (ignored when the formatter refuses it, such as "{0" without its closing
    // brace); then the value is clamped (and a logarithmic value caches its
    // range).
    void LoadDefinition(NXMLItem& element) override;
    const NValueTypeInfo& GetTypeInfo() const override;
    NString FormatValue() const override;
    bool ParseText(const NString& text) override;
    void Clamp() override;
    bool Increment(int32_t count, int32_t acceleration) override;
    bool IncrementLinear(int32_t count) override;
    double GetNormalized() const override;
    bool SetNormalized(double position) override;
    int32_t GetStepCount() const override;
    bool SetDefault() override;
    NString GetDisplayTextAt(double position) const override;

    // The number at a normalised position (what SetNormalized would store,
    // before clamping).
    TCalc ValueAt(double position) const;

protected:
    // The value kind's text of a number; the format text here.
    virtual NString FormatNumber(TCalc v) const;
    // Reads a display text; false when it is not a number of this kind. A
    // plain number here (whole for integers), nothing after it.
    virtual bool ParseNumber(const NString& text, TCalc& out) const;
    bool IsParsable(const NString& text) const override;

    TStore own_{};
    TStore* pointer_ = &own_;
};

extern template class NValueNumber<int, int, 1, 0>;
extern template class NValueNumber<short, int, 1, 0>;
extern template class NValueNumber<long long, long long, 1, 0>;
extern template class NValueNumber<double, double, 0, 0>;
extern template class NValueNumber<float, double, 0, 0>;
extern template class NValueNumber<double, double, 0, 1>;
