#pragma once
// NStaticHeader: the title line at the top of every wizard page, a multi-line static whose content is the
// title set in red on a line of its own.

#include "controls/content/NStatic.h"

class NStaticHeader : public NStaticMultiLine {
public:
    // An empty multi-line static in page with the plastic flag, showing title.
    NStaticHeader(NControl* page, const NString& id, const NString& title);
    // Shows title: nothing for the empty title, else the title as the header's rich text.
    void SetTitle(const NString& title);
};
