#include "values/NValue.h"

#include <atomic>

#include "streams/xml/NXMLItem.h"

const NValueTypeInfo NValueTypeInfo::AllText{NValueTypeInfo::All};
const NValueTypeInfo NValueTypeInfo::IntegerNumber{NValueTypeInfo::Integer};
const NValueTypeInfo NValueTypeInfo::FloatNumber{NValueTypeInfo::Float};

const NCharFilter::Interface* NValueTypeInfo::CharFilter() const noexcept {
    switch (filter) {
    case Integer: return &NCharFilter::IntegerFilter::Instance;
    case Float: return &NCharFilter::FloatFilter::Instance;
    case All: break;
    }
    return &NCharFilter::AllFilter::Instance;
}

namespace {
std::atomic<NValueContentFactory> contentFactory{nullptr};
}

void SetValueContentFactory(NValueContentFactory factory) noexcept {
    contentFactory.store(factory, std::memory_order_release);
}

NValueContentFactory GetValueContentFactory() noexcept { return contentFactory.load(std::memory_order_acquire); }

NContentData* MakeValueContent(const NString& text) {
    NValueContentFactory factory = GetValueContentFactory();
    return factory != nullptr ? factory(text, NValue::ContentAlignment) : nullptr;
}

NValue::~NValue() = default;  // the tag deletes an owned context object

bool NValue::SetValue(const NValue& source) {
    NString before = GetText();
    if (!SetText(source.GetText())) return false;
    return !(GetText() == before);
}

bool NValue::SaveValue(NXMLItem& item) const {
    item.SetAttribute(id, GetText());
    return true;
}

bool NValue::LoadValue(NXMLItem& item) {
    if (!item.HasAttribute(id)) return false;
    return SetText(item.GetAttribute());
}

void NValue::LoadDefinition(NXMLItem& element) {
    if (element.HasAttribute(NString("id"))) id = element.GetAttribute();
}

const NValueTypeInfo& NValue::GetTypeInfo() const { return NValueTypeInfo::AllText; }

NString NValue::GetDisplayText() {
    if (textHook == nullptr) return FormatValue();
    NString out;
    textHook(out, *this, NString());
    return out;
}

NContentData* NValue::GetDisplayContent() { return MakeValueContent(GetDisplayText()); }

NContentData* NValue::GetDisplayContentAt(double position) { return MakeValueContent(GetDisplayTextAt(position)); }

bool NValue::SetFromDisplayText(const NString& text) {
    if (textHook != nullptr) {
        NString out;
        textHook(out, *this, text);
        Clamp();
        return true;
    }
    if (!IsParsable(text)) return false;
    ParseText(text);
    Clamp();
    return true;
}

int32_t NValue::GetStepCount() const { return 0; }

NContentData* NValue::GetStepContent(int32_t step) {
    int32_t n = GetStepCount();
    return GetDisplayContentAt(n > 1 ? static_cast<double>(step) / (n - 1) : 0.0);
}

int32_t NValue::GetMenuColumnCount() const { return 0; }

bool NValue::SetNormalizedStep(int32_t step) {
    int32_t n = GetStepCount();
    return SetNormalized(n > 1 ? static_cast<double>(step) / (n - 1) : 0.0);
}

void NValue::SetTextHook(NValueTextHook hook, NObject* context, bool owned) {
    textHook = hook;
    // The owned context handed in again stays as it is (resetting would delete it).
    if (context != nullptr && context == tag.Object()) return;
    if (context == nullptr) {
        tag.Reset();
    } else if (owned) {
        tag.SetOwned(context);
    } else {
        tag.SetNotOwned(context);
    }
}

bool NValue::IsParsable(const NString&) const { return true; }
