#include "plugin/parameters/NHostParameters.h"

#include <cmath>
#include <limits>
#include <memory>

#include "core/NException.h"
#include "core/containers/NSortedSearch.h"
#include "core/text/format/NFormatter.h"
#include "core/text/NStringOperations.h"
#include "plugin/NEffectHostingPlugin.h"
#include "plugin/NPlugin.h"
#include "plugin/parameters/NSpecialHostParameters.h"
#include "values/units/NValueTexts.h"

// ---- Names ---------------------------------------------------------------------

NString ParameterMainBase::GetName(int32_t) {
    if (group.Length() == 0) return name;
    return name + NString(" (") + group + NString(")");
}

NString ParameterMainBase::GetSection(int32_t) {
    NString result;
    JoinWithDash(result, descriptionSection, group);
    return result;
}

NString ParameterMainBase::GetID(int32_t sub) {
    if (descriptionSection.Length() == 0) return GetName(sub);
    return descriptionSection + NString(" ") + GetName(sub);
}

// ---- Effect parameters -------------------------------------------------------------

NSynchronizer* ParameterBase::ValueLock() const noexcept { return effect != nullptr ? effect->StateLock() : nullptr; }

void ParameterBase::NotifyChange(bool silent) {
    if (silent) return;
    if (effect != nullptr) {
        effect->OnParameterChange(index);
        if ((description->flags & NParameterInfo::FlagNeedsApply) != 0) {
            NSynchronizerHolder hold(ValueLock());
            effect->Description().flags |= NPluginDescription::FlagParametersChanged;
        }
    }
    if (panelHolder != nullptr && plugin != nullptr) plugin->NeedUpdateEditor(this);
}

void ParameterBase::UpdateEditor() {
    if (panelHolder != nullptr && *panelHolder != nullptr) (*panelHolder)->UpdateParameterControl(index);
}

bool ParameterBase::IsRandomizable() { return (description->flags & NParameterInfo::FlagRandomizable) != 0; }

void ParameterBase::Randomize(double amount) {
    NSynchronizerHolder hold(ValueLock());
    description->Randomize(amount, false);
}

// ---- Parameters over records of the plug-in ---------------------------------------------

ParameterBaseCustom::~ParameterBaseCustom() { changeCallbacks.Clear(); }

NSynchronizer* ParameterBaseCustom::ValueLock() const noexcept {
    return plugin != nullptr ? plugin->ProcessingLock() : nullptr;
}

void ParameterBaseCustom::SetValue(int32_t, double, bool silent) { NotifyChange(silent); }

bool HasParameterChangeHandler(NEventBase& event) {
    NGlobalLockHolder hold;
    return event.HandlerCount() > 0;
}

void PostParameterChange(NAudioPlugin::AutomationAdapter* sender, NEvent<NOnNotifyParams>& event) {
    NEventProcessor* gui = GetGlobalEventProcessor();
    if (gui == nullptr) return;
    NOnNotifyParams params;
    params.sender = sender;
    params.object = sender;
    if (event.Post(gui, params)) gui->OnEventsPosted();
}

void CallParameterChangeCallbacks(NAudioPlugin::AutomationAdapter* sender,
                                  const NList<NParameterChangeCallback>& callbacks) {
    NOnNotifyParams params;
    params.sender = sender;
    params.object = sender;
    for (const NParameterChangeCallback& c : callbacks) c.function(c.target, c.parameter, params);
}

void ParameterBaseCustom::NotifyChange(bool silent) {
    if (!silent && plugin != nullptr && HasParameterChangeHandler(changeEvent)) plugin->NeedUpdateEditor(this);
    CallParameterChangeCallbacks(this, changeCallbacks);
}

void ParameterBaseCustom::UpdateEditor() { PostParameterChange(this, changeEvent); }

bool ParameterBaseCustom::IsRandomizable() { return (description->flags & NParameterInfo::FlagRandomizable) != 0; }

