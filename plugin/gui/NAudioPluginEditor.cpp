#include "plugin/gui/NAudioPluginEditor.h"

#include <algorithm>

#include "core/NException.h"
#include "core/threads/NEvent.h"
#include "core/threads/NMessageLoopCounter.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/windows/NWindows.h"

// ---- The editor root ----------------------------------------------------------------------------------

NAudioPlugin::NEditor::NEditor(NControl* parent, const NString& id, NAudioPlugin* plugin)
    : NControl(parent, id), plugin_(plugin) {
    SetFlag(NControlFlag::PluginEditor);
}

void NAudioPlugin::NEditor::UpdateLayout() {
    NControl::UpdateLayout();
    SetFlag(NControlFlag::TimerRunning);
    auto hold = LockExclusive();
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->SetControlTimer(this, TimerInterval);
}

void NAudioPlugin::NEditor::OnWindowResized() {
    NControl::OnWindowResized();
    if (parent != nullptr || plugin_ == nullptr) return;
    if (NAudioPluginAdapter* adapter = plugin_->Adapter()) adapter->ChangeEditorSize(width, height);
}

void NAudioPlugin::NEditor::Redraw() {
    if (plugin_ != nullptr && plugin_->IsEditorOpen()) plugin_->ProcessUpdate();
}

NAudioPlugin::NEditor* GetPluginEditor(const NAudioPlugin& plugin) noexcept {
    return static_cast<NAudioPlugin::NEditor*>(plugin.EditorObject());
}

// ---- The editor services ------------------------------------------------------------------------------

namespace {

class NAudioPluginEditorGUI final : public NAudioPluginEditorServices {
public:
    bool BuildEditor(NAudioPlugin& plugin) override {
        if (NWindows::Root() == nullptr && !plugin.InitializeNWindows()) return false;
        if (NWindows::Root() == nullptr) return false;
        NAudioPlugin::NEditor* root = plugin.CreateEditorRoot(nullptr, plugin.EditorIdentifier());
        if (root == nullptr) return false;
        plugin.SetEditor(root);
        NWindow::InitializeWindow(root, nullptr, NString(), false, 0, 0, 1, 1, 1);
        plugin.CreateEditorContents();
        return true;
    }

    NAudioPlugin::NEditor* CreatePlainEditor(NAudioPlugin& plugin, NControl* parent, const NString& id) override {
        return new NAudioPlugin::NEditor(parent, id, &plugin);
    }

    NEventProcessor* EventProcessor() override { return GetGlobalEventProcessor(); }

    void PrepareEditor(NAudioPlugin& plugin, int32_t defaultWidth, int32_t defaultHeight) override {
        NAudioPlugin::NEditor* editor = GetPluginEditor(plugin);
        if (editor == nullptr) return;
        // A host places and keeps the editor: the definitions must not move, restore or close it. The
        // window also keeps the size it is given while its minimal size is measured below: measured
        // without that, it would shrink to its content and no longer fill the host's frame sized from it.
        {
            auto hold = editor->LockExclusive();
            editor->SetFlag(NControlFlag::MoveToScreenCentre, false);
            editor->SetFlag(NControlFlag::SaveStateAutomatically, false);
            editor->SetFlag(NControlFlag::CloseOnEscape, false);
            editor->SetFlag(NControlFlag::KeepWindowSize);
        }
        {
            // Only the help button in the caption.
            auto hold = editor->LockExclusive();
            if (editor->captionFlags != 8) {
                editor->captionFlags = 8;
                editor->Refresh();
            }
        }
        auto hold = editor->LockExclusive();
        editor->minimalClientWidth = plugin.editorMinimalWidth;
        editor->minimalClientHeight = plugin.editorMinimalHeight;
        if (defaultWidth > 0) {
            editor->UpdateMinimalSize();
            const int32_t width = std::max(defaultWidth, editor->minimalWidth);
            const int32_t height = std::max(defaultHeight, editor->minimalHeight);
            editor->SetFlag(NControlFlag::MinimalSizeDetected);
            editor->SetSize(width, height);
        }
        editor->RebuildTabOrder();
        editor->Refresh();
    }

