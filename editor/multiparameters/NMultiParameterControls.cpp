#include "editor/multiparameters/NMultiParameterControls.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/content/NColorBox.h"
#include "controls/content/NStatic.h"
#include "controls/values/NKnob.h"
#include "controls/values/NTracker.h"
#include "core/NException.h"
#include "core/threads/NLock.h"
#include "editor/frame/NAdapterEditorFrame.h"
#include "editor/multiparameters/NMultiParameterEditor.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/content/NContentData.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "values/units/NValueUnits.h"

namespace {

// The key under which a control keeps the index of its multiparameter.
// Standard icons.
constexpr int32_t NMultiParameterControlsEnableIcon = 31;
constexpr int32_t NMultiParameterControlsPencilIcon = 32;
// Content flags of a single-line caption.
constexpr uint8_t NMultiParameterControlsTextFlags = 24;

// The context of a control value's text: the multiparameter it shows.
struct NMultiParameterControlsContext : NObject {
    explicit NMultiParameterControlsContext(NMultiParameter& m) : multiparameter(m) {}
    NMultiParameter& multiparameter;
};

// The multiparameter's own text of the control's value; a typed text goes to the multiparameter, which
// applies it, and the control takes the value it ends with.
// Also known as NAudioEffectPluginToAudioPluginAdapter::NMultiParameter::ValueText.
void NMultiParameterControlsValueText(NString& out, NValue& value, const NString& in) {
    auto* context = static_cast<NMultiParameterControlsContext*>(value.tag.Object());
    auto& percents = static_cast<NValuePercents&>(value);
    if (context == nullptr) {
        out = in.IsEmpty() ? percents.FormatValue() : NString();
        return;
    }
    NMultiParameter& m = context->multiparameter;
    if (in.IsEmpty()) {
        out = m.KnobValueText(in);
        return;
    }
    out = NString();
    m.KnobValueText(in);
    percents.Set(m.value.v.f.value);
}

// A percent value 0..1 of its own, holding the multiparameter's value, with its text conversion.
NOwnerPointer<NValue> NMultiParameterControlsValue(NMultiParameter& m, double step, double largeStep,
                                                   double defaultValue) {
    const double v = m.value.v.f.value;
    auto value =
        NMakeOwned<NValuePercents>(NValueLink<double>(std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0), 0.0, 1.0);
    value->id = u"value";
    value->format = u"{0}";
    value->increment = step;
    value->maximalIncrement = largeStep;
    value->defaultValue = std::isfinite(defaultValue) ? std::clamp(defaultValue, 0.0, 1.0) : 0.5;
    value->SetTextHook(&NMultiParameterControlsValueText, new NMultiParameterControlsContext(m), true);
    return value;
}

NString NMultiParameterControlsCaption(const NMultiParameter& m, int32_t index) {
    if (m.recording) return NString("REC");
    if (!m.name.IsEmpty()) return m.name;
    return NString("Multiparameter ") + NString::FormatInteger(index + 1, 10);
}

// Shows the model's value in a control of its own value (not announced).
void NMultiParameterControlsShowValue(NControl* control, const NMultiParameter& m, bool withDefault) {
    auto* valueControl = dynamic_cast<NControlValue*>(control);
    if (valueControl == nullptr) return;
    auto* value = dynamic_cast<NValuePercents*>(valueControl->GetValue());
    if (value == nullptr) return;
    {
        auto hold = valueControl->LockExclusive();
        const double v = m.value.v.f.value;
        value->Set(std::isfinite(v) ? v : 0.0);
        if (withDefault) {
            const double d = m.value.v.f.defaultValue;
            value->defaultValue = std::isfinite(d) ? std::clamp(d, 0.0, 1.0) : 0.5;
        }
    }
    valueControl->Actualise();
}

}  // namespace

NMultiParameterControls::NMultiParameterControls(Adapter& owner) : adapter(owner) {}

NMultiParameterControls::~NMultiParameterControls() = default;

void NMultiParameterControls::SetIndexOf(NControl* control, int32_t index) { NEditorControlIndex::Set(control, index); }

