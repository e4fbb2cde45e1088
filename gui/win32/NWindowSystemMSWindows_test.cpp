#include "gui/win32/NWindowSystemMSWindows.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/NException.h"
#include "core/containers/NSystemDataTable.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawer.h"
#include "graphics/win32/NGDIObjects.h"
#include "gui/control/NCursor.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/windows/NWindows.h"
#include "gui/win32/NWin32TestSupport.h"

namespace {

using NGuiTestSupport::MakeWindow;

// A window that records the events it is handed and answers them with answer.
class Win32ProbeWindow : public NWindow {
public:
    Win32ProbeWindow(NControl* parent, const NString& id) : NWindow(parent, id) {}
    int32_t OnEvent(NSystemEvent* event) override {
        events.push_back(*event);
        if (failKeys && event->type == NSystemEvent::KeyDown) NThrowGeneral(NString(u"a key handler failed"));
        return answer;
    }
    // Counts the system's close requests and refuses them, so that the window stays for the next case.
    bool OnCloseRequest(NOnClickParams*) override {
        ++closeRequests;
        return false;
    }
    bool OnFilesDropped(const NStringList& files) override {
        dropped = files;
        return true;
    }
    // The types of the events, moves and the mouse entering or leaving left out.
    std::vector<uint32_t> Types() const {
        std::vector<uint32_t> types;
        for (const NSystemEvent& event : events)
            if (event.type != NSystemEvent::MouseMove && event.type != NSystemEvent::MouseEnter &&
                event.type != NSystemEvent::MouseLeave)
                types.push_back(event.type);
        return types;
    }
    std::vector<NSystemEvent> Without(uint32_t a, uint32_t b) const {
        std::vector<NSystemEvent> kept;
        for (const NSystemEvent& event : events)
            if (event.type != a && event.type != b) kept.push_back(event);
        return kept;
    }

    std::vector<NSystemEvent> events;
    NStringList dropped;
    int32_t answer = 1;
    bool failKeys = false;  // the key-down handler throws
    int32_t closeRequests = 0;
};

// A GUI root over a new desktop window system for the life of the object.
class Desktop : public ::testing::Test {
protected:
    Desktop() {
        system = new NWindowSystemMSWindows;
        root = new NWindows(nullptr, new NControlTestSupport::RectStyle, system);
        NWindows::SetRoot(root);
    }
    ~Desktop() override {
        NWindows::SetRoot(nullptr);
        delete root;
        Flush();
    }

    static HWND Handle(NWindowSystem& windowSystem, NControl* window) {
        void* handle = nullptr;
        windowSystem.GetNativeHandle(window, handle);
        return static_cast<HWND>(handle);
    }
    HWND Handle(NControl* window) const { return Handle(*system, window); }

    // A window shown on the screen, with the focus, its first messages handled.
    std::unique_ptr<Win32ProbeWindow> Shown(int32_t x = 100, int32_t y = 80, int32_t w = 200, int32_t h = 150) {
        auto window = MakeWindow<Win32ProbeWindow>(NString(u"probe"), x, y, w, h);
        window->Show(nullptr);
        Pump();
        window->events.clear();
        return window;
    }

    static void Pump(int32_t rounds = 3) { NWin32TestSupport::Pump(rounds); }
    // Drops what a test left in the thread's queue (a quit message included).
    static void Flush() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    NWindowSystemMSWindows* system;  // owned by the root
    NWindows* root;
};

TEST_F(Desktop, EveryWindowSystemRegistersAClassOfItsOwn) {
    NWindowSystemMSWindows second;
    second.Initialize(nullptr);
    for (NWindowSystemMSWindows* one : {system, &second}) {
        const NString expected = NString(u"NWindow") + NString::FromPointerHex(reinterpret_cast<uintptr_t>(one));
        EXPECT_EQ(one->ClassName(), expected);
        std::wstring name(one->ClassName().Length(), L'\0');
        for (int32_t i = 0; i < one->ClassName().Length(); ++i) name[i] = one->ClassName().CharAt(i);
        WNDCLASSEXW info = {};
        info.cbSize = sizeof(info);
        EXPECT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), name.c_str(), &info));
    }
    EXPECT_FALSE(system->ClassName() == second.ClassName());
}

// Dialogs and editor windows are made as application windows: a task-bar button of their own (no tool-window
// style); pop-up menus are not. Both kinds stay above other programs' windows.
TEST_F(Desktop, ApplicationWindowsGetATaskBarButtonAndEveryKindStaysTopMost) {
    for (const bool appWindow : {true, false}) {
        SCOPED_TRACE(appWindow ? "application window" : "pop-up");
        NWindow window(nullptr, NString(u"kind"));
        window.SetFlag(NControlFlag::MoveToScreenCentre, false);
        NWindow::InitializeWindow(&window, nullptr, NString(u"kind"), appWindow, 40, 30, 120, 90, 0);
        window.Show(nullptr);
        Pump();
        const HWND handle = Handle(&window);
        ASSERT_NE(handle, nullptr);
        const LONG_PTR extended = GetWindowLongPtrW(handle, GWL_EXSTYLE);
        EXPECT_NE(extended & WS_EX_TOPMOST, 0);
        EXPECT_EQ((extended & WS_EX_TOOLWINDOW) != 0, !appWindow);
        NWindow::Close(&window, 2);
        Pump();
    }
}

TEST_F(Desktop, AWindowTheSystemRefusesThrowsAndLeavesNoRecord) {
    NWindowSystemMSWindows unregistered;  // never initialised: its class does not exist
    NWindow window(nullptr, NString(u"w"));
    EXPECT_THROW(unregistered.CreateNativeWindow(&window, NString(u"w"), false, {0, 0}, {10, 10}, 0), NException);
    EXPECT_EQ(window.systemData.Get(NSystemDataKey('W', '3', 'W', 'D')), nullptr);
    EXPECT_EQ(Handle(unregistered, &window), nullptr);
}

