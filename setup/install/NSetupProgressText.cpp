#include "setup/install/NSetupProgressText.h"

#include "gui/content/NContentData.h"

NSetupProgressText::NSetupProgressText(NControl* parent, const NString& id, const NSharedContent& initial)
    : NStatic(parent, id, initial) {}

NSharedContent NSetupProgressText::GetContent() {
    {
        auto hold = LockShared();
        if (captionContent) return captionContent;
    }
    return NStatic::GetContent();
}

void NSetupProgressText::Show(NControl* control, const NString& text) {
    if (control == nullptr) return;
    control->SetCaptionContent(NContentData::CreateSharedFromString(text, 24));
    control->Invalidate();
}
