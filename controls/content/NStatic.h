#pragma once
// NStatic: a control that shows a content and takes no input; NStaticMultiLine: the same with the plastic
// flag, so that it reports the minimal width of its content and its height follows the width it gets.

#include "gui/NControlContent.h"

class NStatic : public NControlContent {
public:
    // Control type static.
    NStatic(NControl* parent, const NString& id, const NSharedContent& initial = NSharedContent());
};

class NStaticMultiLine : public NStatic {
public:
    NStaticMultiLine(NControl* parent, const NString& id, const NSharedContent& initial = NSharedContent());
};

// Registers the content controls' element names ("static", "multilinestatic") with the XML creator
// registry; later calls change nothing.
void RegisterContentControlCreators();
