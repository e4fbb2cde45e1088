#include "gui/offscreen/NWindowSystemOffscreen.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/NException.h"
#include "core/containers/NSystemDataTable.h"
#include "core/threads/NEvent.h"
#include "core/threads/NPlatformSync.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "gui/control/NControl.h"
#include "gui/windows/NWindowDispatch.h"
#include "gui/windows/NWindows.h"
#include "gui/offscreen/NOffscreenHostWindow.h"
#include "gui/offscreen/NOffscreenMemory.h"

namespace {

// The key of the per-window record in the control's table.
constexpr int32_t recordKey = NSystemDataKey('O', 'F', 'W', 'D');

constexpr int32_t maxDispatchedPerCall = 1024;
constexpr int32_t maxQuietRun = 10;
constexpr int64_t clickGuardMs = 100;

NRect Whole(const NRect& rect) { return NRect{0, 0, rect.right - rect.left, rect.bottom - rect.top}; }

bool IsMouseType(uint32_t type) { return type <= NSystemEvent::Wheel; }

bool IsActivatingType(uint32_t type) {
    return type <= NSystemEvent::MiddleDown ||
           (type >= NSystemEvent::LeftDoubleClick && type <= NSystemEvent::MiddleDoubleClick);
}

// Runs the GUI queue; an exception from a call ends this run only (the rest stay queued).
void RunGuiQueue() {
    NCatchAll("ExecuteQueuedEvents", [] { ExecuteQueuedEvents(GetGlobalEventProcessor()); });
}

}  // namespace

struct NWindowSystemOffscreen::Record : NObject {
    NBitmap backBuffer;
    NDrawerToNBitmap drawer{backBuffer};
    NRect rect;        // on the screen, inclusive
    NRect remembered;  // before Maximize
    NRect update;      // client coordinates, inclusive
    NString title;
    void* nativeParent = nullptr;
    // The native parent when it is a host window record of this system (found by its mark), else null.
    NOffscreenHostWindow* host = nullptr;
    NControl* nativeOwner = nullptr;
    bool appWindow = false;
    bool visible = false;
    bool maximized = false;
    bool minimized = false;
    bool trackLeave = false;
    bool shaped = false;
};

NWindowSystemOffscreen::NWindowSystemOffscreen() : posted_(0, std::numeric_limits<int32_t>::max()) {
    monitors_.push_back(Monitor{NRect{0, 0, 1919, 1079}, NRect{0, 0, 1919, 1039}});
}

NWindowSystemOffscreen::~NWindowSystemOffscreen() = default;

NWindowSystemOffscreen::Record* NWindowSystemOffscreen::Find(NControl* window) const {
    if (window == nullptr) return nullptr;
    void* payload = window->systemData.Get(recordKey);
    return payload == nullptr ? nullptr : static_cast<Record*>(static_cast<NObject*>(payload));
}

bool NWindowSystemOffscreen::IsKnown(const NControl* window) const {
    return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
}

bool NWindowSystemOffscreen::IsGuiThread() const { return NPlatform::CurrentThreadId() == guiThread_; }

// ---- The window-system interface -----------------------------------------------------------------------

void NWindowSystemOffscreen::GetCapabilities(int32_t& capabilities) { capabilities = capabilities_; }

void NWindowSystemOffscreen::GetDescription(NWindowSystemDescription& description) {
    description.number = 1;
    description.name = NString(u"Off-screen window-system");
    description.attribution = NString(u"Windows in memory, for tests and headless runs");
}

void NWindowSystemOffscreen::Initialize(NWindows* root) {
    options_ = 3;
    root_ = root;
    guiThread_ = NPlatform::CurrentThreadId();
}

void NWindowSystemOffscreen::GetWorkArea(NRect& area, const NVector2DT<int>* point) {
    const Monitor* best = &monitors_.front();
    if (point != nullptr) {
        int64_t bestDistance = std::numeric_limits<int64_t>::max();
        for (const Monitor& monitor : monitors_) {
            const int64_t dx = point->x < monitor.area.left    ? int64_t(monitor.area.left) - point->x
                               : point->x > monitor.area.right ? int64_t(point->x) - monitor.area.right
                                                               : 0;
            const int64_t dy = point->y < monitor.area.top      ? int64_t(monitor.area.top) - point->y
                               : point->y > monitor.area.bottom ? int64_t(point->y) - monitor.area.bottom
                                                                : 0;
            const int64_t distance = dx * dx + dy * dy;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = &monitor;
            }
        }
    }
    area = best->workArea;
}