int32_t NMultiParameterControls::IndexOf(const NObject* sender) {
    const int32_t index = NEditorControlIndex::Of(dynamic_cast<const NControl*>(sender));
    return index >= 0 && index < Count ? index : -1;
}

bool NMultiParameterControls::IsNamed(const NMultiParameter& m) { return !m.name.IsEmpty() && m.name[0] != u'*'; }

// ---- Buttons ---------------------------------------------------------------------------------------------

void NMultiParameterControls::CreateMultiParameterButtons(NControl* parent) {
    NSharedContent dim = NContentData::CreateSharedWithStdIcon(NMultiParameterControlsEnableIcon, 0);
    dim.Edit().pictureOpacity = 127;
    NSharedContent lit = NContentData::CreateSharedWithStdIcon(NMultiParameterControlsEnableIcon, 0);
    NLayoutTop* column = nullptr;
    for (int32_t m = 0; m < Count; ++m) {
        if (m % 8 == 0) column = new NLayoutTop(parent);  // owned by parent
        auto* button = new NButton(parent, NString("multiparam") + NString::FormatInteger(m, 10),
                                   NContentData::CreateSharedFromString(NString(), NMultiParameterControlsTextFlags));
        buttons[m] = button;
        button->SetHelp(TranslateText(NString(
            "<name>Multiparameter button</name> displays settings of the multiparameter. Click on it using your right "
            "mouse button or use the <reference><img icon=pencil> button</reference> to display additional menu with "
            "learning capabilities - <reference>Learn</reference> activates the learning mode, <reference>Clear & "
            "learn</reference> also deletes all associated parameters and then activates the learning mode. After "
            "that every parameter you touch will be associated to the modulator including the range you moved. "
            "Learning mode is then stopped by clicking the modulator button.")));
        button->SetFlag(NControlFlag::IncludedInHelp, m == 0);
        SetIndexOf(button, m);
        NEventBase::ConnectMember(&button->clickEvent, this, &NMultiParameterControls::OnMultiParameterButton);
        NEventBase::ConnectMember(&button->rightClick, this, &NMultiParameterControls::OnMultiParameterLearnButton);
        column->AddControl(button);

        auto* menu =
            new NButton(button, u"Menu", NContentData::CreateSharedWithStdIcon(NMultiParameterControlsPencilIcon, 0));
        (new NLayoutRight(button))->AddControl(menu);
        menu->SetHelp(TranslateText(NString(
            "<name><img icon=Pencil> button</name> shows <reference>smart learn</reference> menu. You can also use "
            "right mouse button. In smart learn mode the multiparameter does not work and rather records your "
            "actions. You can use every automatable parameter and use it normally. When you change a parameter, the "
            "plugin associates it with the multiparameter and also records the interval of values you set.<p>"
            "<example>For example, to record a frequency slider and make a multiparameter control it from 1Hz to "
            "10Hz, just enable the smart learn mode, click the slider the move it from 1Hz to 10Hz. Then disable the "
            "learning mode by clicking on the button.</example><p>The multiparameter menu also contains items for "
            "reordering - this can be useful for creating active-presets. Note that this feature can cause problems "
            "when the multiparameter controls other multiparameters, these associations won't be preserved.")));
        menu->SetFlag(NControlFlag::IncludedInHelp, m == 0);
        menu->SetButtonLook(false);
        SetIndexOf(menu, m);
        NEventBase::ConnectMember(&menu->clickEvent, this, &NMultiParameterControls::OnMultiParameterLearnButton);
        NEventBase::ConnectMember(&menu->rightClick, this, &NMultiParameterControls::OnMultiParameterLearnButton);

        auto* editors = new NContainer(button, u"Editors");
        (new NLayoutBottom(button))->AddControl(editors);

        NMultiParameter& model = adapter.multiParameters[m];
        auto* slider =
            new NTracker(editors, u"value", NMultiParameterControlsValue(model, 0.001, 0.01, model.value.v.f.value));
        slider->layoutRatioY = 100;
        SetIndexOf(slider, m);
        NEventBase::ConnectMember(&slider->changed, this, &NMultiParameterControls::OnMultiParameterValue);
        valueControls[m] = slider;

        auto* switchButton = new NButton(editors, u"switch", dim);
        switchButton->SetSwitchedContent(lit);
        switchButton->SetButtonFlags(NButton::Switchable, true);
        SetIndexOf(switchButton, m);
        NEventBase::ConnectMember(&switchButton->clickEvent, this, &NMultiParameterControls::OnMultiParameterSwitch);
        switchButtons[m] = switchButton;

        auto* both = new NLayoutSwitch(editors);  // owned by editors
        both->AddControl(slider);
        both->AddControl(switchButton);
    }
    buttonsExist = true;
    UpdateMultiParameterTitles();
}

