#pragma once
// The standard host parameters: one sub-value each, read and written through
// an NParameterInfo record. ParameterBase serves an effect's descriptions
// (the effect owns the records and hears of changes through OnParameterChange);
// ParameterBaseCustom serves records other objects of the plug-in own
// (modulators, controller slots, multiparameters) and notifies through its
// own change event and callbacks. The typed templates add the mapping of each
// record type onto the host's 0..1 scale and its texts.
//
// Threads: SetValue and GetValue run on the host's audio and GUI threads and
// the editor's; the record is read and written under the owner's lock (the
// effect's state lock, which CreateEffectParameters points at the plug-in's
// processing lock, or the processing lock itself), so a value never changes
// in the middle of a block. Without it a host write landing while a block
// starts a ramp (SetRamping copies the value, then redirects writes) would be
// lost, and the host's threads and the audio thread would race on the record
// (undefined behaviour). Notifications run after the lock is released.

#include <cstdint>

#include "core/containers/NList.h"
#include "core/containers/NTag.h"
#include "core/text/NString.h"
#include "core/threads/NEvent.h"
#include "plugin/NAudioPlugin.h"
#include "plugin/NNotifyParams.h"
#include "plugin/parameters/NParameterInfo.h"

class NAudioEffectPluginHost;
class NEffectHostingPlugin;
class NPlugin;

// What a host parameter needs of an effect's parameter panel.
class NParameterPanelView {
public:
    // Brings the control of the effect parameter up to date.
    virtual void UpdateParameterControl(int32_t index) = 0;
    // Brings every control up to date.
    virtual void Refresh() = 0;
    // Builds the panel's controls, one per parameter the effect host describes; with no host the panel
    // drops its parameter controls. GUI thread (or under the panel's window lock).
    virtual void UpdateParameterControls(NAudioEffectPluginHost* host) = 0;

protected:
    ~NParameterPanelView() = default;
};

// Name, description section and group of a described parameter.
class ParameterMainBase : public NAudioPlugin::AutomationAdapter {
public:
    // The name, followed by " (group)" while a group is set.
    NString GetName(int32_t sub) override;
    NString GetNameWithoutSection(int32_t) override { return name; }
    // Description section - group.
    NString GetSection(int32_t sub) override;
    // Description section " " GetName, or GetName without a description section.
    NString GetID(int32_t sub) override;

    NString name;
    NString descriptionSection;
    NString group;
};

// A parameter of an effect; the description belongs to the effect.
class ParameterBase : public ParameterMainBase {
public:
    void UpdateEditor() override;
    bool IsRandomizable() override;
    // NParameterInfo::Randomize on the description, under the owner's lock.
    void Randomize(double amount) override;

    NPlugin* effect = nullptr;
    NParameterInfo* description = nullptr;  // borrowed from the effect's array
    NParameterPanelView** panelHolder = nullptr;
    int32_t index = 0;

protected:
    NSynchronizer* ValueLock() const noexcept;
    // Unless silent: the effect's OnParameterChange, the pending-apply flag
    // for records that need it, and an editor refresh when the effect has a
    // panel slot.
    void NotifyChange(bool silent);
};

// One change callback: function(target, parameter, notification).
struct NParameterChangeCallback {
    using Function = void (*)(void* target, void* parameter, const NOnNotifyParams& params);
    void* target;
    void* parameter;
    Function function;
};

// A parameter over a record that another object of the plug-in owns (it
// keeps the record alive as long as the plug-in keeps this object).
class ParameterBaseCustom : public ParameterMainBase {
public:
    ~ParameterBaseCustom() override;
    // Only notifies (the typed classes store first).
    void SetValue(int32_t sub, double v, bool silent) override;
    // Posts the change event to the GUI's event processor when it has a handler.
    void UpdateEditor() override;
    bool IsRandomizable() override;

    NParameterInfo* description = nullptr;  // borrowed
    NEvent<NOnNotifyParams> changeEvent;
    NList<NParameterChangeCallback> changeCallbacks;
    // What the change callbacks' owner keeps with them: a plain number or a
    // borrowed pointer (not owned), or an object deleted with the parameter.
    NTag callbackSlot;