void NWindowSystemOffscreen::SetOptions(bool mouse, bool keyboard) {
    options_ = static_cast<uint8_t>((mouse ? 1 : 0) | (keyboard ? 2 : 0));
}

bool NWindowSystemOffscreen::CreateNativeWindow(NControl* window, const NString& title, bool appWindow,
                                                NVector2DT<int> position, NVector2DT<int> size, int32_t) {
    auto* record = new Record;
    record->title = title;
    record->appWindow = appWindow;
    record->rect = NRect{position.x, position.y, position.x + size.x - 1, position.y + size.y - 1};
    // The table takes the record even when it refuses it (it is then deleted).
    if (!window->systemData.Attach(recordKey, record, true)) return false;
    windows_.push_back(window);
    return true;
}

void NWindowSystemOffscreen::DestroyNativeWindow(NControl* window) {
    if (Find(window) == nullptr) return;
    {
        NMessageLoopCounterHolder counted(&loopCounter_, false);
        if (focus_ == window) focus_ = nullptr;
        if (capture_ == window) capture_ = nullptr;
        if (foreground_ == window) foreground_ = nullptr;
        if (cursorWindow_ == window) cursorWindow_ = nullptr;
        std::erase_if(timers_, [window](const Timer& timer) { return timer.window == window; });
        DropMessagesFor(window);
        std::erase(windows_, window);
        if (Record* record = Find(window)) LeaveHostWindow(*record);
    }
    window->systemData.Release(recordKey);
}

void NWindowSystemOffscreen::PrepareNativeWindow(NControl*) {}

void NWindowSystemOffscreen::SetParentWindow(NControl* window, NControl* owner, bool apply) {
    if (!apply) return;
    if (Record* record = Find(window)) record->nativeOwner = Find(owner) != nullptr ? owner : nullptr;
}

void NWindowSystemOffscreen::EmbedWindow(NControl* window, void* nativeParent) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    Record* record = Find(window);
    if (record == nullptr) return;
    LeaveHostWindow(*record);
    record->nativeParent = nativeParent;
    // Any address may come as a parent (a host of another window system passes its own kind of handle):
    // only one whose mark reads back is taken for a record, and only then is it written to.
    char mark[sizeof NOffscreenHostWindow::Mark];
    if (!NOffscreenCopyIfReadable(nativeParent, mark, sizeof mark) ||
        std::memcmp(mark, NOffscreenHostWindow::Mark, sizeof mark) != 0)
        return;
    auto* host = static_cast<NOffscreenHostWindow*>(nativeParent);
    record->host = host;
    host->system = this;
    host->processMessages = &NWindowSystemOffscreen::ProcessMessagesForHost;
    AddToUpdate(*record, Whole(record->rect));
}

void NWindowSystemOffscreen::LeaveHostWindow(Record& record) {
    NOffscreenHostWindow* host = record.host;
    record.host = nullptr;
    if (host == nullptr || host->system != this) return;
    host->system = nullptr;
    host->processMessages = nullptr;
}

int32_t NWindowSystemOffscreen::ProcessMessagesForHost(void* system) {
    return system != nullptr ? static_cast<NWindowSystemOffscreen*>(system)->ProcessPendingMessages() : 0;
}

void NWindowSystemOffscreen::CopyToHostWindow(Record& record) {
    NOffscreenHostWindow& host = *record.host;
    const NColor* source = record.backBuffer.Pixels();
    if (host.pixels == nullptr || source == nullptr || host.width <= 0 || host.height <= 0) return;
    const int32_t sourceWidth = record.backBuffer.Size().x;
    const int32_t sourceHeight = record.backBuffer.Size().y;
    // The window's place inside the host's client area.
    const int32_t left = std::max(record.rect.left, 0);
    const int32_t top = std::max(record.rect.top, 0);
    const int32_t columns = std::min(sourceWidth, host.width - left);
    const int32_t rows = std::min(sourceHeight, host.height - top);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x)
            host.pixels[static_cast<size_t>(top + y) * static_cast<size_t>(host.width) +
                        static_cast<size_t>(left + x)] =
                source[static_cast<size_t>(y) * static_cast<size_t>(sourceWidth) + static_cast<size_t>(x)].Word();
    ++host.paints;
}

