#include "plugin/modulation/NParameterToEdit.h"

#include <cstring>

#include <cmath>
#include <type_traits>
#include <utility>

#include "core/NException.h"
#include "core/NFailure.h"
#include "core/NRandom.h"
#include "core/threads/NLock.h"
#include "plugin/modulation/modulators/NModulatorEnums.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/NModulationHost.h"
#include "plugin/modulation/NModulationLocks.h"
#include "plugin/modulation/RangeMode.h"
#include "values/units/NValueTexts.h"

// ---- One target ------------------------------------------------------------------

NParameterToEdit::NParameterToEdit() {
    SetFloatDescription(value, "Value", 0.0, 1.0, 0.5, ConvertPercentText);
    SetFloatDescription(maxValue, "MaxValue", 0.0, 1.0, 0.5, ConvertPercentText);
    SetFloatDescription(range, "Range", 0.0, 1.0, 1.0, ConvertPercentText);
    shape.AddRampPoints(0.0, 1.0);
    shapeComputer.BuildSegments(shape);
}

NParameterToEdit::NParameterToEdit(const NParameterToEdit& other)
    : parameterIndex(other.parameterIndex),
      parameterID(other.parameterID),
      value(other.value),
      maxValue(other.maxValue),
      range(other.range),
      rangeMode(other.rangeMode),
      invert(other.invert),
      useFirstRange(other.useFirstRange),
      enabled(other.enabled),
      shapeEnabled(other.shapeEnabled),
      shape(other.shape),
      shapeComputer(other.shapeComputer),
      recordedMinimum(other.recordedMinimum),
      recordedMaximum(other.recordedMaximum),
      placeholder(other.placeholder),
      restoreValue(other.restoreValue) {
    value.hostParameter = nullptr;
    maxValue.hostParameter = nullptr;
    range.hostParameter = nullptr;
}

namespace {

// Copies a description's value and text conversion, keeping what binds the
// receiving one to its host parameter.
void AssignKeepingBinding(NParameterInfo& target, const NParameterInfo& source) {
    void* const hostParameter = target.hostParameter;
    const uint32_t flags = target.flags;
    const int32_t userValue = target.userValue;
    const NString name = target.name;
    target = source;
    target.hostParameter = hostParameter;
    target.flags = flags;
    target.userValue = userValue;
    target.name = name;
}

}  // namespace

NParameterToEdit& NParameterToEdit::operator=(const NParameterToEdit& other) {
    if (this == &other) return *this;
    AssignSettings(other);
    shape = other.shape;
    shapeComputer = other.shapeComputer;
    return *this;
}

void NParameterToEdit::TakeOver(NParameterToEdit& leaving) {
    if (this == &leaving) return;
    AssignSettings(leaving);
    std::swap(shape, leaving.shape);
    std::swap(shapeComputer, leaving.shapeComputer);
}

bool NParameterToEdit::AssignInPlace(const NParameterToEdit& other) noexcept {
    if (this == &other) return true;
    if (!shape.AssignInPlace(other.shape)) return false;
    AssignSettings(other);
    return true;
}

void NParameterToEdit::AssignSettings(const NParameterToEdit& other) {
    parameterIndex = other.parameterIndex;
    parameterID = other.parameterID;
    AssignKeepingBinding(value, other.value);
    AssignKeepingBinding(maxValue, other.maxValue);
    AssignKeepingBinding(range, other.range);
    rangeMode = other.rangeMode;
    invert = other.invert;
    useFirstRange = other.useFirstRange;
    enabled = other.enabled;
    shapeEnabled = other.shapeEnabled;
    recordedMinimum = other.recordedMinimum;
    recordedMaximum = other.recordedMaximum;
    placeholder = other.placeholder;
    restoreValue = other.restoreValue;
}

NSynchronizer* NParameterToEdit::ListLock() noexcept { return GetMultiParameterLock(); }
NSynchronizer* NLFOParameter::ListLock() noexcept { return GetModulatorLock(); }