void NMultiParameterControls::ShowSwitchState(NButton* button, const NMultiParameter& m) {
    if (button == nullptr) return;
    button->SetSwitched(m.SwitchState());
    button->Invalidate();
}

void NMultiParameterControls::UpdateMultiParameterTitles() {
    for (int32_t i = 0; i < Count; ++i) {
        const NMultiParameter& m = adapter.multiParameters[i];
        if (buttonsExist && buttons[i] != nullptr) {
            NSharedContent caption = NContentData::CreateSharedFromString(NMultiParameterControlsCaption(m, i),
                                                                          NMultiParameterControlsTextFlags);
            if (m.recording) caption.Edit().font = 1;
            buttons[i]->SetSharedContent(caption);
            const bool normal = m.mode == MultiNormal;
            if (valueControls[i] != nullptr) valueControls[i]->SetVisible(normal);
            if (switchButtons[i] != nullptr) switchButtons[i]->SetVisible(!normal);
            if (normal)
                NMultiParameterControlsShowValue(valueControls[i], m, true);
            else
                ShowSwitchState(switchButtons[i], m);
        }
        if (m.mode == MultiNormal)
            NMultiParameterControlsShowValue(panelControls[i], m, true);
        else
            ShowSwitchState(static_cast<NButton*>(panelControls[Count + i]), m);
    }
}

void NMultiParameterControls::SyncMultiParameterControls(int32_t index) {
    if (index < 0 || index >= Count) return;
    const NMultiParameter& m = adapter.multiParameters[index];
    // In Normal mode a knob also takes the multiparameter's default (its double-click goes there).
    const bool withDefault = m.mode == MultiNormal;
    if (buttonsExist) {
        NMultiParameterControlsShowValue(valueControls[index], m, withDefault);
        if (m.mode != MultiNormal) ShowSwitchState(switchButtons[index], m);
    }
    NMultiParameterControlsShowValue(panelControls[index], m, withDefault);
    if (m.mode != MultiNormal) ShowSwitchState(static_cast<NButton*>(panelControls[Count + index]), m);
    if (openEditors[index] != nullptr) openEditors[index]->Actualise();
}

void NMultiParameterControls::ActualiseMultiParameterEditors() {
    for (Editor* editor : openEditors)
        if (editor != nullptr) editor->Actualise();
}

// ---- Handlers --------------------------------------------------------------------------------------------

void NMultiParameterControls::OnMultiParameterValue(NOnNotifyParams* params) {
    const int32_t index = IndexOf(params != nullptr ? params->sender : nullptr);
    if (index < 0) return;
    auto* control = dynamic_cast<NControlValue*>(params->sender);
    auto* value = control != nullptr ? dynamic_cast<NValuePercents*>(control->GetValue()) : nullptr;
    if (value == nullptr) return;
    NMultiParameter& m = adapter.multiParameters[index];
    {
        // The value is written where the block reads it: under the processing lock, as the apply.
        NSynchronizerHolder processing(adapter.ProcessingLock());
        m.value.v.f.value = std::clamp(value->Get(), 0.0, 1.0);
        m.OnKnobChanged();
    }
    SyncMultiParameterControls(index);
}

