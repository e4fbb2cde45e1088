#pragma once
// Modulation targets: NParameterToEdit names one plug-in parameter that a
// multiparameter drives and how a source position 0..1 becomes its value (an
// optional shape curve, then a range mode, optionally inverted);
// NLFOParameter is the modulators' entry, which also stores its restore
// value. NParameterToEditContainer<T> is the ordered target list every
// modulator and multiparameter derives from.
//
// Threads: the lists are walked on the audio thread and changed on the GUI
// thread; every list operation here takes the list's lock (T::ListLock():
// the modulator lock for NLFOParameter, the multiparameter lock for
// NParameterToEdit), both re-entrant.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/threads/NLock.h"
#include "shapes/NEnvelope.h"
#include "shapes/NEnvelopeComputer.h"
#include "plugin/parameters/NParameterInfo.h"
#include "streams/NStorage.h"

class NModulationHost;
class NSynchronizer;
class NParameterToEditListBase;

// Also known as NAudioEffectPluginToAudioPluginAdapter::NParameterToEdit.
class NParameterToEdit {
public:
    // Index 0, empty ID, Value and MaxValue 0.5, Range 1, mode "Up and down",
    // enabled, the identity shape (points (0, 0) and (1, 1)), nothing
    // recorded, no restore value (-1).
    NParameterToEdit();
    virtual ~NParameterToEdit() = default;
    // A copy of every field, its descriptions bound to no host parameter
    // (the text conversions keep pointing at the source's list until the
    // receiving list re-points them).
    NParameterToEdit(const NParameterToEdit& other);
    // Copies every field, but the three descriptions keep their own binding
    // (host parameter, name, flags, user value): the first entry of a list
    // is assigned over in place and its descriptions stay published.
    NParameterToEdit& operator=(const NParameterToEdit& other);
    // The same for an entry that leaves its list: the shape and its
    // evaluator are exchanged with it rather than copied, so that nothing is
    // allocated for them.
    void TakeOver(NParameterToEdit& leaving);
    // Every setting and the shape of other (descriptions as operator= copies them), when both shapes hold as
    // many points: nothing is allocated (for copies made under the list's lock). The shape evaluator is
    // left as it is. False, nothing changed, otherwise.
    bool AssignInPlace(const NParameterToEdit& other) noexcept;

    static NSynchronizer* ListLock() noexcept;

    // The parameter value for a source position 0..1: the shape (when
    // enabled), then ApplyRangeMode with the Value, MaxValue, Range and range
    // mode of rangeSource and this entry's own invert flag.
    double Map(double position, const NParameterToEdit& rangeSource) noexcept;
    // Rebuilds the shape evaluator after the shape changed.
    void RebuildShape();

    // Reads or writes the entry as attributes of the storage's item and its
    // "Shape" sub-item. On reading, the ID is resolved with the host's
    // approximate lookup (index 0 without a host); values are kept in range.
    virtual void Store(const NStorage& storage, NModulationHost* host);
    // Points the entry at a random available parameter whose ID holds none of
    // the modulation layer's own words, capturing its value as restore value;
    // the entry ends enabled.
    void ChooseRandomTarget(NModulationHost& host);

    int32_t parameterIndex = 0;
    NString parameterID;
    NParameterInfo value;     // "Value": centre (modes 0-3), start (mode 4)
    NParameterInfo maxValue;  // "MaxValue": end (mode 4)
    NParameterInfo range;     // "Range": depth (modes 0-3)
    int32_t rangeMode = 0;    // NRangeMode
    bool invert = false;
    bool useFirstRange = false;
    bool enabled = true;
    bool shapeEnabled = false;
    NEnvelope shape;
    NEnvelopeComputer shapeComputer;
    double recordedMinimum = -1.0;
    double recordedMaximum = -1.0;
    bool placeholder = false;
    double restoreValue = -1.0;

private:
    // Every field but the shape and its evaluator, as operator= copies them.
    void AssignSettings(const NParameterToEdit& other);
};

// The modulators' target entry: stores its restore value as "ValueBackup".
// Also known as NAudioEffectPluginToAudioPluginAdapter::NLFOParameter.
class NLFOParameter : public NParameterToEdit {
public:
    static NSynchronizer* ListLock() noexcept;
    void Store(const NStorage& storage, NModulationHost* host) override;
};

