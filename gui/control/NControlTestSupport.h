#pragma once
// Test doubles of the style and the window system for tests of the control base: a style whose controls
// are plain rectangles, and a window system that keeps everything in memory and records what it was
// asked. NControlTestSupport::Root installs both in a GUI root for the test's scope.

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "core/threads/NSynchronizationObject.h"
#include "gui/control/NControl.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/windows/NWindows.h"

namespace NControlTestSupport {

// A window lock whose next exclusive hold, once armed, fails after it was taken, as when the thread's
// table of holds cannot grow: the hold is given back and the caller sees the failure. The first thing a
// control constructor does under its parent's lock is to join the parent's children, so an armed parent
// lock makes a constructor throw before any member of the control exists.
class FailingLock : public NERWLock {
public:
    bool armed = false;

protected:
    void OnAcquired(int32_t mode) override {
        if (armed && mode != 0) {
            armed = false;
            throw std::bad_alloc();
        }
        NERWLock::OnAcquired(mode);
    }
};

// Every control is its rectangle; the top captionHeight rows of a control are its caption.
class RectStyle : public NStyle {
public:
    int32_t captionHeight = 0;
    // Called by ReleaseControl, before the control's children are deleted.
    std::function<void(NControl*)> onRelease;
    std::vector<NControl*> released;

    void GetInfo(NStyleInfo&) override {}
    void LoadResources(NStream&) override {}
    void SaveResources(NStream&) override {}
    NBitmap* GetStdIcon(NStdIcon, NControl*, uint8_t) override { return nullptr; }
    NBitmap* GetStdBitmap(NStdBitmap, NControl*, uint8_t) override { return nullptr; }
    NFont* GetFont(NStdFont, NControl*, uint8_t) override { return nullptr; }
    NCursor* GetCursor(NStdCursor) override { return nullptr; }
    NColor& GetColor(NColor& colour, NStdColor, NControl*, uint8_t) override { return colour; }
    int32_t GetMetric(NStyleMetric) override { return 0; }
    void ApplyCaptionToRect(NControl*, NRect& rect) override { rect.top += captionHeight; }
    int32_t AddBorders(NControl*, bool, int32_t size) override { return size; }
    int32_t RemoveBorders(NControl*, bool, int32_t size) override { return size; }
    void GetClientRects(NControl* control, NRect& frame, NRect& client) override {
        frame = NRect{0, 0, control->width - 1, control->height - 1};
        client = frame;
    }
    bool HitTest(NControl* control, int32_t x, int32_t y) override {
        return x >= 0 && y >= 0 && x < control->ShownWidth() && y < control->ShownHeight();
    }
    bool IsInCaption(NControl* control, int32_t x, int32_t y) override {
        return y >= 0 && y < captionHeight && x >= 0 && x < control->ShownWidth();
    }
    void GetMinimalClientSize(NControl*, int32_t& w, int32_t& h) override { w = h = 0; }
    void GetDefaultSize(NControl*, int32_t& w, int32_t& h) override { w = h = 10; }
    void GetCollapsedSize(NControl*, int32_t& w, int32_t& h) override { w = h = 0; }
    NObject* GetContentPicture(NControl*, NCaptionButton*, int32_t) override { return nullptr; }
    void AddFrame(NControl*, int32_t cw, int32_t ch, int32_t& w, int32_t& h, bool) override {
        w = cw;
        h = ch;
    }
    void PrepareControl(NControl*) override {}
    int32_t PreprocessEvent(NControl*, NSystemEvent*) override { return 0; }
    void PaintBackground(NControl*, NDrawer&, int32_t) override {}
    void ReleaseControl(NControl* control) override {
        released.push_back(control);
        if (onRelease) onRelease(control);
    }
    void OffsetPressedContent(NControl*, NRect&, int32_t) override {}
    double GetTrackerPosition(NControl*, int32_t) override { return 0; }
    NRect& GetTrackerValueRect(NRect& rect, NControl*) override { return rect; }
    int32_t HandleScrollBarMouse(NControl*, NSystemEvent*, int32_t) override { return 0; }
    NStdCursor GetScrollBarCursor(NControl*, int32_t, int32_t, int32_t) override { return NStdCursor::Arrow; }
    void DrawItemCheckBox(NControl*, NDrawer&, NCheckBoxState, const NRect&) override {}
    void DrawItemBackground(NControl*, NDrawer&, const NRect&, int32_t, bool) override {}
    void DrawTreeExpander(NControl*, NDrawer&, const NRect&, int32_t, int32_t, bool) override {}
    void DrawTreeLine(NControl*, NDrawer&, int32_t, int32_t, int32_t, int32_t) override {}
    void DrawTab(NControl*, NDrawer&, const NRect&, bool) override {}
    void DrawMenuBarItem(NControl*, NDrawer&, const NRect&, bool, bool) override {}
    void DrawSplitter(NControl*, NDrawer&, const NRect&, int32_t, bool) override {}
};

// Windows live in memory: each has a screen rectangle, a visible and a maximized flag; calls that matter
// to the control base are logged by name.
class MemoryWindowSystem : public NWindowSystem {
public:
    int32_t capabilities = 3;
    bool maximized = false;
    NRect rect{100, 100, 299, 249};
    std::vector<std::string> calls;
    std::vector<NControl*> destroyed;
    std::vector<NControl*> capture;  // windows that asked for the capture and still hold it