    void RebuildEditorContents(NAudioPlugin& plugin) override {
        NAudioPlugin::NEditor* editor = GetPluginEditor(plugin);
        if (editor == nullptr) return;
        editor->DeleteChildren(0);
        editor->captionButtons.DeleteAll();
        editor->DeleteLayouts();
        editor->RebuildTabOrder();
        plugin.CreateEditorContents();
        // The build lays the window out while it adds the caption buttons, and the style makes each bar's
        // buttons from the list as it stood then (a button's id from its place, its size before the build
        // set it): the style lets go of what it made, so that the layouts below make the bars from the
        // finished lists, as for a window just opened.
        editor->DetachStyleState();
        auto hold = editor->LockExclusive();
        // Measured afresh from the new contents, as for a window shown the first time (the style's default
        // sizes, then the minimal size), not grown from the old ones' sizes. The fields are cleared rather
        // than the window sized to nothing: the host would be told to shrink its frame to nothing.
        editor->minimalWidth = editor->minimalHeight = 0;
        editor->width = editor->height = 0;
        editor->minimalClientWidth = plugin.editorMinimalWidth;
        editor->minimalClientHeight = plugin.editorMinimalHeight;
        editor->SetFlag(NControlFlag::MinimalSizeDetected, false);
        NWindow::PrepareToShow(editor);
        // The new contents' size, which the host is told of; a stored default size may enlarge it after.
        editor->SetSize(std::max(editor->width, editor->minimalWidth), std::max(editor->height, editor->minimalHeight));
        editor->UpdateLayout();
    }

    bool GetEditorSize(NAudioPlugin& plugin, int32_t& width, int32_t& height) override {
        width = height = 0;
        NAudioPlugin::NEditor* editor = GetPluginEditor(plugin);
        if (editor == nullptr) return false;
        auto hold = editor->LockExclusive();
        // A built editor has a width before it was ever prepared, laid out without the style's default
        // sizes, which showing applies: told that size, a host would size its window smaller than the
        // editor it then shows. So an editor not prepared yet is prepared first, whatever its width.
        if (editor->ShownWidth() < 4 || !editor->GetFlag(NControlFlag::MinimalSizeDetected)) {
            NWindow::PrepareToShow(editor);
            // Without a size the user left it at, the editor opens at its minimal size: a host sizes its
            // window from this answer, and 0 x 0 would hide the editor on first use.
            if (editor->ShownWidth() < 4 || editor->ShownHeight() < 4)
                editor->SetSize(std::max(editor->width, editor->minimalWidth),
                                std::max(editor->height, editor->minimalHeight));
        }
        // The size shown, with no restored size of a maximised window: the window system keeps none, and
        // an editor embedded in a host's window is never maximised.
        width = editor->ShownWidth() > 4 ? editor->ShownWidth() : 0;
        height = editor->ShownHeight() > 4 ? editor->ShownHeight() : 0;
        return true;
    }

    bool ShowEditor(NAudioPlugin& plugin, void* nativeParent) override {
        NAudioPlugin::NEditor* editor = GetPluginEditor(plugin);
        if (editor == nullptr) return false;
        editor->EmbedInParentWindow(nativeParent);
        plugin.SetEditorOpen(true);
        // Shown as it is, not as a modeless dialog: a window shown that way closes as soon as another window
        // takes the focus, and the editor would go whenever one of its own windows opened.
        editor->ShowWindow();
        return true;
    }

    void HideEditor(NAudioPlugin& plugin) override {
        plugin.SetEditorOpen(false);
        NAudioPlugin::NEditor* editor = GetPluginEditor(plugin);
        if (editor == nullptr) return;
        auto hold = editor->LockExclusive();
        NWindow::Close(editor, 0);
        editor->EmbedInParentWindow(nullptr);
    }

    void RunQueuedEvents() override { ExecuteQueuedEvents(GetGlobalEventProcessor()); }

    bool EditorKey(NAudioPlugin& plugin, char16_t character, int32_t virtualKey, bool down) override {
        return ProcessVSTKeyDown(character, virtualKey, GetPluginEditor(plugin), down);
    }

    void SetEditorSize(NAudioPlugin& plugin, int32_t width, int32_t height) override {
        NAudioPlugin::NEditor* editor = GetPluginEditor(plugin);
        if (editor == nullptr) return;
        editor->SetSize(width, height);
        editor->Invalidate();
    }