TEST_F(Desktop, OperationsOnAControlWithoutANativeWindowDoNothing) {
    NWindow bare(nullptr, NString(u"bare"));
    bare.topWindow = &bare;
    bool flag = true;
    NRect rect{1, 2, 3, 4};
    system->IsVisible(&bare, flag);
    EXPECT_FALSE(flag);
    system->IsMaximized(&bare, flag);
    EXPECT_FALSE(flag);
    system->GetRect(rect, &bare);
    EXPECT_TRUE(rect.IsEmpty());
    NDrawer* drawer = reinterpret_cast<NDrawer*>(1);
    system->GetBackBufferDrawer(&bare, drawer);
    EXPECT_EQ(drawer, nullptr);
    system->SetTitle(&bare);
    system->SetPosition(&bare, {5, 6});
    system->SetRect(&bare, NRect{0, 0, 9, 9});
    system->SetShape(&bare, nullptr);
    system->Maximize(&bare);
    system->Restore(&bare);
    system->Minimize(&bare);
    system->ShowNativeWindow(&bare);
    system->HideNativeWindow(&bare);
    system->Activate(&bare);
    system->EmbedWindow(&bare, nullptr);
    system->Invalidate(&bare, nullptr, true);
    system->Invalidate(&bare, nullptr, false);
    system->Update(&bare);
    system->SetControlTimer(&bare, 10);
    system->TrackMouseLeave(&bare, true);
    system->DestroyNativeWindow(&bare);
    EXPECT_EQ(system->ProcessPendingMessages(), 0);
}

TEST_F(Desktop, EmbeddedIntoAPlainParentAndFreedAgain) {
    auto window = Shown();
    HWND parent = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    HWND handle = Handle(window.get());
    system->EmbedWindow(window.get(), parent);
    EXPECT_EQ(GetParent(handle), parent);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(handle, GWL_STYLE)) & 0xFFFF0000u & ~WS_VISIBLE, 0x440B0000u);
    system->EmbedWindow(window.get(), nullptr);
    EXPECT_EQ(GetAncestor(handle, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(handle, GWL_STYLE)) & 0xFFFF0000u & ~WS_VISIBLE, 0x840B0000u);
    DestroyWindow(parent);
}

// ---- Loops ------------------------------------------------------------------------------------------------

TEST_F(Desktop, PendingMessagesAreHandledAtMost1024AtATime) {
    auto window = Shown();
    HWND handle = Handle(window.get());
    for (int32_t i = 0; i < 2000; ++i) ASSERT_TRUE(PostMessageW(handle, WM_USER + 100, 0, 0));
    EXPECT_EQ(system->ProcessPendingMessages(), 1024);
    int32_t left = 0;
    MSG message;
    while (PeekMessageW(&message, handle, WM_USER + 100, WM_USER + 100, PM_REMOVE)) ++left;
    EXPECT_EQ(left, 2000 - 1024);
}

TEST_F(Desktop, AFastTimerDoesNotKeepTheLoopGoing) {
    auto window = Shown();
    system->SetControlTimer(window.get(), 1);
    Sleep(30);
    const int32_t handled = system->ProcessPendingMessages();
    EXPECT_LE(handled, 11);
    system->SetControlTimer(window.get(), 0);
}

TEST_F(Desktop, TheFirstEndModalResultCounts) {
    auto window = MakeWindow<Win32ProbeWindow>(NString(u"modal"), 100, 100, 120, 80);
    std::atomic<bool> stop{false};
    std::thread closer([&] {
        while (!stop && window->modalResult == 0 && !IsWindowVisible(Handle(window.get()))) Sleep(5);
        Sleep(20);
        NWindow::Close(window.get(), 1);
        NWindow::Close(window.get(), 2);
    });
    const int32_t result = window->ShowModal(nullptr);
    stop = true;
    closer.join();
    EXPECT_EQ(result, 1);
}

TEST_F(Desktop, AQuitMessageInsideAModalLoopEndsTheOuterLoopToo) {
    auto window = MakeWindow<Win32ProbeWindow>(NString(u"modal"), 100, 100, 120, 80);
    window->modalResult = 0;
    system->Quit();
    system->RunModal(window.get());
    MSG message;
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    system->RunMessageLoop();  // ends at once on the quit message that the modal loop passed on
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

// Waits up to two seconds for a wake-up message; returns the window it was posted to (or null for the
// thread) and whether one came.
bool WaitForWake(HWND& target) {
    const DWORD until = GetTickCount() + 2000;
    while (GetTickCount() < until) {
        MSG message;
        if (PeekMessageW(&message, nullptr, NWindowSystemMSWindows::WakeMessage, NWindowSystemMSWindows::WakeMessage,
                         PM_REMOVE)) {
            target = message.hwnd;
            return true;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return false;
}

TEST_F(Desktop, AWakeRequestFromAWorkerReachesTheGuiThread) {
    HWND target = reinterpret_cast<HWND>(1);
    std::thread([this] { root->RequestWake(); }).join();
    ASSERT_TRUE(WaitForWake(target));
    EXPECT_EQ(target, nullptr);  // no window: a message to the thread itself

    auto window = Shown();
    std::thread([this] { system->Wake(); }).join();
    ASSERT_TRUE(WaitForWake(target));
    EXPECT_EQ(target, Handle(window.get()));
}

// ---- Requests from other threads --------------------------------------------------------------------------

TEST_F(Desktop, AnInvalidationPostedForAControlDeletedSinceIsDropped) {
    auto window = Shown();
    auto* child = NGuiTestSupport::AddChild(window.get(), NString(u"child"), 10, 10, 40, 30);
    auto* kept = NGuiTestSupport::AddChild(window.get(), NString(u"kept"), 60, 10, 40, 30);
    window->InvalidateLayoutTree();
    Pump();
    ValidateRect(Handle(window.get()), nullptr);
    std::thread([&] {
        system->Invalidate(child, nullptr, false);
        system->Invalidate(kept, nullptr, false);
    }).join();
    delete child;
    ValidateRect(Handle(window.get()), nullptr);
    MSG message;
    while (PeekMessageW(&message, nullptr, NWindowSystemMSWindows::InvalidateMessage,
                        NWindowSystemMSWindows::InvalidateMessage, PM_REMOVE))
        DispatchMessageW(&message);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(Handle(window.get()), &update, FALSE));
    EXPECT_EQ(update.left, 60);
    EXPECT_EQ(update.right, 100);
}

TEST_F(Desktop, AnInvalidationFromAWorkerCarriesItsControlInTheMessagesLParam) {
    auto window = Shown();
    auto* child = NGuiTestSupport::AddChild(window.get(), NString(u"child"), 60, 10, 40, 30);
    window->InvalidateLayoutTree();
    Pump();
    ValidateRect(Handle(window.get()), nullptr);
    std::thread([&] { system->Invalidate(child, nullptr, false); }).join();
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, Handle(window.get()), NWindowSystemMSWindows::InvalidateMessage,
                             NWindowSystemMSWindows::InvalidateMessage, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, reinterpret_cast<LPARAM>(child));
    DispatchMessageW(&message);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(Handle(window.get()), &update, FALSE));
    EXPECT_EQ(update.left, 60);
    EXPECT_EQ(update.right, 100);
}

