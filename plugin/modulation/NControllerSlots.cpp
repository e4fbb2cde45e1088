#include "plugin/modulation/NControllerSlots.h"

#include <cmath>

#include "plugin/NModulatorEnums.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/NModulationHost.h"
#include "plugin/modulation/RangeMode.h"

namespace {

void StoreSlotTarget(const NStorage& storage, NString& id, int32_t& index, NModulationHost* plugin) {
    NXMLItem& item = *storage.item;
    if (storage.saving) {
        item.SetAttribute(NString("ParameterName"), id);
        return;
    }
    id = item.GetAttributeOrDefault(NString("ParameterName"), NString());
    index = plugin != nullptr ? plugin->FindParameterByIDApproximate(id) : 0;
    if (index < 0) index = 0;
}

void StoreSlotDouble(const NStorage& storage, const char* key, NParameterInfo& record, double defaultValue) {
    StoreDescriptionValue(storage, key, record, defaultValue);
}

}  // namespace

NController::NController() {
    SetSwitchDescription(enabled, "Enabled", false);
    SetFloatDescription(value, "Value", 0.0, 1.0, 0.0, ConvertPercentText);
    SetFloatDescription(maxValue, "MaxValue", 0.0, 1.0, 1.0, ConvertPercentText);
    SetFloatDescription(range, "Range", 0.0, 1.0, 1.0, ConvertPercentText);
    SetSwitchDescription(invert, "Invert", false);
}

void NController::Store(const NStorage& storage) {
    StoreSwitchValue(storage, "Enabled", enabled, false);
    StoreSlotTarget(storage, parameterID, parameterIndex, plugin);
    StoreSlotDouble(storage, "Value", value, 0.0);
    StoreSlotDouble(storage, "MaxValue", maxValue, 0.0);
    StoreSlotDouble(storage, "Range", range, 1.0);
    StoreBoundedInteger(storage, "Channel", channel, 0, 0, 16);
    StoreBoundedInteger(storage, "Controller", controller, 1, 0, LastSource);
    StoreBoundedInteger(storage, "FullRange", rangeMode, 2, 0, RangeModeCount - 1, false);
    StoreSwitchValue(storage, "Invert", invert, false);
}

bool NController::Accepts(int32_t messageChannel, int32_t source) const noexcept {
    return SwitchOn(enabled) && (channel == 0 || channel == messageChannel) && controller == source;
}

double NController::Map(double v) const noexcept {
    return ApplyRangeMode(2.0 * v - 1.0, &value.v.f.value, &maxValue.v.f.value, &range.v.f.value, rangeMode,
                          SwitchOn(invert) ? 1 : 0);
}

NNoteController::NNoteController() {
    SetSwitchDescription(enabled, "Enabled", false);
    SetFloatDescription(value, "Value", 0.0, 1.0, 0.0, ConvertPercentText);
    SetFloatDescription(maxValue, "MaxValue", 0.0, 1.0, 1.0, ConvertPercentText);
}

void NNoteController::Store(const NStorage& storage) {
    NXMLItem& item = *storage.item;
    StoreSwitchValue(storage, "Enabled", enabled, false);
    StoreSlotTarget(storage, parameterID, parameterIndex, plugin);
    StoreEnumName<NNoteControllerMode>(storage, "Mode", mode, 1);
    if (!storage.saving && item.HasAttribute(NString("Logarithmic")))
        mode = NStorageValues::ReadInteger(item.GetAttribute()) != 0 ? 1 : 0;
    StoreBoundedInteger(storage, "Channel", channel, 0, 0, 16);
    StoreBoundedInteger(storage, "Note", note, 48, 0, 127);
    StoreSlotDouble(storage, "Value", value, 0.0);
    StoreSlotDouble(storage, "MaxValue", maxValue, 1.0);
}

NControllerSlots::NControllerSlots(NModulationHost* host) {
    for (NController& c : controllers) c.plugin = host;
    for (NNoteController& n : notes) n.plugin = host;
}

namespace {

void Write(NModulationHost* plugin, int32_t index, double v) {
    if (plugin == nullptr || !std::isfinite(v)) return;
    // Parameter values are normalised; a mapping may leave 0..1.
    plugin->SetParameter(index, std::fmin(std::fmax(v, 0.0), 1.0), false);
}

}  // namespace

void NControllerSlots::ProcessController(int32_t channel, int32_t source, double v) {
    if (!controllersEnabled) return;
    for (NController& c : controllers)
        if (c.Accepts(channel, source)) Write(c.plugin, c.parameterIndex, c.Map(v));
}

void NControllerSlots::ProcessNote(int32_t channel, int32_t note, double velocity, bool on) {
    ProcessVelocity(channel, velocity, on);
    ProcessNoteControllers(channel, note, on, 0.0);
}

void NControllerSlots::ProcessVelocity(int32_t channel, double velocity, bool on) {
    ProcessController(channel, NController::Velocity, velocity);
    if (on) ProcessController(channel, NController::VelocityNoteOn, velocity);
}

