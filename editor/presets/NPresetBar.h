#pragma once
// The preset bar of the plug-in's windows: the caption buttons "presetbutton" (the preset window; with
// Ctrl held a random preset), "presetprevious" and "presetnext" of one preset manager, appended after
// the caption buttons the window already has. The modulator editor, the MIDI settings window, the
// editor window and the band parameter panel each carry one, for the managers of NAdapterPresets,
// NControllerPresets and NBandEffectPresets (presets/NAdapterPresets.h).
//
// showCaption: the preset button shows "Presets" beside its icon, else the icon alone. useMenu: a
// click shows the quick preset menu (the file's top-level presets, "Add", "Edit", "Close") instead of
// opening the window. The plug-in's windows use the defaults. The buttons belong to window; the
// manager keeps the preset button (PresetButton) until the next bar is built, and the preset window
// it opens. The caller may replace the returned button's help text.

#include "gui/windows/NCaptionButton.h"
#include "gui/control/NControl.h"
#include "presets/NPresetManagerT.h"
#include "presets/gui/NPresetWindow.h"

template <class X>
NCaptionButton* CreatePresetBar(NPresetManagerT<X>& manager, NControl* window, bool showCaption = true,
                                bool useMenu = false) {
    return manager.CreatePresetButtons(window, showCaption, useMenu);
}
