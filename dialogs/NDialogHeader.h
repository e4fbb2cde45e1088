#pragma once
// The header of the dialogs built in code: a black gradient band across the top carrying the title, in
// place of the window's own caption.

#include "gui/content/NContentData.h"

class NControl;
class NPanelGradientBlack;

// Gives window (a top-level window being built, its exclusive lock held) the header: an NPanelGradientBlack
// named "gradient" showing title in font "large3" in a new top layout; switches the window's own caption off
// (caption type none) and adds an occupy-border layout of 10 pixels on every side. The panel belongs to the
// window; it is returned for the caller's further settings. Also known as NWindow::AddGradientHeader.
NPanelGradientBlack* AddGradientHeader(NControl* window, const NSharedContent& title);
