#pragma once
// The plug-in's automation update thread: every 100 ms, while host
// parameters wait for an editor refresh, it posts one notification to the
// GUI's event processor, whose handler (on the GUI thread) lets the plug-in
// refresh them. Created suspended with the plug-in, started at the lowest
// priority when the editor is first created, stopped cooperatively (the stop
// request also cuts the 100 ms wait short).

#include <atomic>

#include "core/threads/NEvent.h"
#include "core/threads/NThread.h"
#include "plugin/NAudioPlugin.h"
#include "plugin/NNotifyParams.h"

class NAudioPlugin::AutomationUpdateRequestThread : public NEventTarget, public NThread {
public:
    explicit AutomationUpdateRequestThread(NAudioPlugin& owner);
    // Stops and waits for the thread before the event and its target go.
    ~AutomationUpdateRequestThread() override;

    // Sets the processor and starts the thread at the lowest priority;
    // nothing when it runs already.
    void StartFor(NEventProcessor* gui);
    // Requests the stop and waits for the end without limit.
    void Stop();

protected:
    int32_t Thread() override;

private:
    void OnNotify(NOnNotifyParams* params);

    NAudioPlugin& owner_;
    // Null until the thread is started.
    std::atomic<NEventProcessor*> processor_{nullptr};
    NEvent<NOnNotifyParams> notifyEvent_;
};
