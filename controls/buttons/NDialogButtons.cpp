#include "controls/buttons/NButton.h"
#include "core/NException.h"
#include "gui/control/NControl.h"
#include "gui/layout/NLayoutSide.h"

// The button rows of dialogs: members of the control base that make concrete buttons, so defined here.

NOkCancelButtons NControl::AddOkCancelButtons(NControl* window, bool withCancel) {
    auto hold = window->LockExclusive();
    NOkCancelButtons made;
    made.row = new NLayoutBottom(window);  // owned by the window's layouts
    made.ok = NButton::CreateStandard(window, NString("okbutton"), NStandardButton::Ok);
    made.ok->minimalClientHeight = 20;
    made.ok->MakeDefault();
    made.row->AddControl(made.ok);
    if (withCancel) {
        made.cancel = NButton::CreateStandard(window, NString("cancelbutton"), NStandardButton::Cancel);
        made.row->AddControl(made.cancel);
    }
    return made;
}

NCloseButtonRow::NCloseButtonRow(NControl* window) {
    auto hold = window->LockExclusive();
    layout = new NLayoutBottom(window);  // owned by the window's layouts
    closeButton = NButton::CreateStandard(window, NString("closebutton"), NStandardButton::Close);
    closeButton->MakeDefault();
    layout->AddControl(closeButton);
}

void NControl::AddOkCancelIconButtons(NControl* window, bool noDefault) {
    auto hold = window->LockExclusive();
    auto* row = new NLayoutBottom(window);  // appended to the window's layouts, which own it
    // Laid out first, the row takes the lowest strip below any row the window has already.
    window->layouts.RemoveAt(window->layouts.Count() - 1);
    window->layouts.Insert(0, row);
    struct Kind {
        const char* id;
        NStdIcon icon;
        NModalValue modalValue;
    };
    static constexpr Kind kinds[] = {{"buttonok", NStdIcon::Ok, NModalValue::Ok},
                                     {"buttoncancel", NStdIcon::Cancel, NModalValue::Cancel}};
    for (const Kind& kind : kinds) {
        auto* button = new NButton(window, NString(kind.id),
                                   NContentData::CreateSharedWithStdIcon(static_cast<int32_t>(kind.icon), 0));
        button->modalValue = kind.modalValue;
        if (!noDefault) button->MakeDefault();
        row->AddControl(button);
    }
}