TEST_F(Desktop, TheSystemsSizingMessageIsAnswered0WithTheRectangleKeptWithinTheLimits) {
    auto window = Shown();
    window->minimalWidth = 50;
    window->SetFlag(NControlFlag::ResizableHorizontally, false);
    RECT drag{10, 10, 200, 90};
    EXPECT_EQ(SendMessageW(Handle(window.get()), WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&drag)), 0);
    EXPECT_EQ(drag.right, 61);
}

TEST_F(Desktop, ACountedOperationOnAWorkerLeavesSizeAndFocusAsTheNativeWindowHasThem) {
    auto window = Shown(100, 100, 200, 150);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        system->Maximize(window.get());          // the size reaches the GUI thread while the operation runs
        system->HideNativeWindow(window.get());  // and so does the loss of the focus
        done = true;
    });
    while (!done) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    worker.join();
    Pump();
    RECT client;
    GetClientRect(Handle(window.get()), &client);
    EXPECT_EQ(window->width, client.right);
    EXPECT_EQ(window->height, client.bottom);
    bool told = false;
    for (const NSystemEvent& event : window->events)
        if (event.type == NSystemEvent::Activation) told = event.flag != 0;
    EXPECT_EQ(told, GetFocus() == Handle(window.get()));
}

// The same while the GUI thread sits in the window system's own (counted) message loop: the worker's
// operation ends while that loop still counts, and the resync must reach the loop all the same.
TEST_F(Desktop, ACountedOperationOnAWorkerEndingInsideTheGuiLoopResyncsTheWindow) {
    auto window = Shown(100, 100, 200, 150);
    const DWORD gui = GetCurrentThreadId();
    std::thread worker([&] {
        system->Maximize(window.get());
        system->HideNativeWindow(window.get());
        PostThreadMessageW(gui, WM_QUIT, 0, 0);  // after the resync, which the operation's end posted
    });
    system->RunMessageLoop();
    worker.join();
    RECT client;
    GetClientRect(Handle(window.get()), &client);
    EXPECT_EQ(window->width, client.right);
    EXPECT_EQ(window->height, client.bottom);
}

// A drop of the given names as the shell makes it.
HDROP MakeDrop(const std::vector<std::wstring>& names) {
    size_t chars = 1;
    for (const std::wstring& name : names) chars += name.size() + 1;
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    auto* text = reinterpret_cast<wchar_t*>(files + 1);
    for (const std::wstring& name : names) {
        std::memcpy(text, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
        text += name.size() + 1;
    }
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TEST_F(Desktop, DroppedFileNamesArriveWhole) {
    auto window = Shown();
    window->SetFlag(NControlFlag::AcceptsDroppedFiles, true);
    system->SetWindowCursorPos(window.get(), {20, 20});
    const std::wstring longName = L"C:/" + std::wstring(1500, L'n') + L".txt";
    SendMessageW(Handle(window.get()), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({L"C:/a.wav", longName})), 0);
    ASSERT_EQ(window->dropped.Count(), 2);
    EXPECT_EQ(window->dropped[1].Length(), int32_t(longName.size()));
}

// ---- Input --------------------------------------------------------------------------------------------------

TEST_F(Desktop, NativeInputBecomesTheEventsOfTheOffscreenSystem) {
    auto window = Shown();
    HWND handle = Handle(window.get());
    ASSERT_EQ(GetFocus(), handle);
    // The press that stands in for an unused double click is where the cursor is.
    system->SetWindowCursorPos(window.get(), {30, 40});
    const LPARAM at = MAKELPARAM(30, 40);
    struct Case {
        const char* name;
        std::vector<MSG> messages;
        int32_t answer;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"click",
         {{handle, WM_LBUTTONDOWN, MK_LBUTTON, at}, {handle, WM_LBUTTONUP, 0, at}},
         1,
         {NSystemEvent::LeftDown, NSystemEvent::LeftUp}},
        {"right and middle",
         {{handle, WM_RBUTTONDOWN, MK_RBUTTON, at},
          {handle, WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, at},
          {handle, WM_MBUTTONUP, MK_RBUTTON, at},
          {handle, WM_RBUTTONUP, 0, at}},
         1,
         {NSystemEvent::RightDown, NSystemEvent::MiddleDown, NSystemEvent::MiddleUp, NSystemEvent::RightUp}},
        {"double click taken", {{handle, WM_LBUTTONDBLCLK, MK_LBUTTON, at}}, 1, {NSystemEvent::LeftDoubleClick}},
        {"double click nobody takes falls back to a press",
         {{handle, WM_LBUTTONDBLCLK, MK_LBUTTON, at}},
         0,
         {NSystemEvent::LeftDoubleClick, NSystemEvent::LeftDown}},
        {"wheel", {{handle, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), at}}, 1, {NSystemEvent::Wheel}},
        {"keys and a character",
         {{handle, WM_KEYDOWN, 'A', 0}, {handle, WM_CHAR, 'a', 0}, {handle, WM_KEYUP, 'A', 0}},
         1,
         {NSystemEvent::KeyDown, NSystemEvent::Character, NSystemEvent::KeyUp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->events.clear();
        window->answer = c.answer;
        for (const MSG& message : c.messages)
            SendMessageW(message.hwnd, message.message, message.wParam, message.lParam);
        EXPECT_EQ(window->Types(), c.expected);
    }
    window->answer = 1;
    window->events.clear();
    SendMessageW(handle, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)), at);
    SendMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(70, 12));
    SendMessageW(handle, WM_CHAR, 0x00E9, 0);
    const std::vector<NSystemEvent> events = window->Without(NSystemEvent::MouseEnter, NSystemEvent::MouseLeave);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].wheel, -120);
    EXPECT_EQ(events[0].modifiers & NSystemEvent::Ctrl, 0);  // from the keyboard's state, not the message
    EXPECT_EQ(events[1].x, 70);
    EXPECT_EQ(events[1].y, 12);
    EXPECT_EQ(events[1].modifiers & (NSystemEvent::LeftButton | NSystemEvent::Shift),
              NSystemEvent::LeftButton | NSystemEvent::Shift);
    EXPECT_EQ(events[2].character, u'\u00E9');
}

