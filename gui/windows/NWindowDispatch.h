#pragma once
// The rules by which a window system hands native input and paint requests to a window's control tree.
// They are the same on every system, so the desktop window procedure and the off-screen window system both
// call these and differ only in how they read their messages and put pixels on a screen.
//
// Everything here runs on the GUI thread.

#include <cstdint>

#include "graphics/NRect.h"

class NBitmap;
class NControl;
class NDrawerToNBitmap;
struct NSystemEvent;

namespace NWindowDispatch {

// Mouse input for a top-level window. event holds the type, the position in window coordinates, the
// modifier bits and the wheel delta. With mouse input switched off, or while an open modal window blocks
// the window, only the cursor is updated (answer 0); the system's activation of a blocked window reaches the
// window that blocks it through FocusGained. A window without the focus takes only activating
// events (presses and double clicks), any event when it is a pop-up window, and any event over an open
// pop-up; it is activated first when the event is activating or the window a pop-up. Clicks before the
// root's hide time (now and the hide time in milliseconds of the system's clock) are swallowed (answer 1;
// moves still go through). Otherwise the answer of NControl::ProcessEvent.
int32_t DispatchMouseEvent(NControl* window, NSystemEvent& event, bool activating, bool windowHasFocus,
                           bool mouseEnabled, int64_t now);

// The window gained the keyboard focus: it is activated (NControl::Activate: the innermost open modal window
// that blocks it comes to the front instead), and unless such a window blocks it its tree gets a focus event
// (type 18, flag 1).
void FocusGained(NControl* window);
// The window lost the focus to other (a top-level window of ours, or null): focus event with flag 0.
void FocusLost(NControl* window, NControl* other);

// The system's close command, once the window agrees (NControl::OnCloseRequest): a window in a modal loop
// ends it with its result unchanged (0 unless a close came first), a window shown without a loop stays open,
// any other window is cancelled (NWindow::Cancel).
void CloseRequest(NControl* window);

// A control timer fired: the control redraws itself.
void TimerTick(NControl* control);

// A deferred invalidation posted from any thread reaches the GUI thread: the control is invalidated when it
// still belongs to the window (a control deleted meanwhile is not touched).
void InvalidateLater(NControl* window, NControl* control);

// Keeps a frame-sizing rectangle (right and bottom exclusive) within the window's limits: the width at
// least the minimal width plus 1 and at most the maximal width plus 1 (the minimal width plus 1 when the
// window cannot be resized horizontally); the same for the height.
void LimitSizingRect(const NControl* window, NRect& nativeRect);

// Brings the back buffer up to date for an update rectangle (right and bottom exclusive): a back buffer of
// another size than the window (its collapsed size when collapsed and one is set) is resized and the whole
// window is painted into it; otherwise every visible control that meets the update rectangle paints that
// part of itself, parents before their children. A control paints through its style's renderer when the
// style has one, else its background and face straight into the back buffer. An update rectangle empty in
// both directions paints nothing. Each painted control records what it painted (its paint area), and the
// overlay pass (NControl::PaintOverlays) runs last; a window that paints overlays over whole controls skips
// the tree and runs only the overlay pass. drawer is made the drawer of backBuffer; systemBitmap is the
// resize flag of the back buffer (the desktop system blits it to the screen, the off-screen one keeps plain
// memory).
void PaintWindow(NControl* window, NBitmap& backBuffer, NDrawerToNBitmap& drawer, const NRect& nativeUpdate,
                 bool systemBitmap);

// A window capture: the whole window is painted now, then bitmap becomes a copy of the back buffer (null: the
// window has none) with every alpha byte (of the pixels, or of the palette) 255; empty without a picture.
void CaptureWindow(NControl* window, const NBitmap* backBuffer, NBitmap& bitmap);

// The drawer into a back buffer, its clip rectangle reset to the whole buffer.
NDrawerToNBitmap* WholeBufferDrawer(NDrawerToNBitmap& drawer);

}  // namespace NWindowDispatch
