#include "dialogs/NWindowMenu.h"

#include "gui/style/NStyleTypes.h"

NWindowMenu::NWindowMenu(const NString& windowId) : NWindow(nullptr, windowId) {
    NWindow::InitializeWindow(this, nullptr, NString(), true, 0, 0, 1, 1, 0);
    SetFlag(NControlFlag::MoveToScreenCentre, false);
    SetFlag(NControlFlag::SaveStateAutomatically, false);
    SetFlag(NControlFlag::PopupWindow);
    SetFlag(NControlFlag::ClosesOnFocusLoss);
    SetCaptionFlags(1);
    {
        auto hold = LockExclusive();
        controlType = NControlType::Menu;
        Invalidate();
    }
    SetCaptionType(NCaptionType::None);
}
