#include "editor/midi/NLearnMenu.h"

#include "controls/menus/NMenuItem.h"
#include "gui/style/NStyleTypes.h"
#include "core/NException.h"
#include "editor/frame/NAdapterEditorFrame.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "plugin/modulation/controllers/NMultiParameter.h"

namespace {

constexpr int32_t NLearnMenuPencilIcon = 32;

}  // namespace

// The index is the editor's one control tag, which the button rows set too.
void SetLearnIndex(NControl* control, int32_t index) { NEditorControlIndex::Set(control, index); }

int32_t LearnIndexOf(const NControl* control) { return NEditorControlIndex::Of(control); }

bool NLearnMenu::Show(NLFO& modulator, NControl* owner) {
    if (modulator.recording) {
        modulator.StopRecording();
        return false;
    }
    Open(modulator, owner, nullptr);
    return true;
}

bool NLearnMenu::Show(NMultiParameter& multiparameter, NControl* owner) {
    if (multiparameter.recording) {
        multiparameter.StopRecording();
        return false;
    }
    Open(multiparameter, owner, &multiparameter);
    return true;
}

void NLearnMenu::Open(NParameterToEditListBase& container, NControl* owner, const NMultiParameter* reorderFrom) {
    menu_.reset();
    container_ = &container;
    menu_ = std::make_unique<NMenu>(owner, NString());
    menu_->AddItem(NMenuItem::CreateWithIconAndInfo(TranslateText(NString("Learn")),
                                                    TranslateText(NString("Records any parameters including ranges.")),
                                                    NLearnMenuPencilIcon, LearnValue));
    menu_->AddItem(NMenuItem::CreateWithIconAndInfo(
        TranslateText(NString("Clear & Learn")),
        TranslateText(NString("Clears current parameters and then records parameters.")), NLearnMenuPencilIcon,
        ClearAndLearnValue));
    if (reorderFrom != nullptr) {
        // Also known as NMultiParameter::AddMenuItems.
        NMenu::AddSeparator(menu_.get());
        for (int32_t k = 0; k < NMultiParameter::Count; ++k) {
            std::unique_ptr<NMenuItem> item = NMenuItem::CreateWithIcon(
                TranslateText(NString("Reorder -> Multiparameter ")) + NString::FormatInteger(k + 1, 10),
                static_cast<int32_t>(NStdIcon::Process),
                static_cast<uint64_t>(NMultiParameter::ReorderFirstCommand + k));
            // Moving a multiparameter onto its own position changes nothing.
            item->SetEnabled(k != reorderFrom->index);
            menu_->AddItem(std::move(item));
        }
    }
    NEventBase::ConnectMember(&menu_->closed, this, &NLearnMenu::OnLearnMenuChoice);
    menu_->Show(owner);
}

void NLearnMenu::OnLearnMenuChoice(NOnNotifyParams*) {
    if (menu_ == nullptr || container_ == nullptr) return;
    const int64_t chosen = menu_->resultValue;
    container_->ExecuteLearnCommand(static_cast<int32_t>(chosen));
}

void NLearnMenus::ShowModulatorMenu(int32_t index, NControl* clicked) {
    if (index < 0 || index >= NAudioEffectPluginToAudioPluginAdapter::ModulatorCount) return;
    modulatorMenus[index].Show(adapter->modulators[index], clicked);
    adapter->UpdateModulatorTitles();
}

void NLearnMenus::ShowMultiParameterMenu(int32_t index, NControl* clicked) {
    if (index < 0 || index >= NAudioEffectPluginToAudioPluginAdapter::MultiParameterCount) return;
    multiParameterMenus[index].Show(adapter->multiParameters[index], clicked);
    adapter->UpdateMultiParameterTitles();
}
