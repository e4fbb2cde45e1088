#include "dialogs/NDialogHeader.h"

#include "controls/content/NPanelGradient.h"
#include "gui/control/NControl.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"

namespace {

constexpr int32_t dialogHeaderBorder = 10;

}  // namespace

NPanelGradientBlack* AddGradientHeader(NControl* window, const NSharedContent& title) {
    auto* header = new NPanelGradientBlack(window, NString("gradient"), title);  // owned by the window
    header->font = int32_t(NStdFont::Large3);
    (new NLayoutTop(window))->AddControl(header);  // layouts are owned by the window
    window->SetCaptionType(NCaptionType::None);
    new NLayoutOccupyBorder(window, dialogHeaderBorder, dialogHeaderBorder, dialogHeaderBorder, dialogHeaderBorder);
    return header;
}