// What every target list has, whatever its entry type.
class NParameterToEditListBase {
public:
    NParameterToEditListBase();
    virtual ~NParameterToEditListBase() = default;
    NParameterToEditListBase(const NParameterToEditListBase&) = delete;
    NParameterToEditListBase& operator=(const NParameterToEditListBase&) = delete;

    virtual int32_t TargetCount() const noexcept = 0;
    virtual NParameterToEdit& TargetAt(int32_t index) noexcept = 0;
    // The lock that guards the list (the audio thread takes it every block).
    virtual NSynchronizer* TargetListLock() const noexcept = 0;

    // One row of an editor's target list.
    struct TargetRow {
        NString parameterID;
        int32_t parameterIndex = 0;
        bool enabled = false;
    };
    // GUI thread: the targets' rows. The list's lock is held only while the rows are copied (sized before,
    // so the hold allocates and formats nothing); a target without an ID is given its parameter's ID
    // afterwards, outside the lock, and keeps it.
    void CopyTargetRows(std::vector<TargetRow>& rows);
    // The list's menu commands beyond the Learn items; nothing in the base.
    virtual int32_t ExecuteMenuCommand(int32_t) { return 0; }
    // A row of an editor's target list changed its check box: the target at the row's position is
    // enabled unless the check state's two low bits are 0. A position outside the list changes nothing
    // (the row may have gone with its target).
    void ApplyTargetCheck(int32_t position, int32_t checkState) noexcept;
    // The target at a position while it still names the same parameter (index, and ID where both have one:
    // an empty ID is filled from the index later), else null: how an editor finds again the target it shows,
    // since a load may have replaced (and freed) the entries meanwhile. The caller holds the list's lock for
    // as long as it uses the answer.
    NParameterToEdit* FindTarget(int32_t position, int32_t parameterIndex, const NString& parameterID) noexcept;
    virtual void StartRecording(bool replace) = 0;

    // The Learn menu: id 0 starts a recording that keeps the targets, id 1 one
    // that clears them first (0 is answered: StartRecording gives no result); other ids go to
    // ExecuteMenuCommand.
    int32_t ExecuteLearnCommand(int32_t id);

    // The value conversion of a target's Value and MaxValue: the text of the
    // first target's parameter at the value (parsed the same way), or a
    // percentage without a host or while the conversion runs again for this
    // list (a parameter whose text leads back here). Parsing (ParseFirstTargetText) sets the value and
    // answers the empty text, as the other conversions do.
    // Also known as ParseFirstTargetText and FormatFirstTargetValue.
    static NString FirstTargetText(NParameterInfo& record, const NString& text);
    // Points an entry's Value and MaxValue conversions at this list.
    void PointTextConversions(NParameterToEdit& entry) noexcept;

    // Descriptions standing for targets 2, 3 and 4 as host parameters:
    // "Parameter 2 Value" ... "Parameter 4 Range".
    NParameterInfo centres[3];
    NParameterInfo intervalEnds[3];
    NParameterInfo depths[3];
    // Their values when last copied into the targets (centres, ends, depths).
    double lastSeen[9];
    // The nine in that order.
    std::array<NParameterInfo*, 9> TargetDescriptions() noexcept;
    // The nine descriptions' values as "Parameter2Value", "Parameter2MaxValue", "Parameter2Range" ..
    // "Parameter4Range": written always (values, when given, in place of the descriptions' own: nine
    // copied under a lock), read only when present, as host parameters they keep what a host set even
    // while targets 2 to 4 do not exist. A value read is taken as last seen too, under the list's lock,
    // so that it is not copied over the targets read with it.
    void StoreTargetDescriptions(const NStorage& storage, const double* values = nullptr);
    // The plug-in whose parameters the targets name (not owned).
    NModulationHost* owner = nullptr;
    bool recording = false;
    bool replaceOnRecord = false;

protected:
    // Copies each of the nine descriptions whose value moved since last seen
    // (by 1e-50 or more) into targets 2 to 4 that exist.
    void SyncTargetDescriptions() noexcept;
};

// Also known as NAudioEffectPluginToAudioPluginAdapter::NParameterToEditContainer.
template <class T>
class NParameterToEditContainer : public NParameterToEditListBase {
public:
    NParameterToEditContainer() = default;

