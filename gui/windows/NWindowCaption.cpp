#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"

// The caption of a control as a content, for the styles that paint it like any other face.

NSharedContent NControl::GetCaptionContent() const {
    auto hold = LockShared();
    if (captionContent) return captionContent;
    return NContentData::CreateSharedFromString(caption, 24);
}
