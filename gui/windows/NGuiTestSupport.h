#pragma once
// Test helpers for GUI code: a GUI root over the off-screen window system, top-level windows made and shown
// the way programs make them, input injected at window coordinates, the GUI queue drained, the test clock
// advanced, back-buffer pixels read and windows written as PNG files. Test code only.
//
// Tables that hold for every window system take a Driver instead of the off-screen system: the platform's
// window systems are listed by WindowSystems() (posix/ and win32/NGuiTestSupport*_test.cpp), and the same
// helpers (Drain, Mouse, Click, Script, ...) work on either.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/text/NString.h"
#include "core/text/NStringList.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/control/NControl.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/windows/NWindows.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "streams/NStdFileStream.h"

namespace NGuiTestSupport {

// A window system as the shared tables drive it. Input arrives the way the system delivers its own input
// (queued, through its window procedure); time passes on the off-screen test clock, or really on the desktop.
// GUI thread only.
class Driver {
public:
    virtual ~Driver() = default;
    // Makes the window system (owned by the root it is given to); called once.
    virtual NWindowSystem* Create() = 0;
    virtual NWindowSystem& System() = 0;
    // Handles what is queued, and what arrives meanwhile, until nothing is left; false when the queue did not
    // run dry (something keeps posting).
    virtual bool Drain() = 0;
    // A mouse or keyboard event for the window at window coordinates; mouse events move the cursor there.
    virtual void Input(NControl* window, const NSystemEvent& event) = 0;
    // The system close command (the close box, Alt+F4).
    virtual void Close(NControl* window) = 0;
    // The keyboard focus moving to window; null: to a window of another program.
    virtual void Focus(NControl* window) = 0;
    // Files dropped onto the window at the cursor.
    virtual void DropFiles(NControl* window, const NStringList& files) = 0;
    // A sizing drag of the window's frame (exclusive right and bottom): the rectangle as the window's limits
    // leave it.
    virtual NRect Sizing(NControl* window, const NRect& nativeRect) = 0;
    // At least ms milliseconds of the system's clock go by.
    virtual void Pass(int64_t ms) = 0;
    // The window of ours with the keyboard focus (null: none).
    virtual NControl* FocusWindow() = 0;
    // The window of ours holding the mouse capture (null: none).
    virtual NControl* CaptureWindow() = 0;
    // The window's back buffer (null without a native window).
    virtual NBitmap* BackBuffer(NControl* window) = 0;
    // Runs handler whenever a modal loop of the system has nothing to do; null stops that.
    virtual void SetIdleHandler(std::function<void()> handler) = 0;
    void Quit() { System().Quit(); }
};

// The off-screen window system as a driver.
class OffscreenDriver : public Driver {
public:
    NWindowSystem* Create() override { return system_ = new NWindowSystemOffscreen; }
    NWindowSystem& System() override { return *system_; }
    NWindowSystemOffscreen& Offscreen() const noexcept { return *system_; }
    bool Drain() override {
        for (int32_t round = 0; round < 100; ++round)
            if (system_->ProcessPendingMessages() == 0) return true;
        return false;
    }
    void Input(NControl* window, const NSystemEvent& event) override { system_->InjectEvent(window, event); }
    void Close(NControl* window) override { system_->InjectClose(window); }
    void Focus(NControl* window) override { system_->InjectFocus(window); }
    void DropFiles(NControl* window, const NStringList& files) override { system_->InjectDroppedFiles(window, files); }
    NRect Sizing(NControl* window, const NRect& nativeRect) override {
        return system_->InjectSizing(window, nativeRect);
    }
    void Pass(int64_t ms) override { system_->AdvanceClock(ms); }
    NControl* FocusWindow() override { return system_->GetFocusWindow(); }
    NControl* CaptureWindow() override { return system_->GetCaptureWindow(); }
    NBitmap* BackBuffer(NControl* window) override { return system_->GetBackBuffer(window); }
    void SetIdleHandler(std::function<void()> handler) override { system_->SetIdleHandler(std::move(handler)); }

private:
    NWindowSystemOffscreen* system_ = nullptr;  // owned by the root
};

// One window system of the platform for the shared tables: its name (a test-name suffix) and its driver.
struct WindowSystemMaker {
    std::string name;
    std::function<std::unique_ptr<Driver>()> make;
};
// Every window system of this platform, the off-screen one first.
std::vector<WindowSystemMaker> WindowSystems();
inline void PrintTo(const WindowSystemMaker& maker, std::ostream* out) { *out << maker.name; }

// The process's GUI root for the life of the object, over a new off-screen window system (or the driver's
// system) and the given style (owned; null: no default style). Windows must be deleted before the session
// ends.
class Session {
public:
    explicit Session(NStyle* style) : offscreen_(new NWindowSystemOffscreen) { Start(style, offscreen_); }
    Session(NStyle* style, Driver& driver) { Start(style, driver.Create()); }
    ~Session() {
        if (NWindows::Root() == root_) NWindows::SetRoot(nullptr);
        delete root_;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The off-screen system of a session made without a driver.
    NWindowSystemOffscreen& System() const noexcept { return *offscreen_; }
    NWindows& Root() const noexcept { return *root_; }

private:
    void Start(NStyle* style, NWindowSystem* system) {
        root_ = new NWindows(nullptr, style, system);
        NWindows::SetRoot(root_);
    }

    NWindowSystemOffscreen* offscreen_ = nullptr;  // owned by the root
    NWindows* root_ = nullptr;
};

// A top-level window with a native window at x, y (screen) of width x height, owned by owner (or none).
// The window stays where it is put (it is not centred when first shown); it is not shown yet.
template <class Window = NWindow>
std::unique_ptr<Window> MakeWindow(const NString& id, int32_t x, int32_t y, int32_t width, int32_t height,
                                   NControl* owner = nullptr) {
    auto window = std::make_unique<Window>(nullptr, id);
    window->SetFlag(NControlFlag::MoveToScreenCentre, false);
    // The test chose the size: measuring the window may grow it, never shrink it.
    window->SetFlag(NControlFlag::KeepWindowSize);
    NWindow::InitializeWindow(window.get(), owner, id, false, x, y, width, height, 0);
    return window;
}

// A child control of type T at x, y of its parent's client area, width x height, with its window position.
template <class T = NControl>
T* AddChild(NControl* parent, const NString& id, int32_t x, int32_t y, int32_t width, int32_t height) {
    auto* child = new T(parent, id);
    child->x = x;
    child->y = y;
    child->width = width;
    child->height = height;
    child->UpdateWindowPosition();
    return child;
}

// A control or window that records the events it is handed (types and positions), answers them with
// answer, paints itself in one colour and counts its redraws.
template <class Base>
class Recorder : public Base {
public:
    Recorder(NControl* parent, const NString& id) : Base(parent, id) {}
    int32_t OnEvent(NSystemEvent* event) override {
        events.push_back(event->type);
        positions.push_back(NVector2DT<int>{event->x, event->y});
        return answer;
    }
    void Paint(NDrawer& drawer) override {
        drawer.FillRectangle(NRect{0, 0, this->ShownWidth() - 1, this->ShownHeight() - 1}, colour, NColorOp::Copy);
    }
    void Redraw() override {
        ++redraws;
        Base::Redraw();
    }
    int32_t Count(uint32_t type) const { return int32_t(std::count(events.begin(), events.end(), type)); }

