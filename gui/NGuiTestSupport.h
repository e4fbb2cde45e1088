#pragma once
// Test helpers for GUI code: a GUI root over the off-screen window system, top-level windows made and shown
// the way programs make them, input injected at window coordinates, the GUI queue drained, the test clock
// advanced, back-buffer pixels read and windows written as PNG files. Test code only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/text/NString.h"
#include "graphics/NBitmap.h"
#include "gui/NControl.h"
#include "gui/NStyle.h"
#include "gui/NWindowSystem.h"
#include "gui/NWindows.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "streams/NStdFileStream.h"

namespace NGuiTestSupport {

// The process's GUI root for the life of the object, over a new off-screen window system and the given
// style (owned; null: no default style). Windows must be deleted before the session ends.
class Session {
public:
    explicit Session(NStyle* style) {
        system_ = new NWindowSystemOffscreen;
        root_ = new NWindows(nullptr, style, system_);
        NWindows::SetRoot(root_);
    }
    ~Session() {
        if (NWindows::Root() == root_) NWindows::SetRoot(nullptr);
        delete root_;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    NWindowSystemOffscreen& System() const noexcept { return *system_; }
    NWindows& Root() const noexcept { return *root_; }

private:
    NWindowSystemOffscreen* system_;  // owned by the root
    NWindows* root_;
};

// A top-level window with a native window at x, y (screen) of width x height, owned by owner (or none).
// The window stays where it is put (it is not centred when first shown); it is not shown yet.
template <class Window = NWindow>
std::unique_ptr<Window> MakeWindow(const NString& id, int32_t x, int32_t y, int32_t width, int32_t height,
                                   NControl* owner = nullptr) {
    auto window = std::make_unique<Window>(nullptr, id);
    window->SetFlag(NControlFlag::MoveToScreenCentre, false);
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

// Handles every queued message (and the GUI queue after them) until nothing is left; false when the
// queue did not run dry within 100 rounds (something keeps posting).
inline bool Drain(NWindowSystemOffscreen& system) {
    for (int32_t round = 0; round < 100; ++round)
        if (system.ProcessPendingMessages() == 0) return true;
    return false;
}

// Queues a mouse event of the given type at x, y of the window.
inline void Mouse(NWindowSystemOffscreen& system, NControl* window, uint32_t type, int32_t x, int32_t y,
                  uint8_t modifiers = 0, int32_t wheel = 0) {
    NSystemEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.modifiers = modifiers;
    event.wheel = wheel;
    system.InjectEvent(window, event);
}

// A left click (press and release) at x, y.
inline void Click(NWindowSystemOffscreen& system, NControl* window, int32_t x, int32_t y) {
    Mouse(system, window, NSystemEvent::LeftDown, x, y, NSystemEvent::LeftButton);
    Mouse(system, window, NSystemEvent::LeftUp, x, y);
}

// A left double click as the system reports it: press, release, double click, release.
inline void DoubleClick(NWindowSystemOffscreen& system, NControl* window, int32_t x, int32_t y) {
    Click(system, window, x, y);
    Mouse(system, window, NSystemEvent::LeftDoubleClick, x, y, NSystemEvent::LeftButton);
    Mouse(system, window, NSystemEvent::LeftUp, x, y);
}

// A key press and release.
inline void Key(NWindowSystemOffscreen& system, NControl* window, uint32_t key) {
    NSystemEvent event;
    event.type = NSystemEvent::KeyDown;
    event.key = key;
    system.InjectEvent(window, event);
    event.type = NSystemEvent::KeyUp;
    system.InjectEvent(window, event);
}

// The back-buffer pixel at x, y of the window; opaque magenta when the window has no picture there.
inline NColor Pixel(NWindowSystemOffscreen& system, NControl* window, int32_t x, int32_t y) {
    const NBitmap* buffer = system.GetBackBuffer(window);
    if (buffer == nullptr || x < 0 || y < 0 || x >= buffer->Size().x || y >= buffer->Size().y)
        return NColor::FromRGBA(255, 0, 255);
    return buffer->PixelAt(x, y);
}

// Paints the whole window and writes it, opaque, as a PNG file.
inline void WritePng(NWindowSystemOffscreen& system, NControl* window, const NString& path) {
    NBitmap picture;
    system.CaptureWindowBitmap(window, picture);
    NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    picture.SavePNG(file);
}

// Runs steps one by one whenever a modal loop of the system finds nothing to do; once they are used up
// the loops are asked to quit, so that a test whose window never closes ends instead of waiting.
class Script {
public:
    Script(NWindowSystemOffscreen& system, std::vector<std::function<void()>> steps)
        : system_(system), steps_(std::move(steps)) {
        system_.SetIdleHandler([this] { Next(); });
    }
    ~Script() { system_.SetIdleHandler(nullptr); }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Steps run so far.
    size_t Done() const noexcept { return next_; }

private:
    void Next() {
        if (next_ < steps_.size()) {
            steps_[next_++]();
        } else {
            system_.Quit();
        }
    }

    NWindowSystemOffscreen& system_;
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
};

}  // namespace NGuiTestSupport
