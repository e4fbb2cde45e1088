#pragma once
// The process-wide tablet-mode flag: off at start. While it is on, controls never move the mouse pointer (a pen
// or a finger cannot follow a pointer put elsewhere). The plug-in's configuration keeps it ("TabletMode"); it
// lives here, below both the plug-in framework and the GUI, so that each reads the one flag. Any thread.

bool GetTabletModeFlag() noexcept;
void SetTabletModeFlag(bool on) noexcept;