void NParameterToEditListBase::CopyTargetRows(std::vector<TargetRow>& rows) {
    NSynchronizer* lock = TargetListLock();
    for (;;) {
        int32_t count = 0;
        {
            NSynchronizerHolder hold(lock);
            count = TargetCount();
        }
        rows.resize(static_cast<size_t>(count));
        NSynchronizerHolder hold(lock);
        // The list grew or shrank meanwhile: sized again.
        if (TargetCount() != count) continue;
        for (int32_t i = 0; i < count; ++i) {
            const NParameterToEdit& t = TargetAt(i);
            rows[static_cast<size_t>(i)] = {t.parameterID, t.parameterIndex, t.enabled};
        }
        break;
    }
    if (owner == nullptr) return;
    for (size_t i = 0; i < rows.size(); ++i) {
        TargetRow& row = rows[i];
        if (!row.parameterID.IsEmpty()) continue;
        row.parameterID = owner->GetParameterID(row.parameterIndex);
        NSynchronizerHolder hold(lock);
        const int32_t k = static_cast<int32_t>(i);
        if (k < TargetCount() && TargetAt(k).parameterID.IsEmpty() && TargetAt(k).parameterIndex == row.parameterIndex)
            TargetAt(k).parameterID = row.parameterID;
    }
}

void NParameterToEditListBase::ApplyTargetCheck(int32_t position, int32_t checkState) noexcept {
    if (position < 0 || position >= TargetCount()) return;
    TargetAt(position).enabled = (checkState & 3) != 0;
}

NParameterToEdit* NParameterToEditListBase::FindTarget(int32_t position, int32_t parameterIndex,
                                                       const NString& parameterID) noexcept {
    if (position < 0 || position >= TargetCount()) return nullptr;
    NParameterToEdit& target = TargetAt(position);
    if (target.parameterIndex != parameterIndex) return nullptr;
    const bool sameID = target.parameterID.IsEmpty() || parameterID.IsEmpty() || target.parameterID == parameterID;
    return sameID ? &target : nullptr;
}

double NParameterToEdit::Map(double position, const NParameterToEdit& rangeSource) noexcept {
    double x = position;
    if (shapeEnabled) {
        shapeComputer.SeekBackTo(x);
        x = shapeComputer.ComputeAt(x);
    }
    return ApplyRangeMode(2.0 * x - 1.0, &rangeSource.value.v.f.value, &rangeSource.maxValue.v.f.value,
                          &rangeSource.range.v.f.value, rangeSource.rangeMode, invert ? 1 : 0);
}

void NParameterToEdit::RebuildShape() { shapeComputer.BuildSegments(shape); }

void NParameterToEdit::Store(const NStorage& storage, NModulationHost* host) {
    NXMLItem& item = *storage.item;
    NStorageValues::StoreBool(storage, NString("ParameterEnabled"), enabled, true, true);
    if (storage.saving) {
        item.SetAttribute(NString("ParameterName"), parameterID);
    } else {
        parameterID = item.GetAttributeOrDefault(NString("ParameterName"), NString());
        parameterIndex = host != nullptr ? host->FindParameterByIDApproximate(parameterID) : 0;
        // The approximate lookup answers an index of the list; a host without parameters must not leave a
        // negative index for the blocks to write through.
        if (parameterIndex < 0) parameterIndex = 0;
    }
    StoreDescriptionValue(storage, "Value", value, 0.5);
    // A missing MaxValue reads as 1, not as the constructor's 0.5.
    StoreDescriptionValue(storage, "MaxValue", maxValue, 1.0);
    StoreDescriptionValue(storage, "Range", range, 1.0);
    // As read: a mode outside the table maps every position to Value, and the editors show it within theirs.
    NStorageValues::StoreInteger(storage, NString("FullRange"), rangeMode, 0, false);
    NStorageValues::StoreBool(storage, NString("Invert"), invert, false, true);
    NStorageValues::StoreBool(storage, NString("UseFirstRange"), useFirstRange, false, true);
    if (storage.saving) {
        NStorageValues::StoreBool(storage, NString("ShapeEnabled"), shapeEnabled, false, true);
        NEnvelopeGraphBase::LoadFromXML(shape, storage.On(item.GetOrAddSubItem(NString("Shape"))));
        return;
    }
    // Without a stored shape the entry keeps the one it had.
    NXMLItem* shapeItem = item.FindSubItem(NString("Shape"));
    if (shapeItem == nullptr) return;
    NStorageValues::StoreBool(storage, NString("ShapeEnabled"), shapeEnabled, false, true);
    shape.points.Clear();
    NEnvelopeGraphBase::LoadFromXML(shape, storage.On(shapeItem));
    RebuildShape();
}