void* NWindowSystemOffscreen::GetNativeParent(NControl* window) const {
    const Record* record = Find(window);
    return record != nullptr ? record->nativeParent : nullptr;
}

void NWindowSystemOffscreen::GetNativeHandle(NControl* window, void*& handle) { handle = Find(window); }

void NWindowSystemOffscreen::ReservedQuery(NControl*, bool& result) { result = false; }

void NWindowSystemOffscreen::IsVisible(NControl* window, bool& visible) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    Record* record = Find(window);
    visible = record != nullptr && record->visible;
}

void NWindowSystemOffscreen::SetTitle(NControl* window) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    if (Record* record = Find(window)) record->title = window->GetCaption();
}

void NWindowSystemOffscreen::SetPosition(NControl* window, NVector2DT<int> position) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    Record* record = Find(window);
    if (record == nullptr) return;
    record->rect = NRect{position.x, position.y, position.x + record->rect.right - record->rect.left,
                         position.y + record->rect.bottom - record->rect.top};
    window->x = position.x;
    window->y = position.y;
}

void NWindowSystemOffscreen::SetSize(NControl* window, NVector2DT<int> size) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    window->OnSystemResize(size.x, size.y);
    Record* record = Find(window);
    if (record == nullptr) return;
    record->rect.right = record->rect.left + size.x - 1;
    record->rect.bottom = record->rect.top + size.y - 1;
    AddToUpdate(*record, Whole(record->rect));
}

void NWindowSystemOffscreen::SetRect(NControl* window, const NRect& rect) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    window->x = rect.left;
    window->y = rect.top;
    window->OnSystemResize(rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    if (Record* record = Find(window)) {
        record->rect = rect;
        AddToUpdate(*record, Whole(rect));
    }
}

void NWindowSystemOffscreen::SetShape(NControl* window, const NAlphaMask* mask) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    if (Record* record = Find(window)) record->shaped = mask != nullptr;
}

void NWindowSystemOffscreen::GetRect(NRect& rect, NControl* window) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    rect = NRect{};
    if (Record* record = Find(window)) rect = record->rect;
}

// Moves and sizes the window the way the system does it: the control hears of the new size only.
void NWindowSystemOffscreen::MoveWindowTo(NControl* window, const NRect& rect) {
    Record* record = Find(window);
    if (record == nullptr) return;
    record->rect = rect;
    window->OnSystemResize(rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    AddToUpdate(*record, Whole(rect));
}

void NWindowSystemOffscreen::Maximize(NControl* window) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    Record* record = Find(window);
    if (record == nullptr || record->maximized) return;
    record->maximized = true;
    record->remembered = record->rect;
    MoveWindowTo(window, NControl::GetMonitorWorkArea(window));
}

void NWindowSystemOffscreen::Restore(NControl* window) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    Record* record = Find(window);
    if (record == nullptr) return;
    if (record->minimized) {
        record->minimized = false;
        record->maximized = false;
        return;
    }
    if (!record->maximized) return;
    record->maximized = false;
    if (!record->remembered.IsEmpty()) MoveWindowTo(window, record->remembered);
}

void NWindowSystemOffscreen::Minimize(NControl* window) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    if (Record* record = Find(window)) record->minimized = true;
}

void NWindowSystemOffscreen::IsMaximized(NControl* window, bool& maximized) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    Record* record = Find(window);
    maximized = record != nullptr && record->maximized;
}

void NWindowSystemOffscreen::IsMinimized(NControl* window, bool& minimized) {
    Record* record = Find(window);
    minimized = record != nullptr && record->minimized;
}

void NWindowSystemOffscreen::ShowNativeWindow(NControl* window) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    if (!IsGuiThread()) {
        PostTo(Message::Show, window);
        return;
    }
    Record* record = Find(window);
    if (record == nullptr || record->visible) return;
    record->visible = true;
    AddToUpdate(*record, Whole(record->rect));
}

void NWindowSystemOffscreen::HideNativeWindow(NControl* window) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    Record* record = Find(window);
    if (record != nullptr) {
        record->visible = false;
        if (focus_ == window) SetFocusWindow(nullptr);
    }
    NSynchronizerHolder hold(&queueLock_);
    hideSerial_ = lastSerial_;
    if (root_ != nullptr) root_->hideTime = now_ + clickGuardMs;
}

