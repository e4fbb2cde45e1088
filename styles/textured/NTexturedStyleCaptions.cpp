// NTexturedStyle: the caption bar the style lays over the caption band of captioned controls, with the
// standard buttons (close, maximize, minimize, collapse, help) and one button for each caption-button item
// of the control.

#include <atomic>

#include "core/text/format/NFormatter.h"
#include "core/threads/NEvent.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/control/NControl.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "styles/textured/NStyledControls.h"
#include "styles/textured/NTexturedStyle.h"

namespace {

using Instance = NTexturedStyle::ControlCaptionInstance;

// The key under which a button of the bar refers back to its caption-button item ("CCBI").
constexpr int32_t ItemKey = NTexturedStyle::CaptionButtonItemKey;

// Icons of the standard buttons.
constexpr int32_t CloseIcon = 16;
constexpr int32_t MaximizeIcon = 17;
constexpr int32_t MinimizeIcon = 19;
constexpr int32_t HelpIcon = 20;
constexpr int32_t CollapseIcon = 21;

// The space the gap before a button takes, at the right of the buttons placed before it.
constexpr int32_t CaptionButtonGap = 8;

using ClickHandler = void (*)(NControl*, NOnClickParams*);

// ---- Handlers; the target is the control that carries the caption bar ----------------------------------

void OnMaximize(NControl* control, NOnClickParams*) { control->ToggleMaximize(); }

void OnMinimize(NControl* control, NOnClickParams*) { control->Minimize(); }

void OnCollapse(NControl* control, NOnClickParams*) { control->ToggleCollapsed(); }

// The window's help button (OnHelpButton), kept here beside the generator it runs. A plain click shows the
// control's help (saying so when it has none): that is the window commands' rule for their help button,
// which owns this handler, and a "Help" button that did nothing on a plain click would be a dead button
// for every user. With Ctrl, Alt and Shift held a click asks where to write the control's documentation
// and a right click writes it at once, both through the generator the help layer installs.
// Also known as OnHelpCaptionButton.
void OnHelp(NControl* control, bool ask) {
    uint8_t held = 0;
    NControl::GetMouseAndModifierState(held);
    constexpr uint8_t all = NSystemEvent::Ctrl | NSystemEvent::Alt | NSystemEvent::Shift;
    if ((held & all) != all) {
        if (ask) control->ShowContextHelp(control, NHelpRequest::Explicit);
        return;
    }
    if (NTexturedStyle::documentationGenerator != nullptr) NTexturedStyle::documentationGenerator(control, ask);
}
void OnHelpClick(NControl* control, NOnClickParams*) { OnHelp(control, true); }
void OnHelpRightClick(NControl* control, NOnClickParams*) { OnHelp(control, false); }

// A custom button (the caption button's OnButtonClicked): the item it was made for takes the button's
// switched state, then the item's handlers run at once (not queued: the record carries no queue) with the
// control as sender.
void OnCustomClick(NControl* control, NOnClickParams* params) {
    auto* button = dynamic_cast<NControl*>(params->sender);
    NCaptionBarButtons* maker = NTexturedStyle::GetCaptionBarButtons();
    if (button == nullptr || maker == nullptr) return;
    auto* item = static_cast<NCaptionButton*>(button->systemData.Get(ItemKey));
    if (item == nullptr) return;
    const bool on = maker->IsSwitched(button);
    item->SetSwitched(on);
    NOnItemParams<NCaptionButton*> record;
    record.sender = control;
    record.item = item;
    item->OnCaptionButtonClick.CallNow(record);
}

// Places a button at the left of those placed so far: a right-side layout of the bar holding just the
// button, after an 8-pixel border when a gap is asked and some button came before.
void Place(Instance& instance, NControl* button, bool gap) {
    NControl& bar = *instance.panel;
    if (gap && instance.placedCount > 0) new NLayoutOccupyBorder(&bar, 0, 0, CaptionButtonGap, 0);
    auto* layout = new NLayoutRight(&bar);
    layout->AddControl(button);
    ++instance.placedCount;
}

// Shows, places and returns the button in slot (made on first use, else given the new content), or hides
// an existing one and returns null. Null too when no maker is installed.
// Also known as NTexturedStyle::UpdateCaptionButton.
NControl* PlaceButton(Instance& instance, NControl*& slot, bool shown, const NString& name,
                      const NSharedContent& content, NControl& control, ClickHandler click, ClickHandler rightClick,
                      bool gap, int32_t width, int32_t height) {
    if (!shown) {
        if (slot != nullptr) slot->SetVisible(false);
        return nullptr;
    }
    NCaptionBarButtons* maker = NTexturedStyle::GetCaptionBarButtons();
    if (maker == nullptr) return nullptr;
    if (slot == nullptr) {
        NControl* button = maker->Create(instance.panel, name, content, width, height);
        NEventBase::ConnectNamedMember(&maker->ClickEvent(button), &control, click);
        NEventBase::ConnectNamedMember(&button->rightClick, &control, rightClick);
        slot = button;
    } else {
        maker->SetContent(slot, content);
        slot->SetVisible(true);
    }
    Place(instance, slot, gap);
    return slot;
}

}  // namespace

