#include "plugin/modulation/controllers/NMultiParameter.h"

#include <cmath>
#include <memory>

#include "core/threads/NLock.h"
#include "plugin/modulation/modulators/NModulatorEnums.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/NModulationHost.h"
#include "plugin/modulation/NModulationLocks.h"
#include "values/units/NValueTexts.h"

NMultiParameter::NMultiParameter() {
    ResetToDefaults();
    sampleRate = 0.0;
    AppendTarget(std::make_unique<NParameterToEdit>()).enabled = false;
}

void NMultiParameter::ResetToDefaults() {
    if (TargetCount() > 0) {
        RemoveAllButFirst();
        TargetAt(0).enabled = false;
    }
    SetSwitchDescription(enabled, "Enabled", false);
    // The value keeps the name its host parameter gave it ("MultiParameter 2").
    const NString valueName = value.name.IsEmpty() ? NString("Value") : value.name;
    SetFloatDescription(value, "Value", 0.0, 1.0, 0.5, &ValueDescriptionText);
    value.name = valueName;
    value.formatterContext = this;
    SetFloatDescription(switchTime, "Switch time", 0.0, 60.0, 1.0, ConvertTimeText, "", NParameterInfo::CurveSquare);
    mode = 0;
    valueMode = 0;
    recording = false;
    moving = false;
    output = 0.0;
    direction = 0.0;
    formatting = false;
    applying = false;
    name = NString();
    group = NString();
    info = NString();
}

void NMultiParameter::Assign(const NMultiParameter& other) {
    if (this == &other) return;
    NSynchronizerHolder hold(GetMultiParameterLock());
    AssignTargets(other);
    name = other.name;
    group = other.group;
    info = other.info;
    enabled = other.enabled;
    value = other.value;
    value.formatterContext = this;
    hostParameter = other.hostParameter;
    mode = other.mode;
    valueMode = other.valueMode;
    moving = other.moving;
    output = other.output;
    direction = other.direction;
    sampleRate = other.sampleRate;
    switchTime = other.switchTime;
    index = other.index;
    formatting = other.formatting;
    applying = other.applying;
}

void NMultiParameter::ApplyValue(bool sendAutomation) {
    if (recording || applying) return;
    applying = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{applying};
    const double position = mode != 0 ? output : value.v.f.value;
    NSynchronizerHolder hold(GetMultiParameterLock());
    SyncTargetDescriptions();
    if (owner == nullptr) return;
    for (int32_t i = 0; i < TargetCount(); ++i) {
        if (!TargetAt(i).enabled) continue;
        owner->SetParameter(TargetAt(i).parameterIndex, MapTarget(i, position), false);
    }
    if (sendAutomation) owner->SendAutomation(hostParameter);
}

void NMultiParameter::OnHostValueChanged() {
    NSynchronizerHolder processing(owner != nullptr ? owner->ProcessingLock() : nullptr);
    ApplyValue(false);
}

void NMultiParameter::OnKnobChanged() {
    NSynchronizerHolder processing(owner != nullptr ? owner->ProcessingLock() : nullptr);
    ApplyValue(true);
}

void NMultiParameter::UpdateSweepDirection() {
    NSynchronizerHolder hold(GetMultiParameterLock());
    if (moving) {
        if (mode == 1)
            direction = -direction;
        else if (mode == 2 && direction < 0)
            direction = 1.0;
    } else {
        moving = true;
        direction = output < 0.5 ? 1.0 : -1.0;
    }
    value.v.f.value = mode == 1 && ((moving && direction > 0) || (!moving && output >= 0.5)) ? 1.0 : 0.0;
}

void NMultiParameter::SyncValues() {
    NSynchronizerHolder hold(GetMultiParameterLock());
    SyncTargetDescriptions();
}

bool NMultiParameter::SwitchState() const noexcept { return mode == 1 && (moving ? direction > 0 : output >= 0.5); }

