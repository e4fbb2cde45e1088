#include "plugin/NPlugin.h"

#include <atomic>
#include <cmath>
#include <utility>

#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "streams/xml/NXMLItem.h"

// ---- NProcessingState -----------------------------------------------------------

void NProcessingState::SyncPhase(int32_t group, double& phase, double& increment, int32_t n) noexcept {
    if (group < 0 || group >= PhaseSyncGroups) return;
    PhaseSyncGroup& g = phaseSync[group];
    auto endOf = [n](double start, double step) {
        const double end = start + static_cast<double>(n) * step;
        const double whole = std::floor(end);
        return std::isfinite(end) ? end - whole : 0.0;
    };
    if (g.members == g.expected) {
        g.expected = 0;
        g.leader = false;
    }
    if (std::fabs(increment - g.increment) >= 1e-50 && !g.leader) {
        g.leader = true;
        g.expected = g.members;
        g.increment = increment;
        g.phase = phase;
        g.endPhase = endOf(phase, increment);
    } else {
        increment = g.increment;
        if (g.members == 0) {
            g.phase = phase;
            g.endPhase = endOf(phase, increment);
        } else {
            phase = g.phase;
        }
    }
    ++g.members;
}

// ---- NPlugin ---------------------------------------------------------------------

NPlugin::NPlugin() : stateLock_(&objectLock_) {}

NPlugin::~NPlugin() = default;

void* NPlugin::AttachHost(void* host, NPluginHostCallback callback) {
    host_ = host;
    callback_ = callback;
    return this;
}

void NPlugin::SyncParameterValues() {
    for (int32_t k = 0; k < description_.parameterCount; ++k) {
        NParameterInfo& p = description_.parameters[k];
        if (p.type == NParameterInfo::TypeFloat) p.v.f.syncedValue = p.v.f.value;
    }
}

namespace {
std::atomic<NShapeRandomizer> shapeRandomizer{nullptr};

bool IsFullRandomization(double amount) noexcept { return std::fabs(amount - 1.0) < 1e-50; }
}  // namespace

NShapeRandomizer SetShapeRandomizer(NShapeRandomizer randomizer) noexcept {
    return shapeRandomizer.exchange(randomizer);
}

void NPlugin::RandomizeSpecialItems() { RandomizeSpecialItemsOf(nullptr); }

void NPlugin::RandomizeSpecialItemsOf(void* const* standIns) {
    const NShapeRandomizer randomize = shapeRandomizer.load();
    if (randomize == nullptr || description_.specials == nullptr) return;
    for (int32_t k = 0; k < description_.specialCount; ++k) {
        const NSpecialParameterInfo& special = description_.specials[k];
        if (special.kind == NSpecialParameterInfo::KindSignalShape && special.model != nullptr)
            randomize(standIns != nullptr ? standIns[k] : special.model);
    }
}

void NPlugin::RandomizeRecords(NParameterInfo* records, double amount) {
    for (int32_t k = 0; k < description_.parameterCount; ++k) records[k].Randomize(amount, false);
}

int32_t NPlugin::RandomizeParameters(double amount) {
    RandomizeRecords(description_.parameters, amount);
    if (IsFullRandomization(amount)) RandomizeSpecialItems();
    ApplyParameters();
    return 0;
}

void NPlugin::PrepareRecords(NPluginPreparedParameters& prepared) {
    const int32_t count = description_.parameterCount;
    prepared.records = std::make_unique<NParameterInfo[]>(static_cast<size_t>(count));
    prepared.groupBytes = std::make_unique<uint8_t[]>(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) prepared.records[k] = description_.parameters[k];
    // The values again under the lock, which their writers hold; a copy's group switch is its own byte.
    NSynchronizerHolder hold(stateLock_);
    for (int32_t k = 0; k < count; ++k) {
        const NParameterInfo& p = description_.parameters[k];
        NParameterInfo& q = prepared.records[k];
        if (p.type == NParameterInfo::TypeGroup) {
            if (p.v.g.enable != nullptr) {
                prepared.groupBytes[k] = *p.v.g.enable;
                q.v.g.enable = &prepared.groupBytes[k];
            }
        } else {
            q.v = p.v;
        }
    }
}

std::unique_ptr<NPluginPreparedParameters> NPlugin::PrepareLoadParameters(NXMLItem& item) {
    auto prepared = std::make_unique<NPluginPreparedParameters>();
    prepared->item = &item;
    PrepareRecords(*prepared);
    ReadRecords(prepared->records.get(), item);
    return prepared;
}

std::unique_ptr<NPluginPreparedParameters> NPlugin::PrepareRandomizeParameters(double amount) {
    if (IsFullRandomization(amount)) return nullptr;
    auto prepared = std::make_unique<NPluginPreparedParameters>();
    prepared->randomization = true;
    PrepareRecords(*prepared);
    RandomizeRecords(prepared->records.get(), amount);
    return prepared;
}

