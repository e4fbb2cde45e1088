#include "plugin/modulation/controllers/NControllerSlots.h"

#include <cmath>

#include "plugin/modulation/modulators/NModulatorEnums.h"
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
    // Channel, source and range mode are read into their tables: the MIDI settings window's choosers show
    // a number outside one as their nearest item and write that item back with the slot's next edit, so
    // an edit of another field would change the slot's source or mode unasked.
    StoreBoundedInteger(storage, "Channel", channel, 0, 0, 16);
    StoreBoundedInteger(storage, "Controller", controller, 1, 0, LastSource);
    StoreBoundedInteger(storage, "FullRange", rangeMode, 2, 0, RangeModeCount - 1, false);
    StoreSwitchValue(storage, "Invert", invert, false);
}

bool NControllerView::Accepts(int32_t messageChannel, int32_t source) const noexcept {
    return on && (channel == 0 || channel == messageChannel) && controller == source;
}

double NControllerView::Map(double v) const noexcept {
    return ApplyRangeMode(2.0 * v - 1.0, &value, &maxValue, &range, rangeMode, invert ? 1 : 0);
}

NControllerView NController::View() const noexcept {
    return {SwitchOn(enabled), SwitchOn(invert),   channel,        controller, parameterIndex, rangeMode,
            value.v.f.value,   maxValue.v.f.value, range.v.f.value};
}

bool NController::Accepts(int32_t messageChannel, int32_t source) const noexcept {
    return View().Accepts(messageChannel, source);
}

double NController::Map(double v) const noexcept { return View().Map(v); }

NNoteControllerView NNoteController::View() const noexcept {
    return {SwitchOn(enabled), channel, note, mode, parameterIndex, value.v.f.value, maxValue.v.f.value};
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
    // Into the choosers' ranges, as for the controller slots.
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

// False when the write failed.
bool Write(NModulationHost* plugin, int32_t index, double v) {
    if (plugin == nullptr || !std::isfinite(v)) return true;
    // Parameter values are normalised; a mapping may leave 0..1.
    const double value = std::fmin(std::fmax(v, 0.0), 1.0);
    if (!plugin->SetParameter(index, value, false)) return false;
    // The host is told as well: otherwise it keeps showing the old value while the sound follows MIDI, and
    // a host that writes its shown values into the project, or sets them again when it is reopened, undoes
    // the change.
    plugin->ReportMIDIParameterChange(index, value);
    return true;
}

}  // namespace

namespace {

// ---- Publishing ---------------------------------------------------------------------------------------
// A sequence lock per slot: the publisher makes the counter odd, writes the fields, makes it even again;
// a reader keeps what it read only when it saw the same even count before and after. Every shared field
// is written with release and read with acquire order, so that a reader that met a new field also meets
// the odd count behind it.

template <class T>
void NControllerSlotsPut(T& field, T value) noexcept {
    std::atomic_ref<T>(field).store(value, std::memory_order_release);
}

template <class T>
T NControllerSlotsGet(const T& field) noexcept {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_acquire);
}

// Runs publish between the two counts of sequence.
template <class F>
void NControllerSlotsPublish(std::atomic<uint32_t>& sequence, F&& publish) noexcept {
    // Acquire: no field write moves ahead of the odd count.
    const uint32_t count = sequence.fetch_add(1, std::memory_order_acq_rel);
    publish();
    sequence.store(count + 2, std::memory_order_release);
}

// Runs read until it saw no publication under way; a few tries, then false.
template <class F>
bool NControllerSlotsRead(const std::atomic<uint32_t>& sequence, F&& read) noexcept {
    for (int32_t attempt = 0; attempt < 4; ++attempt) {
        const uint32_t before = sequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0) continue;
        read();
        if (sequence.load(std::memory_order_acquire) == before) return true;
    }
    return false;
}

}  // namespace

void NControllerSlots::PublishController(int32_t i, const NController& from) noexcept {
    NSynchronizerHolder hold(&publishing_);
    NController& to = controllers[i];
    NControllerSlotsPublish(controllerSequence_[i], [&] {
        NControllerSlotsPut(to.enabled.v.s.value, from.enabled.v.s.value);
        NControllerSlotsPut(to.invert.v.s.value, from.invert.v.s.value);
        NControllerSlotsPut(to.channel, from.channel);
        NControllerSlotsPut(to.controller, from.controller);
        NControllerSlotsPut(to.parameterIndex, from.parameterIndex);
        NControllerSlotsPut(to.rangeMode, from.rangeMode);
        NControllerSlotsPut(to.value.v.f.value, from.value.v.f.value);
        NControllerSlotsPut(to.maxValue.v.f.value, from.maxValue.v.f.value);
        NControllerSlotsPut(to.range.v.f.value, from.range.v.f.value);
    });
    // Never read by the MIDI handling.
    to.parameterID = from.parameterID;
}