void NLFOParameter::Store(const NStorage& storage, NModulationHost* host) {
    NParameterToEdit::Store(storage, host);
    NStorageValues::StoreDouble(storage, NString("ValueBackup"), restoreValue, -1.0, 12, true);
    // A restore value is a normalised parameter value or "none": a document's value beyond 0..1 (or not a
    // number) would be written into the target parameter when the modulator is switched off.
    if (!storage.saving && !(restoreValue >= 0.0 && restoreValue <= 1.0)) restoreValue = -1.0;
}

namespace {

const char* const ExcludedTargetWords[] = {
    "LFO", "MultiParameter", "Shape", "Synchronization", "MIDI controllers", "MIDI note controllers"};

// Whether the text holds the ASCII word, case significant.
bool HoldsWord(const NString& text, const char* word) {
    const int32_t n = static_cast<int32_t>(std::strlen(word));
    for (int32_t at = 0; at + n <= text.Length(); ++at) {
        int32_t k = 0;
        while (k < n && text[at + k] == static_cast<char16_t>(static_cast<unsigned char>(word[k]))) ++k;
        if (k == n) return true;
    }
    return false;
}

// A parameter the randomizer may move (band gains, pans and the input and output gains may not), in
// use, whose identifier holds none of the excluded words (case significant, as identifiers are made).
bool IsRandomTargetCandidate(NModulationHost& host, int32_t index) {
    if (!host.CanRandomizeParameter(index)) return false;
    const NString id = host.GetParameterID(index);
    for (const char* word : ExcludedTargetWords)
        if (HoldsWord(id, word)) return false;
    return host.IsParameterAvailable(index);
}

// A candidate drawn with the shared generator (the new state's high half
// modulo the candidates, so that a generator state picks the parameter it
// always did); -1, with nothing drawn, when there is none.
// Also known as NAudioPlugin::PickRandomParameter, reached through the modulation host.
int32_t PickRandomModulationTarget(NModulationHost& host) {
    std::vector<int32_t> candidates;
    const int32_t count = host.GetParameterCount();
    for (int32_t i = 0; i < count; ++i)
        if (IsRandomTargetCandidate(host, i)) candidates.push_back(i);
    if (candidates.empty()) return -1;
    return candidates[NextRandom() % candidates.size()];
}

}  // namespace

void NParameterToEdit::ChooseRandomTarget(NModulationHost& host) {
    const int32_t index = PickRandomModulationTarget(host);
    if (index >= 0) {
        parameterIndex = index;
        parameterID = host.GetParameterID(index);
        restoreValue = host.GetParameter(index);
    }
    enabled = true;
}

// ---- The list base ---------------------------------------------------------------------

NParameterToEditListBase::NParameterToEditListBase() {
    for (int32_t k = 0; k < 3; ++k) {
        const NString prefix = NString("Parameter ") + NString::FormatInteger(k + 2, 10) + NString(" ");
        centres[k].SetNumber(prefix + NString("Value"), NString(), NString(), 0.0, 1.0, 0.5, NString(),
                             ConvertPercentText);
        intervalEnds[k].SetNumber(prefix + NString("MaxValue"), NString(), NString(), 0.0, 1.0, 0.5, NString(),
                                  ConvertPercentText);
        depths[k].SetNumber(prefix + NString("Range"), NString(), NString(), 0.0, 1.0, 1.0, NString(),
                            ConvertPercentText);
        lastSeen[k] = 0.5;
        lastSeen[3 + k] = 0.5;
        lastSeen[6 + k] = 1.0;
    }
}

int32_t NParameterToEditListBase::ExecuteLearnCommand(int32_t id) {
    if (id == 0 || id == 1) {
        StartRecording(id == 1);
        return 0;
    }
    return ExecuteMenuCommand(id);
}

void NParameterToEditListBase::PointTextConversions(NParameterToEdit& entry) noexcept {
    entry.value.formatter = &FirstTargetText;
    entry.value.formatterContext = this;
    entry.maxValue.formatter = &FirstTargetText;
    entry.maxValue.formatterContext = this;
}

