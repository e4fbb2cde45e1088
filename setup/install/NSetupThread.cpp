#include "setup/install/NSetupThread.h"

#include "core/NException.h"
#include "core/threads/NEvent.h"
#include "gui/windows/NWindows.h"

void NSetupThread::OnThreadEnd() {
    NOnThreadNotifyParams params;
    params.sender = this;
    // Posted here rather than through an end processor: the global processor is run by the window loop,
    // which only looks at its queue once something wakes it, and the wake must follow the post.
    if (!EndEvent().Post(GetGlobalEventProcessor(), params)) return;
    if (NWindows* root = NWindows::Root()) root->RequestWake();
}

int32_t NSetupThread::Thread() {
    try {
        return Body();
    } catch (const NException&) {
        throw;  // the thread framework's own road: result -1, end steps run
    } catch (...) {
        NReportSystemException("NSetupThread");
        return -1;
    }
}