void NControllerSlots::PublishNote(int32_t i, const NNoteController& from) noexcept {
    NSynchronizerHolder hold(&publishing_);
    NNoteController& to = notes[i];
    NControllerSlotsPublish(noteSequence_[i], [&] {
        NControllerSlotsPut(to.enabled.v.s.value, from.enabled.v.s.value);
        NControllerSlotsPut(to.channel, from.channel);
        NControllerSlotsPut(to.note, from.note);
        NControllerSlotsPut(to.mode, from.mode);
        NControllerSlotsPut(to.parameterIndex, from.parameterIndex);
        NControllerSlotsPut(to.value.v.f.value, from.value.v.f.value);
        NControllerSlotsPut(to.maxValue.v.f.value, from.maxValue.v.f.value);
    });
    to.parameterID = from.parameterID;
}

bool NControllerSlots::ReadController(int32_t i, NControllerView& out) const noexcept {
    const NController& c = controllers[i];
    NControllerView read;
    const bool whole = NControllerSlotsRead(controllerSequence_[i], [&] {
        read.on = NControllerSlotsGet(c.enabled.v.s.value) != 0;
        read.invert = NControllerSlotsGet(c.invert.v.s.value) != 0;
        read.channel = NControllerSlotsGet(c.channel);
        read.controller = NControllerSlotsGet(c.controller);
        read.parameterIndex = NControllerSlotsGet(c.parameterIndex);
        read.rangeMode = NControllerSlotsGet(c.rangeMode);
        read.value = NControllerSlotsGet(c.value.v.f.value);
        read.maxValue = NControllerSlotsGet(c.maxValue.v.f.value);
        read.range = NControllerSlotsGet(c.range.v.f.value);
    });
    if (whole) out = read;
    return whole;
}

bool NControllerSlots::ReadNote(int32_t i, NNoteControllerView& out) const noexcept {
    const NNoteController& n = notes[i];
    NNoteControllerView read;
    const bool whole = NControllerSlotsRead(noteSequence_[i], [&] {
        read.on = NControllerSlotsGet(n.enabled.v.s.value) != 0;
        read.channel = NControllerSlotsGet(n.channel);
        read.note = NControllerSlotsGet(n.note);
        read.mode = NControllerSlotsGet(n.mode);
        read.parameterIndex = NControllerSlotsGet(n.parameterIndex);
        read.low = NControllerSlotsGet(n.value.v.f.value);
        read.high = NControllerSlotsGet(n.maxValue.v.f.value);
    });
    if (whole) out = read;
    return whole;
}

// ---- MIDI handling ----------------------------------------------------------------------------------

void NControllerSlots::ProcessController(int32_t channel, int32_t source, double v) {
    ProcessSources(channel, source, source, v);
}

void NControllerSlots::ProcessSources(int32_t channel, int32_t source, int32_t otherSource, double v) {
    if (!controllersEnabled) return;
    // A write that fails ends the walk: later slots of this message are not processed. It ends only the
    // walk, not the rest of the message's handling: a note-on that stopped here would never reach the
    // note controllers' and the modulators' held-note counts while its note-off still does, leaving every
    // later note's envelope and retuning off by one.
    for (int32_t i = 0; i < Count; ++i) {
        NControllerView c;
        if (ReadController(i, c) && (c.Accepts(channel, source) || c.Accepts(channel, otherSource)) &&
            !Write(controllers[i].plugin, c.parameterIndex, c.Map(v)))
            return;
    }
}

void NControllerSlots::ProcessNote(int32_t channel, int32_t note, double velocity, bool on) {
    ProcessVelocity(channel, velocity, on);
    ProcessNoteControllers(channel, note, on, 0.0);
}

void NControllerSlots::ProcessVelocity(int32_t channel, double velocity, bool on) {
    // Both velocity sources in one walk, so that of two slots on one target the later one's value
    // stays, whichever source each takes.
    ProcessSources(channel, NController::Velocity, on ? NController::VelocityNoteOn : NController::Velocity, velocity);
}

namespace {

// The position of a bent note between 20 Hz (0) and 20 kHz (1), linear or
// logarithmic in frequency; not limited.
double NotePosition(int32_t mode, int32_t note, double bend) {
    const double f = NControllerSlots::TuningReference * std::pow(2.0, (note + bend - 60.0) / 12.0);
    if (mode == NoteLinear) return (f - 20.0) * 5.005005005005005e-05;
    return (std::log10(f) - 1.3010299956639813) / 3.0;
}

bool ReachesSlot(const NNoteControllerView& n, int32_t channel) {
    return n.on && (n.channel == 0 || n.channel == channel);
}

}  // namespace