void (*NTexturedStyle::documentationGenerator)(NControl* control, bool ask) = nullptr;

namespace {
std::atomic<NCaptionBarButtons*> captionBarButtons{nullptr};
}

void NTexturedStyle::SetCaptionBarButtons(NCaptionBarButtons* maker) noexcept {
    captionBarButtons.store(maker, std::memory_order_release);
}

NCaptionBarButtons* NTexturedStyle::GetCaptionBarButtons() noexcept {
    return captionBarButtons.load(std::memory_order_acquire);
}

NTexturedStyle::ControlCaptionInstance::ControlCaptionInstance(NControl* control, NStyle* style) {
    auto* bar = new NPanel(control, NString("CaptionPanel"), false);
    panel = bar;
    if (style != nullptr) style->GetDefaultSize(bar, bar->width, bar->height);
    bar->SetFlag(NControlFlag::StateSavingEnabled, false);
    bar->SetFlag(NControlFlag::Overlay);
    bar->SetFlag(NControlFlag::NotOwned);
    bar->SetFlag(NControlFlag::PassThrough);
    NEventBase::ConnectNamedMember(&bar->leftDoubleClick, static_cast<NEventTarget*>(bar),
                                   &NWindow::OnCaptionDoubleClick);
}

NTexturedStyle::SpecialCaptionButtonTag::~SpecialCaptionButtonTag() { delete button; }