    std::vector<uint32_t> events;
    std::vector<NVector2DT<int>> positions;
    int32_t answer = 1;
    NColor colour = NColor::FromRGBA(10, 20, 30);
    int32_t redraws = 0;
};

// Handles every queued message (and the GUI queue after them) until nothing is left; false when the
// queue did not run dry within 100 rounds (something keeps posting).
inline bool Drain(NWindowSystemOffscreen& system) {
    for (int32_t round = 0; round < 100; ++round)
        if (system.ProcessPendingMessages() == 0) return true;
    return false;
}
inline bool Drain(Driver& driver) { return driver.Drain(); }

inline void Inject(NWindowSystemOffscreen& system, NControl* window, const NSystemEvent& event) {
    system.InjectEvent(window, event);
}
inline void Inject(Driver& driver, NControl* window, const NSystemEvent& event) { driver.Input(window, event); }

// Queues a mouse event of the given type at x, y of the window (target: the off-screen system or a driver).
template <class Target>
void Mouse(Target& target, NControl* window, uint32_t type, int32_t x, int32_t y, uint8_t modifiers = 0,
           int32_t wheel = 0) {
    NSystemEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.modifiers = modifiers;
    event.wheel = wheel;
    Inject(target, window, event);
}

// A left click (press and release) at x, y.
template <class Target>
void Click(Target& target, NControl* window, int32_t x, int32_t y) {
    Mouse(target, window, NSystemEvent::LeftDown, x, y, NSystemEvent::LeftButton);
    Mouse(target, window, NSystemEvent::LeftUp, x, y);
}

// A left double click as the system reports it: press, release, double click, release.
template <class Target>
void DoubleClick(Target& target, NControl* window, int32_t x, int32_t y) {
    Click(target, window, x, y);
    Mouse(target, window, NSystemEvent::LeftDoubleClick, x, y, NSystemEvent::LeftButton);
    Mouse(target, window, NSystemEvent::LeftUp, x, y);
}

// A key press and release.
template <class Target>
void Key(Target& target, NControl* window, uint32_t key) {
    NSystemEvent event;
    event.type = NSystemEvent::KeyDown;
    event.key = key;
    Inject(target, window, event);
    event.type = NSystemEvent::KeyUp;
    Inject(target, window, event);
}

// Presses Tab in the control's window, handling each press, until the control has the focus (at most limit
// presses); whether it got it.
template <class Target>
bool TabTo(Target& target, NControl* control, int32_t limit = 64) {
    for (int32_t i = 0; i < limit && !control->IsFocused(); ++i) {
        Key(target, control->topWindow, NKeyCode::Tab);
        if (!Drain(target)) return false;
    }
    return control->IsFocused();
}

// Tabs to the control (TabTo) and presses the key there; whether the control got the focus and the queue ran dry.
template <class Target>
bool KeyOnTabbedTo(Target& target, NControl* control, uint32_t key) {
    if (!TabTo(target, control)) return false;
    Key(target, control->topWindow, key);
    return Drain(target);
}

// Hands the control a mouse event at x, y of its own (control coordinates) straight to its handler, past the
// window system and the window's routing; returns the handler's answer.
inline int32_t SendToControl(NControl* control, uint32_t type, int32_t x, int32_t y, uint8_t modifiers = 0,
                             int32_t wheel = 0) {
    NSystemEvent event;
    event.type = type;
    event.x = control->windowX + x;
    event.y = control->windowY + y;
    event.modifiers = modifiers;
    event.wheel = wheel;
    return control->OnEvent(&event);
}

// The back-buffer pixel at x, y of the window; opaque magenta when the window has no picture there.
inline const NBitmap* BackBufferOf(NWindowSystemOffscreen& system, NControl* window) {
    return system.GetBackBuffer(window);
}
inline const NBitmap* BackBufferOf(Driver& driver, NControl* window) { return driver.BackBuffer(window); }

template <class Target>
NColor Pixel(Target& target, NControl* window, int32_t x, int32_t y) {
    const NBitmap* buffer = BackBufferOf(target, window);
    if (buffer == nullptr || x < 0 || y < 0 || x >= buffer->Size().x || y >= buffer->Size().y)
        return NColor::FromRGBA(255, 0, 255);
    return buffer->PixelAt(x, y);
}

// A file name in the system's folder for temporary files, so that pictures a test writes to look at stay
// out of the working folder.
inline NString TemporaryPicturePath(const char* name) {
    return NString::CopyText((std::filesystem::temp_directory_path() / name).string().c_str());
}

// Paints the whole window and writes it, opaque, as a PNG file.
inline void WritePng(NWindowSystemOffscreen& system, NControl* window, const NString& path) {
    NBitmap picture;
    system.CaptureWindowBitmap(window, picture);
    NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    picture.SavePNG(file);
}

// Wakes the system's loop when a scripted step ends, also when an assertion leaves the step early, so the
// loop comes back idle for the next step.
struct WakeOnExit {
    NWindowSystemOffscreen& system;
    ~WakeOnExit() { system.Wake(); }
};

// Runs steps one by one whenever a modal loop of the system finds nothing to do; once they are used up
// the loops are asked to quit, so that a test whose window never closes ends instead of waiting. Target:
// the off-screen system or a driver.
template <class Target>
class Script {
public:
    Script(Target& target, std::vector<std::function<void()>> steps) : target_(target), steps_(std::move(steps)) {
        target_.SetIdleHandler([this] { Next(); });
    }
    ~Script() { target_.SetIdleHandler(nullptr); }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Steps run so far.
    size_t Done() const noexcept { return next_; }

private:
    void Next() {
        if (next_ < steps_.size()) {
            steps_[next_++]();
        } else {
            target_.Quit();
        }
    }

    Target& target_;
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
};

}  // namespace NGuiTestSupport
