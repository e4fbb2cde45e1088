#pragma once
// Scale wrappers: a value shown to controls on a power-law scale. The wrapper
// holds another value (owning it unless told otherwise) and forwards every
// operation to it, except that normalised positions p pass through p^Power
// on the way in (SetNormalized, the display text and content at a position)
// and through the Power-th root on the way out (GetNormalized). Step content
// is forwarded unchanged.

#include <cstdint>

#include "core/containers/NOwnerPointer.h"
#include "values/NValue.h"

template <int Power>
class NValueScalePower : public NValue {
    static_assert(Power == 2 || Power == 4, "square and fourth-power scales are built");

public:
    // Wraps inner; with owned set the wrapper deletes it.
    explicit NValueScalePower(NValue* inner, bool owned = true) : holder_(inner, owned), inner_(inner) {}
    // Wraps the value in the holder, taking it over (an owned one is then the wrapper's to delete).
    explicit NValueScalePower(NOwnerPointer<NValue> inner) : holder_(std::move(inner)), inner_(holder_.Get()) {}

    NValue* Inner() const noexcept { return inner_; }

    NString GetText() const override { return inner_->GetText(); }
    bool SetText(const NString& text) override { return inner_->SetText(text); }
    bool SetValue(const NValue& source) override { return inner_->SetValue(source); }
    bool SaveValue(NXMLItem& item) const override { return inner_->SaveValue(item); }
    bool LoadValue(NXMLItem& item) override { return inner_->LoadValue(item); }
    void LoadDefinition(NXMLItem& element) override { inner_->LoadDefinition(element); }
    const NValueTypeInfo& GetTypeInfo() const override { return inner_->GetTypeInfo(); }
    // The wrapper's own text hook when set, else the inner value's display text.
    NString GetDisplayText() override {
        return textHook != nullptr ? NValue::GetDisplayText() : inner_->GetDisplayText();
    }
    NString FormatValue() const override { return inner_->FormatValue(); }
    NContentData* GetDisplayContentAt(double position) override { return inner_->GetDisplayContentAt(Scale(position)); }
    bool SetFromDisplayText(const NString& text) override {
        return textHook != nullptr ? NValue::SetFromDisplayText(text) : inner_->SetFromDisplayText(text);
    }
    bool ParseText(const NString& text) override { return inner_->ParseText(text); }
    void Clamp() override { inner_->Clamp(); }
    bool Increment(int32_t count, int32_t acceleration) override { return inner_->Increment(count, acceleration); }
    bool IncrementLinear(int32_t count) override { return inner_->IncrementLinear(count); }
    double GetNormalized() const override;
    bool SetNormalized(double position) override { return inner_->SetNormalized(Scale(position)); }
    int32_t GetStepCount() const override { return inner_->GetStepCount(); }
    NContentData* GetStepContent(int32_t step) override { return inner_->GetStepContent(step); }
    bool SetDefault() override { return inner_->SetDefault(); }
    NString GetDisplayTextAt(double position) const override { return inner_->GetDisplayTextAt(Scale(position)); }

    // p^Power of a position limited to 0..1 (NaN passes through).
    static double Scale(double position);

private:
    NOwnerPointer<NValue> holder_;
    NValue* inner_;
};

// The square-law scale.
class NValueScaleSqr : public NValueScalePower<2> {
public:
    using NValueScalePower::NValueScalePower;
};

extern template class NValueScalePower<2>;
extern template class NValueScalePower<4>;