namespace {

// The position of a bent note between 20 Hz (0) and 20 kHz (1), linear or
// logarithmic in frequency; not limited.
double NotePosition(int32_t mode, int32_t note, double bend) {
    const double f = NControllerSlots::TuningReference * std::pow(2.0, (note + bend - 60.0) / 12.0);
    if (mode == NoteLinear) return (f - 20.0) * 5.005005005005005e-05;
    return (std::log10(f) - 1.3010299956639813) / 3.0;
}

bool ReachesSlot(const NNoteController& n, int32_t channel) {
    return SwitchOn(n.enabled) && (n.channel == 0 || n.channel == channel);
}

}  // namespace

void NControllerSlots::ProcessNoteControllers(int32_t channel, int32_t note, bool on, double bend) {
    if (!noteControllersEnabled) return;
    heldNotes += on ? 1 : -1;
    for (NNoteController& n : notes) {
        if (!ReachesSlot(n, channel)) continue;
        const double low = n.value.v.f.value;
        const double high = n.maxValue.v.f.value;
        const bool allOctaves = n.mode == NoteOnOffAllOctaves || n.mode == NoteSwitchAllOctaves;
        const bool sameNote = allOctaves ? note % 12 == n.note % 12 : note == n.note;
        switch (n.mode) {
        case NoteLinear:
        case NoteLogarithmic:
            if (!on) break;
            Write(n.plugin, n.parameterIndex, low + (high - low) * NotePosition(n.mode, note, bend));
            lastNote = static_cast<int8_t>(note);
            break;
        case NoteOnOff:
        case NoteOnOffAllOctaves:
            if (sameNote) Write(n.plugin, n.parameterIndex, on ? high : low);
            break;
        case NoteSwitch:
        case NoteSwitchAllOctaves:
            if (sameNote && on && n.plugin != nullptr)
                Write(n.plugin, n.parameterIndex, n.plugin->GetParameter(n.parameterIndex) < 0.5 ? high : low);
            break;
        default: break;
        }
    }
}

void NControllerSlots::RetuneNoteControllers(int32_t channel, double bend) {
    if (!noteControllersEnabled || heldNotes <= 0) return;
    for (NNoteController& n : notes) {
        if (!ReachesSlot(n, channel) || (n.mode != NoteLinear && n.mode != NoteLogarithmic)) continue;
        const double low = n.value.v.f.value;
        const double high = n.maxValue.v.f.value;
        Write(n.plugin, n.parameterIndex, low + (high - low) * NotePosition(n.mode, lastNote, bend));
    }
}

namespace {

template <class Slot>
void StoreSlotList(const NStorage& storage, Slot* slots, const char* elementName) {
    NXMLItem& list = *storage.item;
    for (int32_t i = 0; i < NControllerSlots::Count; ++i) {
        const NString name = NString(elementName) + NString::FormatInteger(i, 10);
        if (storage.saving) {
            // A document saved into again keeps one element per slot: the
            // reader takes the first of a name.
            while (NXMLItem* old = list.FindSubItem(name)) {
                for (int32_t k = 0; k < list.SubItemCount(); ++k)
                    if (list.SubItem(k) == old) list.RemoveSubItem(k, false);
            }
            if (SwitchOn(slots[i].enabled)) slots[i].Store(storage.On(list.AddSubItem(name)));
            continue;
        }
        if (NXMLItem* item = list.FindSubItem(name))
            slots[i].Store(storage.On(item));
        else
            SetSwitch(slots[i].enabled, false);
    }
}

}  // namespace

void NControllerSlots::StoreControllers(const NStorage& storage) {
    StoreSlotList(storage.On(storage.item->GetOrAddSubItem(NString("Controllers"))), controllers, "Controller");
    StoreSlotList(storage.On(storage.item->GetOrAddSubItem(NString("NoteControllers"))), notes, "NoteController");
}

void NControllerSlots::RefreshTargets() {
    for (NController& c : controllers) {
        if (c.plugin == nullptr) continue;
        c.parameterIndex = c.plugin->FindParameterByIDApproximate(c.parameterID);
        c.parameterID = c.plugin->GetParameterID(c.parameterIndex);
    }
    for (NNoteController& n : notes) {
        if (n.plugin == nullptr) continue;
        n.parameterIndex = n.plugin->FindParameterByIDApproximate(n.parameterID);
        n.parameterID = n.plugin->GetParameterID(n.parameterIndex);
    }
}

void NControllerSlots::PlanHostParameters(std::vector<NHostParameterPlan>& plan) {
    constexpr int32_t UserValue = 73;
    for (int32_t k = 0; k < Count; ++k) {
        NController& c = controllers[k];
        const NString prefix = NString("Controller ") + NString::FormatInteger(k + 1, 10) + NString(" ");
        for (NParameterInfo* d : {&c.enabled, &c.value, &c.maxValue, &c.range, &c.invert}) {
            d->name = prefix + d->name;
            plan.push_back(
                {d, NString("MIDI controllers"), UserValue, -1, NHostParameterPlan::RefreshMIDISettingsWindow});
        }
    }
    for (int32_t k = 0; k < Count; ++k) {
        NNoteController& n = notes[k];
        const NString prefix = NString("Note controller ") + NString::FormatInteger(k + 1, 10) + NString(" ");
        for (NParameterInfo* d : {&n.enabled, &n.value, &n.maxValue}) {
            d->name = prefix + d->name;
            plan.push_back(
                {d, NString("MIDI note controllers"), UserValue, -1, NHostParameterPlan::RefreshMIDISettingsWindow});
        }
    }
}