bool NWindowSystemOffscreen::Activate(NControl* window) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    SetMouseCapture(window, false);
    if (Find(window) == nullptr) return false;
    foreground_ = window;
    SetFocusWindow(window);
    return true;
}

void NWindowSystemOffscreen::IsForeground(NControl*& window) {
    Record* record = Find(foreground_);
    window = record != nullptr && record->visible ? foreground_ : nullptr;
}

int32_t NWindowSystemOffscreen::ProcessPendingMessages() {
    int32_t dispatched = 0;
    {
        NMessageLoopCounterHolder counted(&loopCounter_, false);
        int32_t quietRun = 0;
        Message message;
        while (dispatched < maxDispatchedPerCall && Take(message, false)) {
            if (message.kind == Message::QuitLoop) {
                // The quit request belongs to the loop around this call.
                NSynchronizerHolder hold(&queueLock_);
                queue_.push_front(std::move(message));
                break;
            }
            HandleMessage(message);
            ++dispatched;
            const bool quiet =
                message.kind == Message::Paint || message.kind == Message::TimerTick || message.kind == Message::WakeUp;
            quietRun = quiet ? quietRun + 1 : 0;
            if (quietRun > maxQuietRun) break;
        }
    }
    RunGuiQueue();
    return dispatched;
}

bool NWindowSystemOffscreen::TakeEndRequest(NControl* window) {
    NSynchronizerHolder hold(&queueLock_);
    const auto found = std::find(endRequests_.begin(), endRequests_.end(), window);
    if (found == endRequests_.end()) return false;
    endRequests_.erase(found);
    return true;
}

void NWindowSystemOffscreen::RunModal(NControl* window) {
    Message message;
    while (window->modalResult == 0 && !TakeEndRequest(window)) {
        bool have = Take(message, false);
        if (!have && idleHandler_) {
            idleHandler_();
            RunGuiQueue();
            if (window->modalResult != 0 || TakeEndRequest(window)) break;
            have = Take(message, false);
        }
        if (!have && !Take(message, true)) break;
        if (message.kind == Message::QuitLoop) break;
        if (message.kind == Message::EndModal && message.window == window) break;
        HandleMessage(message);
        RunGuiQueue();
    }
    TakeEndRequest(window);
}

bool NWindowSystemOffscreen::IsModalEndRequested(NControl* window) const {
    NSynchronizerHolder hold(&queueLock_);
    return std::find(endRequests_.begin(), endRequests_.end(), window) != endRequests_.end();
}

bool NWindowSystemOffscreen::EndModal(NControl* window, int32_t result) {
    if (window->modalResult != 0) return true;
    window->modalResult = result;
    {
        NSynchronizerHolder hold(&queueLock_);
        endRequests_.push_back(window);
    }
    PostTo(Message::EndModal, window);
    return true;
}

void NWindowSystemOffscreen::RunMessageLoop() {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    Message message;
    while (Take(message, true)) {
        if (message.kind == Message::QuitLoop) break;
        HandleMessage(message);
        RunGuiQueue();
    }
}

void NWindowSystemOffscreen::Quit() { PostTo(Message::QuitLoop, nullptr); }

void NWindowSystemOffscreen::Wake() { PostTo(Message::WakeUp, nullptr); }

void NWindowSystemOffscreen::DrawDragFrame(NControl*, int32_t x, int32_t y, int32_t width, int32_t height, int32_t) {
    dragFrame_ = NRect{x, y, x + width, y + height};
}

void NWindowSystemOffscreen::Invalidate(NControl* control, const NRect* nativeRect, bool immediate) {
    if (!immediate) {
        PostTo(Message::InvalidateControl, control->topWindow, control);
        return;
    }
    Record* record = Find(control->topWindow);
    if (record == nullptr) return;
    AddToUpdate(*record, nativeRect == nullptr
                             ? Whole(record->rect)
                             : NRect{nativeRect->left, nativeRect->top, nativeRect->right - 1, nativeRect->bottom - 1});
}

void NWindowSystemOffscreen::Update(NControl* control) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    Paint(control->topWindow);
}

void NWindowSystemOffscreen::GetBackBufferDrawer(NControl* window, NDrawer*& drawer) {
    Record* record = Find(window);
    drawer = record != nullptr ? NWindowDispatch::WholeBufferDrawer(record->drawer) : nullptr;
}

