#include "core/threads/NThread.h"

#include "core/NException.h"
#include "core/threads/NPlatformThread.h"

namespace {

std::atomic<bool> libraryDetaching{false};

// Whether the end steps run (endState_): not decided yet, cut off by an
// unloading WaitFor, or begun by the thread once its body returned.
constexpr int32_t Running = 0;
constexpr int32_t CutOff = 1;
constexpr int32_t Ending = 2;

constexpr int32_t systemPriorities[NThread::PriorityCount] = {-15, -2, -1, 0, 1, 2, 15};

}  // namespace

void SetLibraryDetaching(bool detaching) noexcept { libraryDetaching.store(detaching); }

bool IsLibraryDetaching() noexcept { return libraryDetaching.load(); }

int32_t NThread::SystemPriority(Priority priority) noexcept {
    return priority >= 0 && priority < PriorityCount ? systemPriorities[priority] : 0;
}

NThread::NThread() : wake_(0, 0x7FFFFFFF) { ClearStopRequest(); }

NThread::~NThread() {
    // A failed wait on the creation mutex cannot be reported from here; the
    // system only refuses it for a broken handle.
    creationMutex_.Lock(-1);
    if (handle_) {
        if (NPlatform::ThreadIsCurrent(handle_)) {
            // Deleting itself once finished: the procedure returns next.
            NPlatform::ThreadClose(handle_);
            handle_ = nullptr;
        } else {
            RequestStop();
            destroying_ = true;
            WaitFor(-1);
        }
    }
    creationMutex_.Unlock();
}

void NThread::Create() {
    NSynchronizerHolder hold(&creationMutex_);
    if (handle_) return;
    handle_ = NPlatform::ThreadCreateSuspended(&NThread::ThreadProc, this);
    if (!handle_) NThrowGeneral(TranslateText("Could not create system thread."));
}

void NThread::Start() {
    NSynchronizerHolder hold(&creationMutex_);
    ClearStopRequest();
    Create();
    NPlatform::ThreadResume(handle_);
}

void NThread::SetPriority(Priority priority) {
    NSynchronizerHolder hold(&creationMutex_);
    Create();
    if (!NPlatform::ThreadSetPriority(handle_, SystemPriority(priority)))
        NThrowGeneral(TranslateText("Could not set thread priority."));
}

void NThread::RequestStop() {
    stopLock_.Lock(-1);
    stopRequested_ = true;
    stopLock_.Unlock();
    wake_.Unlock();
}

bool NThread::IsStopRequested() {
    stopLock_.Lock(-1);
    bool requested = stopRequested_;
    stopLock_.Unlock();
    return requested;
}

void NThread::ClearStopRequest() {
    stopLock_.Lock(-1);
    stopRequested_ = false;
    stopLock_.Unlock();
}

bool NThread::Sleep(int32_t ms) {
    bool woken = wake_.Lock(ms) == NSynchronizer::Acquired;
    if (woken && consumeWakeUps_.load() == 0) wake_.Unlock();
    return woken;
}

bool NThread::HasSystemThread() {
    NSynchronizerHolder hold(&creationMutex_);
    return handle_ != nullptr;
}

int32_t NThread::GetSystemPriority() {
    NSynchronizerHolder hold(&creationMutex_);
    return handle_ ? NPlatform::ThreadGetPriority(handle_) : 0;
}

void NThread::ReleaseSystemThread() {
    NPlatform::ThreadClose(handle_);
    handle_ = nullptr;
    endState_.store(Running);
    exitCode_.store(-2, std::memory_order_release);
    ClearStopRequest();
}

bool NThread::WaitFor(int32_t ms) {
    bool deleteNow = false;
    {
        NSynchronizerHolder hold(&creationMutex_);
        if (!handle_) return true;
        if (NPlatform::ThreadIsCurrent(handle_)) return false;  // it would wait for itself
        // A thread created but never started would never end: once a stop is
        // requested it may run, and ends at once without its body.
        if (!NPlatform::ThreadWasResumed(handle_) && IsStopRequested()) NPlatform::ThreadResume(handle_);
        if (!IsLibraryDetaching()) {
            if (NPlatform::ThreadWait(handle_, ms) != NPlatform::WaitResult::Signalled) return false;
            // The thread still runs the module's code on its way out; a host may unload the module
            // as soon as this returns.
            NPlatform::ThreadJoin(handle_);
            ReleaseSystemThread();
            return true;
        }
        // Unloading. The module's code must not be left running, and killing
        // the thread could leave a lock held or a heap half-changed: it is
        // stopped instead at its next stop check or sleep, skipping the end
        // steps as if it had been cut off there. Once the body has returned
        // the end steps have begun and are no longer cut off.
        int32_t state = Running;
        if (!endState_.compare_exchange_strong(state, CutOff) && state == Ending) {
            // A thread that deletes itself takes this mutex to do so, and the
            // object is gone afterwards: it is left to finish alone.
            if (deleteWhenFinished_.load() && !destroying_) return true;
            if (NPlatform::ThreadWait(handle_, ms) != NPlatform::WaitResult::Signalled) return false;
            ReleaseSystemThread();
            return true;
        }
        RequestStop();
        NPlatform::ThreadResume(handle_);
        if (NPlatform::ThreadWait(handle_, ms) != NPlatform::WaitResult::Signalled) return false;
        ReleaseSystemThread();
        deleteNow = deleteWhenFinished_.load() && !destroying_;
    }
    // The mutex is a member: it is released before the object goes.
    if (deleteNow) delete this;
    return true;
}

int32_t NThread::Thread() { return 0; }

void NThread::OnThreadEnd() {}

uint32_t NThread::ThreadProc(void* argument) {
    auto* self = static_cast<NThread*>(argument);
    constexpr uint32_t cutOff = 0xFFFFFFFFu;
    try {
        if (self->IsStopRequested()) return self->endState_.load() == CutOff ? cutOff : 0;
        int32_t result;
        try {
            result = self->Thread();
            self->exitCode_.store(result, std::memory_order_release);
        } catch (const NException&) {
            result = -1;
        }
        // From here on an unloading WaitFor no longer cuts the thread off.
        int32_t state = Running;
        if (!self->endState_.compare_exchange_strong(state, Ending)) return cutOff;
        self->OnThreadEnd();
        if (NEventProcessor* processor = self->endProcessor_.load()) {
            NOnThreadNotifyParams params;
            params.sender = self;
            self->endEvent_.Post(processor, params);
            processor->OnEventsPosted();
        }
        if (self->deleteWhenFinished_.load()) delete self;
        return uint32_t(result);
    } catch (const NException&) {
        return uint32_t(-1);
    } catch (...) {
        NReportSystemException("NThreadProc");
        return uint32_t(-1);
    }
}