    int32_t TargetCount() const noexcept override { return static_cast<int32_t>(targets_.size()); }
    T& TargetAt(int32_t index) noexcept override { return *targets_[static_cast<size_t>(index)]; }
    NSynchronizer* TargetListLock() const noexcept override { return T::ListLock(); }
    const T& TargetAt(int32_t index) const noexcept { return *targets_[static_cast<size_t>(index)]; }
    // The range source of target i: the first target when i > 0 uses it.
    T& RangeSourceOf(int32_t index) noexcept {
        return index > 0 && TargetAt(index).useFirstRange ? TargetAt(0) : TargetAt(index);
    }
    // Target i's value for a source position (its range source applied).
    double MapTarget(int32_t index, double position) noexcept {
        return TargetAt(index).Map(position, RangeSourceOf(index));
    }

    // Appends or inserts (position clamped to 0..count) an entry, its text
    // conversions pointed at this list. The caller holds the list's lock.
    T& AppendTarget(std::unique_ptr<T> entry);
    T& InsertTarget(int32_t position, std::unique_ptr<T> entry);
    // Deletes the entry at a position; "Index out of range." outside the
    // list. The first entry object is never deleted while others follow: the
    // second is assigned onto it instead (host parameters point into it).
    void RemoveTarget(int32_t position);
    // RemoveTarget, handing back the entry object that leaves the list (null
    // when the last one is only disabled), so that the caller frees it after
    // the lock.
    std::unique_ptr<T> TakeOutTarget(int32_t position);

    // The entries' storage. An insertion made under the lock takes its room
    // from one made before it:
    //     auto entry = ...; TargetStorage room; int32_t needed = 0;
    //     for (;;) { if (needed > 0) room = RoomFor(needed); lock;
    //                if (!CanInsertTarget(room)) { needed = TargetCount() + 1; continue; }
    //                InsertTargetInRoom(position, std::move(entry), room); break; }
    // and room, holding the list's previous storage when the list moved, is
    // freed after the lock.
    using TargetStorage = std::vector<std::unique_ptr<T>>;
    // Outside the lock: empty storage with room for count entries.
    static TargetStorage RoomFor(int32_t count);
    // Whether InsertTargetInRoom can insert one entry with this room.
    bool CanInsertTarget(const TargetStorage& room) const noexcept;
    // InsertTarget allocating and freeing nothing, once CanInsertTarget said
    // so: when the list's storage is full its entries move into room's, and
    // room takes the list's old storage.
    void InsertTargetInRoom(int32_t position, std::unique_ptr<T> entry, TargetStorage& room) noexcept;
    // Keeps only the first entry.
    void RemoveAllButFirst() noexcept;

    // Repairs targets whose ID no longer names an available parameter:
    // removed, replaced by the next one, or (when alone) disabled and pointed
    // at parameter 0.
    void ResolveTargets();
    // One to three random targets with distinct parameters.
    void RandomizeTargets();
    void StartRecording(bool replace) override;
    // Ends a recording: keeps the targets that recorded a range, or recorded
    // nothing, or have Value and MaxValue apart; removes the others (the last
    // one stays, disabled). Also known as NLFO::StopSmartLearn for a modulator.
    void StopRecording();
    // While recording: a parameter the user moved becomes a target (appended
    // when missing, with its current value as restore value); its recorded
    // range widens with every new value, and once it spans more than one
    // value the target maps "Interval" over it. The adapter calls this for
    // every change it reports to the host as automation.
    // Also known as NAudioEffectPluginToAudioPluginAdapter::NParameterToEditContainer::LearnParameter.
    void RecordParameterChange(int32_t parameterIndex, double value);
    // For a caller about to report changes of many parameters under a lock the blocks wait on (the morph
    // under the processing lock): while recording, the entries of those parameters the list does not hold
    // yet, and room for them, are made now, before that lock; RecordParameterChange then takes them instead
    // of making its own. Those left over go with ReleaseRecordingEntries, after that lock.
    void PrepareRecordingEntries(const std::vector<int32_t>& parameterIndices);
    void ReleaseRecordingEntries();
    // Copies the other list's entries (entry objects of this list are kept
    // where they exist, the surplus deleted), owner and recording flags.
    // Also known as NParameterToEditContainer::operator=.
    void AssignTargets(const NParameterToEditContainer& other);
    // Reads or writes the entries as sub-items "Parameter". Writing copies the entries under the list's
    // lock and writes the copies after it. Reading appends the stored entries (after deleting the old ones
    // when clear is set). The first entry object is kept whatever happens: with clear it takes the first
    // stored entry, or, when none is stored, becomes a fresh disabled entry.
    void StoreTargetList(const NStorage& storage, bool clear);
    // Reads the stored list so that it replaces the targets, the first entry
    // object kept: every target but the first goes, the stored ones are
    // appended and the first stored one assigned onto the first. Without any
    // "Parameter" sub-item the first target reads the item's own attributes
    // (the older single-target form). The list is read aside first
    // (ReadTargetsAside) and put in place under the list's lock.
    void LoadTargetsReplacing(const NStorage& storage);