namespace {

// The first-target conversions running on this thread, innermost first. A nested conversion of the
// same list and direction falls back to percent: a first target that leads back to the list's own
// value would recurse for ever. Kept per thread: a host asks for texts on any thread, and a count kept in
// the list would answer a percentage to a second thread asking while the first converts.
struct FirstTargetConversion {
    const void* list;
    bool parsing;
    const FirstTargetConversion* outer;
};
thread_local const FirstTargetConversion* firstTargetConversions = nullptr;

class FirstTargetConversionScope {
public:
    FirstTargetConversionScope(const void* list, bool parsing) : entry_{list, parsing, firstTargetConversions} {
        firstTargetConversions = &entry_;
    }
    // The scope's exit undoes its entry on every path, a throwing conversion's included.
    // Also known as DecrementCounterIfAny (the entry chain counts the conversions running).
    ~FirstTargetConversionScope() { firstTargetConversions = entry_.outer; }
    FirstTargetConversionScope(const FirstTargetConversionScope&) = delete;
    FirstTargetConversionScope& operator=(const FirstTargetConversionScope&) = delete;
    static bool Running(const void* list, bool parsing) noexcept {
        for (const FirstTargetConversion* c = firstTargetConversions; c != nullptr; c = c->outer)
            if (c->list == list && c->parsing == parsing) return true;
        return false;
    }

private:
    FirstTargetConversion entry_;
};

}  // namespace

NString NParameterToEditListBase::FirstTargetText(NParameterInfo& record, const NString& text) {
    auto* list = static_cast<NParameterToEditListBase*>(record.formatterContext);
    if (list == nullptr || list->owner == nullptr) return ConvertPercentText(record, text);
    // The first target's index is read under the list's lock, which a state load holds while it
    // replaces the targets; the text call itself runs after it, on the plug-in's own locks.
    int32_t index = -1;
    {
        NSynchronizerHolder hold(list->TargetListLock());
        if (list->TargetCount() > 0) index = list->TargetAt(0).parameterIndex;
    }
    if (index < 0) return ConvertPercentText(record, text);
    const bool parsing = !text.IsEmpty();
    if (FirstTargetConversionScope::Running(list, parsing)) {
        if (!parsing) return FormatPercentsText(record.v.f.value);
        return ConvertPercentText(record, text);
    }
    const FirstTargetConversionScope scope(list, parsing);
    if (!parsing) return list->owner->GetParameterValueNameFrom01(index, record.v.f.value);
    const double v = list->owner->ParseParameterValueName(index, text);
    // Clamped: the target's own parser does not limit what it reads, and a value above 1 would drive the
    // target past its range. A text that gives no number leaves the value.
    if (std::isfinite(v)) record.v.f.value = std::fmin(std::fmax(v, 0.0), 1.0);
    return NString();
}

std::array<NParameterInfo*, 9> NParameterToEditListBase::TargetDescriptions() noexcept {
    return {&centres[0],      &centres[1], &centres[2], &intervalEnds[0], &intervalEnds[1],
            &intervalEnds[2], &depths[0],  &depths[1],  &depths[2]};
}

void NParameterToEditListBase::StoreTargetDescriptions(const NStorage& storage, const double* values) {
    // Literal names: a load under the locks the blocks wait on allocates nothing here.
    static const char* const keys[9] = {"Parameter2Value",    "Parameter3Value",    "Parameter4Value",
                                        "Parameter2MaxValue", "Parameter3MaxValue", "Parameter4MaxValue",
                                        "Parameter2Range",    "Parameter3Range",    "Parameter4Range"};
    const std::array<NParameterInfo*, 9> descriptions = TargetDescriptions();
    double read[9];
    bool present[9];
    for (int32_t k = 0; k < 9; ++k) {
        NParameterInfo& d = *descriptions[static_cast<size_t>(k)];
        const NString name(keys[k]);
        present[k] = storage.saving || storage.item->HasAttribute(name);
        read[k] = storage.saving && values != nullptr ? values[k] : d.v.f.value;
        StoreKeptDouble(storage, name, read[k], d.v.f.minimum, d.v.f.maximum);
    }
    if (storage.saving) return;
    NSynchronizerHolder hold(TargetListLock());
    for (int32_t k = 0; k < 9; ++k) {
        if (!present[k]) continue;
        NParameterInfo& d = *descriptions[static_cast<size_t>(k)];
        d.v.f.value = d.v.f.rampValue = read[k];
        lastSeen[k] = read[k];
    }
}

void NParameterToEditListBase::SyncTargetDescriptions() noexcept {
    const std::array<NParameterInfo*, 9> descriptions = TargetDescriptions();
    for (int32_t k = 0; k < 9; ++k) {
        // A missing target leaves the cache alone: a target added later takes the value it holds.
        const int32_t target = 1 + k % 3;
        if (target >= TargetCount()) continue;
        const double v = descriptions[k]->ValueInForce();
        if (std::fabs(v - lastSeen[k]) < 1e-50) continue;
        lastSeen[k] = v;
        NParameterToEdit& entry = TargetAt(target);
        NParameterInfo& field = k < 3 ? entry.value : (k < 6 ? entry.maxValue : entry.range);
        field.v.f.value = v;
    }
}