double NMultiParameter::KnobValue() const noexcept { return value.ValueInForce(); }

void NMultiParameter::AdvanceSwitch(const NHostTimeInfo&, int32_t count) {
    if (recording) return;
    {
        NSynchronizerHolder hold(GetMultiParameterLock());
        SyncTargetDescriptions();
        if (!moving) return;
        const double span = switchTime.v.f.value * sampleRate;
        // No duration (or no sample rate yet): the glide arrives at once.
        const double step = std::isfinite(span) && span > 0.0 ? count / span : 2.0;
        output += direction * step;
        if (output < 0.0) {
            output = 0.0;
            moving = false;
        } else if (output > 1.0) {
            output = 1.0;
            if (mode == 1)
                moving = false;
            else
                direction = -1.0;
        }
    }
    ApplyValue(false);
}

NString NMultiParameter::FormatKnobValue() {
    if (valueMode == 0) return FormatPercentsText(value.v.f.value);
    if (valueMode == 1 && owner != nullptr && TargetCount() > 0) {
        const int32_t target = TargetAt(0).parameterIndex;
        return owner->GetParameterValueNameFrom01(target, owner->GetParameter(target));
    }
    return NString();
}

NString NMultiParameter::KnobValueText(const NString& text) {
    if (text.IsEmpty()) return FormatKnobValue();
    SetValueFromText(text);
    return text;
}

namespace {

// The position 0..1 at which the first target's mapping comes closest to
// wanted: a scan over the range, then bisection inside the first interval
// that brackets it. A bisection over all of 0..1 would assume a mapping that
// only rises or only falls; a shape or an up-and-down range mode turns back,
// and there it would end on a position whose value is not the typed one and
// drop a reachable value.
double FindMultiParameterPosition(NMultiParameter& m, double wanted) {
    constexpr int32_t Steps = 1024;
    auto at = [&](double p) { return m.MapTarget(0, p) - wanted; };
    double best = 0.0;
    double bestDistance = std::fabs(at(0.0));
    double previous = at(0.0);
    for (int32_t k = 1; k <= Steps; ++k) {
        const double p = static_cast<double>(k) / Steps;
        const double d = at(p);
        if (std::fabs(d) < bestDistance) {
            bestDistance = std::fabs(d);
            best = p;
        }
        if ((previous <= 0.0 && d >= 0.0) || (previous >= 0.0 && d <= 0.0)) {
            double lo = static_cast<double>(k - 1) / Steps, hi = p;
            double dLo = previous;
            for (int32_t i = 0; i < 100 && hi - lo > 1e-10; ++i) {
                const double mid = 0.5 * (lo + hi);
                const double dMid = at(mid);
                if ((dLo <= 0.0) == (dMid <= 0.0)) {
                    lo = mid;
                    dLo = dMid;
                } else {
                    hi = mid;
                }
            }
            const double p0 = std::fabs(at(lo)) <= std::fabs(at(hi)) ? lo : hi;
            return p0;
        }
        previous = d;
    }
    return best;
}

}  // namespace

void NMultiParameter::SetValueFromText(const NString& text) {
    // The value is written and applied under the processing lock, as a host change and a knob drag
    // are: the block reads it, and the apply guard is a plain flag.
    NSynchronizer* processing = owner != nullptr ? owner->ProcessingLock() : nullptr;
    if (valueMode == 0) {
        // A text without a number changes nothing (read as 0 it would move every target to its low
        // end for a typing slip), and a typed percentage beyond 0..100 is limited to it: the position
        // drives every target and must stay in the range their mappings take.
        NNumberText number;
        if (!ScanNumberText(text, number) || !std::isfinite(number.number)) return;
        NSynchronizerHolder hold(processing);
        value.v.f.value = std::fmin(std::fmax(number.number * 0.01, 0.0), 1.0);
        ApplyValue(true);
        return;
    }
    if (valueMode != 1 || owner == nullptr || TargetCount() == 0) return;
    const double wanted = owner->ParseParameterValueName(TargetAt(0).parameterIndex, text);
    if (!std::isfinite(wanted)) return;
    NSynchronizerHolder hold(processing);
    double p;
    {
        NSynchronizerHolder list(GetMultiParameterLock());
        p = FindMultiParameterPosition(*this, wanted);
        if (std::fabs(MapTarget(0, p) - wanted) >= 1e-8) return;
    }
    value.v.f.value = p;
    ApplyValue(true);
}

