#pragma once
// The GUI of a preset manager NPresetManagerT<X>: its preset window (NPresetManagerT<X>::PresetWindow),
// the "Random" button and the preset button row of an editor's caption, the preset menu and opening the window. Include this
// header where these are used; the model (presets/) knows them only by their declarations.
//
// How a preset shows in the window's list and in the menu is NPresetRowContent<X>: by default the
// preset's name ("Unnamed preset" for an empty one); a preset without "name" is refused, except for the
// plug-in's own stored types (below). Types shown by a picture specialise it beside their GUI.

#include <cstdint>
#include <memory>

#include "controls/menus/NMenu.h"
#include "controls/menus/NMenuItem.h"
#include "core/NException.h"
#include "core/containers/NList.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"
#include "gui/style/NStyleTypes.h"
#include "gui/windows/NWindowSystem.h"
#include "presets/NPresetDocument.h"
#include "presets/NPresetManagerT.h"
#include "presets/gui/NPresetWindowBase.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLItem.h"

// The default row: the preset's name; false when it has none.
// Also known as NPresetManagerBase::GetPresetName (its content form).
inline bool NPresetNameRowContent(const NXMLItem& preset, NSharedContent& content) {
    NString name;
    if (!NPresetManagerBase::GetPresetName(preset, name)) return false;
    content = NContentData::CreateSharedFromString(name, 24);
    return true;
}

template <class X>
struct NPresetRowContent {
    // Fills content for preset; false when the preset gets no row.
    static bool Make(NPresetManagerT<X>&, const NXMLItem& preset, NSharedContent& content, NControl*) {
        return NPresetNameRowContent(preset, content);
    }
};

// The plug-in's own stored types (whole plug-in, modulators, one modulator, MIDI, band effect): a preset
// without "name" (hand-written, imported or from an older file) still gets a row, "Unnamed preset", so
// that it can be seen and loaded from the window and the menu, as previous and next reach it.
class NAudioEffectPluginToAudioPluginAdapter;
class NLFO;
struct NLFOsPresetBase;
struct NControllersPresetBase;
struct NBandEffectPresetBase;

struct NUnnamedPresetRowContent {
    template <class Manager>
    static bool Make(Manager&, const NXMLItem& preset, NSharedContent& content, NControl*) {
        NString name;
        if (!NPresetManagerBase::GetPresetName(preset, name)) name = NString("Unnamed preset");
        content = NContentData::CreateSharedFromString(name, 24);
        return true;
    }
};
template <>
struct NPresetRowContent<NAudioEffectPluginToAudioPluginAdapter> : NUnnamedPresetRowContent {};
template <>
struct NPresetRowContent<NLFO> : NUnnamedPresetRowContent {};
template <>
struct NPresetRowContent<NLFOsPresetBase> : NUnnamedPresetRowContent {};
template <>
struct NPresetRowContent<NControllersPresetBase> : NUnnamedPresetRowContent {};
template <>
struct NPresetRowContent<NBandEffectPresetBase> : NUnnamedPresetRowContent {};

template <class X>
class NPresetManagerT<X>::PresetWindow : public NPresetWindowBase, private NPresetManagerLink {
public:
    // The window for manager as a top-level window of parent's window, not shown yet. The manager's
    // current preset, when it is in the collected list, is shown and kept pending. A manager that goes
    // first (a window it does not own) leaves Manager null: rows then show the preset's name, and
    // loading, adding and replacing do nothing.
    PresetWindow(NPresetManagerT<X>& manager, NControl* parent)
        : NPresetWindowBase(manager, manager.ExchangeId, manager.ExchangeInterval, parent), Manager(&manager) {
        FinishBuilding(manager.CurrentPresetIndex);
        manager.Link(this);
    }
    ~PresetWindow() override {
        if (Manager == nullptr) return;
        Manager->Unlink(this);
        Manager->ForgetWindow(this);
    }

