#pragma once
// NMultiParameter: one control (a position 0..1) that drives any number of
// plug-in parameters through its targets. Mode "Normal" takes the knob
// position; "Switch" glides its output between 0 and 1 over the switch time
// on every press, "Trigger" glides up to 1 and back down to 0 once per press.
//
// Threads: ApplyValue, the glide, the store, copying and the target-list
// operations run under the multiparameter lock (re-entrant); host changes
// take the plug-in's processing lock around ApplyValue first.

#include <cstdint>
#include <vector>

#include "plugin/NHostTimeInfo.h"
#include "plugin/modulation/NHostParameterPlan.h"
#include "plugin/modulation/NParameterToEdit.h"

// Also known as NAudioEffectPluginToAudioPluginAdapter::NMultiParameter.
class NMultiParameter : public NParameterToEditContainer<NParameterToEdit> {
public:
    static constexpr int32_t Count = 4;  // the adapter's multiparameters
    static constexpr int32_t ReorderFirstCommand = 10;

    // Defaults and one disabled target.
    NMultiParameter();
    ~NMultiParameter() override = default;

    // Targets but the first deleted, the first disabled; value 0.5, switch
    // time 1 s, modes 0, no glide, texts empty.
    void ResetToDefaults();
    // Copies the targets and every setting and state field.
    // Also known as NMultiParameter::operator=.
    void Assign(const NMultiParameter& other);

    // Writes every enabled target at the current position (the glide output
    // in modes 1 and 2); with sendAutomation also tells the host. Does
    // nothing while recording or while already applying (a target that
    // leads back here).
    void ApplyValue(bool sendAutomation);
    // Under the multiparameter lock (throws "Could not acquire mutex." when it cannot be taken): the host
    // parameters of targets 2 to 4 that moved since last seen are copied into those targets, so an editor
    // shows what the host set before the next block applies it.
    void SyncValues();

    // The host (or the plug-in) changed the value's host parameter: applies
    // under the processing lock without sending automation. The editor knob
    // moved: the same, telling the host.
    // Also known as NMultiParameter::OnHostParameterChanged.
    void OnHostValueChanged();
    void OnKnobChanged();

    // A press of the switch (modes 1 and 2), under the multiparameter lock:
    // a running glide reverses (mode 1) or turns upward (mode 2), a resting
    // one starts towards the other end; the knob then shows 1 in mode 1 while
    // rising and 0 otherwise, so a trigger knob falls back at once.
    // Also known as NAudioEffectPluginToAudioPluginAdapter::NLFO::UpdateSweepDirection (the multiparameter
    // owns it).
    void UpdateSweepDirection();
    // Whether the switch shows on: mode 1 and rising, or resting at 1.
    bool SwitchState() const noexcept;
    // The knob value in force (the ramp value while the host ramps it).
    double KnobValue() const noexcept;
    // The adapter's step for one block of count samples while nothing
    // records: under the multiparameter lock the target ranges follow their
    // descriptions, a running glide advances by count / (switch time x sample
    // rate) and the value is applied. A switch time or sample rate of 0 makes
    // the glide arrive at once. The press test belongs to the caller.
    void AdvanceSwitch(const NHostTimeInfo& time, int32_t count);

    // Text of the knob: percent (value mode 0) or the first target
    // parameter's text (value mode 1).
    NString FormatKnobValue();
    NString KnobValueText(const NString& text);
    // Value mode 0: typed percent; value mode 1: the position at which the
    // first target reaches the typed value of its parameter (ignored when it
    // cannot). Applies with automation.
    void SetValueFromText(const NString& text);
    NString FormatValue(double position);
    // The value description's conversion (its context is the multiparameter).
    static NString ValueDescriptionText(NParameterInfo& record, const NString& text);

    // Reads or writes the multiparameter as attributes and "Parameter" sub-items. Writing copies the
    // settings and targets under the multiparameter lock and writes the copy after it; reading takes the
    // lock around the exchange of the targets, which are read before it, or were read aside by the caller
    // (ReadTargetsAside on the same storage) when targetsReadAside is given.
    void Store(const NStorage& storage, ReadTargets* targetsReadAside = nullptr);

    // Reorder commands 10 to 13 move this multiparameter to position id - 10
    // among its siblings (the adapter's four); others are ignored.
    int32_t ExecuteMenuCommand(int32_t id) override;

    NString name, group, info;
    NParameterInfo enabled;  // "Enabled"
    NParameterInfo value;    // "Value": the knob position; its default is "DefaultValue"
    void* hostParameter = nullptr;
    int32_t mode = 0;       // NMultiParameterMode
    int32_t valueMode = 0;  // NMultiParameterValueMode
    bool moving = false;
    double output = 0.0;
    double direction = 0.0;
    double sampleRate = 0.0;
    NParameterInfo switchTime;  // "Switch time", seconds
    int32_t index = 0;          // position among the adapter's four
    bool formatting = false;
    bool applying = false;
    NMultiParameter* siblings = nullptr;  // the adapter's array of Count, or null

private:
    // The settings Store reads and writes, without the targets.
    void StoreSettings(const NStorage& storage);
    // Those settings of other, copied without allocating.
    void CopySettings(const NMultiParameter& other) noexcept;
};

namespace NMultiParameters {
// Moves the multiparameter at from to position to (both limited to 0..3),
// shifting those between, by writing all four and reading them back.
void Reorder(NMultiParameter* four, int32_t from, int32_t to);
// Names the descriptions and lists the 14 host parameters of each
// multiparameter, in creation order. Renames permanently: call once.
void PlanHostParameters(NMultiParameter* multiparameters, int32_t count, std::vector<NHostParameterPlan>& plan);
}  // namespace NMultiParameters