// ---- The list ---------------------------------------------------------------------------

template <class T>
T& NParameterToEditContainer<T>::AppendTarget(std::unique_ptr<T> entry) {
    return InsertTarget(TargetCount(), std::move(entry));
}

template <class T>
T& NParameterToEditContainer<T>::InsertTarget(int32_t position, std::unique_ptr<T> entry) {
    if (position < 0) position = 0;
    if (position > TargetCount()) position = TargetCount();
    PointTextConversions(*entry);
    T& placed = *entry;
    targets_.insert(targets_.begin() + position, std::move(entry));
    return placed;
}

template <class T>
void NParameterToEditContainer<T>::RemoveTarget(int32_t position) {
    TakeOutTarget(position);
}

template <class T>
std::unique_ptr<T> NParameterToEditContainer<T>::TakeOutTarget(int32_t position) {
    if (position < 0 || position >= TargetCount()) NThrowIndexOutOfRange();
    if (position == 0) {
        if (TargetCount() == 1) {
            TargetAt(0).enabled = false;
            return nullptr;
        }
        // The first entry object stays: host parameters point at its descriptions. It takes over the second,
        // which leaves the list instead.
        static_assert(sizeof(T) == sizeof(NParameterToEdit), "an entry type adds no settings of its own");
        TargetAt(0).TakeOver(TargetAt(1));
        PointTextConversions(TargetAt(0));
        position = 1;
    }
    std::unique_ptr<T> removed = std::move(targets_[static_cast<size_t>(position)]);
    targets_.erase(targets_.begin() + position);
    return removed;
}

template <class T>
typename NParameterToEditContainer<T>::TargetStorage NParameterToEditContainer<T>::RoomFor(int32_t count) {
    TargetStorage room;
    room.reserve(static_cast<size_t>(count > 0 ? count : 0));
    return room;
}

template <class T>
bool NParameterToEditContainer<T>::CanInsertTarget(const TargetStorage& room) const noexcept {
    return targets_.size() < targets_.capacity() || (room.empty() && room.capacity() > targets_.size());
}

template <class T>
void NParameterToEditContainer<T>::InsertTargetInRoom(int32_t position, std::unique_ptr<T> entry,
                                                      TargetStorage& room) noexcept {
    if (targets_.size() == targets_.capacity()) {
        // Moves of owning pointers within reserved room: nothing allocates or throws.
        for (std::unique_ptr<T>& e : targets_) room.push_back(std::move(e));
        targets_.swap(room);
    }
    InsertTarget(position, std::move(entry));
}

template <class T>
void NParameterToEditContainer<T>::RemoveAllButFirst() noexcept {
    if (targets_.size() > 1) targets_.erase(targets_.begin() + 1, targets_.end());
}

template <class T>
void NParameterToEditContainer<T>::ResolveTargets() {
    NSynchronizerHolder hold(T::ListLock());
    if (owner == nullptr) return;
    int32_t i = 0;
    while (i < TargetCount()) {
        T& entry = TargetAt(i);
        entry.parameterIndex = owner->FindParameterByID(entry.parameterID);
        if (entry.parameterIndex >= 0 && owner->IsParameterAvailable(entry.parameterIndex)) {
            ++i;
            continue;
        }
        entry.parameterIndex = 0;
        entry.parameterID = owner->GetParameterID(0);
        if (i > 0) {
            RemoveTarget(i);
        } else if (TargetCount() == 1) {
            entry.enabled = false;
            ++i;
        } else {
            RemoveTarget(0);
            i = 0;
        }
    }
}

template <class T>
void NParameterToEditContainer<T>::RandomizeTargets() {
    NSynchronizerHolder hold(T::ListLock());
    if (owner == nullptr || TargetCount() == 0) return;
    RemoveAllButFirst();
    TargetAt(0).ChooseRandomTarget(*owner);
    // (r & 255) ^ 0.25, truncated, gives n from 0 to 3, and n - 1 extra draws: 0 to 2, two for 175 of
    // the 256 outcomes.
    const uint32_t r = NextRandom();
    const int32_t n = static_cast<int32_t>(std::pow(static_cast<double>(r & 255), 0.25));
    for (int32_t k = 1; k < n; ++k) {
        T& added = AppendTarget(std::make_unique<T>());
        added.restoreValue = -1.0;
        added.ChooseRandomTarget(*owner);
        for (int32_t j = 0; j + 1 < TargetCount(); ++j) {
            if (TargetAt(j).parameterIndex == added.parameterIndex) {
                targets_.pop_back();
                break;
            }
        }
    }
}