    NPresetManagerT<X>* Manager;

protected:
    bool MakeRowContent(NXMLItem& preset, NSharedContent& content) override {
        if (Manager == nullptr) return NPresetNameRowContent(preset, content);
        return NPresetRowContent<X>::Make(*Manager, preset, content, this);
    }
    void LoadPresetElement(NXMLItem& preset) override {
        if (Manager != nullptr) Presets.LoadPreset(preset, *Manager, static_cast<NControl*>(this));
    }
    bool AddPresetElement(NPresetTree& folder) override {
        // The proposed name follows the rows shown: presets without a row (no name) are not counted.
        const int32_t rows = &folder == SelectedFolder() ? RowPresets.Count() : -1;
        return Manager != nullptr && Presets.AddPreset(folder, *Manager, static_cast<NControl*>(this), rows);
    }
    void ReplacePresetElement(NXMLItem& preset) override {
        // The replaced preset is a row of the selected folder; the index counts the rows, as for Add.
        if (Manager != nullptr)
            Presets.ReplacePreset(preset, *Manager, static_cast<NControl*>(this), RowPresets.Count());
    }

private:
    void ForgetManager() noexcept override { Manager = nullptr; }
};

// ---- Manager members -------------------------------------------------------------------------------

namespace NPresetWindowDetail {

template <class X>
void DeleteWindow(typename NPresetManagerT<X>::PresetWindow* window) {
    std::unique_ptr<typename NPresetManagerT<X>::PresetWindow> gone(window);
}

// The arrows' clicks; the separator before a button is its NCaptionButton::GapBefore flag.
// Also known as NPresetManagerT::OnPreviousPresetButton.
template <class X>
void ClickPrevious(NPresetManagerT<X>* manager, NOnItemParams<NCaptionButton*>* params) {
    manager->OnPreviousPreset(params->sender);
}

// Also known as NPresetManagerT::OnNextPresetButton.
template <class X>
void ClickNext(NPresetManagerT<X>* manager, NOnItemParams<NCaptionButton*>* params) {
    manager->OnNextPreset(params->sender);
}

inline NCaptionButton* AppendButton(NControl* parent, const char* id, NSharedContent face, const char* help) {
    auto button = std::make_unique<NCaptionButton>(NString(id), std::move(face));
    button->help = TranslateText(NString(help));
    NCaptionButton* added = button.get();
    parent->AddCaptionButton(button.release());  // owned by parent
    return added;
}

}  // namespace NPresetWindowDetail

template <class X>
NCaptionButton* NPresetManagerT<X>::CreatePresetButton(NControl* parent, bool showCaption, bool useMenu) {
    NSharedContent face = showCaption ? NContentData::CreateSharedWithTextAndIcon(TranslateText(NString("Presets")),
                                                                                  int32_t(NStdIcon::Process), 1)
                                      : NContentData::CreateSharedWithStdIcon(int32_t(NStdIcon::Process), 0);
    PresetButton = NPresetWindowDetail::AppendButton(
        parent, "presetbutton", std::move(face),
        "<name>Presets button</name> displays a window where you can load and manage available presets. Hold "
        "<control>Ctrl</control> to load a random preset instead.");
    NEventBase::ConnectMember(&PresetButton->OnCaptionButtonClick, this,
                              useMenu ? &NPresetManagerT::OnPresetMenuButton : &NPresetManagerT::OnPresetButton);
    return PresetButton;
}

template <class X>
NCaptionButton* NPresetManagerT<X>::CreatePresetButtons(NControl* parent, bool showCaption, bool useMenu) {
    CreatePresetButton(parent, showCaption, useMenu);
    NCaptionButton* previous = NPresetWindowDetail::AppendButton(
        parent, "presetprevious", NContentData::CreateSharedWithStdIcon(int32_t(NStdIcon::Left), 0),
        "<name><img icon=left> button</name> loads previous preset.");
    NEventBase::ConnectNamedMember(&previous->OnCaptionButtonClick, this, &NPresetWindowDetail::ClickPrevious<X>);
    NCaptionButton* next = NPresetWindowDetail::AppendButton(
        parent, "presetnext", NContentData::CreateSharedWithStdIcon(int32_t(NStdIcon::Right), 0),
        "<name><img icon=right> button</name> loads next preset.");
    NEventBase::ConnectNamedMember(&next->OnCaptionButtonClick, this, &NPresetWindowDetail::ClickNext<X>);
    next->flags |= NCaptionButton::GapBefore;
    return PresetButton;
}