// ---- Texts ----------------------------------------------------------------------------

namespace NHostParameterTexts {

NString ValueName(NParameterInfo& d) {
    switch (d.type) {
    case NParameterInfo::TypeFloat:
        if (d.formatter != nullptr) return d.formatter(d, NString());
        if (d.format.Length() != 0) return FormatNumberText(d.format, d.v.f.value);
        return NString::FormatDouble(d.v.f.value, 6);
    case NParameterInfo::TypeInteger:
        if (d.formatter != nullptr) return d.formatter(d, NString());
        if (d.format.Length() != 0) return FormatNumberText(d.format, static_cast<int64_t>(d.v.i.value));
        return NString::FormatInteger(d.v.i.value, 10);
    case NParameterInfo::TypeEnum:
        if (d.formatter != nullptr) return d.formatter(d, NString());
        if (d.v.e.itemNames == nullptr || d.v.e.index < 0 || d.v.e.index >= d.v.e.itemCount) return NString();
        return NString(d.v.e.itemNames[d.v.e.index]);
    case NParameterInfo::TypeSwitch: return NString(d.v.s.value ? "On" : "Off");
    case NParameterInfo::TypeGroup: return NString(d.v.g.enable != nullptr && *d.v.g.enable ? "On" : "Off");
    default: return NString();
    }
}

NString ValueNameFrom01(const NParameterInfo& d, double v) {
    if (d.type == NParameterInfo::TypeSwitch || d.type == NParameterInfo::TypeGroup)
        return NString(v >= 0.5 ? "On" : "Off");
    // The text of the value v would store, shown by a copy so that the
    // record itself stays as it is.
    NParameterInfo copy(d);
    copy.flags &= ~NParameterInfo::FlagRamping;
    copy.SetNormalizedValue(v);
    return ValueName(copy);
}

double ParseValueName(const NParameterInfo& d, const NString& text) {
    NParameterInfo copy(d);
    copy.flags &= ~NParameterInfo::FlagRamping;
    // A text that gives no value answers NaN, so that callers change nothing and say so, rather than
    // take the current value or the first item as if the text had named it.
    constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();
    switch (d.type) {
    case NParameterInfo::TypeFloat: {
        double x;
        if (d.formatter != nullptr) {
            // The formatters store what they read and leave the record alone otherwise.
            copy.v.f.value = NoValue;
            d.formatter(copy, text);
            x = copy.v.f.value;
            if (!std::isfinite(x)) return NoValue;
        } else {
            x = ReadTypedNumber(text);
            if (!std::isfinite(x)) return NoValue;
        }
        return d.ValueToNormalized(x);
    }
    case NParameterInfo::TypeInteger: {
        double x;
        if (d.formatter != nullptr) {
            // A formatter stores only what it reads: a value still at this mark was never read.
            constexpr int32_t Unread = std::numeric_limits<int32_t>::min();
            copy.v.i.value = Unread;
            d.formatter(copy, text);
            if (copy.v.i.value == Unread) return NoValue;
            x = copy.v.i.value;
        } else {
            int64_t typed = 0;
            NString unit;
            if (!ScanIntegerText(text, typed, unit)) return NoValue;
            x = static_cast<double>(typed);
        }
        const double range = static_cast<double>(d.v.i.maximum) - d.v.i.minimum;
        return range == 0.0 ? 0.0 : (x - d.v.i.minimum) / range;
    }
    case NParameterInfo::TypeEnum: {
        const int32_t n = d.v.e.itemCount;
        if (n <= 1) return 0.0;
        if (d.formatter != nullptr) {
            copy.v.e.index = -1;  // left there when no item was read
            d.formatter(copy, text);
            if (copy.v.e.index < 0 || copy.v.e.index >= n) return NoValue;
            return static_cast<double>(copy.v.e.index) / (n - 1);
        }
        for (int32_t i = 0; i < n && d.v.e.itemNames != nullptr; ++i)
            if (NString(d.v.e.itemNames[i]).CompareNoCase(text) == 0) return static_cast<double>(i) / (n - 1);
        return NoValue;
    }
    default: return ReadTypedNumber(text);
    }
}

}  // namespace NHostParameterTexts

