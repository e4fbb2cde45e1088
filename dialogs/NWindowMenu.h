#pragma once
// NWindowMenu: the base of pop-up windows that behave like menus but hold any controls (the envelope graph's
// context menu is one): a borderless top-level window without caption, activated by the mouse, that closes
// itself with result 2 when it loses activation while shown modally.
//
// GUI thread only.

#include "gui/control/NControl.h"

class NWindowMenu : public NWindow {
public:
    // A hidden top-level window of 1 x 1 at 0, 0 without owner or title; no centring, no state file;
    // caption flags 1, control type "menu", caption type "none".
    explicit NWindowMenu(const NString& id);
};