template <class T>
void NParameterToEditContainer<T>::StartRecording(bool replace) {
    {
        NSynchronizerHolder hold(T::ListLock());
        recording = true;
        replaceOnRecord = replace;
        if (replace) {
            // The storage keeps its room: shrinking it to one entry would allocate while the audio blocks
            // wait on this lock, and the recording's new targets would need the room again.
            RemoveAllButFirst();
            if (TargetCount() > 0) {
                TargetAt(0).recordedMinimum = -1.0;
                TargetAt(0).recordedMaximum = -1.0;
                TargetAt(0).placeholder = true;
            }
        } else {
            for (auto& entry : targets_) {
                entry->recordedMinimum = -1.0;
                entry->recordedMaximum = -1.0;
                entry->placeholder = false;
            }
        }
    }
    // The titles are drawn without the list's lock, which the blocks wait on.
    if (owner != nullptr) {
        owner->UpdateMultiParameterTitles();
        owner->UpdateModulatorTitles();
    }
}

template <class T>
void NParameterToEditContainer<T>::StopRecording() {
    // The entries that go are kept in room made before the lock and freed after it; the titles are drawn after it.
    TargetStorage removed;
    int32_t needed = 0;
    for (;;) {
        if (needed > 0) removed = RoomFor(needed);
        NSynchronizerHolder hold(T::ListLock());
        if (static_cast<size_t>(TargetCount()) > removed.capacity()) {
            needed = TargetCount();
            continue;
        }
        recording = false;
        int32_t i = 0;
        while (i < TargetCount()) {
            T& entry = TargetAt(i);
            const bool moved = entry.recordedMinimum < entry.recordedMaximum - 1e-20;
            const bool stays = entry.placeholder
                                   ? moved
                                   : (entry.recordedMinimum < -0.5 || moved ||
                                      std::fabs(entry.value.v.f.value - entry.maxValue.v.f.value) >= 1e-50);
            if (stays) {
                entry.enabled = true;
                ++i;
            } else if (i > 0 || TargetCount() > 1) {
                removed.push_back(TakeOutTarget(i));
            } else {
                entry.enabled = false;
                ++i;
            }
        }
        break;
    }
    if (owner != nullptr) {
        owner->UpdateMultiParameterTitles();
        owner->UpdateModulatorTitles();
    }
}

template <class T>
void NParameterToEditContainer<T>::RecordParameterChange(int32_t parameterIndex, double value) {
    // A parameter met for the first time gets its entry, made (with the parameter's ID and value) without the
    // list's lock, which the blocks wait on; the list's old storage, when it moves, goes after it too.
    std::unique_ptr<T> added;
    TargetStorage room;
    int32_t needed = 0;
    NModulationHost* host = nullptr;
    for (;;) {
        if (host != nullptr) {
            added = std::make_unique<T>();
            added->parameterIndex = parameterIndex;
            added->parameterID = host->GetParameterID(parameterIndex);
            added->restoreValue = host->GetParameter(parameterIndex);
            host = nullptr;
        }
        if (needed > 0) room = RoomFor(needed);
        // The learn flag is read under the list's lock: a state loaded on a host's thread clears it under
        // that lock while the editor reports a change, and read before the lock it would be read while it
        // is written.
        NSynchronizerHolder hold(T::ListLock());
        if (!recording || owner == nullptr || !std::isfinite(value)) return;
        // The first entry of the parameter learns: a list holding it twice keeps the second as it is. The
        // first target a "Clear & Learn" kept is passed over: its values are published as host parameters
        // (the list's "Value", "MaxValue" and "Range"), and learned in place they would move while learning
        // runs, so that whatever reports every moved parameter (the morph) would teach the list its own
        // settings as targets. Its parameter gets an entry of its own, which takes its place at the end.
        T* entry = nullptr;
        for (auto& t : targets_)
            if (!t->placeholder && t->parameterIndex == parameterIndex) {
                entry = t.get();
                break;
            }
        if (entry == nullptr) {
            if (added == nullptr) {
                for (auto& prepared : preparedEntries_)
                    if (prepared != nullptr && prepared->parameterIndex == parameterIndex) {
                        added = std::move(prepared);
                        break;
                    }
                if (added != nullptr && CanInsertTarget(preparedRoom_)) {
                    InsertTargetInRoom(TargetCount(), std::move(added), preparedRoom_);
                    entry = targets_.back().get();
                }
            }
        }
        if (entry == nullptr) {
            if (added == nullptr) {
                host = owner;  // made after the lock
                continue;
            }
            if (!CanInsertTarget(room)) {
                needed = TargetCount() + 1;  // the list grew meanwhile: sized again
                continue;
            }
            InsertTargetInRoom(TargetCount(), std::move(added), room);
            entry = targets_.back().get();
        }
        if (entry->recordedMinimum < -0.5) {
            entry->recordedMinimum = value;
            entry->recordedMaximum = value;
            return;
        }
        if (std::fabs(value - entry->recordedMinimum) < 1e-50 && std::fabs(value - entry->recordedMaximum) < 1e-50)
            return;
        entry->recordedMinimum = std::fmin(entry->recordedMinimum, value);
        entry->recordedMaximum = std::fmax(entry->recordedMaximum, value);
        entry->value.v.f.value = entry->recordedMinimum;
        entry->maxValue.v.f.value = entry->recordedMaximum;
        entry->range.v.f.value = entry->recordedMaximum - entry->recordedMinimum;
        entry->rangeMode = 4;
        return;
    }
}

