// NCaptionButton: the record of a caption-bar button.

#include "gui/windows/NCaptionButton.h"

NCaptionButton::NCaptionButton(const NString& id, NSharedContent face, bool toggle, const NValueLink<bool>& link)
    : flags(uint16_t(Shown | Deselect | Enabled | (toggle ? Toggle : 0))),
      face(std::move(face)),
      switchedFace(NSharedContent::Create()),
      switched(link),
      id(id) {}
