#pragma once
// NPresetManagerT<X>: the preset manager of one stored type X. It names the preset kind, knows the
// object it stores and applies (Target), remembers the preset applied last (CurrentPresetIndex),
// applies presets, steps through them, picks one at random, mixes new settings from several
// (GenerateRandomSettings) and tells interested parties when a preset was applied.
//
// Every operation reads the preset file again; nothing is cached between calls. All of them run on
// the GUI thread. The preset window, menu and button row are the GUI's: declared here, defined in
// presets/gui/NPresetWindow.h, which their users include. X's two hooks are bound through
// NPresetHooks<X>, specialised beside X:
//   static bool Save(X& target, NXMLItem& preset, int32_t index, void* parent, bool quiet);
//     fills an empty "preset" element from the target; false when it stored nothing (a
//     cancelled name prompt); index gives the default name, parent the prompt's owner window.
//   static bool Load(X& target, NXMLItem& preset, void* sender);
//     reads a plain "preset" element into the target (taking the target's own lock, if any);
//     true when it applied the settings.
// and, for a target that keeps its own copy of the current preset index, optionally:
//   static void Remember(X& target, int32_t index);
//     gives the target the index the manager now holds as current (RememberApplied).

#include <cstdint>
#include <type_traits>

#include "core/NException.h"
#include "core/NObject.h"
#include "core/NRandom.h"
#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "core/threads/NEvent.h"
#include "presets/NPresetManagerBase.h"
#include "presets/NPresetTree.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

template <class X>
struct NPresetHooks;

// The preset file that AddPreset writes goes without indentation for the plug-in's stored objects, whose
// hooks say so (CompactFile), and indented for the class library's own.
template <class X>
concept NPresetFileCompact = NPresetHooks<X>::CompactFile;

class NCaptionButton;
class NControl;

// What a manager refreshes after a preset was applied (a control, through a GUI-side adapter).
class NPresetView {
public:
    virtual void RefreshPresetView() = 0;

protected:
    ~NPresetView() = default;
};

// A party that keeps a pointer to a preset manager without being owned by it (a preset window while
// OwnsWindow is off): the manager clears it on its way out, so that the pointer never dangles.
class NPresetManagerLink {
public:
    virtual void ForgetManager() noexcept = 0;

protected:
    ~NPresetManagerLink() = default;
};

template <class X>
class NPresetManagerT : public NPresetManagerBase {
public:
    using PresetTree = NPresetTree;
    class PresetWindow;

    NPresetManagerT() = default;
    // An owned preset window goes with the manager; every other window still linked to it forgets it.
    ~NPresetManagerT() override {
        ReleaseWindow();
        for (NPresetManagerLink* link : links_) link->ForgetManager();
    }

    // ---- Reading, writing and applying -----------------------------------------------------------

    // Appends the target's current settings as a new preset at the end of the preset file (made
    // with the root Kind + "presets" when missing). A cancelled save hook leaves the file as it
    // was. A file that exists but cannot be read or parsed is left alone: its NException reaches
    // the caller. Write failures reach the caller. CurrentPresetIndex is not changed.
    void AddPreset();
    // Applies preset (plain or compressed; not changed) to the target: the load hook gets the
    // plain element and sender; then OnPresetChange is posted and View refreshed. False, with
    // nothing posted, when the hook refused. Unpacking and hook failures throw NException before
    // anything is posted.
    bool ApplyPreset(const NXMLItem& preset, void* sender);
    // Applies the preset at CurrentPresetIndex + step of the collected list, wrapping around, and
    // stores that index. False (nothing changed) when the file is missing, unreadable or holds no
    // preset.
    // Also known as NPresetManagerBase::StepPreset (one per stored type here, as it applies through X).
    bool StepPreset(void* sender, int32_t step);
    // The same with the index drawn from the shared random sequence.
    // Also known as NPresetManagerT::LoadRandomPreset.
    bool ApplyRandomPreset(void* sender);
    // Applies the preset at position (collected order) and stores it as CurrentPresetIndex. False,
    // nothing changed, when the file is missing, unreadable, holds no preset or has no such position.
    bool LoadPresetAt(void* sender, int32_t position);
    // The number of presets in the file; 0 when it is missing or unreadable.
    int32_t CountPresets() const;
    // Writes the target's current settings over the preset at CurrentPresetIndex, keeping its name
    // and other attributes (the save hook runs quietly, parent as owner), and writes the file. False,
    // file untouched, when it is missing, unreadable, holds no preset or no preset at that index, when
    // that slot no longer holds the preset the manager applied there last (StepPreset, LoadPresetAt,
    // ApplyRandomPreset: same place and name), or when the save hook stored nothing.
    bool ReplaceCurrentPreset(void* parent);
    bool OnNextPreset(void* sender) { return StepPreset(sender, 1); }
    bool OnPreviousPreset(void* sender) { return StepPreset(sender, -1); }

