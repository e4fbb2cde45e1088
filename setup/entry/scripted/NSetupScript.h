#pragma once
// The scripted setup program's driver: a test build of the setup program (target setup_scripted, the same
// program with this driver linked in) that a script operates as a person would, by input events sent to its
// windows, so that tests can run the real program on a real payload from start to end. Never part of the
// product's setup program.
//
// With QD_SETUP_SCRIPT naming a script, the driver starts with the program's GUI and runs the script's
// steps in order on the GUI thread, each as soon as the program shows what it waits for (polled about every
// 50 ms, also inside modal loops). One step per line; empty lines and lines starting with '#' are skipped:
//   page ID          the wizard is the top window and shows the page ID
//   window ID        the top window (the last visible top-level window) is ID
//   shot NAME        a picture of the top window (see QD_SETUP_SHOTS), once it has stood still for a moment
//   click ID         a left click in the middle of the top window's visible, enabled control ID
//   type ID TEXT     a click into the edit ID, End, Backspace for each character it holds, then TEXT typed
//   box N            the top window is a message box: its text goes to the log, then its button N is clicked
//                    (0: Yes, OK or Close; 1: No)
//   watch BAR TEXT   from now on, whenever a window shows the progress bar BAR and its value changed since
//                    the last poll, "watch BAR VALUE SHOWN" goes to the log (SHOWN: the text of the control
//                    TEXT, such as the phase it belongs to); done at once
// QD_SETUP_LOG names a file that gets one line per step done ("page onstart", "box <text>", ...), "script
// done" after the last, and "timeout <step>: <what was shown>" when a step waits longer than
// QD_SETUP_STEP_SECONDS (120 unless set); the program then ends at once with exit code 3.
// QD_SETUP_SHOTS names the folder of the pictures: the off-screen window system writes the window's back
// buffer there as NAME.png; on Windows, where the picture must come from the screen, the driver writes
// NAME.ready ("window X Y WIDTH HEIGHT", screen coordinates) and waits for NAME.done, which whoever takes
// the picture from the display (a test's X server) writes.

#include <cstdint>

#include "core/text/NString.h"

class NControl;
class NWindowSystem;

// What differs between the window systems: setup/entry/scripted/posix (the off-screen system) and
// setup/entry/scripted/win32 (the desktop). GUI thread only.
namespace NSetupScriptPlatform {

// Calls tick on the GUI thread about every 50 ms for as long as any loop of the system runs.
void StartTicks(NWindowSystem& system, void (*tick)());
// A left click at x, y of the window's client area, as the system delivers real input.
void Click(NWindowSystem& system, NControl* window, int32_t x, int32_t y);
// A key pressed and released; a character typed.
void Key(NWindowSystem& system, NControl* window, uint32_t key);
void Character(NWindowSystem& system, NControl* window, char16_t character);
// Takes the picture name of window into folder; true once it is taken (called again on later ticks until
// then).
bool Shot(NWindowSystem& system, NControl* window, const NString& folder, const NString& name);

}  // namespace NSetupScriptPlatform