// Alt+F4 that the control tree leaves to the system closes the window (the system's close request reaches
// it); a key whose handler failed is done with and never reaches the system.
TEST_F(Desktop, AKeyWhoseHandlerFailedIsKeptFromTheSystem) {
    auto window = Shown();
    HWND handle = Handle(window.get());
    const LPARAM altHeld = LPARAM(1) << 29 | 1;
    struct Case {
        const char* name;
        int32_t answer;
        bool fails;
        int32_t closeRequests;
    } cases[] = {
        {"a key nobody takes goes to the system", 0, false, 1},
        {"a key the tree takes stays there", 1, false, 0},
        {"a key whose handler failed stays there", 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->answer = c.answer;
        window->failKeys = c.fails;
        window->closeRequests = 0;
        SendMessageW(handle, WM_SYSKEYDOWN, VK_F4, altHeld);
        Pump();
        SendMessageW(handle, WM_SYSKEYUP, VK_F4, altHeld | LPARAM(3) << 30);
        Pump();
        EXPECT_EQ(window->closeRequests, c.closeRequests);
    }
    window->failKeys = false;
    window->answer = 1;
}

// The dispatcher goes by what the control tree was told of the focus: told that the focus left, the window
// takes moves over an ordinary control no longer, even while the native window still has the focus; a press
// activates it and is delivered.
TEST_F(Desktop, AWindowToldItLostTheFocusTakesNoMovesButPresses) {
    auto window = Shown();
    HWND handle = Handle(window.get());
    ASSERT_EQ(GetFocus(), handle);
    SendMessageW(handle, WM_KILLFOCUS, 0, 0);
    ASSERT_FALSE(window->GetFlag(NControlFlag::Active));
    window->events.clear();
    SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
    EXPECT_TRUE(window->Without(NSystemEvent::MouseEnter, NSystemEvent::MouseLeave).empty());
    SendMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
    EXPECT_EQ(window->Types(), std::vector<uint32_t>{NSystemEvent::LeftDown});
    ReleaseCapture();
}

TEST_F(Desktop, FocusChangesReachTheWindow) {
    auto first = Shown(50, 50, 100, 100);
    auto second = Shown(300, 50, 100, 100);
    first->events.clear();
    second->events.clear();
    system->Activate(first.get());
    Pump();
    ASSERT_FALSE(second->events.empty());
    EXPECT_EQ(second->events.back().type, NSystemEvent::Activation);
    EXPECT_EQ(second->events.back().flag, 0);
    EXPECT_EQ(second->events.back().otherWindow, first.get());
    ASSERT_FALSE(first->events.empty());
    EXPECT_EQ(first->events.back().type, NSystemEvent::Activation);
    EXPECT_EQ(first->events.back().flag, 1);
}

TEST_F(Desktop, ClicksJustAfterAWindowWasHiddenGoNowhere) {
    auto window = Shown();
    auto other = Shown(400, 80, 100, 100);
    system->Activate(window.get());
    Pump();
    window->events.clear();
    system->HideNativeWindow(other.get());
    SendMessageW(Handle(window.get()), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
    SendMessageW(Handle(window.get()), WM_MOUSEMOVE, 0, MAKELPARAM(51, 51));
    EXPECT_TRUE(window->Types().empty());
    EXPECT_EQ(window->Without(NSystemEvent::MouseEnter, NSystemEvent::MouseLeave).size(), 1u);  // the move
    Sleep(150);
    SendMessageW(Handle(window.get()), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
    EXPECT_EQ(window->Types(), std::vector<uint32_t>{NSystemEvent::LeftDown});
}

// ---- Mouse leave, cursors, the input state, work areas, the mixer rule ------------------------------------

// Pumps until pred holds or ms have passed; whether it held.
template <class Pred>
bool PumpUntil(Pred pred, DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    while (!pred() && GetTickCount() < until) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return pred();
}

TEST_F(Desktop, TheCursorLeavingAWindowIsReportedWhileMouseInputIsOn) {
    for (bool mouseInput : {true, false}) {
        SCOPED_TRACE(mouseInput);
        system->SetOptions(true, true);
        auto window = Shown();
        system->SetWindowCursorPos(window.get(), {40, 40});
        SendMessageW(Handle(window.get()), WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
        ASSERT_TRUE(window->GetFlag(NControlFlag::MouseOver));
        system->SetOptions(mouseInput, true);
        window->events.clear();
        SetCursorPos(5, 5);  // off the window: the system's mouse tracking reports the leave
        auto left = [&] {
            for (const NSystemEvent& event : window->events)
                if (event.type == NSystemEvent::MouseLeave) return true;
            return false;
        };
        EXPECT_EQ(PumpUntil(left, mouseInput ? 3000 : 1500), mouseInput);
        EXPECT_EQ(window->GetFlag(NControlFlag::MouseOver), !mouseInput);
    }
}

TEST_F(Desktop, ACursorIsMadeOnceFromItsPictureAndNoPictureIsTheSystemsCursorOfItsKind) {
    auto window = Shown();
    NCursor cursor;
    auto* picture = new NBitmap({16, 16}, false);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) picture->PixelAt(x, y) = NColor::FromRGBA(uint8_t(x * 16), 0, 0, 255);
    cursor.SetPicture(picture);
    cursor.hotSpotX = 3;
    cursor.hotSpotY = 4;
    const int32_t key = NSystemDataKey('W', '3', 'C', 'D');
    system->SetCursorShape(window.get(), &cursor, 0);
    void* made = cursor.systemData.Get(key);
    ASSERT_NE(made, nullptr);
    HCURSOR handle = static_cast<HCURSOR>(static_cast<NWin32Cursor*>(static_cast<NObject*>(made))->Handle());
    EXPECT_EQ(GetCursor(), handle);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(handle, &info));
    EXPECT_EQ(info.xHotspot, 3u);
    EXPECT_EQ(info.yHotspot, 4u);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    system->SetCursorShape(window.get(), &cursor, 0);
    EXPECT_EQ(cursor.systemData.Get(key), made) << "the native cursor is kept with the cursor";
    EXPECT_EQ(GetCursor(), handle);

    HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    NCursor empty;
    system->SetCursorShape(window.get(), &empty, 0);
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(empty.systemData.Get(key), nullptr);
    system->SetCursorShape(window.get(), &cursor, 0);
    system->SetCursorShape(window.get(), nullptr, 0);
    EXPECT_EQ(GetCursor(), arrow);

    // Without a picture, the kind chooses among the system's cursors.
    struct Case {
        NStdCursor kind;
        LPCWSTR expected;
    } cases[] = {
        {NStdCursor::Wait, IDC_WAIT},      {NStdCursor::Cross, IDC_CROSS},    {NStdCursor::IBeam, IDC_IBEAM},
        {NStdCursor::Link, IDC_HAND},      {NStdCursor::No, IDC_NO},          {NStdCursor::Move, IDC_SIZEALL},
        {NStdCursor::ArrowUD, IDC_SIZENS}, {NStdCursor::ArrowLR, IDC_SIZEWE}, {NStdCursor::Pen, IDC_ARROW},
        {NStdCursor::Hollow, IDC_ARROW},
    };
    for (const Case& c : cases) {
        system->SetCursorShape(window.get(), nullptr, static_cast<int32_t>(c.kind));
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, c.expected)) << static_cast<int32_t>(c.kind);
    }
}