bool NWindowSystemOffscreen::CaptureWindowBitmap(NControl* window, NBitmap& bitmap) {
    Record* record = Find(window);
    NWindowDispatch::CaptureWindow(window, record != nullptr ? &record->backBuffer : nullptr, bitmap);
    return true;
}

void NWindowSystemOffscreen::SetMouseCapture(NControl* window, bool capture) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    NControl* previous = capture_;
    if (capture) {
        capture_ = window;
    } else {
        capture_ = nullptr;
    }
    if (previous != nullptr && previous != capture_) {
        PostTo(Message::CaptureChanged, previous);
    }
}

void NWindowSystemOffscreen::SetCursorShape(NControl*, NCursor* cursor, int32_t kind) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    cursor_ = cursor;
    cursorKind_ = kind;
}

void NWindowSystemOffscreen::GetScreenCursorPos(NVector2DT<int>& position) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    position = cursorPosition_;
}

void NWindowSystemOffscreen::GetWindowCursorPos(NControl* window, NVector2DT<int>& position) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    position = cursorPosition_;
    if (Record* record = Find(window)) {
        position.x -= record->rect.left;
        position.y -= record->rect.top;
    }
}

bool NWindowSystemOffscreen::SetWindowCursorPos(NControl* window, NVector2DT<int> position) {
    NMessageLoopCounterHolder counted(&loopCounter_, false);
    if (Record* record = Find(window)) {
        position.x += record->rect.left;
        position.y += record->rect.top;
    }
    cursorPosition_ = position;
    return true;
}

bool NWindowSystemOffscreen::TrackMouseLeave(NControl* window, bool track) {
    // Without track nothing is asked and nothing cancelled: a pending report still comes.
    if (!track) return false;
    Record* record = Find(window);
    if (record == nullptr) return false;
    if ((capabilities_ & ReportsMouseLeave) == 0) return false;
    if (cursorWindow_ == window) {
        record->trackLeave = true;
        return true;
    }
    // The mouse is elsewhere already: the report comes at once.
    PostTo(Message::MouseLeave, window);
    return true;
}

bool NWindowSystemOffscreen::IsTrackingMouseLeave(NControl* window) const {
    const Record* record = Find(window);
    return record != nullptr && record->trackLeave;
}

void NWindowSystemOffscreen::GetInputState(uint8_t& state) {
    NSynchronizerHolder hold(&queueLock_);
    state = inputState_;
}

void NWindowSystemOffscreen::SetControlTimer(NControl* control, int32_t intervalMs) {
    NSynchronizerHolder hold(&queueLock_);
    std::erase_if(timers_, [control](const Timer& timer) { return timer.control == control; });
    if (intervalMs < 1) return;
    timers_.push_back(Timer{control, control->topWindow, intervalMs, now_ + intervalMs});
}

// ---- Configuration and input ----------------------------------------------------------------------------

void NWindowSystemOffscreen::SetCapabilities(int32_t capabilities) { capabilities_ = capabilities; }

void NWindowSystemOffscreen::SetMonitors(const std::vector<Monitor>& monitors) {
    if (!monitors.empty()) monitors_ = monitors;
}

void NWindowSystemOffscreen::SetIdleHandler(std::function<void()> handler) { idleHandler_ = std::move(handler); }

void NWindowSystemOffscreen::InjectEvent(NControl* window, const NSystemEvent& event) {
    Message message;
    message.kind = Message::Input;
    message.window = window;
    message.event = event;
    Post(std::move(message));
}

void NWindowSystemOffscreen::InjectClose(NControl* window) { PostTo(Message::Close, window); }

void NWindowSystemOffscreen::InjectDroppedFiles(NControl* window, const NStringList& files) {
    Message message;
    message.kind = Message::DroppedFiles;
    message.window = window;
    message.files = files;
    Post(std::move(message));
}

void NWindowSystemOffscreen::InjectFocus(NControl* window) {
    if (window == nullptr) {
        SetFocusWindow(nullptr);
        foreground_ = nullptr;
        return;
    }
    Activate(window);
}

NRect NWindowSystemOffscreen::InjectSizing(NControl* window, const NRect& nativeRect) {
    NRect limited = nativeRect;
    NWindowDispatch::LimitSizingRect(window, limited);
    MoveWindowTo(window, NRect{limited.left, limited.top, limited.right - 1, limited.bottom - 1});
    return limited;
}

