#pragma once
// The host's windows around an embedded editor, for hosts that refuse to resize the editor's window
// themselves.

#include <cstdint>

// Resizes the windows that hold the editor's native window (walking up through its parents until a
// window inside an MDI client or a top-level window, adding each level's decorations) so that the
// editor gets width x height. True when the walk ran; false without a native window and where the
// system has no such windows (everywhere but Windows).
bool ResizeHostWindows(void* editorWindow, int32_t width, int32_t height);