template <class T>
void NParameterToEditContainer<T>::PrepareRecordingEntries(const std::vector<int32_t>& parameterIndices) {
    std::vector<bool> held(parameterIndices.size());
    int32_t count = 0;
    {
        NSynchronizerHolder hold(T::ListLock());
        if (!recording || owner == nullptr) return;
        count = TargetCount();
        for (size_t k = 0; k < parameterIndices.size(); ++k)
            for (const auto& t : targets_)
                if (!t->placeholder && t->parameterIndex == parameterIndices[k]) held[k] = true;
    }
    TargetStorage entries;
    for (size_t k = 0; k < parameterIndices.size(); ++k) {
        if (held[k]) continue;
        auto added = std::make_unique<T>();
        added->parameterIndex = parameterIndices[k];
        added->parameterID = owner->GetParameterID(parameterIndices[k]);
        added->restoreValue = owner->GetParameter(parameterIndices[k]);
        entries.push_back(std::move(added));
    }
    TargetStorage room = RoomFor(count + static_cast<int32_t>(entries.size()));
    NSynchronizerHolder hold(T::ListLock());
    // What an earlier preparation left goes with these, after the lock.
    preparedEntries_.swap(entries);
    preparedRoom_.swap(room);
}

template <class T>
void NParameterToEditContainer<T>::ReleaseRecordingEntries() {
    TargetStorage entries, room;
    NSynchronizerHolder hold(T::ListLock());
    preparedEntries_.swap(entries);
    preparedRoom_.swap(room);
}

template <class T>
void NParameterToEditContainer<T>::AssignTargets(const NParameterToEditContainer& other) {
    if (this == &other) return;
    NSynchronizerHolder hold(T::ListLock());
    const int32_t n = other.TargetCount();
    // The surplus goes, but not the first entry object even when the source holds none: host parameters
    // point into it, and a list without entries would leave them dangling.
    const size_t kept = static_cast<size_t>(n > 0 ? n : 1);
    if (targets_.size() > kept) targets_.resize(kept);
    for (int32_t i = 0; i < TargetCount() && i < n; ++i) TargetAt(i) = other.TargetAt(i);
    for (int32_t i = TargetCount(); i < n; ++i) targets_.push_back(std::make_unique<T>(other.TargetAt(i)));
    for (auto& entry : targets_) PointTextConversions(*entry);
    owner = other.owner;
    recording = other.recording;
    replaceOnRecord = other.replaceOnRecord;
}

