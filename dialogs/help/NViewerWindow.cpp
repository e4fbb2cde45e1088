#include "dialogs/help/NViewerWindow.h"

#include "controls/buttons/NButton.h"
#include "controls/views/NScroller.h"
#include "core/NException.h"
#include "dialogs/NDialogCursorOverride.h"
#include "dialogs/NDialogSizing.h"
#include "gui/layout/NLayoutSide.h"

NViewerWindow::NViewerWindow(NControl* owner, const NString& kind, const NSharedContent& content, const NString& title,
                             uint8_t windowFlag)
    : NWindow(nullptr, kind) {
    const NString shownTitle = title.IsEmpty() ? TranslateText(NString("Information"), NString()) : title;
    NWindow::InitializeWindow(this, owner, shownTitle, windowFlag != 0, 0, 0, 1, 1, 0);
    auto hold = LockExclusive();
    viewer = new NViewer(this, NString("viewer"), content, true);  // owned by the window
    viewer->controlType = NControlType::NoBackground;
    viewer->Invalidate();
    SetClientControl(viewer);
    buttonRow = AddOkCancelButtons(this, false);
    NDialogGrowToMinimalSize(this);
}

NViewerWindow::~NViewerWindow() = default;

bool NViewerWindow::ShowHelpWindow(const NSharedContent& content, NControl* owner, const NString& title) {
    NDialogCursorOverride cursor;
    NViewerWindow window(owner, NString("help"), content, title, 1);
    window.minimalClientWidth = 400;
    window.SetFlag(NControlFlag::SaveStateAutomatically, false);
    {
        auto hold = window.LockExclusive();
        auto* generate = new NButton(&window, NString("Generate"),
                                     NContentData::CreateSharedFromString(
                                         TranslateText(NString("View in web browser"), NString()), 24));  // owned
        generate->modalValue = NModalValue::Yes;
        generate->SetHelp(TranslateText(
            NString("<name>View in web browser button</name> generates the documentation as HTML and opens it in "
                    "your web browser. There you have control over the layout and the font sizes, and you can "
                    "read the page offline, for instance on a mobile."),
            NString()));
        // Before OK: the row is filled again in the order it shows.
        window.buttonRow.row->RemoveControl(window.buttonRow.ok);
        window.buttonRow.row->AddControl(generate);
        window.buttonRow.row->AddControl(window.buttonRow.ok);
    }
    NDialogGrowToMinimalSize(&window);
    return window.ShowModal(NWindow::KeepOwner) == int32_t(NModalValue::Yes);
}

void NViewerWindow::ShowText(const NSharedContent& content, NControl* owner, const NString& title) {
    NDialogCursorOverride cursor;
    NViewerWindow window(owner, NString("help"), content, title, 1);
    window.minimalClientWidth = 400;
    window.SetFlag(NControlFlag::SaveStateAutomatically, false);
    NDialogGrowToMinimalSize(&window);
    window.ShowModal(NWindow::KeepOwner);
}