    // ---- Randomizer --------------------------------------------------------------------------------

    // Mixes new settings from stored presets (the top-level folder "Randomizer" for single mode,
    // "Randomizer Multi" for multi mode, else the whole document), applies them like a preset and
    // returns the pool size n (n x n in multi mode); 0 when nothing was applied. A missing or
    // unreadable file gives 0; later failures throw NException with the target untouched.
    // Also known as NPresetManagerT::RandomizeFromPresets and NPresetManagerT::GenerateRandomSettingsFromPresets.
    // Signed, as the preset manager's own randomizer answers (the preset management that owns this one
    // template holds over the plug-in's unsigned wording); a count never comes near the sign bit.
    int32_t GenerateRandomSettings();

    // Appends the "Random" caption button to parent's caption buttons (kept in PresetButton); its click
    // runs GenerateRandomSettings.
    // Also known as NPresetManagerT::AddRandomButton.
    void CreateRandomButton(NControl* parent);
    void OnRandom(NOnItemParams<NCaptionButton*>* params);

    // ---- Index in the owner's settings ---------------------------------------------------------

    // Saving: the attribute "CurrentPresetIndex" gets the index in decimal. Loading: the
    // attribute's leading signed decimal number becomes the index; a missing one keeps it.
    void StoreCurrentPresetIndex(const NStorage& storage);

    // ---- Preset window, menu and buttons (GUI; presets/gui/NPresetWindow.h) ------------------------

    // Appends "presetbutton", "presetprevious" and "presetnext" to parent's caption buttons and
    // returns the first, also kept in PresetButton.
    // Also known as NPresetManagerT::CreatePresetBar, NPresetManagerT::AddPresetCaptionButtons and
    // NPresetManagerT::AddPresetButtons.
    NCaptionButton* CreatePresetButtons(NControl* parent, bool showCaption, bool useMenu);
    // The row's first button; CreatePresetButtons goes on with the arrows.
    NCaptionButton* CreatePresetButton(NControl* parent, bool showCaption, bool useMenu);
    // The preset button's click: with Ctrl held a random preset, else the preset window.
    // Also known as NPresetManagerT::OnPresetWindowButton.
    void OnPresetButton(NOnItemParams<NCaptionButton*>* params);
    // The preset button's click in menu mode: the preset menu, and the window when it asks for it.
    void OnPresetMenuButton(NOnItemParams<NCaptionButton*>* params);
    // Runs the menu of the top-level presets with "Add", "Edit" and "Close" modally; true when the caller
    // is to open the preset window ("Edit", or a preset file that cannot be read).
    // Also known as NPresetManagerT::ShowPresetMenu.
    bool RunPresetMenu(NControl* owner, const NString& editInfo, const NString& closeInfo);
    // Builds a new preset window for owner, makes it Window (replacing the previous one) and shows it
    // without a modal loop. A failed build leaves Window as it was.
    void OpenPresetWindow(NControl* owner);

    // Makes window the current preset window; the previous one is deleted first while OwnsWindow is
    // set. deleter is how the GUI deletes the window it hands in.
    void SetWindow(PresetWindow* window, void (*deleter)(PresetWindow*)) noexcept {
        if (window == Window) return;
        ReleaseWindow();
        Window = window;
        windowDeleter_ = deleter;
    }
    // A window that goes on its own tells its manager, so that Window never dangles.
    void ForgetWindow(const PresetWindow* window) noexcept {
        if (window == Window) Window = nullptr;
    }
    // link is told when the manager goes before it (Unlink when link goes first). Each once.
    void Link(NPresetManagerLink* link) { links_.Add(link); }
    void Unlink(const NPresetManagerLink* link) noexcept {
        for (int32_t i = links_.Count() - 1; i >= 0; --i)
            if (links_[i] == link) {
                links_.RemoveAt(i);
                return;
            }
    }