NString NMultiParameter::FormatValue(double position) {
    if (valueMode == 1 && !formatting && owner != nullptr && TargetCount() > 0) {
        formatting = true;
        struct Leave {
            bool& flag;
            ~Leave() { flag = false; }
        } leave{formatting};
        const double mapped = TargetAt(0).Map(position, TargetAt(0));
        return owner->GetParameterValueNameFrom01(TargetAt(0).parameterIndex, mapped);
    }
    if (valueMode == 0 || valueMode == 1) return FormatPercentsText(position);
    return NString();
}

NString NMultiParameter::ValueDescriptionText(NParameterInfo& record, const NString& text) {
    auto* m = static_cast<NMultiParameter*>(record.formatterContext);
    if (m == nullptr) return ConvertPercentText(record, text);
    if (text.IsEmpty()) return m->FormatValue(record.v.f.value);
    m->SetValueFromText(text);
    return text;
}

namespace {

void StoreText(const NStorage& storage, const char* key, NString& text) {
    NXMLItem& item = *storage.item;
    const NString name(key);
    if (storage.saving) {
        // An empty text removes an attribute the item already holds: kept, it would read back as the
        // text it no longer is.
        if (text.IsEmpty())
            item.RemoveAttribute(name);
        else
            item.SetAttribute(name, text);
    } else {
        text = item.HasAttribute(name) ? item.GetAttribute() : NString();
    }
}

}  // namespace

void NMultiParameter::Store(const NStorage& storage, ReadTargets* targetsReadAside) {
    if (storage.saving) {
        // The settings are copied with the targets under the lock, which the blocks wait on, and under the
        // processing lock, under which host automation writes the value and the first target's values; the
        // document is written from the copy after them.
        NMultiParameter copy;
        copy.owner = owner;
        NSynchronizer* processing = owner != nullptr ? owner->ProcessingLock() : nullptr;
        const std::array<NParameterInfo*, 9> descriptions = TargetDescriptions();
        double values[9];
        TargetStorage entries = CopyTargetsAside(processing, [&]() noexcept {
            copy.CopySettings(*this);
            for (size_t k = 0; k < descriptions.size(); ++k) values[k] = descriptions[k]->v.f.value;
        });
        copy.StoreSettings(storage);
        WriteTargets(storage, entries);
        // Beyond the multiparameter's own form, the host parameters of targets 2 to 4 are written
        // always: without them a host's values for targets not yet added would be lost with every
        // saved state, and states already saved hold them.
        StoreTargetDescriptions(storage, values);
        return;
    }
    StoreSettings(storage);
    if (targetsReadAside != nullptr) {
        NSynchronizerHolder hold(GetMultiParameterLock());
        ReplaceTargets(*targetsReadAside);
    } else {
        LoadTargetsReplacing(storage);
    }
    // The host parameters of targets 2 to 4 keep what a host set.
    StoreTargetDescriptions(storage);
    recording = false;
    moving = false;
    output = value.v.f.value >= 0.5 ? 1.0 : 0.0;
}