std::unique_ptr<NPluginPreparedParameters> NPlugin::PrepareRandomizeSpecialItems() { return nullptr; }

void NPlugin::CommitParameters(NPluginPreparedParameters& prepared) {
    NSynchronizerHolder hold(stateLock_);
    CommitRecords(prepared);
}

void NPlugin::CommitRecords(NPluginPreparedParameters& prepared) {
    for (int32_t k = 0; k < description_.parameterCount; ++k) {
        NParameterInfo& p = description_.parameters[k];
        NParameterInfo& q = prepared.records[k];
        // Only what a load or a randomisation writes: the audio thread keeps the rest (ramps) moving, and a
        // record the randomisation passes over keeps a value set since the preparation.
        if (prepared.randomization && (p.flags & NParameterInfo::FlagRandomizable) == 0) continue;
        switch (p.type) {
        case NParameterInfo::TypeFloat:
            p.v.f.value = q.v.f.value;
            if (prepared.randomization) p.v.f.syncedValue = q.v.f.syncedValue;
            break;
        case NParameterInfo::TypeInteger: p.v.i.value = q.v.i.value; break;
        case NParameterInfo::TypeEnum:
            p.v.e.index = q.v.e.index;
            p.v.e.matchedByName = q.v.e.matchedByName;
            break;
        case NParameterInfo::TypeSwitch: p.v.s.value = q.v.s.value; break;
        case NParameterInfo::TypeGroup:
            if (p.v.g.enable != nullptr && q.v.g.enable != nullptr) *p.v.g.enable = *q.v.g.enable;
            break;
        case NParameterInfo::TypeText: std::swap(p.textValue, q.textValue); break;
        default: break;
        }
    }
    if (prepared.randomization) {
        ApplyParameters();
        return;
    }
    EndLoad(prepared.item);
}

void NPlugin::ApplyParametersIfChanged() {
    if (description_.flags & NPluginDescription::FlagParametersChanged) {
        ApplyParameters();
        description_.flags &= ~NPluginDescription::FlagParametersChanged;
    }
}

int64_t NPlugin::Dispatch(int32_t opcode, NHostCallArgs& args) {
    switch (opcode) {
    case 0:
        return reinterpret_cast<intptr_t>(
            AttachHost(args.Pointer(0), reinterpret_cast<NPluginHostCallback>(args.Pointer(1))));
    case 1: {
        // Wait for processing or loading in progress, then go.
        stateLock_->Lock(-1);
        stateLock_->Unlock();
        delete this;
        return 0;
    }
    case 2: return reinterpret_cast<intptr_t>(&description_);
    case 3: Initialize(); return 0;
    case 4: {
        const int32_t index = args.Value32(0);
        OnParameterChange(index);
        if (index < 0 || index >= description_.parameterCount ||
            (description_.parameters[index].flags & NParameterInfo::FlagNeedsApply) != 0)
            ApplyParameters();
        return 0;
    }
    case 5: CreateEditorControls(args.Pointer(0)); return 0;
    case 6: ReleaseEditorControls(args.Pointer(0)); return 0;
    case 11: return SaveParameters(static_cast<NXMLItem*>(args.Pointer(0))) ? 1 : 0;
    case 12: return LoadParameters(static_cast<NXMLItem*>(args.Pointer(0))) ? 1 : 0;
    case 13: Command13(); return 0;
    case 14: return Query(args.Value(0));
    case 15: {
        // A call without its amount is refused rather than read through a null pointer.
        const double* amount = static_cast<const double*>(args.Pointer(0));
        return amount != nullptr ? RandomizeParameters(*amount) : -1;
    }
    case 20: return Command(args.Value(0), args.Value(1));
    default: return -1;
    }
}

// ---- Parameter values as XML attributes -----------------------------------------

namespace {

NString AttributeName(const NParameterInfo& p) {
    NString name("parameter");
    name.Append(p.id);
    return name;
}

NString EnumAttributeName(const NParameterInfo& p) {
    NString name = AttributeName(p);
    name.Append(NString("Enum"));
    return name;
}

int32_t ReadInteger(const NXMLItem& item, const NString& name, int32_t defaultValue) {
    if (!const_cast<NXMLItem&>(item).HasAttribute(name)) return defaultValue;
    return static_cast<int32_t>(item.GetAttribute().ToInteger(10));
}

}  // namespace

