// The editor embedded into a real host window on the desktop window system, as a VST2 host does it.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "core/NException.h"
#include "core/threads/NMessageLoopCounter.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindows.h"
#include "gui/win32/NWindowSystemMSWindows.h"
#include "hosts/module/NInstanceCount.h"
#include "hosts/vst2/NAudioPluginVSTAdapter.h"
#include "plugin/gui/NAudioPluginEditor.h"

namespace {

// A plug-in whose contents give the editor a size.
class EditorWin32Plugin : public NAudioPlugin {
public:
    EditorWin32Plugin() {
        productName = NString("Test");
        SetEditorServices(&PluginEditorServices());
    }
    ~EditorWin32Plugin() override { DestroyEditor(); }
    int32_t CreateEditorContents() override {
        GetPluginEditor(*this)->SetSize(320, 240);
        return 1;
    }
};

// The host refuses sizeWindow, so the plug-in resizes the host's window itself.
intptr_t EditorWin32HostCallback(Vst2Effect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == Vst2HostVersion ? Vst2Version : 0;
}

// The host window's own procedure, and what it saw of the window system's counter while it was resized: a
// thread of its own asks the counter as typed characters do.
struct HostSizeWatch {
    WNDPROC previous = nullptr;
    NMessageLoopCounter* counter = nullptr;
    bool sized = false;
    bool refused = false;
};
HostSizeWatch hostSizeWatch;

LRESULT CALLBACK EditorWin32WatchingHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE && hostSizeWatch.counter != nullptr) {
        hostSizeWatch.sized = true;
        std::thread([] {
            try {
                NMessageLoopCounterHolder check(hostSizeWatch.counter, true);
            } catch (const NException&) {
                hostSizeWatch.refused = true;
            }
        }).join();
    }
    return CallWindowProcW(hostSizeWatch.previous, window, message, wParam, lParam);
}

TEST(NAudioPluginEditorWin32, EmbedsTheEditorIntoTheHostsWindow) {
    auto* root = new NWindows(nullptr, new NTestStyle, new NWindowSystemMSWindows);
    NWindows::SetRoot(root);
    HWND parent = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 800, 600, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    {
        auto owned = std::make_unique<EditorWin32Plugin>();
        EditorWin32Plugin* plugin = owned.get();
        NInstanceCount::Acquire();  // given back by the adapter's destructor
        Vst2Effect* effect =
            (new Vst2::NAudioPluginVSTAdapter(&EditorWin32HostCallback, std::move(owned)))->GetEffect();
        auto dispatch = [effect](int32_t opcode, void* ptr) {
            return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
        };

        Vst2Rect* rect = nullptr;
        ASSERT_EQ(dispatch(Vst2EditGetRect, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->right, 320);
        EXPECT_EQ(rect->bottom, 240);
        ASSERT_EQ(dispatch(Vst2EditOpen, parent), 1);
        auto* editor = static_cast<HWND>(plugin->EditorServices()->GetEditorNativeWindow(*plugin));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(GetParent(editor), parent);
        EXPECT_NE(GetWindowLongW(editor, GWL_STYLE) & WS_CHILD, 0);
        EXPECT_TRUE(IsWindowVisible(editor));

        // The host would not resize: its window becomes the editor's size plus one, plus no decorations
        // (it is a top-level window, the last on the walk).
        // The walk holds the window system's counter: while the host's window is resized, another thread is
        // refused it.
        auto* adapter = static_cast<Vst2::NAudioPluginVSTAdapter*>(effect->object);
        hostSizeWatch = HostSizeWatch{};
        hostSizeWatch.counter = NControl::GetWindowSystem()->MessageLoopCounter();
        ASSERT_NE(hostSizeWatch.counter, nullptr);
        hostSizeWatch.previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditorWin32WatchingHostProc)));
        EXPECT_TRUE(adapter->ChangeEditorSize(400, 300));
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hostSizeWatch.previous));
        EXPECT_TRUE(hostSizeWatch.sized);
        EXPECT_TRUE(hostSizeWatch.refused);
        hostSizeWatch.counter = nullptr;
        RECT outer{};
        GetWindowRect(parent, &outer);
        EXPECT_EQ(outer.right - outer.left, 401);
        EXPECT_EQ(outer.bottom - outer.top, 301);

        dispatch(Vst2EditClose, nullptr);
        EXPECT_NE(GetParent(editor), parent);
        EXPECT_EQ(GetWindowLongW(editor, GWL_STYLE) & WS_CHILD, 0);
        EXPECT_FALSE(IsWindowVisible(editor));
        ASSERT_EQ(dispatch(Vst2EditOpen, parent), 1);
        EXPECT_EQ(GetParent(editor), parent);
        dispatch(Vst2EditClose, nullptr);
        dispatch(Vst2Close, nullptr);
    }
    DestroyWindow(parent);
    NWindows::SetRoot(nullptr);
    delete root;
}

TEST(NAudioPluginEditorWin32, ResizesTheHostsWindowInsideAnMdiClient) {
    auto* root = new NWindows(nullptr, new NTestStyle, new NWindowSystemMSWindows);
    NWindows::SetRoot(root);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND frame = CreateWindowExW(0, L"STATIC", L"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 900, 700, nullptr,
                                 nullptr, instance, nullptr);
    CLIENTCREATESTRUCT client{};
    HWND mdiClient = CreateWindowExW(0, L"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 850, 650, frame, nullptr,
                                     instance, &client);
    HWND document = CreateWindowExW(0, L"STATIC", L"document", WS_CHILD | WS_VISIBLE, 5, 5, 600, 500, mdiClient,
                                    nullptr, instance, nullptr);
    ASSERT_NE(document, nullptr);
    {
        NInstanceCount::Acquire();  // given back by the adapter's destructor
        Vst2Effect* effect =
            (new Vst2::NAudioPluginVSTAdapter(&EditorWin32HostCallback, std::make_unique<EditorWin32Plugin>()))
                ->GetEffect();
        Vst2Rect* rect = nullptr;
        ASSERT_EQ(effect->dispatcher(effect, Vst2EditGetRect, 0, 0, &rect, 0.0f), 1);
        ASSERT_EQ(effect->dispatcher(effect, Vst2EditOpen, 0, 0, document, 0.0f), 1);
        // The walk stops below the MDI client: only the document window around the editor is resized.
        auto* adapter = static_cast<Vst2::NAudioPluginVSTAdapter*>(effect->object);
        EXPECT_TRUE(adapter->ChangeEditorSize(400, 300));
        RECT outer{};
        GetWindowRect(document, &outer);
        EXPECT_EQ(outer.right - outer.left, 401);
        EXPECT_EQ(outer.bottom - outer.top, 301);
        GetWindowRect(mdiClient, &outer);
        EXPECT_EQ(outer.right - outer.left, 850);
        effect->dispatcher(effect, Vst2EditClose, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, Vst2Close, 0, 0, nullptr, 0.0f);
    }
    DestroyWindow(frame);
    NWindows::SetRoot(nullptr);
    delete root;
}

}  // namespace
