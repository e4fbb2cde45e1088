#pragma once
// NSetupThread: the base of the setup program's worker threads (installation, removal). When the body has
// returned, the thread's end notification (EndEvent) is queued to the global event processor and the window
// thread is woken, so that the handlers connected to EndEvent run on the window thread, inside its loop,
// after the body has stopped writing. Whatever the body wrote before it returned is visible to them.
//
// A derived class whose body uses members of its own stops and waits for the thread in its destructor
// (NThread). Its owner must not delete the controls the body writes to while the body runs.

#include <cstdint>

#include "core/threads/NThread.h"

class NSetupThread : public NThread {
protected:
    // The body; its result is the thread's exit code.
    virtual int32_t Body() = 0;
    // Queues EndEvent on the global event processor and asks the GUI root to wake its loop.
    void OnThreadEnd() override;

private:
    // Runs Body. An exception other than the library's is reported ("SYSTEM EXCEPTION! NSetupThread") and
    // ends the body with -1 like the library's own, so that the end notification comes all the same: the
    // windows waiting for it offer no other way on.
    int32_t Thread() final;
};
