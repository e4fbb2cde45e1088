// NTexturedStyle: the caption bar the style lays over the caption band of captioned controls.

#include "core/threads/NEvent.h"
#include "gui/NCaptionButton.h"
#include "gui/NControl.h"
#include "styles/NTexturedStyle.h"

NTexturedStyle::ControlCaptionInstance::ControlCaptionInstance(NControl* control, NStyle* style) {
    auto* bar = new NPanel(control, NString("CaptionPanel"), false);
    panel = bar;
    if (style != nullptr) style->GetDefaultSize(bar, bar->width, bar->height);
    bar->SetFlag(NControlFlag::StateSavingEnabled, false);
    bar->SetFlag(NControlFlag::Overlay);
    bar->SetFlag(NControlFlag::NotOwned);
    bar->SetFlag(NControlFlag::PassesMousePresses);
    NEventBase::ConnectNamedMember(&bar->leftDoubleClick, static_cast<NEventTarget*>(bar),
                                   &NWindow::OnCaptionDoubleClick);
}

NTexturedStyle::SpecialCaptionButtonTag::~SpecialCaptionButtonTag() { delete button; }

void NTexturedStyle::PrepareControl(NControl* control) {
    NBaseStyle::PrepareControl(control);
    const CaptionElement* element = tables_->CaptionElementOf(control->controlType, control->captionType);
    auto* instance = static_cast<ControlCaptionInstance*>(control->systemData.Get(CaptionInstanceKey));
    if (element != nullptr && instance == nullptr) {
        // A full table cannot hold the record: the control then goes without a bar rather than with a
        // panel nobody releases.
        if (control->systemData.UsedCount() >= control->systemData.Size) return;
        instance = new ControlCaptionInstance(control, this);
        control->systemData.Attach(CaptionInstanceKey, instance, true);
    }
    if (instance != nullptr) UpdateCaptionButtons(*instance, *control);
}

void NTexturedStyle::UpdateCaptionButtons(ControlCaptionInstance& instance, NControl& control) {
    NControl& bar = *instance.panel;
    const CaptionElement* element = tables_->CaptionElementOf(control.controlType, control.captionType);
    // Without a caption, or without an element to size the bar by, the bar is hidden.
    if (control.captionType == NCaptionType::None || element == nullptr) {
        bar.SetFlag(NControlFlag::Visible, false);
        return;
    }
    bar.x = element->contentLeftBorder;
    bar.y = element->contentTopBorder;
    bar.width = control.ShownWidth() - element->contentRightBorder - element->contentLeftBorder;
    bar.height = element->captionImageHeight - element->contentBottomBorder - element->contentTopBorder;
    bar.DeleteLayouts();
    instance.placedCount = 0;
    bar.SetFlag(NControlFlag::Visible, true);
}

void NTexturedStyle::ReleaseControl(NControl* control) {
    auto* instance = static_cast<ControlCaptionInstance*>(control->systemData.Get(CaptionInstanceKey));
    if (instance == nullptr) return;
    for (int32_t i = control->captionButtons.Count() - 1; i >= 0; --i)
        control->captionButtons[i]->systemData.Release(SpecialCaptionButtonKey);
    delete instance->panel;
    instance->panel = nullptr;
    control->systemData.Release(CaptionInstanceKey);
}
