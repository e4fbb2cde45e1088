#pragma once
// NCaptionBarButtonMaker: the textured style's caption-bar buttons made as NButtons. The style sits
// below the buttons, so the GUI's start-up installs this maker (Install) before windows are prepared.

#include "styles/textured/NStyledControls.h"

class NCaptionBarButtonMaker : public NCaptionBarButtons {
public:
    // Installs the process's one maker into the textured style. Idempotent.
    static void Install();

    NControl* Create(NControl* bar, const NString& name, NSharedContent content, int32_t width,
                     int32_t height) override;
    NEvent<NOnClickParams>& ClickEvent(NControl* button) override;
    void SetContent(NControl* button, NSharedContent content) override;
    void SetToggle(NControl* button, bool toggle, bool deselect, NSharedContent switchedFace) override;
    void BindSwitched(NControl* button, bool* variable) override;
    void SetSwitched(NControl* button, bool on) override;
    bool IsSwitched(NControl* button) override;
};