    // A stored target list read before the list's lock, so that the lock is held only while the entries are
    // exchanged; what leaves the list stays here and is freed with it, after the lock.
    struct ReadTargets {
        TargetStorage entries;     // the stored entries in their order
        TargetStorage room;        // room for the new list; takes the replaced storage
        std::unique_ptr<T> spare;  // the first entry object for a list that has none
        NString retiredID;         // the first entry's previous ID
        bool singleForm = false;   // no "Parameter" sub-item: the first entry reads the item itself
        bool singleShape = false;  // the single form stores a shape
        bool ready = false;        // read, and not yet put in place
    };
    // Outside the lock: what LoadTargetsReplacing reads (IDs resolved through the owner).
    ReadTargets ReadTargetsAside(const NStorage& storage) const;
    // Under the list's lock: LoadTargetsReplacing with targets read aside, allocating and freeing nothing.
    void ReplaceTargets(ReadTargets& read) noexcept;
    // Copies of the entries, taken together under the list's lock; the copies' shapes are sized before it
    // and their evaluators not built. underLock runs under the same hold, once the copies are taken (for
    // settings the caller wants to copy with them); it must neither allocate nor throw.
    template <class F>
    TargetStorage CopyTargetsAside(F&& underLock) const {
        return CopyTargetsAside(nullptr, std::forward<F>(underLock));
    }
    // The same, with outer (when not null; taken before the list's lock, as the lock order wants) held around
    // the copy as well: for entry values another thread writes under outer alone. outer is taken only once the
    // room is sized, and with it nothing is allocated.
    template <class F>
    TargetStorage CopyTargetsAside(NSynchronizer* outer, F&& underLock) const;
    // Writes entries (copies taken by CopyTargetsAside) as sub-items "Parameter".
    void WriteTargets(const NStorage& storage, const TargetStorage& entries);

protected:
    std::vector<std::unique_ptr<T>> targets_;

private:
    // What PrepareRecordingEntries made, under the list's lock.
    TargetStorage preparedEntries_;
    TargetStorage preparedRoom_;
};

template <class T>
template <class F>
typename NParameterToEditContainer<T>::TargetStorage NParameterToEditContainer<T>::CopyTargetsAside(
    NSynchronizer* outer, F&& underLock) const {
    TargetStorage copies;
    std::vector<int32_t> sizes;  // the shapes' point counts when last seen
    bool sized = false;          // whether sizes were noted (the room is made from them)
    for (;;) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            if (i == copies.size()) copies.push_back(std::make_unique<T>());
            NEnvelopePointList& points = copies[i]->shape.points;
            if (points.Count() == sizes[i]) continue;
            points.Clear();
            for (int32_t k = 0; k < sizes[i]; ++k) points.Add(NEnvelopePoint());
        }
        copies.resize(sizes.size());
        int32_t count = 0;
        {
            const bool attempt = sized || outer == nullptr;
            NSynchronizerHolder outerHold(attempt ? outer : nullptr);
            NSynchronizerHolder hold(T::ListLock());
            count = TargetCount();
            bool fits = attempt && copies.size() == static_cast<size_t>(count);
            for (int32_t i = 0; fits && i < count; ++i)
                fits = copies[static_cast<size_t>(i)]->AssignInPlace(TargetAt(i));
            if (fits) {
                underLock();
                return copies;
            }
            // Sized again: the counts are noted in room made before the lock.
            if (sizes.capacity() >= static_cast<size_t>(count)) {
                sizes.resize(static_cast<size_t>(count));
                for (int32_t i = 0; i < count; ++i) sizes[static_cast<size_t>(i)] = TargetAt(i).shape.points.Count();
                sized = true;
                continue;
            }
        }
        sizes.reserve(static_cast<size_t>(count));
    }
}

extern template class NParameterToEditContainer<NParameterToEdit>;
extern template class NParameterToEditContainer<NLFOParameter>;