void NMultiParameterControls::OnMultiParameterSwitch(NOnClickParams* params) {
    const int32_t index = IndexOf(params != nullptr ? params->sender : nullptr);
    if (index < 0) return;
    NMultiParameter& m = adapter.multiParameters[index];
    {
        NSynchronizerHolder processing(adapter.ProcessingLock());
        m.UpdateSweepDirection();
    }
    adapter.SendAutomation(m.hostParameter);
    UpdateMultiParameterTitles();
}

void NMultiParameterControls::OnMultiParameterButton(NOnClickParams* params) {
    const int32_t index = IndexOf(params != nullptr ? params->sender : nullptr);
    if (index >= 0) OpenMultiParameterEditor(index);
}

void NMultiParameterControls::OpenMultiParameterEditor(int32_t index) {
    if (index < 0 || index >= Count) return;
    NMultiParameter& m = adapter.multiParameters[index];
    if (m.recording) {
        // Takes the multiparameters' lock itself, and draws no title under it.
        m.StopRecording();
        UpdateMultiParameterTitles();
        return;
    }
    // The older window goes first: it may still be the open editor of this multiparameter.
    if (ownedEditors[index].Get() == openEditors[index]) openEditors[index] = nullptr;
    ownedEditors[index].Reset();
    auto* editor = new Editor(index, m, adapter, this);
    ownedEditors[index].Set(editor, true);
    openEditors[index] = editor;
    SetIndexOf(editor, index);
    NCatchAll("MultiParameterEditor", [&] {
        NEventBase::ConnectMember(&editor->closed, this, &NMultiParameterControls::OnMultiParameterEditorClosed);
        editor->ShowWindow();
    });
}

void NMultiParameterControls::OnMultiParameterLearnButton(NOnClickParams* params) {
    const int32_t index = IndexOf(params != nullptr ? params->sender : nullptr);
    if (index >= 0 && showLearnMenu) showLearnMenu(index, dynamic_cast<NControl*>(params->sender));
}

void NMultiParameterControls::OnMultiParameterEditorClosed(NOnNotifyParams* params) {
    const int32_t index = IndexOf(params != nullptr ? params->sender : nullptr);
    if (index >= 0 && openEditors[index] == params->sender) openEditors[index] = nullptr;
}

void NMultiParameterControls::ForgetControls() noexcept {
    for (int32_t i = 0; i < Count; ++i) {
        buttons[i] = nullptr;
        valueControls[i] = nullptr;
        switchButtons[i] = nullptr;
    }
    for (NControl*& c : panelControls) c = nullptr;
    buttonsExist = false;
    panelWindow = panelPage = panelEditors = nullptr;
    panelImageBox = nullptr;
    panelImage = nullptr;
}

// ---- Panel -----------------------------------------------------------------------------------------------

void NMultiParameterControls::BuildPanelEntry(NMultiParameter& m, NControl* row) {
    NLayout* rowLayout = row->layouts.IsEmpty() ? nullptr : row->layouts[0];
    auto* outer = new NContainer(row, m.name);
    if (rowLayout != nullptr) rowLayout->AddControl(outer);
    if (m.mode == MultiSwitch || m.mode == MultiTrigger) {
        auto* button =
            new NButton(outer, m.name, NContentData::CreateSharedFromString(m.name, NMultiParameterControlsTextFlags));
        button->SetSwitchedContent(NContentData::CreateSharedFromString(m.name, NMultiParameterControlsTextFlags));
        button->layoutRatioX = 0;
        button->layoutRatioY = 0;
        button->minimalClientWidth = 120;
        button->minimalClientHeight = 80;
        button->placement = 0;
        button->SetButtonFlags(NButton::Switchable, true);
        button->SetSwitched(m.mode == MultiSwitch && m.SwitchState());
        SetIndexOf(button, m.index);
        NEventBase::ConnectMember(&button->clickEvent, this, &NMultiParameterControls::OnMultiParameterSwitch);
        button->SetHelp(m.info);
        outer->SetClientControl(button);
        panelControls[Count + m.index] = button;
        return;
    }
    auto* inner = new NContainer(outer, m.name);
    inner->layoutRatioX = 0;
    inner->layoutRatioY = 0;
    inner->placement = 0;
    outer->SetClientControl(inner);
    auto* column = new NLayoutVertical(inner);
    NSharedContent labelText = NContentData::CreateSharedFromString(m.name, NMultiParameterControlsTextFlags);
    labelText.Edit().alignment = 8;
    auto* label = new NStatic(inner, u"Label", labelText);
    label->layoutRatioY = 0;
    column->AddControl(label);
    auto* knob = new NRotator(inner, m.name, NMultiParameterControlsValue(m, 0.001, 0.01, m.value.v.f.defaultValue));
    knob->placement = 4;
    SetIndexOf(knob, m.index);
    NEventBase::ConnectMember(&knob->changed, this, &NMultiParameterControls::OnMultiParameterValue);
    knob->SetHelp(m.info);
    column->AddControl(knob);
    panelControls[m.index] = knob;
}