template <class T>
void NParameterToEditContainer<T>::StoreTargetList(const NStorage& storage, bool clear) {
    NXMLItem& item = *storage.item;
    if (storage.saving) {
        // The blocks wait on the list's lock: the document is written from copies, after it.
        WriteTargets(storage, CopyTargetsAside([]() noexcept {}));
        return;
    }
    // Made before the lock; declared before the hold, so the old first target's shape it takes is freed
    // after it.
    std::unique_ptr<T> blank = clear ? std::make_unique<T>() : nullptr;
    NSynchronizerHolder hold(T::ListLock());
    // With clear the stored entries replace the old ones. The first entry object stays, as host
    // parameters point into it, and takes the first stored entry over (as ReplaceTargets does), so that
    // the old first target is not kept in front of the stored ones.
    bool replaceFirst = clear && !targets_.empty();
    if (clear) RemoveAllButFirst();
    for (int32_t s = 0; s < item.SubItemCount(); ++s) {
        NXMLItem* sub = item.SubItem(s);
        if (sub->name.CompareNoCase(NString("Parameter")) != 0) continue;
        auto entry = std::make_unique<T>();
        entry->Store(storage.On(sub), owner);
        if (replaceFirst) {
            replaceFirst = false;
            targets_.front()->TakeOver(*entry);
            PointTextConversions(*targets_.front());
            continue;
        }
        AppendTarget(std::move(entry));
    }
    if (replaceFirst) {
        // Nothing stored: the old first target goes too. A list keeps one entry, so it becomes a fresh
        // one, disabled as its owner makes it and as the last entry of a list is when it cannot go.
        blank->enabled = false;
        targets_.front()->TakeOver(*blank);
        PointTextConversions(*targets_.front());
    }
}

template <class T>
void NParameterToEditContainer<T>::WriteTargets(const NStorage& storage, const TargetStorage& entries) {
    for (const auto& entry : entries) entry->Store(storage.On(storage.item->AddSubItem(NString("Parameter"))), owner);
}

template <class T>
typename NParameterToEditContainer<T>::ReadTargets NParameterToEditContainer<T>::ReadTargetsAside(
    const NStorage& storage) const {
    NXMLItem& item = *storage.item;
    ReadTargets read;
    read.spare = std::make_unique<T>();
    if (item.FindSubItem(NString("Parameter")) != nullptr) {
        for (int32_t s = 0; s < item.SubItemCount(); ++s) {
            NXMLItem* sub = item.SubItem(s);
            if (sub->name.CompareNoCase(NString("Parameter")) != 0) continue;
            auto entry = std::make_unique<T>();
            entry->Store(storage.On(sub), owner);
            read.entries.push_back(std::move(entry));
        }
    } else {
        auto entry = std::make_unique<T>();
        entry->Store(storage, owner);
        read.entries.push_back(std::move(entry));
        read.singleForm = true;
        read.singleShape = item.FindSubItem(NString("Shape")) != nullptr;
    }
    read.room.reserve(read.entries.size() + 1);
    read.ready = true;
    return read;
}

template <class T>
void NParameterToEditContainer<T>::ReplaceTargets(ReadTargets& read) noexcept {
    if (!read.ready) return;
    read.ready = false;
    // The new list is laid out in the room made for it; the old storage, with every entry but the first,
    // stays in the room.
    TargetStorage& room = read.room;
    room.clear();
    room.push_back(targets_.empty() ? std::move(read.spare) : std::move(targets_.front()));
    T& first = *room.front();
    if (read.singleForm) {
        // The first entry reads the item's attributes: what the item does not store stays as it was.
        T& stored = *read.entries.front();
        if (!read.singleShape) {
            std::swap(stored.shape, first.shape);
            std::swap(stored.shapeComputer, first.shapeComputer);
            stored.shapeEnabled = first.shapeEnabled;
        }
        stored.recordedMinimum = first.recordedMinimum;
        stored.recordedMaximum = first.recordedMaximum;
        stored.placeholder = first.placeholder;
        // The multiparameters' entries store no restore value.
        if constexpr (std::is_same_v<T, NParameterToEdit>) stored.restoreValue = first.restoreValue;
    }
    if (!read.entries.empty()) {
        // Taken over rather than assigned: the old ID and shape go with the read entries.
        std::swap(first.parameterID, read.retiredID);
        first.TakeOver(*read.entries.front());
        for (size_t i = 1; i < read.entries.size(); ++i) room.push_back(std::move(read.entries[i]));
    }
    targets_.swap(room);
    for (auto& entry : targets_) PointTextConversions(*entry);
}

template <class T>
void NParameterToEditContainer<T>::LoadTargetsReplacing(const NStorage& storage) {
    ReadTargets read = ReadTargetsAside(storage);
    NSynchronizerHolder hold(T::ListLock());
    ReplaceTargets(read);
}

template class NParameterToEditContainer<NParameterToEdit>;
template class NParameterToEditContainer<NLFOParameter>;