bool NPlugin::SaveParameters(NXMLItem* item) {
    if (item == nullptr) return false;
    for (int32_t k = 0; k < description_.parameterCount; ++k) {
        const NParameterInfo& p = description_.parameters[k];
        switch (p.type) {
        case NParameterInfo::TypeFloat:
            // Twelve significant digits (the number text's rule for twelve decimals), not twelve after the
            // point: in fixed notation a value below 5e-13 would be written as 0 and come back lost. Every
            // other stored double of the state takes the same form.
            item->SetAttribute(AttributeName(p), NString::FormatDouble(p.v.f.value, 12));
            break;
        case NParameterInfo::TypeInteger: item->SetIntegerAttribute(AttributeName(p), p.v.i.value); break;
        case NParameterInfo::TypeEnum: {
            const int32_t index = p.v.e.index;
            const char* text =
                index >= 0 && index < p.v.e.itemCount && p.v.e.itemNames != nullptr ? p.v.e.itemNames[index] : nullptr;
            item->SetAttribute(EnumAttributeName(p), text != nullptr ? NString::CopyText(text) : NString());
            break;
        }
        case NParameterInfo::TypeSwitch: item->SetIntegerAttribute(AttributeName(p), p.v.s.value); break;
        case NParameterInfo::TypeGroup:
            if (p.v.g.enable != nullptr) item->SetIntegerAttribute(AttributeName(p), *p.v.g.enable);
            break;
        case NParameterInfo::TypeText: item->SetAttribute(AttributeName(p), p.textValue); break;
        default: break;
        }
    }
    StoreExtra(NStorage{true, item});
    return true;
}

bool NPlugin::LoadParameters(NXMLItem* item) {
    if (item == nullptr) return false;
    ReadRecords(description_.parameters, *item);
    EndLoad(item);
    return true;
}

void NPlugin::EndLoad(NXMLItem* item) {
    {
        NSynchronizerHolder hold(stateLock_);
        StoreExtra(NStorage{false, item});
    }
    OnParametersLoaded();
    ApplyParameters();
    SyncParameterValues();
}

void NPlugin::ReadRecords(NParameterInfo* records, NXMLItem& document) {
    NXMLItem* item = &document;
    for (int32_t k = 0; k < description_.parameterCount; ++k) {
        NParameterInfo& p = records[k];
        switch (p.type) {
        case NParameterInfo::TypeFloat: {
            const NString name = AttributeName(p);
            // A missing value reads as the default's text with six decimals, as a stored one would.
            double x = NFormatter("{0;.6}").AddDouble(p.v.f.defaultValue).GetResult().ToDouble();
            if (item->HasAttribute(name)) x = item->GetAttribute().ToDouble();
            if (std::isnan(x)) x = 0.0;  // "nan" is no number either
            p.v.f.value = x;
            p.ClampValue();
            break;
        }
        case NParameterInfo::TypeInteger:
            p.v.i.value = ReadInteger(*item, AttributeName(p), p.v.i.defaultValue);
            p.ClampValue();
            break;
        case NParameterInfo::TypeEnum: {
            const NString enumName = EnumAttributeName(p);
            if (item->HasAttribute(enumName)) {
                const NString text = item->GetAttribute();
                p.v.e.matchedByName = 1;
                p.v.e.index = p.v.e.defaultIndex;
                for (int32_t i = 0; i < p.v.e.itemCount; ++i) {
                    const char* itemText = p.v.e.itemNames != nullptr ? p.v.e.itemNames[i] : nullptr;
                    const NString candidate = itemText != nullptr ? NString::CopyText(itemText) : NString();
                    if (candidate.CompareNoCase(text) == 0) {
                        p.v.e.index = i;
                        break;
                    }
                }
            } else {
                p.v.e.matchedByName = 0;
                p.v.e.index = ReadInteger(*item, AttributeName(p), p.v.e.defaultIndex);
            }
            p.ClampValue();
            break;
        }
        case NParameterInfo::TypeSwitch:
            p.v.s.value = static_cast<uint8_t>(ReadInteger(*item, AttributeName(p), p.v.s.defaultValue));
            break;
        case NParameterInfo::TypeGroup:
            if (p.v.g.enable != nullptr)
                *p.v.g.enable = static_cast<uint8_t>(ReadInteger(*item, AttributeName(p), p.v.g.defaultValue));
            break;
        case NParameterInfo::TypeText: p.textValue = item->GetAttributeOrDefault(AttributeName(p), NString()); break;
        default: break;
        }
    }
}

// ---- NAudioEffectPlugin ----------------------------------------------------------------

int64_t NAudioEffectPlugin::Dispatch(int32_t opcode, NHostCallArgs& args) {
    switch (opcode) {
    case 100: {
        const int32_t result = SetProcessingFormat(args.Value32(0), args.Value32(1));
        ApplyParameters();
        SyncParameterValues();
        return result;
    }
    case 101:
        Process(static_cast<NProcessingContext*>(args.Pointer(0)), static_cast<float* const*>(args.Pointer(1)),
                static_cast<float* const*>(args.Pointer(2)), args.Value32(3));
        return 0;
    case 102: return Query102();
    case 103: return GetLatency();
    case 104: SkipSamples(args.Value32(0)); return 0;
    case 105: return GetTailSize();
    case 106: Notify106(); return 0;
    case 107: Notify107(); return 0;
    default: return NPlugin::Dispatch(opcode, args);
    }
}

