#include "controls/buttons/NCaptionBarButtonMaker.h"

#include <algorithm>

#include "controls/buttons/NButton.h"
#include "gui/style/NStyle.h"
#include "styles/textured/NTexturedStyle.h"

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
    // No tab stop: Tab walks the window's own controls, and a click here leaves their focus alone.
    button->SetFlag(NControlFlag::TabStop, false);
    button->minimalClientWidth = width;
    button->minimalClientHeight = height;
    button->layoutRatioX = 0;
    // The style prepares the bar when the window is laid out after it was shown, past the one pass that
    // gives every control of a new window its style's size: the button takes that size here, or the bar's
    // layouts place it with none. A face wider than that (a word rather than an icon) widens it, and an
    // asked size replaces both on its axis. Sized here, it keeps its size when that pass runs again.
    button->ApplyStyleDefaultSize();
    if (NStyle* style = button->GetStyle()) {
        int32_t contentWidth = 0, contentHeight = 0, framedWidth = 0, framedHeight = 0;
        button->GetContentSize(contentWidth, contentHeight);
        style->AddFrame(button, contentWidth, contentHeight, framedWidth, framedHeight, false);
        button->width = std::max(button->width, framedWidth);
    }
    if (width > 0) button->width = width;
    if (height > 0) button->height = height;
    button->SetFlag(NControlFlag::UseStyleDefaultSize, false);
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