// ---- Effect parameter index map -----------------------------------------------------------

void NEffectParameterIndexMap::Clear() {
    for (NList<Entry>& bucket : buckets_) bucket.Clear();
    count_ = 0;
}

void NEffectParameterIndexMap::Add(int32_t index, NAudioPlugin::AutomationAdapter* parameter) {
    InsertIdentifierEntry(buckets_[index & 7], Entry{index, parameter}, [](const Entry& e) { return e.index; });
    ++count_;
}

NAudioPlugin::AutomationAdapter* NEffectParameterIndexMap::Find(int32_t index) const {
    const NList<Entry>& bucket = buckets_[index & 7];
    const int32_t at = NFindSorted(bucket.Items(), bucket.Count(), 0, bucket.Count() - 1, [&](const Entry& e) {
        return e.index < index ? -1 : e.index > index ? 1 : 0;
    });
    return at < 0 ? nullptr : bucket[at].parameter;
}

// ---- Registration -----------------------------------------------------------------------------

namespace {

NString JoinedSection(const NString& section, const NString& subSection) {
    NString result;
    JoinWithDash(result, section, subSection);
    return result;
}

template <template <class> class T>
ParameterBase* MakeEffectParameter() {
    return new T<ParameterBase>();
}

// The records of the effect: through its item lists when its description
// says so (the temporary form), else its arrays.
NParameterInfo* ParameterRecord(NPluginDescription& d, bool lists, int32_t i) {
    return lists ? reinterpret_cast<NParameterInfo*>(static_cast<intptr_t>(d.items0[i])) : &d.parameters[i];
}

NSpecialParameterInfo* SpecialRecord(NPluginDescription& d, bool lists, int32_t i) {
    return lists ? reinterpret_cast<NSpecialParameterInfo*>(static_cast<intptr_t>(d.items1[i])) : &d.specials[i];
}

}  // namespace

void CreateEffectParameters(NEffectHostingPlugin& plugin, NPlugin& effect, NEffectParameterIndexMap& map,
                            NParameterPanelView** panelHolder, const NString& prefix) {
    // The host adapters ask the host for its transport before every block
    // while this is set, and the block preparation hands it to the effects.
    plugin.advanceSongPosition = true;
    plugin.copyHostTransport = true;
    effect.SetStateLock(plugin.ProcessingLock());
    NPluginDescription& d = effect.Description();
    d.processingState = &plugin.processingState;
    map.Clear();
    const bool temporary = (d.flags & 0x80) != 0;
    if (temporary) plugin.temporaryParameters = true;
    const int32_t parameterCount = temporary ? d.items0.Count() : (d.parameters != nullptr ? d.parameterCount : 0);
    const int32_t specialCount = temporary ? d.items1.Count() : (d.specials != nullptr ? d.specialCount : 0);

    NString currentGroup;
    for (int32_t i = 0; i < parameterCount; ++i) {
        NParameterInfo* record = ParameterRecord(d, temporary, i);
        if ((record->flags & NParameterInfo::FlagEndsGroup) != 0) currentGroup = NString();
        if ((record->flags & NParameterInfo::FlagExposed) == 0) continue;
        ParameterBase* created = nullptr;
        switch (record->type) {
        case NParameterInfo::TypeNone:
        case NParameterInfo::TypeText: continue;
        case NParameterInfo::TypeFloat: created = MakeEffectParameter<ParameterFloatT>(); break;
        case NParameterInfo::TypeInteger: created = MakeEffectParameter<ParameterIntT>(); break;
        case NParameterInfo::TypeEnum: created = MakeEffectParameter<ParameterEnumT>(); break;
        case NParameterInfo::TypeSwitch: created = MakeEffectParameter<ParameterBoolT>(); break;
        case NParameterInfo::TypeGroup:
            currentGroup = record->name;
            if (record->v.g.enable == nullptr) continue;
            created = MakeEffectParameter<ParameterGroupT>();
            break;
        default: NThrowFailure(0, NString("Invalid plugin parameter type."));
        }
        created->effect = &effect;
        created->description = record;
        created->index = i;
        created->panelHolder = panelHolder;
        created->name = record->name;
        created->descriptionSection = JoinedSection(record->section, record->subSection);
        created->group = currentGroup;
        created->plugin = &plugin;
        created->userValue = record->userValue;
        created->prefix = prefix;
        created->temporary = temporary;
        map.Add(i, created);
        plugin.AddAutomationAdapter(created);
    }

    for (int32_t i = 0; i < specialCount; ++i) {
        NSpecialParameterInfo* special = SpecialRecord(d, temporary, i);
        NAudioPlugin::AutomationAdapter* created = CreateSpecialParameter(plugin, effect, *special);
        if (created == nullptr) continue;
        created->temporary = temporary;
        created->prefix = prefix;
        created->section = JoinedSection(special->section, special->subSection);
        created->userValue = special->userValue;
        plugin.AddAutomationAdapter(created);
    }
}