void NWindowSystemOffscreen::SetInputState(uint8_t state) {
    NSynchronizerHolder hold(&queueLock_);
    inputState_ = state;
}

int64_t NWindowSystemOffscreen::Now() const {
    NSynchronizerHolder hold(&queueLock_);
    return now_;
}

void NWindowSystemOffscreen::AdvanceClock(int64_t ms) {
    NSynchronizerHolder hold(&queueLock_);
    const int64_t target = now_ + std::max<int64_t>(ms, 0);
    while (true) {
        Timer* next = nullptr;
        for (Timer& timer : timers_)
            if (timer.due <= target && (next == nullptr || timer.due < next->due)) next = &timer;
        if (next == nullptr) break;
        now_ = next->due;
        next->due += next->interval;
        if (std::find(dueTimers_.begin(), dueTimers_.end(), next->control) != dueTimers_.end()) continue;
        dueTimers_.push_back(next->control);
        PostTo(Message::TimerTick, next->window, next->control);
    }
    now_ = target;
}

void NWindowSystemOffscreen::FireTimer(NControl* control) {
    NSynchronizerHolder hold(&queueLock_);
    const auto timer =
        std::find_if(timers_.begin(), timers_.end(), [control](const Timer& t) { return t.control == control; });
    if (timer == timers_.end() || std::find(dueTimers_.begin(), dueTimers_.end(), control) != dueTimers_.end()) return;
    dueTimers_.push_back(control);
    PostTo(Message::TimerTick, timer->window, control);
}

// ---- Inspection ------------------------------------------------------------------------------------------

NBitmap* NWindowSystemOffscreen::GetBackBuffer(NControl* window) {
    Record* record = Find(window);
    return record == nullptr ? nullptr : &record->backBuffer;
}

NRect NWindowSystemOffscreen::GetUpdateRect(NControl* window) {
    Record* record = Find(window);
    if (record == nullptr) return NRect{};
    NSynchronizerHolder hold(&queueLock_);
    return record->update;
}

NString NWindowSystemOffscreen::GetTitle(NControl* window) {
    Record* record = Find(window);
    return record == nullptr ? NString() : record->title;
}

bool NWindowSystemOffscreen::IsAppWindow(NControl* window) {
    Record* record = Find(window);
    return record != nullptr && record->appWindow;
}

bool NWindowSystemOffscreen::IsShaped(NControl* window) const {
    const Record* record = Find(window);
    return record != nullptr && record->shaped;
}

int32_t NWindowSystemOffscreen::QueuedMessageCount() {
    NSynchronizerHolder hold(&queueLock_);
    return static_cast<int32_t>(queue_.size());
}

int32_t NWindowSystemOffscreen::GetTimerInterval(NControl* control) const {
    NSynchronizerHolder hold(&queueLock_);
    for (const Timer& timer : timers_)
        if (timer.control == control) return timer.interval;
    return 0;
}

// ---- The queue and the window procedure --------------------------------------------------------------

void NWindowSystemOffscreen::PostTo(Message::Kind kind, NControl* window, NControl* control) {
    Message message;
    message.kind = kind;
    message.window = window;
    message.control = control;
    Post(std::move(message));
}

void NWindowSystemOffscreen::Post(Message message) {
    {
        NSynchronizerHolder hold(&queueLock_);
        message.serial = ++lastSerial_;
        queue_.push_back(std::move(message));
    }
    posted_.Unlock();
}

bool NWindowSystemOffscreen::Take(Message& message, bool wait) {
    while (true) {
        {
            NSynchronizerHolder hold(&queueLock_);
            if (!queue_.empty()) {
                message = std::move(queue_.front());
                queue_.pop_front();
                if (message.kind == Message::TimerTick) std::erase(dueTimers_, message.control);
                return true;
            }
        }
        // Like the desktop, a paint is made up only when nothing else waits.
        for (NControl* window : windows_) {
            Record* record = Find(window);
            bool due = false;
            if (record->visible) {
                NSynchronizerHolder hold(&queueLock_);
                due = !record->update.IsEmpty();
            }
            if (due) {
                message = Message();
                message.kind = Message::Paint;
                message.window = window;
                return true;
            }
        }
        if (!wait) return false;
        posted_.Lock(-1);
    }
}