    // A plain number in the callback slot (read back with CallbackNumber).
    void SetCallbackNumber(int64_t number) noexcept {
        callbackSlot.SetNotOwned(static_cast<NObject*>(reinterpret_cast<void*>(static_cast<intptr_t>(number))));
    }
    int64_t CallbackNumber() const noexcept {
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(callbackSlot.Payload()));
    }
    // Appends a callback called synchronously after every change.
    void AddChangeCallback(void* target, NParameterChangeCallback::Function function) {
        changeCallbacks.Add(NParameterChangeCallback{target, this, function});
    }

protected:
    NSynchronizer* ValueLock() const noexcept;
    // Unless silent, an editor refresh when the change event has a handler;
    // then, silent or not, every change callback in order.
    void NotifyChange(bool silent);
};

// The notification (0, sender) posted to the GUI's event processor when the
// event has a handler.
void PostParameterChange(NAudioPlugin::AutomationAdapter* sender, NEvent<NOnNotifyParams>& event);
// Every callback in order with (0, sender).
void CallParameterChangeCallbacks(NAudioPlugin::AutomationAdapter* sender,
                                  const NList<NParameterChangeCallback>& callbacks);
// Whether the event has a handler (read under the library lock).
bool HasParameterChangeHandler(NEventBase& event);

// The typed mappings, shared by both families (Base is ParameterBase or
// ParameterBaseCustom).
namespace NHostParameterTexts {
NString ValueName(NParameterInfo& record);
NString ValueNameFrom01(const NParameterInfo& record, double v);
double ParseValueName(const NParameterInfo& record, const NString& text);
}  // namespace NHostParameterTexts

template <class Base>
class ParameterTypedT : public Base {
public:
    void SetValue(int32_t, double v, bool silent) override {
        {
            NSynchronizerHolder hold(this->ValueLock());
            this->description->SetNormalizedValue(v);
        }
        this->NotifyChange(silent);
    }
    double GetValue(int32_t) override {
        NSynchronizerHolder hold(this->ValueLock());
        return this->description->GetNormalizedValue();
    }
    // The texts are made from a copy of the record taken under the lock: the audio thread waits on that lock
    // and must not wait on the text's allocation.
    NString GetValueName(int32_t) override {
        NParameterInfo record = RecordCopy();
        return NHostParameterTexts::ValueName(record);
    }
    NString GetValueNameFrom01(int32_t, double v) override {
        return NHostParameterTexts::ValueNameFrom01(RecordCopy(), v);
    }
    double GetDefaultValue(int32_t) override { return this->description->GetNormalizedDefault(); }

private:
    NParameterInfo RecordCopy() const {
        NSynchronizerHolder hold(this->ValueLock());
        return *this->description;
    }
};

// Float and integer parameters: interpolated when the record says so, and
// ramped through the record's ramp value.
template <class Base, int32_t Type>
class ParameterNumberT : public ParameterTypedT<Base> {
public:
    double ParseValueName(int32_t, const NString& text) override {
        return NHostParameterTexts::ParseValueName(*this->description, text);
    }
    bool IsInterpolated(int32_t) override { return (this->description->flags & NParameterInfo::FlagInterpolated) != 0; }
    bool HasRampSlot(int32_t) override { return true; }
    void SetRamping(int32_t, bool on) override {
        NSynchronizerHolder hold(this->ValueLock());
        NParameterInfo& d = *this->description;
        if constexpr (Type == NParameterInfo::TypeFloat)
            d.v.f.rampValue = d.v.f.value;
        else
            d.v.i.rampValue = d.v.i.value;
        d.flags = on ? d.flags | NParameterInfo::FlagRamping : d.flags & ~NParameterInfo::FlagRamping;
    }
    int32_t GetType(int32_t) override { return Type; }
};