    void GetCapabilities(int32_t& c) override { c = capabilities; }
    void GetDescription(NWindowSystemDescription& d) override { d.name = "memory"; }
    void Initialize(NWindows*) override {}
    void GetWorkArea(NRect& area, const NVector2DT<int>*) override { area = NRect{0, 0, 1023, 767}; }
    void SetOptions(bool, bool) override {}
    bool CreateNativeWindow(NControl*, const NString&, bool, NVector2DT<int>, NVector2DT<int>, int32_t) override {
        calls.push_back("CreateNativeWindow");
        return true;
    }
    void DestroyNativeWindow(NControl* window) override {
        calls.push_back("DestroyNativeWindow");
        destroyed.push_back(window);
    }
    void PrepareNativeWindow(NControl*) override {}
    void SetParentWindow(NControl*, NControl*, bool) override {}
    void EmbedWindow(NControl*, void*) override {}
    void GetNativeHandle(NControl*, void*& handle) override { handle = nullptr; }
    void ReservedQuery(NControl*, bool& result) override { result = false; }
    void IsVisible(NControl* window, bool& visible) override { visible = window->GetFlag(NControlFlag::WindowShown); }
    void SetTitle(NControl*) override {}
    void SetPosition(NControl*, NVector2DT<int> p) override {
        calls.push_back("SetPosition");
        rect = NRect{p.x, p.y, p.x + rect.right - rect.left, p.y + rect.bottom - rect.top};
    }
    void SetSize(NControl* window, NVector2DT<int> s) override { window->OnSystemResize(s.x, s.y); }
    void SetRect(NControl*, const NRect& r) override {
        calls.push_back("SetRect");
        rect = r;
    }
    void SetShape(NControl*, const NAlphaMask*) override {}
    void GetRect(NRect& r, NControl*) override { r = rect; }
    void Maximize(NControl*) override { maximized = true; }
    void Restore(NControl*) override { maximized = false; }
    void Minimize(NControl*) override {}
    void IsMaximized(NControl*, bool& m) override { m = maximized; }
    void IsMinimized(NControl*, bool& m) override { m = false; }
    void ShowNativeWindow(NControl*) override { calls.push_back("ShowNativeWindow"); }
    void HideNativeWindow(NControl*) override { calls.push_back("HideNativeWindow"); }
    bool Activate(NControl*) override { return true; }
    void IsForeground(NControl*& window) override { window = nullptr; }
    int32_t ProcessPendingMessages() override { return 0; }
    void RunModal(NControl*) override {}
    bool EndModal(NControl*, int32_t) override {
        calls.push_back("EndModal");
        return true;
    }
    void RunMessageLoop() override {}
    void Quit() override {}
    void Wake() override {}
    void DrawDragFrame(NControl*, int32_t, int32_t, int32_t, int32_t, int32_t) override {
        calls.push_back("DrawDragFrame");
    }
    void Invalidate(NControl*, const NRect*, bool) override {}
    void Update(NControl*) override {}
    void GetBackBufferDrawer(NControl*, NDrawer*& drawer) override { drawer = nullptr; }
    bool CaptureWindowBitmap(NControl*, NBitmap&) override { return false; }
    void SetMouseCapture(NControl* window, bool on) override {
        calls.push_back(on ? "Capture" : "ReleaseCapture");
        if (on)
            capture.push_back(window);
        else
            capture.clear();
    }
    void SetCursorShape(NControl*, NCursor*, int32_t) override {}
    void GetScreenCursorPos(NVector2DT<int>& p) override { p = {}; }
    void GetWindowCursorPos(NControl*, NVector2DT<int>& p) override { p = {}; }
    bool SetWindowCursorPos(NControl*, NVector2DT<int>) override { return true; }
    bool TrackMouseLeave(NControl*, bool track) override {
        calls.push_back(track ? "Track" : "Untrack");
        return true;
    }
    void GetInputState(uint8_t& state) override { state = 0; }
    void SetControlTimer(NControl*, int32_t interval) override {
        calls.push_back(interval > 0 ? "StartTimer" : "StopTimer");
    }

    int32_t Count(const std::string& name) const {
        int32_t n = 0;
        for (const std::string& c : calls) n += c == name;
        return n;
    }
};

// A GUI root with the two doubles for the test's scope (the root owns them).
class Root {
public:
    Root() : style(new RectStyle), windowSystem(new MemoryWindowSystem) {
        root_ = new NWindows(nullptr, style, windowSystem);
        NWindows::SetRoot(root_);
    }
    ~Root() {
        NWindows::SetRoot(nullptr);
        delete root_;
    }
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    NWindows* Get() const noexcept { return root_; }

    RectStyle* style;
    MemoryWindowSystem* windowSystem;

private:
    NWindows* root_;
};

// Gives a control a place and a size in its window (window coordinates of the top-left corner).
inline void Place(NControl* control, int32_t windowX, int32_t windowY, int32_t width, int32_t height) {
    control->windowX = windowX;
    control->windowY = windowY;
    control->width = width;
    control->height = height;
}

}  // namespace NControlTestSupport