void NWindowSystemOffscreen::DropMessagesFor(NControl* window) {
    NSynchronizerHolder hold(&queueLock_);
    std::erase_if(queue_, [window](const Message& message) { return message.window == window; });
    std::erase_if(dueTimers_, [this](NControl* control) {
        return std::none_of(timers_.begin(), timers_.end(), [control](const Timer& t) { return t.control == control; });
    });
}

void NWindowSystemOffscreen::AddToUpdate(Record& record, const NRect& inclusive) {
    // Controls are invalidated from any thread (a worker's progress bar), under their window's lock only.
    NSynchronizerHolder hold(&queueLock_);
    const NRect whole = Whole(record.rect);
    NRect clipped{std::max(inclusive.left, whole.left), std::max(inclusive.top, whole.top),
                  std::min(inclusive.right, whole.right), std::min(inclusive.bottom, whole.bottom)};
    if (clipped.IsEmpty()) return;
    record.update = record.update.United(clipped);
}

void NWindowSystemOffscreen::Paint(NControl* window) {
    Record* record = Find(window);
    if (record == nullptr) return;
    NSynchronizerHolder painting(&paintLock_);
    // Invalidations made while painting collect for the next paint.
    NRect update;
    {
        NSynchronizerHolder hold(&queueLock_);
        update = record->update;
        record->update = NRect{};
    }
    if (update.IsEmpty()) return;
    NWindowDispatch::PaintWindow(window, record->backBuffer, record->drawer,
                                 NRect{update.left, update.top, update.right + 1, update.bottom + 1}, false);
    if (record->host != nullptr && record->visible) CopyToHostWindow(*record);
}

void NWindowSystemOffscreen::SetFocusWindow(NControl* window) {
    if (focus_ == window) return;
    NControl* previous = focus_;
    focus_ = window;
    if (previous != nullptr) {
        PostTo(Message::FocusLost, previous, IsKnown(window) ? window : nullptr);
    }
    if (window != nullptr) {
        PostTo(Message::FocusGained, window);
    }
}

void NWindowSystemOffscreen::MoveCursorIntoWindow(NControl* window, int32_t x, int32_t y) {
    Record* record = Find(window);
    cursorPosition_ = NVector2DT<int>{record->rect.left + x, record->rect.top + y};
    const bool inside = record->rect.Contains(cursorPosition_.x, cursorPosition_.y);
    NControl* now = inside ? window : nullptr;
    // As on the desktop, a window that holds the capture hears of the mouse leaving only when the capture
    // ends (CaptureChanged), so that a drag out of the window keeps its pressed buttons.
    if (cursorWindow_ != nullptr && cursorWindow_ != now && capture_ != cursorWindow_) {
        Record* left = Find(cursorWindow_);
        if (left != nullptr && left->trackLeave) {
            left->trackLeave = false;
            PostTo(Message::MouseLeave, cursorWindow_);
        }
    }
    cursorWindow_ = now;
}

