#pragma once
// NStatic: a control that shows a content and takes no input: not a tab stop, passive (its parent answers
// the cursor), control type static, the style's default size. NStaticMultiLine: the same with the plastic
// flag, so that it reports the minimal width of its content and its height follows the width it gets; it
// stretches both ways.

#include <cstdint>

#include "gui/content/NControlContent.h"

class NStatic : public NControlContent {
public:
    // Without stretch the control keeps its natural width (horizontal layout ratio 0).
    NStatic(NControl* parent, const NString& id, const NSharedContent& initial = NSharedContent(), bool stretch = true);
};

class NStaticMultiLine : public NStatic {
public:
    NStaticMultiLine(NControl* parent, const NString& id, const NSharedContent& initial = NSharedContent());
    // A face of text with the text flags, less the single-line flag, so that the text wraps.
    NStaticMultiLine(NControl* parent, const NString& id, const NString& text, uint8_t textFlags);
};

// The face a definition's static, button or check box starts with: empty text drawn on a single line
// (text flags 24), which the definition's own text keys then fill in.
NSharedContent NewDefinitionFace();

// Registers the content controls' element names ("static", built with horizontal layout ratio 0, and
// "multilinestatic") with the XML creator registry; later calls change nothing.
void RegisterContentControlCreators();
