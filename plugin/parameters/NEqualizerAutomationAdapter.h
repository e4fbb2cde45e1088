#pragma once
// An equalizer's 42 band values as one host parameter of a plug-in: forwards the framework's
// parameter operations to the equalizer's NEqualizerAutomation and sends the equalizer's reports to
// the host. The plug-in that registers it sets plugin and firstIndex (AddAutomationAdapter).
//
// The product registers none: its equalizers are the modulators' side-chain equalizers, whose bands are
// no host parameters (the dynamics settings window edits them, the modulator's settings store them), and
// an equalizer without a registered adapter reports nothing. A plug-in that lets hosts automate an
// equalizer's bands registers one per equalizer.

#include "audio/equalizer/NEqualizerBase.h"
#include "plugin/NAudioPlugin.h"

// Also known as NEqualizerBase::AutomationAdapterType.
class NEqualizerAutomationAdapter : public NAudioPlugin::AutomationAdapter, public NEqualizerAutomationSink {
public:
    // Becomes the equalizer's sink; the equalizer must outlive the adapter.
    explicit NEqualizerAutomationAdapter(NEqualizerBase& equalizer);
    ~NEqualizerAutomationAdapter() override;

    void SetValue(int32_t sub, double value, bool silent) override;
    double GetValue(int32_t sub) override;
    NString GetName(int32_t sub) override;
    NString GetSection(int32_t sub) override;
    NString GetID(int32_t sub) override;
    NString GetValueName(int32_t sub) override;
    NString GetValueNameFrom01(int32_t sub, double value) override;
    double ParseValueName(int32_t sub, const NString& text) override;
    // The equalizer's continuity flag of the value: false for a band's switch and type.
    bool IsInterpolated(int32_t sub) override { return NEqualizerAutomation::IsContinuous(sub); }
    // The equalizer's view refreshes every band (its UpdateBandControls). This is the equalizer adapter's
    // "update the controls" answer, known to the framework as UpdateEditor.
    // Also known as NEqualizerBase::AutomationAdapterType::UpdateControls.
    void UpdateEditor() override;

    // Sends firstIndex + index to the host; nothing before registration.
    void ReportParameterChange(int32_t index, double value) override;
    void QueueAutomationUpdate() override;
    // Registered once the plug-in that holds it has set plugin.
    bool IsRegistered() const noexcept override { return plugin != nullptr; }

private:
    NEqualizerBase& equalizer_;
};
