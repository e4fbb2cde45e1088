#include "controls/buttons/NCaptionBarButtonMaker.h"

#include "controls/buttons/NButton.h"
#include "styles/NTexturedStyle.h"

namespace {

// Every button the style hands back was made by Create.
NButton& AsButton(NControl* button) { return *static_cast<NButton*>(button); }

}  // namespace

void NCaptionBarButtonMaker::Install() {
    static NCaptionBarButtonMaker maker;
    NTexturedStyle::SetCaptionBarButtons(&maker);
}

NControl* NCaptionBarButtonMaker::Create(NControl* bar, const NString& name, NSharedContent content, int32_t width,
                                         int32_t height) {
    auto* button = new NButton(bar, name, content);
    button->controlType = NControlType::CaptionButton;
    button->minimalClientWidth = width;
    button->minimalClientHeight = height;
    button->layoutRatioX = 0;
    return button;
}

NEvent<NOnClickParams>& NCaptionBarButtonMaker::ClickEvent(NControl* button) { return AsButton(button).clickEvent; }

void NCaptionBarButtonMaker::SetContent(NControl* button, NSharedContent content) {
    AsButton(button).SetSharedContent(content);
}

void NCaptionBarButtonMaker::SetToggle(NControl* button, bool toggle, bool deselect, NSharedContent switchedFace) {
    NButton& b = AsButton(button);
    b.SetButtonFlags(NButton::Switchable, toggle);
    b.SetButtonFlags(NButton::Unswitchable, deselect);
    if (switchedFace) {
        b.SetSwitchedContent(switchedFace);
    } else {
        auto hold = b.LockExclusive();
        b.SetButtonFlags(NButton::ShowSwitchedContent, false);
        b.switchedContent.Reset();
    }
}

void NCaptionBarButtonMaker::BindSwitched(NControl* button, bool* variable) {
    AsButton(button).SetSwitchedLink(NValueLink<bool>(variable));
}

void NCaptionBarButtonMaker::SetSwitched(NControl* button, bool on) { AsButton(button).SetSwitched(on); }

bool NCaptionBarButtonMaker::IsSwitched(NControl* button) { return AsButton(button).IsSwitched(); }
