#pragma once
// NSetupProgressText: the single-line text of a setup progress display. The worker threads (file walk,
// installation, removal) write what they are doing into a control's caption content, through the locked
// setter; a plain static shows only its own content, so this one shows its caption content once a text
// has been written there, and its own content until then.

#include "controls/content/NStatic.h"
#include "core/text/NString.h"

class NSetupProgressText : public NStatic {
public:
    NSetupProgressText(NControl* parent, const NString& id, const NSharedContent& initial = NSharedContent());

    // The caption content when one was written, else the static's content. Shared window lock.
    NSharedContent GetContent() override;

    // Any thread: control (none: nothing) shows text as a single line (text flags 24) from now on.
    static void Show(NControl* control, const NString& text);
};