// ---- The frame: hit test, its cursors and drags -------------------------------------------------------------

// A point of the window's client area on the screen.
LPARAM ScreenPoint(HWND handle, int32_t x, int32_t y) {
    POINT p{x, y};
    ClientToScreen(handle, &p);
    return MAKELPARAM(p.x, p.y);
}

TEST_F(Desktop, TheWholeWindowIsClientAreaAndTheFrameZonesShowTheirCursorsOnAMove) {
    enum Setup { Plain, Covered, Embedded, Maximized };
    struct Case {
        const char* name;
        Setup setup;
        int32_t x, y;
        LPCWSTR cursor;  // the cursor a move to the point shows
    };
    // A 400 x 300 window with the frame border 6: zones 24 wide within 24 pixels of a corner.
    const Case cases[] = {
        {"left", Plain, 2, 150, IDC_SIZEWE},
        {"right", Plain, 397, 150, IDC_SIZEWE},
        {"top", Plain, 30, 2, IDC_SIZENS},
        {"bottom", Plain, 200, 297, IDC_SIZENS},
        {"top-left", Plain, 2, 10, IDC_SIZENWSE},
        {"top-right", Plain, 390, 5, IDC_SIZENESW},
        {"bottom-left", Plain, 5, 290, IDC_SIZENESW},
        {"bottom-right", Plain, 395, 295, IDC_SIZENWSE},
        {"the middle", Plain, 200, 150, IDC_ARROW},
        {"a control over the right edge", Covered, 397, 150, IDC_ARROW},
        {"embedded: no left edge", Embedded, 2, 150, IDC_ARROW},
        {"embedded: no top edge", Embedded, 200, 2, IDC_ARROW},
        {"embedded: the bottom-right corner", Embedded, 395, 295, IDC_SIZENWSE},
        {"maximized: no zones", Maximized, 397, 150, IDC_ARROW},
    };
    HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 500, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(host, nullptr);
    // One window for every case (the embedded ones last): each setup is undone after its case.
    auto window = Shown(100, 80, 400, 300);
    HWND handle = Handle(window.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t y = c.y;
        NControl* covering = nullptr;
        if (c.setup == Covered) {
            covering = NGuiTestSupport::AddChild(window.get(), NString(u"covering"), 300, 100, 200, 40);
            covering->UpdateWindowPosition();
            y = covering->windowY + 5;
        }
        if (c.setup == Embedded && !window->GetFlag(NControlFlag::Embedded)) window->EmbedInParentWindow(host);
        if (c.setup == Maximized) {
            // Maximized in place, so that the points stay where they are.
            system->Maximize(window.get());
            SetWindowPos(handle, nullptr, 100, 80, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        const LPARAM point = ScreenPoint(handle, c.x, y);
        EXPECT_EQ(SendMessageW(handle, WM_NCHITTEST, 0, point), HTCLIENT);
        SetCursorPos(static_cast<int16_t>(LOWORD(point)), static_cast<int16_t>(HIWORD(point)));
        SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
        SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, y));
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, c.cursor));
        if (c.setup == Maximized) system->Restore(window.get());
        delete covering;
    }
    window->EmbedInParentWindow(nullptr);
    window.reset();
    DestroyWindow(host);
}

