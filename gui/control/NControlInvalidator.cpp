#include "gui/control/NControlInvalidator.h"

#include "core/NException.h"
#include "core/threads/NSynchronizationObject.h"
#include "gui/control/NControl.h"
#include "gui/windows/NWindows.h"

namespace {
constexpr int32_t PassPeriodMs = 50;
}  // namespace

// ---- NControlInvalidator ----------------------------------------------------------------------------

NControlInvalidator::NControlInvalidator(NControl* control) : control_(control) {
    NControlInvalidatorThread::Global().Register(this);
    NEventBase::ConnectMember(&processRequest_, this, &NControlInvalidator::Process);
}

NControlInvalidator::~NControlInvalidator() {
    // Out of the registry, nothing posts the processing call any more; a call
    // the GUI thread has taken already must end before the lock it uses goes.
    NControlInvalidatorThread::Global().Unregister(this);
    processRequest_.CancelAndWaitForCalls();
}

void NControlInvalidator::InvalidateAll() {
    if (NWindows::Root() == nullptr) return;
    NSynchronizerHolder hold(&lock_);
    if (control_ != nullptr) wholePending_ = true;
}

bool NControlInvalidator::IsAttached() {
    if (NWindows::Root() == nullptr) return false;
    NSynchronizerHolder hold(&lock_);
    return control_ != nullptr;
}

void NControlInvalidator::PostIfPending() {
    {
        NSynchronizerHolder hold(&lock_);
        if (!wholePending_) return;
    }
    NOnNotifyParams params;
    params.sender = this;
    processRequest_.Post(GetGlobalEventProcessor(), params);
    if (NWindows* root = NWindows::Root()) root->RequestWake();
}

void NControlInvalidator::Process(NOnNotifyParams*) {
    NControl* control;
    {
        NSynchronizerHolder hold(&lock_);
        control = control_;
        if (control == nullptr || !wholePending_) return;
        wholePending_ = false;
    }
    // The control is destroyed on this thread only, so it stays valid here
    // once its pointer was read under the lock. The window lock is taken,
    // shared, though only the GUI thread runs this: other threads change the
    // control's size, visibility and clip rectangle under the exclusive lock,
    // and read without it they could come half-written and have a wrong area
    // repainted, or none.
    auto hold = control->LockShared();
    NRect whole{0, 0, control->ShownWidth() - 1, control->ShownHeight() - 1};
    if (!whole.IsEmpty()) control->InvalidateRect(whole);
}

void NControlInvalidator::ControlDestroyed(NControl* control) {
    NControlInvalidatorThread& thread = NControlInvalidatorThread::Global();
    NSynchronizerHolder registry(&thread.registryLock_);
    for (NControlInvalidator* invalidator : thread.registry_) {
        NSynchronizerHolder hold(&invalidator->lock_);
        if (invalidator->control_ != control) continue;
        invalidator->control_ = nullptr;
        invalidator->wholePending_ = false;
    }
}

// ---- NControlInvalidatorThread ----------------------------------------------------------------------

NControlInvalidatorThread::~NControlInvalidatorThread() { Stop(); }

// Made on first use, not at load: a thread made and started under the loader lock could not run until
// the load ends, and a wait on it there would never end.
NControlInvalidatorThread& NControlInvalidatorThread::Global() {
    static NControlInvalidatorThread thread;
    return thread;
}

void NControlInvalidatorThread::StartAtIdle() {
    SetPriority(Idle);
    Start();
}

void NControlInvalidatorThread::Stop() {
    RequestStop();
    WaitFor(-1);
}

void NControlInvalidatorThread::Register(NControlInvalidator* invalidator) {
    NSynchronizerHolder hold(&registryLock_);
    registry_.Add(invalidator);
}

void NControlInvalidatorThread::Unregister(NControlInvalidator* invalidator) {
    NSynchronizerHolder hold(&registryLock_);
    for (int32_t i = 0; i < registry_.Count(); ++i) {
        if (registry_[i] != invalidator) continue;
        registry_.RemoveAt(i);
        return;
    }
}

int32_t NControlInvalidatorThread::RegisteredCount() {
    NSynchronizerHolder hold(&registryLock_);
    return registry_.Count();
}

void NControlInvalidatorThread::RunPass() {
    NSynchronizerHolder hold(&registryLock_);
    for (NControlInvalidator* invalidator : registry_) invalidator->PostIfPending();
}

int32_t NControlInvalidatorThread::Thread() {
    while (!IsStopRequested()) {
        // A failed pass ends nothing: ending the thread, as its procedure
        // would, would leave every meter and graph fed from the audio
        // unrepainted for the rest of the session. The next pass tries again;
        // a failure other than the library's own is reported here, where it
        // is caught.
        NCatchAll("NControlInvalidatorThread::Thread", [this] { RunPass(); });
        Sleep(PassPeriodMs);
    }
    return 0;
}

// ---- Repaint area of a control ----------------------------------------------------------------------

bool NControl::AddRepaintRect(const NRect& rect) {
    if (repaintRect.left <= rect.left && repaintRect.top <= rect.top && repaintRect.right >= rect.right &&
        repaintRect.bottom >= rect.bottom)
        return false;
    repaintRect = repaintRect.United(rect);
    repaintPending = 1;
    return true;
}