template <class Base>
using ParameterFloatT = ParameterNumberT<Base, NParameterInfo::TypeFloat>;
template <class Base>
using ParameterIntT = ParameterNumberT<Base, NParameterInfo::TypeInteger>;

template <class Base>
class ParameterEnumT : public ParameterTypedT<Base> {
public:
    double ParseValueName(int32_t, const NString& text) override {
        return NHostParameterTexts::ParseValueName(*this->description, text);
    }
    int32_t GetType(int32_t) override { return NParameterInfo::TypeEnum; }
};

template <class Base>
class ParameterBoolT : public ParameterTypedT<Base> {
public:
    // "On"/"Off" by the base, parsing and default as the base.
    double ParseValueName(int32_t sub, const NString& text) override {
        return NAudioPlugin::AutomationAdapter::ParseValueName(sub, text);
    }
    double GetDefaultValue(int32_t) override { return 0.5; }
    int32_t GetType(int32_t) override { return NParameterInfo::TypeSwitch; }
};

// A group's enable byte of the effect (ParameterBase only).
template <class Base>
class ParameterGroupT : public ParameterBoolT<Base> {
public:
    // The whole panel: the group's controls follow its enable byte.
    void UpdateEditor() override {
        if (this->panelHolder != nullptr && *this->panelHolder != nullptr) (*this->panelHolder)->Refresh();
    }
};

// Host parameters of one effect by effect parameter index: 8 buckets by
// index & 7, each in ascending index order.
class NEffectParameterIndexMap {
public:
    void Clear();
    void Add(int32_t index, NAudioPlugin::AutomationAdapter* parameter);
    // The host parameter of the effect parameter, or null.
    NAudioPlugin::AutomationAdapter* Find(int32_t index) const;
    int32_t Count() const noexcept { return count_; }

private:
    struct Entry {
        int32_t index;
        NAudioPlugin::AutomationAdapter* parameter;
    };
    NList<Entry> buckets_[8];
    int32_t count_ = 0;
};

// Registers host parameters for the effect's exposed descriptions, then for
// its special descriptions (signal shapes and ADSR envelopes get their special
// parameters; a ready-made one is registered without being owned). First
// links the effect to the plug-in: the plug-in takes the host's transport
// for every block, and the effect shares the plug-in's processing lock (as
// its state lock) and processing state. An effect that lists its
// descriptions through pointers makes its parameters temporary and sets the
// plug-in's temporaryParameters. Throws "Invalid plugin parameter type." for
// an exposed button or an unknown type; the parameters registered before it
// stay.
void CreateEffectParameters(NEffectHostingPlugin& plugin, NPlugin& effect, NEffectParameterIndexMap& map,
                            NParameterPanelView** panelHolder, const NString& prefix);

// An effect parameter's panel control changed: every sub-value of its host
// parameter goes to the host as automation; an index without a host
// parameter does nothing.
void SendEffectParameterAutomation(const NEffectParameterIndexMap& map, int32_t index);

// Registers a parameter over a record the caller owns (types 1 to 4) and
// stores it in the record's host-parameter field. The plug-in owns the new
// parameter.
ParameterBaseCustom* CreateCustomParameter(NAudioPlugin& plugin, NParameterInfo& description, const NString& prefix,
                                           int32_t userValue);

// A global value of the plug-in (dry/wet, input and output gain): a float
// parameter over the bound record, which is no longer randomised; the record
// keeps it as its bound parameter and the callback slot refers to the record.
// The user value is the record's. The handler runs on the GUI thread after a
// change (through the plug-in's editor refresh); target must outlive the
// parameter or disconnect first.
ParameterBaseCustom* CreateGlobalParameter(NBoundParameterInfo& description, NAudioPlugin& plugin);
template <class T, class P>
ParameterBaseCustom* CreateGlobalParameter(NBoundParameterInfo& description, NAudioPlugin& plugin, T* target,
                                           void (T::*handler)(P*)) {
    ParameterBaseCustom* created = CreateGlobalParameter(description, plugin);
    NEventBase::ConnectMember(&created->changeEvent, target, handler);
    return created;
}