TEST_F(Desktop, APressOnTheFrameStartsTheToolkitsOwnResize) {
    auto window = Shown(100, 80, 300, 200);
    HWND handle = Handle(window.get());
    SendMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(298, 100));
    EXPECT_EQ(window->resizeDrag, NControl::ZoneRight);
    EXPECT_EQ(GetCapture(), handle);
    SendMessageW(handle, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(318, 100));
    RECT r = {};
    GetWindowRect(handle, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right - r.left, 318) << "the window follows the pointer: its width is the pointer's x";
    SendMessageW(handle, WM_LBUTTONUP, 0, MAKELPARAM(318, 100));
    EXPECT_EQ(window->resizeDrag, 0);
    EXPECT_NE(GetCapture(), handle);
    EXPECT_EQ(window->width, 318);
    EXPECT_EQ(window->height, 200);
}

// A plain top-level window of the test's own, standing in for a host's window.
HWND HostWindow(int32_t x, int32_t y, int32_t w, int32_t h) {
    static const ATOM registered = [] {
        WNDCLASSW plain = {};
        plain.lpfnWndProc = DefWindowProcW;
        plain.hInstance = GetModuleHandleW(nullptr);
        plain.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        plain.lpszClassName = L"QdHostWindow";
        return RegisterClassW(&plain);
    }();
    if (registered == 0) return nullptr;
    return CreateWindowExW(0, L"QdHostWindow", L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, x, y, w, h,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// A press, moves in steps and a release of the left button through the system's input queue, as the mouse
// makes them: the system hit-tests the window under the pointer as for a real drag.
void DragWithTheMouse(POINT from, int32_t dx, int32_t dy) {
    auto button = [](DWORD flags) {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flags;
        SendInput(1, &input, sizeof(input));
    };
    auto settle = [] { NWin32TestSupport::Pump(4); };
    SetCursorPos(from.x, from.y);
    settle();
    button(MOUSEEVENTF_LEFTDOWN);
    settle();
    for (int32_t step = 1; step <= 4; ++step) {
        SetCursorPos(from.x + dx * step / 4, from.y + dy * step / 4);
        settle();
    }
    button(MOUSEEVENTF_LEFTUP);
    settle();
}

TEST_F(Desktop, AnEmbeddedWindowKeepsItsPlaceInItsHostWhenItsFrameIsDragged) {
    HWND host = HostWindow(60, 50, 700, 500);
    ASSERT_NE(host, nullptr);
    // As a host opens the plug-in's editor: made, put into the host's window at a place of its client area,
    // then shown.
    auto window = MakeWindow<Win32ProbeWindow>(NString(u"editor"), 0, 0, 300, 200);
    HWND handle = Handle(window.get());
    window->EmbedInParentWindow(host);
    SetWindowPos(handle, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    window->Show(nullptr);
    Pump();
    ASSERT_TRUE(IsWindowVisible(handle));
    ASSERT_EQ(GetParent(handle), host);
    RECT hostBefore = {};
    GetWindowRect(host, &hostBefore);
    auto placeInHost = [&] {
        RECT r = {};
        GetWindowRect(handle, &r);
        MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    struct Step {
        const char* name;
        int32_t x, y;  // where the drag starts, in the window
        int32_t dx, dy;
        int32_t width, height;  // afterwards; the place stays 30, 40
    };
    const Step steps[] = {
        // The dragged edges go to the release point: the size becomes the pointer's place in the window.
        {"the bottom-right corner", 297, 197, 40, 24, 337, 221},
        {"the right edge, inwards", 334, 100, -60, 0, 274, 221},
        {"the bottom edge", 150, 218, 0, 16, 274, 234},
        {"the left edge is the host's", 2, 100, -30, 0, 274, 234},
        {"the top edge is the host's, and the window does not move", 150, 2, 20, 30, 274, 234},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        POINT from{s.x, s.y};
        ClientToScreen(handle, &from);
        DragWithTheMouse(from, s.dx, s.dy);
        const RECT r = placeInHost();
        EXPECT_EQ(r.left, 30);
        EXPECT_EQ(r.top, 40);
        EXPECT_EQ(r.right - r.left, s.width);
        EXPECT_EQ(r.bottom - r.top, s.height);
        EXPECT_EQ(window->width, s.width);
        EXPECT_EQ(window->height, s.height);
        RECT hostNow = {};
        GetWindowRect(host, &hostNow);
        EXPECT_TRUE(EqualRect(&hostNow, &hostBefore)) << "the host's window stays as it is";
    }
    window->EmbedInParentWindow(nullptr);
    window.reset();
    DestroyWindow(host);
}

// Keyboard and mouse input through the system's input queue, as a device makes it.
void Press(bool down, WORD key, DWORD mouseDown, DWORD mouseUp) {
    INPUT input = {};
    if (key != 0) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    } else {
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = down ? mouseDown : mouseUp;
    }
    ASSERT_EQ(SendInput(1, &input, sizeof(input)), 1u);
}

TEST_F(Desktop, TheInputStateIsTheButtonsAndModifiersHeldNow) {
    // No window of ours under the cursor: the presses go to the desktop.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    struct Case {
        const char* name;
        WORD key;
        DWORD mouseDown, mouseUp;
        uint8_t expected;
    } cases[] = {
        {"shift", VK_SHIFT, 0, 0, NSystemEvent::Shift},
        {"control", VK_CONTROL, 0, 0, NSystemEvent::Ctrl},
        {"alt", VK_MENU, 0, 0, NSystemEvent::Alt},
        {"left button", 0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, NSystemEvent::LeftButton},
        {"right button", 0, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, NSystemEvent::RightButton},
        {"middle button", 0, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, NSystemEvent::MiddleButton},
    };
    uint8_t state = 0xFF;
    system->GetInputState(state);
    EXPECT_EQ(state, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Press(true, c.key, c.mouseDown, c.mouseUp);
        Pump(1);
        system->GetInputState(state);
        EXPECT_EQ(state, c.expected);
        Press(false, c.key, c.mouseDown, c.mouseUp);
        Pump(1);
        system->GetInputState(state);
        EXPECT_EQ(state, 0);
    }
}

// Xvfb gives Wine one monitor, so the nearest monitor is that one wherever the point lies.
TEST_F(Desktop, WorkAreasComeFromTheMonitorNearestThePoint) {
    MONITORINFO primary = {};
    primary.cbSize = sizeof(primary);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary));
    const NRect expected{primary.rcWork.left, primary.rcWork.top, primary.rcWork.right - 1, primary.rcWork.bottom - 1};
    RECT work = {};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const NRect withoutPoint{work.left, work.top, work.right - 1, work.bottom - 1};
    struct Case {
        const char* name;
        bool withPoint;
        NVector2DT<int> point;
        NRect expected;
    } cases[] = {
        {"no point: the system's work area", false, {}, withoutPoint},
        {"on the screen", true, {300, 200}, expected},
        {"far below and right of it", true, {40000, 30000}, expected},
        {"left of and above it", true, {-5000, -70}, expected},
    };
    for (const Case& c : cases) {
        NRect area;
        system->GetWorkArea(area, c.withPoint ? &c.point : nullptr);
        EXPECT_EQ(area, c.expected) << c.name;
    }
}