    X* Target = nullptr;
    // The control refreshed after a preset was applied, held as the small view interface the manager owns
    // rather than as the control: the manager is model code, and model code never depends on window code.
    // The control's GUI-side adapter implements the view, so this library and the preset-file fuzzers
    // built on it link no window code, which a control's refresh would need.
    NPresetView* View = nullptr;
    NString ExchangeId;
    int32_t ExchangeInterval = 7;
    NEvent<NOnNotifyParams> OnPresetChange;
    int32_t CurrentPresetIndex = 0;
    // The preset window opened last, owned while OwnsWindow is set. Only preset windows come here: the
    // preset pop-up menu lives only while it runs and is never stored.
    PresetWindow* Window = nullptr;
    bool OwnsWindow = true;
    NCaptionButton* PresetButton = nullptr;  // owned by the control whose caption holds it

    // The preset just applied from the file (or loaded, added or replaced in the preset window) becomes the
    // current one; its place and name are kept for ReplaceCurrentPreset.
    void RememberApplied(const NXMLItem& preset, int32_t index) {
        CurrentPresetIndex = index;
        appliedIndex_ = index;
        appliedName_ = NString();
        GetPresetName(preset, appliedName_);
        // A target that saves the index with its own settings takes it here: adding and replacing in the
        // preset window post no change notice, and its copy would otherwise stay on the preset before.
        if constexpr (requires(X & target, int32_t i) { NPresetHooks<X>::Remember(target, i); })
            if (Target != nullptr) NPresetHooks<X>::Remember(*Target, index);
    }

private:
    void ReleaseWindow() noexcept {
        PresetWindow* window = Window;
        Window = nullptr;
        if (OwnsWindow && window != nullptr && windowDeleter_ != nullptr) windowDeleter_(window);
    }

    void (*windowDeleter_)(PresetWindow*) = nullptr;
    NList<NPresetManagerLink*> links_;

    int32_t appliedIndex_ = -1;
    NString appliedName_;

    // The preset document read afresh: true when a document was read; false (document empty, named
    // Kind + "presets") when the file is missing or its reading threw.
    bool ReadQuietly(NXMLItem& document) const;
    void Notify();
};

// ---- Template members ----------------------------------------------------------------------------

template <class X>
bool NPresetManagerT<X>::ReadQuietly(NXMLItem& document) const {
    document.name = NewDocumentName();
    try {
        return ReadPresetDocument(GetPresetFilePath(), document);
    } catch (const NException&) {
        return false;
    }
}

template <class X>
void NPresetManagerT<X>::Notify() {
    NEventProcessor* queue = GetGlobalEventProcessor();
    NOnNotifyParams params;
    // The target is the notification's parameter where it is an object of the library. A stored type of
    // another kind (the signal generator) is left out: put in the sender's place, it would hand every
    // handler a pointer it takes for an object of the library and may use as one (unsafe).
    if constexpr (std::is_base_of_v<NObject, X>) params.sender = Target;
    if (OnPresetChange.Post(queue, params)) queue->OnEventsPosted();
    if (View != nullptr) View->RefreshPresetView();
}

template <class X>
void NPresetManagerT<X>::AddPreset() {
    const NString path = GetPresetFilePath();
    NXMLItem document(NewDocumentName());
    // A file that exists but cannot be opened or parsed stops the addition with its NException: going on
    // with the empty document would write one preset over every preset the file holds.
    ReadPresetDocument(path, document);
    NXMLItem* preset = document.AddSubItem(NString("preset"));
    if (!NPresetHooks<X>::Save(*Target, *preset, 0, nullptr, false)) return;
    WritePresetDocument(document, path, NPresetFileCompact<X>);
}

template <class X>
bool NPresetManagerT<X>::ApplyPreset(const NXMLItem& preset, void* sender) {
    NXMLItem content;
    LoadPresetContent(preset, content);
    if (!NPresetHooks<X>::Load(*Target, content, sender)) return false;
    Notify();
    return true;
}

template <class X>
bool NPresetManagerT<X>::StepPreset(void* sender, int32_t step) {
    NXMLItem document;
    if (!ReadQuietly(document)) return false;
    NList<NXMLItem*> presets;
    CollectPresets(document, presets);
    const int32_t n = presets.Count();
    if (n == 0) return false;
    // Computed in 64 bits: a stale index far out of range must not overflow.
    int64_t i = static_cast<int64_t>(CurrentPresetIndex) + step;
    if (i < 0) i += static_cast<int64_t>(n) * 100;
    if (i < 0) i = 0;
    i %= n;
    ApplyPreset(*presets[static_cast<int32_t>(i)], sender);
    RememberApplied(*presets[static_cast<int32_t>(i)], static_cast<int32_t>(i));
    return true;
}

