#pragma once
// The GUI half of the plug-in's editor: the editor root NAudioPlugin::NEditor, the editor services a
// product installs in its plug-in objects, and the translation of host keys.
//
// GUI thread only.

#include <cstdint>

#include "gui/control/NControl.h"
#include "plugin/NAudioPlugin.h"
#include "plugin/editorlife/NAudioPluginEditorServices.h"

// The editor root: a top-level control that the host adapters embed into the host's window. Its 50 ms
// window timer drives the plug-in's display updates while the editor is shown.
class NAudioPlugin::NEditor : public NControl {
public:
    // A control of parent (null for the editor) named id, for plugin (not owned), marked as the
    // plug-in's editor window.
    NEditor(NControl* parent, const NString& id, NAudioPlugin* plugin);

    NAudioPlugin* Plugin() const noexcept { return plugin_; }

    // The base layout, then the 50 ms timer (re)started.
    void UpdateLayout() override;
    // A top-level editor's new size goes to the host (the adapter's ChangeEditorSize).
    void OnWindowResized() override;
    // The timer tick: the plug-in's ProcessUpdate while the editor is open; nothing otherwise (no
    // repaint of its own).
    void Redraw() override;

    static constexpr int32_t TimerInterval = 50;

private:
    NAudioPlugin* plugin_;
};

// The plug-in's editor root, or null.
NAudioPlugin::NEditor* GetPluginEditor(const NAudioPlugin& plugin) noexcept;

// The editor services of the GUI half, one for the process; products hand it to every plug-in object
// they make (NAudioPlugin::SetEditorServices).
NAudioPluginEditorServices& PluginEditorServices() noexcept;

// A host's virtual-key code (VST2 and VST3 number them alike) as the system's virtual-key code; 0 for
// keys without one and unknown codes.
int32_t TranslateVirtualKey(int32_t hostKey) noexcept;

// Hands a host key to the editor root as the window system would: a character event (key down only)
// for a character, then a key event for the key code (a letter's upper case or a digit when a
// character was given, else the translated host key). Shift turns letters to upper case and digits to
// the characters above them on a US keyboard. True when the root used either event. Null root: false.
// Never throws (failures are reported under "ProcessVSTKeyDown").
bool ProcessVSTKeyDown(char16_t character, int32_t virtualKey, NControl* root, bool down) noexcept;
