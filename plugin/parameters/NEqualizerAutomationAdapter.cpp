#include "plugin/parameters/NEqualizerAutomationAdapter.h"

NEqualizerAutomationAdapter::NEqualizerAutomationAdapter(NEqualizerBase& equalizer) : equalizer_(equalizer) {
    subValueCount = NEqualizerAutomation::parameterCount;
    equalizer_.automation.sink = this;
}

NEqualizerAutomationAdapter::~NEqualizerAutomationAdapter() {
    if (equalizer_.automation.sink == this) equalizer_.automation.sink = nullptr;
}

void NEqualizerAutomationAdapter::SetValue(int32_t sub, double value, bool silent) {
    equalizer_.automation.SetValue(sub, value, silent);
}

double NEqualizerAutomationAdapter::GetValue(int32_t sub) { return equalizer_.automation.GetValue(sub); }

NString NEqualizerAutomationAdapter::GetName(int32_t sub) { return NEqualizerAutomation::GetParameterName(sub); }

NString NEqualizerAutomationAdapter::GetSection(int32_t sub) { return equalizer_.automation.GetSectionName(sub); }

NString NEqualizerAutomationAdapter::GetID(int32_t sub) { return equalizer_.automation.GetParameterID(sub); }

NString NEqualizerAutomationAdapter::GetValueName(int32_t sub) { return equalizer_.automation.GetValueName(sub); }

NString NEqualizerAutomationAdapter::GetValueNameFrom01(int32_t sub, double value) {
    return NEqualizerAutomation::GetValueNameFrom01(sub, value);
}

double NEqualizerAutomationAdapter::ParseValueName(int32_t sub, const NString& text) {
    return NEqualizerAutomation::ParseValueName(sub, text);
}

void NEqualizerAutomationAdapter::UpdateEditor() {
    if (equalizer_.view != nullptr) equalizer_.view->BandsChanged(-1);
}

void NEqualizerAutomationAdapter::ReportParameterChange(int32_t index, double value) {
    if (plugin != nullptr) plugin->SendAutomation(firstIndex + index, value);
}

void NEqualizerAutomationAdapter::QueueAutomationUpdate() {
    if (plugin != nullptr) plugin->NeedUpdateEditor(this);
}