void NMultiParameter::StoreSettings(const NStorage& storage) {
    NXMLItem& item = *storage.item;
    StoreText(storage, "Name", name);
    StoreSwitchValue(storage, "Enabled", enabled, false);
    StoreText(storage, "Group", group);
    StoreText(storage, "Info", info);
    StoreEnumName<NMultiParameterMode>(storage, "Mode", mode, 0);
    StoreEnumName<NMultiParameterValueMode>(storage, "ValueMode", valueMode, 0);
    StoreDescriptionValue(storage, "SwitchTime", switchTime, 1.0);
    if (storage.saving) {
        item.SetAttribute(NString("Value"), NString::FormatDouble(value.v.f.value, 12));
    } else if (item.HasAttribute(NString("Value"))) {
        const double v = item.GetAttribute().ToDouble();
        // Kept in 0..1: the position drives every target, whose mappings take no other.
        if (std::isfinite(v)) value.v.f.value = std::fmin(std::fmax(v, 0.0), 1.0);
    }
    // Kept in 0..1 as the value is: a reset to the default moves the position there.
    StoreBoundedDouble(storage, "DefaultValue", value.v.f.defaultValue, 0.5, 0.0, 1.0);
}

void NMultiParameter::CopySettings(const NMultiParameter& other) noexcept {
    name = other.name;
    group = other.group;
    info = other.info;
    enabled.v.s.value = other.enabled.v.s.value;
    mode = other.mode;
    valueMode = other.valueMode;
    switchTime.v.f.value = other.switchTime.v.f.value;
    value.v.f.value = other.value.v.f.value;
    value.v.f.defaultValue = other.value.v.f.defaultValue;
}

int32_t NMultiParameter::ExecuteMenuCommand(int32_t id) {
    if (id < ReorderFirstCommand || siblings == nullptr) return 0;
    NMultiParameters::Reorder(siblings, index, id - ReorderFirstCommand);
    if (owner != nullptr) owner->UpdateMultiParameterTitles();
    return 0;
}

namespace NMultiParameters {

void Reorder(NMultiParameter* four, int32_t from, int32_t to) {
    from = from < 0 ? 0 : (from > 3 ? 3 : from);
    to = to < 0 ? 0 : (to > 3 ? 3 : to);
    std::unique_ptr<NXMLItem> items[NMultiParameter::Count];
    for (int32_t i = 0; i < NMultiParameter::Count; ++i) {
        items[i] = std::make_unique<NXMLItem>(NString("MultiParameter"));
        four[i].Store(NStorage{true, items[i].get()});
    }
    std::unique_ptr<NXMLItem> moved = std::move(items[from]);
    if (from < to)
        for (int32_t i = from; i < to; ++i) items[i] = std::move(items[i + 1]);
    else
        for (int32_t i = from; i > to; --i) items[i] = std::move(items[i - 1]);
    items[to] = std::move(moved);
    for (int32_t i = 0; i < NMultiParameter::Count; ++i) four[i].Store(NStorage{false, items[i].get()});
}

void PlanHostParameters(NMultiParameter* multiparameters, int32_t count, std::vector<NHostParameterPlan>& plan) {
    for (int32_t n = 0; n < count; ++n) {
        NMultiParameter& m = multiparameters[n];
        const NString prefix = NString("MultiParameter ") + NString::FormatInteger(n + 1, 10);
        m.value.name = prefix;
        m.value.flags &= ~NParameterInfo::FlagRandomizable;
        plan.push_back(
            {&m.value, m.value.section, m.value.userValue, n, NHostParameterPlan::MultiParameterValueChanged});
        NParameterToEdit& first = m.TargetAt(0);
        for (NParameterInfo* d : {&first.value, &first.maxValue, &first.range, &m.switchTime}) {
            d->flags &= ~NParameterInfo::FlagRandomizable;
            plan.push_back({d, prefix, 3, n, NHostParameterPlan::ActualiseMultiParameterEditors});
        }
        for (int32_t k = 0; k < 3; ++k)
            for (NParameterInfo* d : {&m.centres[k], &m.intervalEnds[k], &m.depths[k]})
                plan.push_back({d, prefix, 71, k, NHostParameterPlan::ActualiseMultiParameterEditors});
    }
}

}  // namespace NMultiParameters
