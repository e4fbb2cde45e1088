#include "setup/wizard/NStaticHeader.h"

NStaticHeader::NStaticHeader(NControl* page, const NString& id, const NString& title) : NStaticMultiLine(page, id) {
    SetTitle(title);
    SetFlag(NControlFlag::Plastic, true);
}

void NStaticHeader::SetTitle(const NString& title) {
    NSharedContent content = NSharedContent::Create();
    if (!title.IsEmpty()) content.Edit().SetSTMLFromText(NString("<left><l1><cred>") + title + NString("</left><p>"));
    SetSharedContent(content);
}