void SendEffectParameterAutomation(const NEffectParameterIndexMap& map, int32_t index) {
    NAudioPlugin::AutomationAdapter* parameter = map.Find(index);
    if (parameter != nullptr) parameter->SendAllAutomation();
}

namespace {

// Fills in a custom parameter over the record and registers it (the list
// owns it from then on).
ParameterBaseCustom* RegisterCustomParameter(NAudioPlugin& plugin, std::unique_ptr<ParameterBaseCustom> created,
                                             NParameterInfo& description, const NString& prefix, int32_t userValue) {
    created->description = &description;
    created->name = description.name;
    created->descriptionSection = JoinedSection(description.section, description.subSection);
    created->plugin = &plugin;
    created->prefix = prefix;
    created->userValue = userValue;
    plugin.AddAutomationAdapter(created.get());
    return created.release();
}

}  // namespace

ParameterBaseCustom* CreateCustomParameter(NAudioPlugin& plugin, NParameterInfo& description, const NString& prefix,
                                           int32_t userValue) {
    std::unique_ptr<ParameterBaseCustom> made;
    switch (description.type) {
    case NParameterInfo::TypeFloat: made = std::make_unique<ParameterFloatT<ParameterBaseCustom>>(); break;
    case NParameterInfo::TypeInteger: made = std::make_unique<ParameterIntT<ParameterBaseCustom>>(); break;
    case NParameterInfo::TypeEnum: made = std::make_unique<ParameterEnumT<ParameterBaseCustom>>(); break;
    case NParameterInfo::TypeSwitch: made = std::make_unique<ParameterBoolT<ParameterBaseCustom>>(); break;
    default: NThrowInvalidArgument(NString("Invalid plugin parameter type."));
    }
    ParameterBaseCustom* created = RegisterCustomParameter(plugin, std::move(made), description, prefix, userValue);
    description.hostParameter = created;
    return created;
}

ParameterBaseCustom* CreateGlobalParameter(NBoundParameterInfo& description, NAudioPlugin& plugin) {
    description.flags &= ~NParameterInfo::FlagRandomizable;
    ParameterBaseCustom* created =
        RegisterCustomParameter(plugin, std::make_unique<ParameterFloatT<ParameterBaseCustom>>(), description,
                                NString(), description.userValue);
    description.boundParameter = created;
    description.hostParameter = created;
    created->callbackSlot.SetNotOwned(static_cast<NObject*>(static_cast<void*>(&description)));
    return created;
}