// ---- NPluginHost ---------------------------------------------------------------------

NPluginHost::~NPluginHost() {
    if (created_ && interface_ != nullptr && instance_ != nullptr) {
        NHostCallArgs none;
        interface_(instance_, 1, none);
        instance_ = nullptr;
    }
    for (UserSlot& slot : user_) {
        if (slot.key != -1) {
            slot.tag.Reset();
            slot.key = -1;
        }
    }
}

int64_t NPluginHost::HandlePluginCall(int32_t opcode, NHostCallArgs& args) {
    if (opcode == 0) return HostQuery(args.Value(0));
    if (opcode >= 1 && opcode <= 7) {
        Callback callback = callbacks_[opcode - 1];
        if (callback != nullptr) callback(this, opcode == 3 ? args.Value32(0) : opcode, args);
        return 0;
    }
    return -1;
}

int64_t NPluginHost::Dispatch(int32_t opcode, NHostCallArgs& args) {
    if (interface_ == nullptr) return -1;
    return interface_(instance_, opcode, args);
}

void NPluginHost::AttachListener(void* listener) {
    listenerAttached_ = true;
    NHostCallArgs args;
    args.SetPointer(0, listener);
    Dispatch(5, args);
}

void NPluginHost::DetachListener(void* listener) {
    listenerAttached_ = false;
    NHostCallArgs args;
    args.SetPointer(0, listener);
    Dispatch(6, args);
}

int64_t NPluginHost::HostCallbackEntry(void* host, int32_t opcode, NHostCallArgs& args) noexcept {
    return NCatchAll("NPluginHost::HostCallbackEntry", int64_t{-1}, [&]() -> int64_t {
        return host != nullptr ? static_cast<NPluginHost*>(host)->HandlePluginCall(opcode, args) : -1;
    });
}

bool NPluginHost::SetUserValue(int32_t key, void* pointer) noexcept {
    // A key keeps one slot: a second owner under the same key replaces the first, so that nobody reads a
    // pointer its owner took back.
    for (UserSlot& slot : user_) {
        if (slot.key == key && key != -1) {
            slot.tag.SetNotOwned(static_cast<NObject*>(pointer));
            return true;
        }
    }
    // A new key takes the first free slot rather than one picked from its bytes: keys are looked up by
    // value, and the one key in use (0) starts at slot 0 either way.
    for (UserSlot& slot : user_) {
        if (slot.key == -1) {
            slot.key = key;
            slot.tag.SetNotOwned(static_cast<NObject*>(pointer));
            return true;
        }
    }
    return false;
}

void* NPluginHost::UserValue(int32_t key) const noexcept {
    for (const UserSlot& slot : user_)
        if (slot.key == key && key != -1) return slot.tag.Payload();
    return nullptr;
}

// ---- NAudioEffectPluginHost -----------------------------------------------------------

bool NAudioEffectPluginHost::Open() {
    NHostCallArgs args;
    args.SetPointer(0, this);
    args.SetPointer(1, reinterpret_cast<const void*>(&NPluginHost::HostCallbackEntry));
    args.SetPointer(2, nullptr);
    args.SetPointer(3, nullptr);
    instance_ = reinterpret_cast<void*>(static_cast<intptr_t>(interface_(nullptr, 0, args)));
    // -1 is the entry's failure answer, not an instance.
    if (instance_ == reinterpret_cast<void*>(static_cast<intptr_t>(-1))) instance_ = nullptr;
    return instance_ == nullptr;
}

int32_t NAudioEffectPluginHost::Create(NObject* owner, const NString& name, NPluginInterfaceFunction function,
                                       NOwnerPointer<NAudioEffectPluginHost>& out) {
    out.Reset();
    if (function == nullptr) return NoInterfaceFunction;
    NOwnerPointer<NAudioEffectPluginHost> host(new NAudioEffectPluginHost(), true);
    host->interface_ = function;
    if (host->Open()) return OpenFailed;
    const int64_t description = host->NPluginHost::Dispatch(2);
    host->description_ =
        description == -1 ? nullptr : reinterpret_cast<NPluginDescription*>(static_cast<intptr_t>(description));
    if (host->description_ == nullptr) {
        // The instance exists: close it before the host goes.
        NHostCallArgs none;
        function(host->instance_, 1, none);
        host->instance_ = nullptr;
        return NoDescription;
    }
    host->OnOpened();
    host->NPluginHost::Dispatch(3);
    host->owner_ = owner;
    host->name_ = name;
    host->created_ = true;
    out = static_cast<NOwnerPointer<NAudioEffectPluginHost>&&>(host);
    return 0;
}