void NControllerSlots::ProcessNoteControllers(int32_t channel, int32_t note, bool on, double bend) {
    if (!noteControllersEnabled) return;
    heldNotes += on ? 1 : -1;
    // A write that fails ends the walk, as for the controller slots.
    for (int32_t i = 0; i < Count; ++i) {
        NNoteControllerView n;
        if (!ReadNote(i, n) || !ReachesSlot(n, channel)) continue;
        NModulationHost* plugin = notes[i].plugin;
        const bool allOctaves = n.mode == NoteOnOffAllOctaves || n.mode == NoteSwitchAllOctaves;
        const bool sameNote = allOctaves ? note % 12 == n.note % 12 : note == n.note;
        bool written = true;
        switch (n.mode) {
        case NoteLinear:
        case NoteLogarithmic:
            if (!on) break;
            lastNote = static_cast<int8_t>(note);
            written = Write(plugin, n.parameterIndex, n.low + (n.high - n.low) * NotePosition(n.mode, note, bend));
            break;
        case NoteOnOff:
        case NoteOnOffAllOctaves:
            if (sameNote) written = Write(plugin, n.parameterIndex, on ? n.high : n.low);
            break;
        case NoteSwitch:
        case NoteSwitchAllOctaves:
            if (sameNote && on && plugin != nullptr)
                written =
                    Write(plugin, n.parameterIndex, plugin->GetParameter(n.parameterIndex) < 0.5 ? n.high : n.low);
            break;
        default: break;
        }
        if (!written) return;
    }
}

void NControllerSlots::RetuneNoteControllers(int32_t channel, double bend) {
    if (!noteControllersEnabled || heldNotes <= 0) return;
    for (int32_t i = 0; i < Count; ++i) {
        NNoteControllerView n;
        if (!ReadNote(i, n) || !ReachesSlot(n, channel) || (n.mode != NoteLinear && n.mode != NoteLogarithmic))
            continue;
        if (!Write(notes[i].plugin, n.parameterIndex, n.low + (n.high - n.low) * NotePosition(n.mode, lastNote, bend)))
            return;  // a write that fails ends the walk
    }
}

namespace {

// Slot i goes under elementName followed by firstNumber + i; edit(i, change) changes slot i as a whole
// (NControllerSlots::EditController or EditNote).
// Also known as StoreControllerList (controller slots) and StoreNoteControllerList (note slots).
template <class Slot, class Edit>
void StoreSlotList(const NStorage& storage, Slot* slots, const char* elementName, int32_t firstNumber, Edit&& edit) {
    NXMLItem& list = *storage.item;
    for (int32_t i = 0; i < NControllerSlots::Count; ++i) {
        const NString name = NString(elementName) + NString::FormatInteger(firstNumber + i, 10);
        if (storage.saving) {
            // A document saved into again keeps one element per slot: the
            // reader takes the first of a name.
            while (NXMLItem* old = list.FindSubItem(name)) {
                for (int32_t k = 0; k < list.SubItemCount(); ++k)
                    if (list.SubItem(k) == old) list.RemoveSubItem(k, false);
            }
            // Every slot, a disabled one too (its stored form carries its switch; a missing "Enabled"
            // reads as off). Written only when enabled, a disabled slot's target and values, which the
            // host sees as parameters, would be lost by a save and a load.
            slots[i].Store(storage.On(list.AddSubItem(name)));
            continue;
        }
        NXMLItem* item = list.FindSubItem(name);
        edit(i, [&](Slot& slot) {
            if (item != nullptr)
                slot.Store(storage.On(item));
            else
                SetSwitch(slot.enabled, false);
        });
    }
}

}  // namespace

void NControllerSlots::StoreControllers(const NStorage& storage) {
    StoreSlotList(storage.On(storage.item->GetOrAddSubItem(NString("Controllers"))), controllers, "Controller", 0,
                  [this](int32_t i, auto&& change) { EditController(i, change); });
    StoreSlotList(storage.On(storage.item->GetOrAddSubItem(NString("NoteControllers"))), notes, "NoteController", 0,
                  [this](int32_t i, auto&& change) { EditNote(i, change); });
}

void NControllerSlots::RefreshTargets() {
    auto retarget = [](auto& slot) {
        if (slot.plugin == nullptr) return;
        slot.parameterIndex = slot.plugin->FindParameterByIDApproximate(slot.parameterID);
        slot.parameterID = slot.plugin->GetParameterID(slot.parameterIndex);
    };
    for (int32_t i = 0; i < Count; ++i) {
        EditController(i, retarget);
        EditNote(i, retarget);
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