template <class X>
bool NPresetManagerT<X>::ApplyRandomPreset(void* sender) {
    NXMLItem document;
    if (!ReadQuietly(document)) return false;
    NList<NXMLItem*> presets;
    CollectPresets(document, presets);
    const int32_t n = presets.Count();
    if (n == 0) return false;
    const int32_t i = static_cast<int32_t>(NextRandom() % static_cast<uint32_t>(n));
    ApplyPreset(*presets[i], sender);
    RememberApplied(*presets[i], i);
    return true;
}

template <class X>
bool NPresetManagerT<X>::LoadPresetAt(void* sender, int32_t position) {
    NXMLItem document;
    if (!ReadQuietly(document)) return false;
    NList<NXMLItem*> presets;
    CollectPresets(document, presets);
    // The caller counted first, but the file may have changed since: a position past the end is
    // refused rather than read out of range.
    if (position < 0 || position >= presets.Count()) return false;
    ApplyPreset(*presets[position], sender);
    RememberApplied(*presets[position], position);
    return true;
}

template <class X>
int32_t NPresetManagerT<X>::CountPresets() const {
    NXMLItem document;
    if (!ReadQuietly(document)) return 0;
    NList<NXMLItem*> presets;
    CollectPresets(document, presets);
    return presets.Count();
}

template <class X>
bool NPresetManagerT<X>::ReplaceCurrentPreset(void* parent) {
    NXMLItem document;
    if (!ReadQuietly(document)) return false;
    NList<NXMLItem*> presets;
    CollectPresets(document, presets);
    const int32_t n = presets.Count();
    // A preset deleted or moved since it was applied must not make another preset's slot (or none)
    // the one overwritten silently: the slot must still hold the applied preset, by place and name, and
    // an index set without a preset applied (appliedIndex_ differs) is refused too.
    if (CurrentPresetIndex < 0 || CurrentPresetIndex >= n || CurrentPresetIndex != appliedIndex_) return false;
    NXMLItem& preset = *presets[CurrentPresetIndex];
    NString name;
    GetPresetName(preset, name);
    if (name != appliedName_) return false;
    preset.DeleteSubItems();
    preset.text = NString();
    preset.RemoveAttribute(NString("compressed"));
    // A hook that stored nothing (no band effect shown) would leave the emptied preset behind.
    if (!NPresetHooks<X>::Save(*Target, preset, n, parent, true)) return false;
    WritePresetDocument(document, GetPresetFilePath(), true);
    return true;
}

template <class X>
int32_t NPresetManagerT<X>::GenerateRandomSettings() {
    NXMLItem document;
    if (!ReadQuietly(document)) return 0;
    NXMLItem* single = FindTopFolder(document, NString("Randomizer"));
    NXMLItem* root = single;
    bool multi = false;
    if (single == nullptr || (NextRandom() & 1) != 0) {
        NXMLItem* multiFolder = FindTopFolder(document, NString("Randomizer Multi"));
        if (multiFolder != nullptr) {
            root = multiFolder;
            multi = true;
        } else if (single == nullptr) {
            root = &document;
        }
    }
    NList<NXMLItem*> pool;
    CollectPresets(*root, pool);
    const int32_t n = pool.Count();
    if (n <= 1) return 0;
    const int32_t further = RandomMixCount(n, multi);
    NXMLItem mixed;
    int32_t index = static_cast<int32_t>(NextRandom() % static_cast<uint32_t>(pool.Count()));
    LoadPresetContent(*pool[index], mixed);
    pool.RemoveAt(index);
    for (int32_t k = 0; k < further; ++k) {
        index = static_cast<int32_t>(NextRandom() % static_cast<uint32_t>(pool.Count()));
        NXMLItem other;
        LoadPresetContent(*pool[index], other);
        pool.RemoveAt(index);
        mixed.MixRandomly(other, true);
    }
    mixed.GetOrAddSubItem(NString("ActivePreset"))->SetAttribute(NString("Edit"), NString("1"));
    if (!NPresetHooks<X>::Load(*Target, mixed, View)) return 0;
    Notify();
    return multi ? n * n : n;
}

template <class X>
void NPresetManagerT<X>::StoreCurrentPresetIndex(const NStorage& storage) {
    const NString name("CurrentPresetIndex");
    if (storage.saving) {
        storage.item->SetIntegerAttribute(name, CurrentPresetIndex);
    } else if (storage.item->HasAttribute(name)) {
        CurrentPresetIndex = NStorageValues::ReadInteger(storage.item->GetAttribute());
    }
}