void NTexturedStyle::PrepareControl(NControl* control) {
    NBaseStyle::PrepareControl(control);
    const CaptionElement* element = GetWindowElement(control->controlType, control->captionType);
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
    const CaptionElement* element = GetWindowElement(control.controlType, control.captionType);
    // Without a caption, or without an element to size the bar by, the bar is hidden.
    if (control.captionType == NCaptionType::None || element == nullptr) {
        bar.SetVisible(false);
        return;
    }
    auto hold = control.LockExclusive();
    bar.x = element->contentLeftBorder;
    bar.y = element->contentTopBorder;
    bar.width = control.ShownWidth() - element->contentRightBorder - element->contentLeftBorder;
    bar.height = element->captionImageHeight - element->contentBottomBorder - element->contentTopBorder;
    bar.DeleteLayouts();
    instance.placedCount = 0;

    const bool topLevel = control.parent == nullptr;
    const uint8_t flags = control.captionFlags;
    const bool collapsed = control.GetFlag(NControlFlag::Collapsed);
    NControl** slots = instance.buttons;
    PlaceButton(instance, slots[CloseSlot], (flags & 1) != 0 && topLevel, NString("Close"),
                NContentData::CreateSharedWithStdIcon(CloseIcon, 0), control, &NWindow::OnCloseButton,
                &NWindow::OnCloseButton, false, 0, 0);
    const bool maximizable = (flags & 2) != 0 && topLevel && !collapsed && control.windowShape == nullptr &&
                             control.GetFlag(NControlFlag::ResizableHorizontally) &&
                             control.GetFlag(NControlFlag::ResizableVertically);
    PlaceButton(instance, slots[MaximizeSlot], maximizable, NString("Maximize"),
                NContentData::CreateSharedWithStdIcon(MaximizeIcon, 0), control, &OnMaximize, &OnMaximize, false, 0, 0);
    NCaptionBarButtons* maker = GetCaptionBarButtons();
    if (slots[MaximizeSlot] != nullptr && maker != nullptr) {
        maker->SetToggle(slots[MaximizeSlot], true, true, NSharedContent());
        maker->SetSwitched(slots[MaximizeSlot], topLevel && control.IsWindowMaximized());
    }
    PlaceButton(instance, slots[MinimizeSlot], (flags & 4) != 0 && topLevel && NWindow::IsOwnerChainUnblocked(&control),
                NString("Minimize"), NContentData::CreateSharedWithStdIcon(MinimizeIcon, 0), control, &OnMinimize,
                &OnMinimize, false, 0, 0);
    PlaceButton(instance, slots[CollapseSlot], control.GetFlag(NControlFlag::Collapsable), NString("Collapse"),
                NContentData::CreateSharedWithStdIcon(CollapseIcon, 0), control, &OnCollapse, &OnCollapse, false, 0, 0);
    PlaceButton(instance, slots[HelpSlot], (flags & 8) != 0 && !control.GetFlag(NControlFlag::UseParentHelp),
                NString("Help"), NContentData::CreateSharedWithStdIcon(HelpIcon, 0), control, &OnHelpClick,
                &OnHelpRightClick, false, 0, 0);

    // The items from the last to the first, so that the first item ends up leftmost.
    for (int32_t i = control.captionButtons.Count() - 1; i >= 0; --i) {
        NCaptionButton& item = *control.captionButtons[i];
        auto* tag = static_cast<SpecialCaptionButtonTag*>(item.systemData.Get(SpecialCaptionButtonKey));
        if (tag == nullptr) {
            // The item's table refuses the record only when others filled it: that item gets no button.
            tag = new SpecialCaptionButtonTag();
            if (!item.systemData.Attach(SpecialCaptionButtonKey, tag, true)) continue;
        }
        const bool gap = (item.flags & NCaptionButton::GapBefore) != 0;
        NControl* button =
            PlaceButton(instance, tag->button, true, NFormatter(NString("Button{0}")).AddInteger(i).GetResult(),
                        item.face, control, &OnCustomClick, &OnCustomClick, gap, item.fixedWidth, item.fixedHeight);
        if (button == nullptr) continue;
        // A button whose table is full cannot find its item: its clicks then do nothing.
        button->systemData.Attach(ItemKey, &item, false);
        button->help = item.GetHelpText();
        button->SetVisible((item.flags & NCaptionButton::Shown) != 0);
        button->SetEnabled((item.flags & NCaptionButton::Enabled) != 0);
        maker->SetToggle(button, item.IsToggle(), (item.flags & NCaptionButton::Deselect) != 0,
                         (item.flags & NCaptionButton::HasSwitchedFace) != 0 ? item.switchedFace : NSharedContent());
        // Bound to the bool the item uses (an outside one, or the item's own value), so that the state the
        // window's state file gives the item is the one the button shows, and a click writes it there.
        maker->BindSwitched(button, item.switched.pointer);
    }
    bar.SetVisible(true);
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

NObject* NTexturedStyle::GetContentPicture(NControl*, NCaptionButton* item, int32_t) {
    if (item == nullptr) return nullptr;
    auto* tag = static_cast<SpecialCaptionButtonTag*>(item->systemData.Get(SpecialCaptionButtonKey));
    return tag != nullptr ? tag->button : nullptr;
}

NControl* NTexturedStyle::GetItemControl(NControl*, NCaptionButton* item, const NBitmap&) {
    if (item == nullptr) return nullptr;
    auto* tag = static_cast<SpecialCaptionButtonTag*>(item->systemData.Get(SpecialCaptionButtonKey));
    NControl* button = tag != nullptr ? tag->button : nullptr;
    // Shown only while the bar shows.
    const bool shown = button != nullptr && button->GetFlag(NControlFlag::Visible) && button->parent != nullptr &&
                       button->parent->GetFlag(NControlFlag::Visible);
    return shown ? button : nullptr;
}
