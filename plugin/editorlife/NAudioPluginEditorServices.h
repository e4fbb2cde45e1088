#pragma once
// NAudioPluginEditorServices: what the GUI half of the framework (plugin/gui) does for a plug-in's
// editor. The plug-in and the host adapters build and run without a window system; they reach the
// editor root only through this interface, which the product installs in each plug-in object
// (NAudioPlugin::SetEditorServices). Without it a plug-in has no editor and the adapters offer none.
//
// Every operation runs on the host's GUI thread. Operations taking a plug-in without an editor do
// nothing and answer false, 0 or null.

#include <cstdint>

#include "plugin/NAudioPlugin.h"

class NEventProcessor;

class NAudioPluginEditorServices {
public:
    // The window-system steps of NAudioPlugin::CreateEditor, with the initialisation lock held: the
    // GUI root when none exists (plugin.InitializeNWindows), the root control (CreateEditorRoot, with
    // the module's name as identifier) made a top-level window of size 1 x 1 and handed to the plug-in
    // (SetEditor), then its contents (CreateEditorContents). False when no GUI root or no root control
    // could be made. Exceptions pass to the caller.
    virtual bool BuildEditor(NAudioPlugin& plugin) = 0;
    // A plain editor root for a plug-in whose class makes none of its own (NAudioPlugin's
    // CreateEditorRoot).
    virtual NAudioPlugin::NEditor* CreatePlainEditor(NAudioPlugin& plugin, NControl* parent, const NString& id) = 0;
    // The event processor the GUI thread drains (the automation update thread posts to it).
    virtual NEventProcessor* EventProcessor() = 0;
    // The window steps of NAudioPlugin::OpenEditor: window behaviours off, caption flags, minimal
    // size, the stored default size (width 0 or less: none), tab order, refresh.
    virtual void PrepareEditor(NAudioPlugin& plugin, int32_t defaultWidth, int32_t defaultHeight) = 0;
    // The window steps of NAudioPlugin::RebuildEditor, with the initialisation lock held, after the plug-in
    // let go of its editor controls: the editor window's children, caption buttons and layouts deleted, its
    // tab order rebuilt, its contents made again (CreateEditorContents), then its minimal size and size
    // measured afresh from them. Nothing without an editor. Exceptions pass to the caller.
    virtual void RebuildEditorContents(NAudioPlugin& plugin) = 0;
    // The editor's size for the host, the window prepared first while its width is below 4 or it was
    // never prepared; each dimension of 4 or less as 0. False without an editor.
    virtual bool GetEditorSize(NAudioPlugin& plugin, int32_t& width, int32_t& height) = 0;
    // Puts the editor's window into the host's native parent window, sets the editor-open flag and
    // shows the window. False without an editor.
    virtual bool ShowEditor(NAudioPlugin& plugin, void* nativeParent) = 0;
    // Clears the editor-open flag, closes the window and takes it out of the host's window. The editor
    // stays.
    virtual void HideEditor(NAudioPlugin& plugin) = 0;
    // The GUI events queued meanwhile run (hosts that give the plug-in idle time instead of a message
    // loop of their own).
    virtual void RunQueuedEvents() = 0;
    // A key from the host: character (0: none) and host virtual-key code. True when the editor used it.
    virtual bool EditorKey(NAudioPlugin& plugin, char16_t character, int32_t virtualKey, bool down) = 0;
    // The host resized the editor's window.
    virtual void SetEditorSize(NAudioPlugin& plugin, int32_t width, int32_t height) = 0;
    // The editor root's minimal size (0, 0 without an editor).
    virtual void GetEditorMinimalSize(NAudioPlugin& plugin, int32_t& width, int32_t& height) = 0;
    // The editor window's native handle, or null.
    virtual void* GetEditorNativeWindow(NAudioPlugin& plugin) = 0;
    // Runs operation(context) holding the window system's message-loop counter, as one of the system's own
    // operations on windows (an adapter resizing the host's windows by hand); without a window system it
    // simply runs.
    virtual void RunCountedWindowOperation(void (*operation)(void* context), void* context) { operation(context); }

protected:
    ~NAudioPluginEditorServices() = default;
};