template <class X>
void NPresetManagerT<X>::CreateRandomButton(NControl* parent) {
    PresetButton = NPresetWindowDetail::AppendButton(
        parent, "Random", NContentData::CreateSharedFromString(TranslateText(NString("Random")), 24),
        "<name>Random button</name> generates random settings using existing presets.");
    NEventBase::ConnectMember(&PresetButton->OnCaptionButtonClick, this, &NPresetManagerT::OnRandom);
    PresetButton->flags |= NCaptionButton::GapBefore;
}

template <class X>
void NPresetManagerT<X>::OnRandom(NOnItemParams<NCaptionButton*>*) {
    GenerateRandomSettings();
}

template <class X>
void NPresetManagerT<X>::OnPresetButton(NOnItemParams<NCaptionButton*>* params) {
    auto* owner = static_cast<NControl*>(params->sender);
    uint8_t state = 0;
    NControl::GetMouseAndModifierState(state);
    if ((state & NSystemEvent::Ctrl) != 0) {
        ApplyRandomPreset(owner);
        return;
    }
    OpenPresetWindow(owner);
}

template <class X>
void NPresetManagerT<X>::OnPresetMenuButton(NOnItemParams<NCaptionButton*>* params) {
    auto* owner = static_cast<NControl*>(params->sender);
    if (RunPresetMenu(owner, TranslateText(NString("Shows a preset editor providing additional features.")),
                      TranslateText(NString("Closes this menu."))))
        OpenPresetWindow(owner);
}

template <class X>
void NPresetManagerT<X>::OpenPresetWindow(NControl* owner) {
    auto window = std::make_unique<PresetWindow>(*this, owner);
    SetWindow(window.get(), &NPresetWindowDetail::DeleteWindow<X>);
    PresetWindow* shown = window.release();  // the manager's now
    shown->Show(owner);
}

template <class X>
bool NPresetManagerT<X>::RunPresetMenu(NControl* owner, const NString& editInfo, const NString& closeInfo) {
    NXMLItem document;
    try {
        NStdFileStream file(GetPresetFilePath(), NStdFileStream::OpenRead);
        document.Load(file);
    } catch (const NException&) {
        return true;
    }
    NMenu menu(nullptr, NString());
    NList<NXMLItem*> listed;
    // Values from 100000 on belong to the fixed entries; presets past that are not listed.
    constexpr int32_t fixedValues = 100000;
    for (int32_t i = 0; i < document.SubItemCount() && listed.Count() < fixedValues; ++i) {
        NXMLItem* preset = document.SubItem(i);
        if (!IsPreset(*preset)) continue;
        NSharedContent content = NSharedContent::Create();
        NPresetRowContent<X>::Make(*this, *preset, content, owner);
        menu.AddItem(std::make_unique<NMenuItem>(content, uint64_t(listed.Count())).release());  // owned by the menu
        listed.Add(preset);
    }
    menu.AddItem(NMenuItem::CreateWithIconAndInfo(NString("Add"), editInfo, int32_t(NStdIcon::Add), 100001));
    menu.AddItem(NMenuItem::CreateWithIconAndInfo(NString("Edit"), editInfo, int32_t(NStdIcon::Process), 100000));
    menu.AddItem(
        NMenuItem::CreateWithIconAndInfo(NString("Close"), closeInfo, int32_t(NStdIcon::Close), uint64_t(int64_t(-1))));
    menu.ShowModal(owner);
    const int64_t result = menu.resultValue;
    if (result >= 0 && result < listed.Count()) {
        ApplyPreset(*listed[int32_t(result)], owner);
    } else if (result == 100000) {
        return true;
    } else if (result == 100001) {
        AddPreset();
    }
    return false;
}