void NWindowSystemOffscreen::HandleInput(const Message& message) {
    NControl* window = message.window;
    NSystemEvent event = message.event;
    if (IsMouseType(event.type)) {
        // Input given after the last hide was not meant for the hidden window: the click guard is over.
        bool afterHide = false;
        {
            NSynchronizerHolder hold(&queueLock_);
            afterHide = message.serial > hideSerial_;
        }
        if (afterHide && root_ != nullptr) root_->hideTime = 0;
        const bool fromCursor = event.type == NSystemEvent::Wheel;
        if (!fromCursor) {
            MoveCursorIntoWindow(window, event.x, event.y);
            // Without the capture, the mouse outside a window is not the window's business.
            if (cursorWindow_ != window && capture_ != window) return;
        } else {
            NVector2DT<int> position;
            GetWindowCursorPos(window, position);
            event.x = position.x;
            event.y = position.y;
        }
        const bool mouseEnabled = (options_ & 1) != 0;
        const bool hadFocus = focus_ == window;
        // On the desktop the system activates a pressed window that a modal window blocks (its focus-gained
        // message follows, and the dispatch rules pass the activation on); the dispatch activates the others.
        if (mouseEnabled && !hadFocus && IsActivatingType(event.type) && !window->IsNotBlockedByModal())
            Activate(window);
        // On the desktop a press activates an inactive window before the press arrives, and the focus moves at
        // once: the window that had it hears that it lost it, then the pressed window that it has it. Told only
        // afterwards, the activation would release the mouse capture the press had taken (the release would
        // never reach the pressed control), and a pop-up losing the focus would close after the press instead.
        if (mouseEnabled && !hadFocus && IsActivatingType(event.type) && window->IsNotBlockedByModal()) {
            NControl* previous = focus_;
            uint64_t before = 0;
            {
                NSynchronizerHolder hold(&queueLock_);
                before = lastSerial_;
            }
            Activate(window);
            std::vector<Message> moved;
            {
                NSynchronizerHolder hold(&queueLock_);
                for (auto m = queue_.begin(); m != queue_.end();) {
                    const bool focusMove =
                        m->serial > before && ((m->kind == Message::FocusLost && m->window == previous) ||
                                               (m->kind == Message::FocusGained && m->window == window));
                    if (!focusMove) {
                        ++m;
                        continue;
                    }
                    moved.push_back(std::move(*m));
                    m = queue_.erase(m);
                }
            }
            for (const Message& m : moved) HandleMessage(m);
        }
        const int32_t answer = NWindowDispatch::DispatchMouseEvent(window, event, IsActivatingType(event.type),
                                                                   hadFocus, mouseEnabled, Now());
        if (answer == 0 && event.type >= NSystemEvent::LeftDoubleClick &&
            event.type <= NSystemEvent::MiddleDoubleClick) {
            // A double click nobody took arrives once more as a press, where the cursor is now.
            NSystemEvent press = message.event;
            press.type = event.type - NSystemEvent::LeftDoubleClick;
            NVector2DT<int> position;
            GetWindowCursorPos(window, position);
            press.x = position.x;
            press.y = position.y;
            GetInputState(press.modifiers);
            NWindowDispatch::DispatchMouseEvent(window, press, true, focus_ == window, mouseEnabled, Now());
        }
        return;
    }
    if ((options_ & 2) == 0) return;
    NVector2DT<int> position;
    GetWindowCursorPos(window, position);
    event.x = position.x;
    event.y = position.y;
    GetInputState(event.modifiers);
    const char* name = event.type == NSystemEvent::KeyDown ? "Processing keyboard event NSystemEvent::KeyDown"
                       : event.type == NSystemEvent::KeyUp ? "Processing keyboard event NSystemEvent::KeyUp"
                                                           : "Processing keyboard event NSystemEvent::Character";
    NCatchAll(name, [&] { window->ProcessEvent(&event); });
}

void NWindowSystemOffscreen::HandleMessage(const Message& message) {
    NControl* window = message.window;
    if (window != nullptr && !IsKnown(window)) return;
    try {
        NMessageLoopCounterHolder check(&loopCounter_, true);
    } catch (const NException&) {
        // Another thread is inside a window-system operation: the message is dropped, a paint comes again.
        if (message.kind == Message::Paint)
            if (Record* record = Find(window)) AddToUpdate(*record, Whole(record->rect));
        return;
    }
    NCatchAll("NWindowProc (messages)", [&] {
        Record* record = Find(window);
        switch (message.kind) {
        case Message::Input: HandleInput(message); break;
        case Message::Close: NWindowDispatch::CloseRequest(window); break;
        case Message::FocusGained:
            if (focus_ == window) NWindowDispatch::FocusGained(window);
            break;
        case Message::FocusLost: NWindowDispatch::FocusLost(window, message.control); break;
        case Message::Paint: Paint(window); break;
        case Message::TimerTick:
            if (GetTimerInterval(message.control) > 0) NWindowDispatch::TimerTick(message.control);
            break;
        case Message::DroppedFiles: window->DropFiles(message.files); break;
        case Message::MouseLeave:
            if ((options_ & 1) != 0) window->OnMouseLeave();
            break;
        case Message::CaptureChanged:
            // Posted, as on the desktop: a window that took the capture again meanwhile keeps it.
            if (capture_ != window) window->OnCaptureLost();
            break;
        case Message::InvalidateControl: NWindowDispatch::InvalidateLater(window, message.control); break;
        case Message::Show:
            if (!record->visible) {
                record->visible = true;
                AddToUpdate(*record, Whole(record->rect));
            }
            break;
        case Message::Hide: record->visible = false; break;
        case Message::EndModal:
        case Message::WakeUp:
        case Message::QuitLoop: break;
        }
    });
    NLock& lock = loopCounter_.lock;
    lock.Lock(-1);
    const bool looping = loopCounter_.counter > 0;
    lock.Unlock();
    if (!looping) RunGuiQueue();
}