void NMultiParameterControls::UpdateMultiParameterPanel() {
    for (NControl*& c : panelControls) c = nullptr;
    if (panelEditors == nullptr) return;
    if (panelImageBox != nullptr) {
        const bool shown = activePresetsPicture != nullptr && activePresetsPicture->Width() != 0 &&
                           activePresetsPicture->Height() != 0;
        panelImageBox->SetVisible(shown);
        if (shown) {
            panelImageBox->colorAlpha = 0;
            panelImageBox->ownColor = NColor::FromRGBA(0, 0, 0, 255);
            if (panelImage != nullptr)
                panelImage->SetSharedContent(NContentData::CreateSharedWithBitmap(activePresetsPicture, 0));
        }
    }
    std::vector<NMultiParameter*> named;
    for (NMultiParameter& m : adapter.multiParameters)
        if (IsNamed(m)) named.push_back(&m);
    std::stable_sort(named.begin(), named.end(), [](const NMultiParameter* a, const NMultiParameter* b) {
        return a->group.CompareNoCase(b->group) < 0;
    });

    NControl* editors = panelEditors;
    {
        auto hold = editors->LockExclusive();
        editors->DeleteChildren(0);
        editors->DeleteLayouts();
    }
    if (named.empty()) {
        auto* text = new NStatic(editors, u"NoEditor");
        NSharedContent content = NSharedContent::Create();
        content.Edit().SetSTMLFromText(NString(
            "<l1>No editor available</l1><p>There are no named multiparameters, therefore there are no controls "
            "here.<p>Switch to the edit mode to define some."));
        content.Edit().alignment = 0;
        text->SetSharedContent(content);
        text->layoutRatioX = 0;
        editors->SetClientControl(text);
        editors->placement = 0;
    } else {
        auto* rows = new NLayoutVertical(editors);
        NControl* rowParent = editors;
        NLayout* rowLayout = rows;
        const int32_t columns = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(named.size()))));
        auto newRow = [&] {
            auto* row = new NContainer(rowParent, NString());
            rowLayout->AddControl(row);
            new NLayoutHorizontal(row);  // owned by the row
            return row;
        };
        // Rows are made on demand, so that a group box before the first entry leaves no empty row behind.
        NControl* row = nullptr;
        int32_t inRow = columns;
        NString group;
        bool first = true;
        for (NMultiParameter* m : named) {
            if (m->group.CompareNoCase(group) != 0) {
                if (!first) {
                    auto* spacer = new NSpacer(editors, u"spacer", 8, 8);
                    spacer->layoutRatioX = 0;
                    spacer->layoutRatioY = 0;
                    rows->AddControl(spacer);
                }
                auto* box = new NPanel(editors, m->group, true);
                box->SetCaption(m->group, NCaptionType::Small);
                rows->AddControl(box);
                rowParent = box;
                rowLayout = new NLayoutVertical(box);
                group = m->group;
                inRow = columns;
            }
            first = false;
            if (++inRow > columns) {
                row = newRow();
                inRow = 1;
            }
            BuildPanelEntry(*m, row);
        }
    }
    if (panelPage != nullptr) panelPage->UpdateMinimalSize();
    if (panelWindow != nullptr) panelWindow->Refresh();
}