// A window of another program with the given title, shown without taking the focus.
HWND ForeignWindow(const wchar_t* title, int32_t x, int32_t y) {
    static const ATOM registered = [] {
        WNDCLASSW plain = {};
        plain.lpfnWndProc = DefWindowProcW;
        plain.hInstance = GetModuleHandleW(nullptr);
        plain.lpszClassName = L"QdForeignWindow";
        return RegisterClassW(&plain);
    }();
    if (registered == 0) return nullptr;
    return CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"QdForeignWindow", title, WS_POPUP | WS_VISIBLE, x, y,
                           120, 90, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

TEST_F(Desktop, APopupThatClosesOnFocusLossKeepsTheFocusWhenAMixerIsClicked) {
    auto window = Shown(100, 80, 200, 150);
    HWND handle = Handle(window.get());
    struct Case {
        const char* name;
        const wchar_t* title;
        bool popup;  // shown modally and closing on focus loss
        bool lost;
    } cases[] = {
        {"a mixer", L"Volume Mixer", true, false},
        {"the word in other case", L"MIXER settings", true, false},
        {"another program", L"Editor", true, true},
        {"a mixer, but not a pop-up", L"Volume Mixer", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->SetFlag(NControlFlag::ShownModally, c.popup);
        window->SetFlag(NControlFlag::ClosesOnFocusLoss, c.popup);
        HWND other = ForeignWindow(c.title, 600, 400);
        ASSERT_NE(other, nullptr);
        SetCursorPos(650, 440);
        Pump();
        ASSERT_EQ(WindowFromPoint(POINT{650, 440}), other);
        window->events.clear();
        SendMessageW(handle, WM_KILLFOCUS, reinterpret_cast<WPARAM>(other), 0);
        bool lost = false;
        for (const NSystemEvent& event : window->events)
            if (event.type == NSystemEvent::Activation && event.flag == 0) lost = true;
        EXPECT_EQ(lost, c.lost);
        DestroyWindow(other);
        Pump();
    }
    window->SetFlag(NControlFlag::ShownModally, false);
    window->SetFlag(NControlFlag::ClosesOnFocusLoss, false);
}

// A pop-up kept open over the mixer activates the window that takes input: the modal window it opened when
// one blocks it, which keeps the focus; the pop-up is not told it lost the focus.
TEST_F(Desktop, APopupKeptOpenOverTheMixerHandsTheFocusToTheWindowThatBlocksIt) {
    auto popup = Shown(100, 80, 200, 150);
    auto dialog = Shown(350, 80, 150, 100);
    popup->SetFlag(NControlFlag::ShownModally, true);
    popup->SetFlag(NControlFlag::ClosesOnFocusLoss, true);
    dialog->SetOwnerWindow(popup.get());
    dialog->SetFlag(NControlFlag::ShownModally, true);
    ASSERT_EQ(NWindow::GetBlockingModalWindow(popup.get()), dialog.get());
    HWND mixer = ForeignWindow(L"Volume Mixer", 600, 400);
    ASSERT_NE(mixer, nullptr);
    SetCursorPos(650, 440);
    system->Activate(dialog.get());
    Pump();
    ASSERT_EQ(GetFocus(), Handle(dialog.get()));
    popup->events.clear();
    dialog->events.clear();
    SendMessageW(Handle(popup.get()), WM_KILLFOCUS, reinterpret_cast<WPARAM>(mixer), 0);
    Pump();
    EXPECT_EQ(GetFocus(), Handle(dialog.get()));
    for (const NSystemEvent& event : popup->events) EXPECT_NE(event.type, NSystemEvent::Activation);
    for (const NSystemEvent& event : dialog->events)
        EXPECT_FALSE(event.type == NSystemEvent::Activation && event.flag == 0) << "the dialog kept the focus";
    DestroyWindow(mixer);
    dialog->SetFlag(NControlFlag::ShownModally, false);
    dialog->SetOwnerWindow(nullptr);
    popup->SetFlag(NControlFlag::ShownModally, false);
    popup->SetFlag(NControlFlag::ClosesOnFocusLoss, false);
    Pump();
}

// ---- The screen, checked from outside ---------------------------------------------------------------------
//
// With QD_SCREEN_DIR set (scripts/wine-screen-check.sh does it), this test shows a painted window, writes its
// back buffer ("backbuffer.png") and where it is with named points ("ready"), then waits until the driver has
// taken a screenshot and sent input through the X server ("input-done"), and checks the events the window's
// control tree was given. Without it the test is skipped.

// A control that paints itself in one colour.
class Swatch : public NControl {
public:
    Swatch(NControl* parent, const NString& id) : NControl(parent, id) {}
    void Paint(NDrawer& drawer) override {
        drawer.FillRectangle(NRect{0, 0, ShownWidth() - 1, ShownHeight() - 1}, colour, NColorOp::Copy);
    }
    NColor colour;
};

// A window whose own face is one colour, recording its events; double clicks are left unused.
class ScreenWindow : public Win32ProbeWindow {
public:
    ScreenWindow(NControl* parent, const NString& id) : Win32ProbeWindow(parent, id) {}
    void Paint(NDrawer& drawer) override {
        drawer.FillRectangle(NRect{0, 0, ShownWidth() - 1, ShownHeight() - 1}, NColor::FromRGBA(40, 60, 200),
                             NColorOp::Copy);
    }
    int32_t OnEvent(NSystemEvent* event) override {
        Win32ProbeWindow::OnEvent(event);
        return event->type == NSystemEvent::LeftDoubleClick ? 0 : 1;
    }
};

using NWin32TestSupport::WindowsPath;

const char* TypeName(uint32_t type) {
    static const char* const names[] = {"LeftDown",  "RightDown",   "MiddleDown",  "LeftUp",       "RightUp",
                                        "MiddleUp",  "LeftDouble",  "RightDouble", "MiddleDouble", "Move",
                                        "Wheel",     "Enter",       "Leave",       "KeyDown",      "KeyUp",
                                        "Character", "FocusGained", "FocusLost",   "Activation"};
    return type < sizeof(names) / sizeof(names[0]) ? names[type] : "Other";
}

TEST_F(Desktop, TheScreenShowsTheBackBufferAndTheXServersInputArrives) {
    const char* directory = std::getenv("QD_SCREEN_DIR");
    if (directory == nullptr) GTEST_SKIP() << "QD_SCREEN_DIR not set (scripts/wine-screen-check.sh sets it)";
    const std::string dir = WindowsPath(directory);
    const int32_t x = 140, y = 120, w = 240, h = 160;
    auto window = MakeWindow<ScreenWindow>(NString(u"screen"), x, y, w, h);
    auto* red = NGuiTestSupport::AddChild<Swatch>(window.get(), NString(u"red"), 10, 10, 60, 40);
    red->colour = NColor::FromRGBA(220, 30, 30);
    auto* green = NGuiTestSupport::AddChild<Swatch>(window.get(), NString(u"green"), 150, 100, 80, 50);
    green->colour = NColor::FromRGBA(30, 200, 60);
    // The swatches only show colours: without the focus on one of them, the keys typed reach the window's
    // own handler, which records them.
    red->SetFlag(NControlFlag::TabStop, false);
    green->SetFlag(NControlFlag::TabStop, false);
    auto other = MakeWindow<Win32ProbeWindow>(NString(u"other"), 500, 120, 100, 100);
    window->Show(nullptr);
    other->Show(nullptr);
    window->InvalidateLayoutTree();
    system->Activate(window.get());
    Pump(10);
    window->UpdateWindow();
    Pump(10);

    NBitmap picture;
    system->CaptureWindowBitmap(window.get(), picture);
    NWin32TestSupport::SavePicture(picture, dir + "\\backbuffer.png");
    std::string ready = NWin32TestSupport::ScreenReport(x, y, w, h, picture,
                                                        {{"window-top-left", 1, 1},
                                                         {"red", 30, 30},
                                                         {"green", 200, 140},
                                                         {"window-centre", 120, 80},
                                                         {"window-bottom-right", w - 2, h - 2}});
    ready += "other " + std::to_string(500) + " " + std::to_string(120) + "\n";
    window->events.clear();
    ASSERT_TRUE(NWin32TestSupport::WriteFileInOneStep(dir + "\\ready", ready));
    const bool done = NWin32TestSupport::WaitForFile(dir + "\\input-done", 90000);
    Pump(20);
    ASSERT_TRUE(done);

    std::vector<uint32_t> types;
    std::string log;
    for (const NSystemEvent& event : window->events) {
        log += std::string(TypeName(event.type)) + " x=" + std::to_string(event.x) + " y=" + std::to_string(event.y) +
               " key=" + std::to_string(event.key) + " char=" + std::to_string(int(event.character)) +
               " wheel=" + std::to_string(event.wheel) + " flag=" + std::to_string(event.flag) + "\n";
        if (event.type != NSystemEvent::MouseMove && event.type != NSystemEvent::MouseEnter &&
            event.type != NSystemEvent::MouseLeave)
            types.push_back(event.type);
    }
    if (std::FILE* file = std::fopen((dir + "\\events.txt").c_str(), "wb")) {
        std::fputs(log.c_str(), file);
        std::fclose(file);
    }
    // The driver: a click, a double click (unused, so it comes again as a press), the wheel up and down,
    // "ab" typed, then a click into the other window.
    using E = NSystemEvent;
    const std::vector<uint32_t> expected = {
        E::LeftDown, E::LeftUp,  E::LeftDown,  E::LeftUp, E::LeftDoubleClick, E::LeftDown,  E::LeftUp, E::Wheel,
        E::Wheel,    E::KeyDown, E::Character, E::KeyUp,  E::KeyDown,         E::Character, E::KeyUp,  E::Activation};
    EXPECT_EQ(types, expected) << log;
    std::vector<int32_t> wheels;
    std::u16string typed;
    for (const NSystemEvent& event : window->events) {
        if (event.type == E::Wheel) wheels.push_back(event.wheel);
        if (event.type == E::Character) typed += event.character;
    }
    EXPECT_EQ(wheels, (std::vector<int32_t>{120, -120}));
    EXPECT_EQ(typed, u"ab");
    // The click into the other window deactivates this one; the pointer's leave may follow it.
    auto deactivation = std::find_if(window->events.rbegin(), window->events.rend(),
                                     [](const NSystemEvent& event) { return event.type == E::Activation; });
    ASSERT_NE(deactivation, window->events.rend());
    EXPECT_EQ(deactivation->flag, 0);
    EXPECT_EQ(deactivation->otherWindow, other.get());
}

}  // namespace