    void GetEditorMinimalSize(NAudioPlugin& plugin, int32_t& width, int32_t& height) override {
        width = height = 0;
        NAudioPlugin::NEditor* editor = GetPluginEditor(plugin);
        if (editor == nullptr) return;
        auto hold = editor->LockShared();
        width = editor->minimalWidth;
        height = editor->minimalHeight;
    }

    void* GetEditorNativeWindow(NAudioPlugin& plugin) override {
        NAudioPlugin::NEditor* editor = GetPluginEditor(plugin);
        NWindowSystem* windowSystem = NControl::GetWindowSystem();
        if (editor == nullptr || windowSystem == nullptr || !editor->GetFlag(NControlFlag::HasNativeWindow))
            return nullptr;
        void* handle = nullptr;
        windowSystem->GetNativeHandle(editor, handle);
        return handle;
    }

    void RunCountedWindowOperation(void (*operation)(void*), void* context) override {
        NWindowSystem* windowSystem = NControl::GetWindowSystem();
        NMessageLoopCounter* counter = windowSystem != nullptr ? windowSystem->MessageLoopCounter() : nullptr;
        if (counter == nullptr) {
            operation(context);
            return;
        }
        NMessageLoopCounterHolder counted(counter, false);
        operation(context);
    }
};

}  // namespace

NAudioPluginEditorServices& PluginEditorServices() noexcept {
    static NAudioPluginEditorGUI services;
    return services;
}

// ---- Host keys ----------------------------------------------------------------------------------------

int32_t TranslateVirtualKey(int32_t hostKey) noexcept {
    // Host codes 1 to 23: back-space, tab, clear, return, pause, escape, space, next, end, home, left, up,
    // right, down, page up, page down, select, print, enter, snapshot, insert, delete, help.
    static constexpr int32_t systemKeys[] = {8,  9,  0,  13, 0, 27, 32, 34, 35, 36, 37, 38,
                                             39, 40, 33, 34, 0, 42, 13, 0,  45, 46, 47};
    if (hostKey < 1 || hostKey > static_cast<int32_t>(std::size(systemKeys))) return 0;
    return systemKeys[hostKey - 1];
}

bool ProcessVSTKeyDown(char16_t character, int32_t virtualKey, NControl* root, bool down) noexcept {
    bool result = false;
    bool typed = false;
    if (root == nullptr) return false;
    NCatchAll("ProcessVSTKeyDown", [&] {
        uint8_t state = 0;
        NControl::GetMouseAndModifierState(state);
        int32_t x = 0;
        int32_t y = 0;
        root->GetCursorPosInWindow(x, y);
        int32_t key = character == 0 ? TranslateVirtualKey(virtualKey) : virtualKey;
        if (key == 32) character = 32;
        if (character != 0) {
            if ((state & NSystemEvent::Shift) != 0) {
                if (character >= u'a' && character <= u'z') {
                    character = static_cast<char16_t>(character - u'a' + u'A');
                } else if (character >= u'0' && character <= u'9') {
                    static constexpr char16_t shiftedDigits[] = u")!@#$%^&*(";
                    character = shiftedDigits[character - u'0'];
                }
            }
            if (down) {
                NSystemEvent event;
                event.type = NSystemEvent::Character;
                event.x = x;
                event.y = y;
                event.modifiers = state;
                // The whole character, not its low 8 bits widened with their sign: that would turn é
                // (0xE9) into 0xFFE9.
                event.character = character;
                result = root->ProcessEvent(&event) != 0;
                typed = true;
            }
            if (character >= u'a' && character <= u'z') {
                key = character - u'a' + u'A';
            } else if ((character >= u'A' && character <= u'Z') || (character >= u'0' && character <= u'9')) {
                key = character;
            } else {
                return;
            }
        }
        if (key == 0) return;
        NSystemEvent event;
        event.type = down ? NSystemEvent::KeyDown : NSystemEvent::KeyUp;
        event.x = x;
        event.y = y;
        event.modifiers = state;
        event.key = static_cast<uint32_t>(key);
        if (root->ProcessEvent(&event) != 0) result = true;
    });
    // What a typed character set off runs now, not at the host's next idle call; last, as a queued
    // call may close the editor.
    if (typed) NCatchAll("ExecuteQueuedEvents", [] { ExecuteQueuedEvents(GetGlobalEventProcessor()); });
    return result;
}
