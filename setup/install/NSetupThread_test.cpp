// The setup program's worker-thread base: how a body's end reaches the window thread, whatever the body
// threw; and the progress text that shows what such a body writes.

#include "setup/install/NSetupThread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "core/threads/NEvent.h"
#include "gui/content/NContentData.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "setup/install/NSetupProgressText.h"

namespace {

enum class SetupThreadTestEnd { Return, ThrowLibrary, ThrowOther };

class SetupThreadTestThread : public NSetupThread {
public:
    explicit SetupThreadTestThread(SetupThreadTestEnd end) : end_(end) {}
    ~SetupThreadTestThread() override {
        RequestStop();
        WaitFor(-1);
    }

protected:
    int32_t Body() override {
        if (end_ == SetupThreadTestEnd::ThrowLibrary) throw NException(NString(), NString("failed"));
        if (end_ == SetupThreadTestEnd::ThrowOther) throw std::runtime_error("other");
        return 7;
    }

private:
    SetupThreadTestEnd end_;
};

struct SetupThreadTestReceiver : NEventTarget {
    void OnEnd(NOnThreadNotifyParams*) { ++ends; }
    int32_t ends = 0;
};

std::string setupThreadTestReport;

TEST(NSetupThread, EveryEndIsQueuedForTheWindowThread) {
    struct Case {
        SetupThreadTestEnd end;
        uint32_t result;
        const char* report;
    };
    const Case cases[] = {
        {SetupThreadTestEnd::Return, 7, ""},
        {SetupThreadTestEnd::ThrowLibrary, 0xFFFFFFFFu, ""},
        // Reported, and unlike a bare thread the end still comes: a window waits for it.
        {SetupThreadTestEnd::ThrowOther, 0xFFFFFFFFu, "SYSTEM EXCEPTION! NSetupThread"},
    };
    NDebugMessageSink previous = SetDebugMessageSink([](const NString& text) {
        for (int32_t i = 0; i < text.Length(); ++i) setupThreadTestReport += char(text[i]);
    });
    for (const Case& c : cases) {
        setupThreadTestReport.clear();
        SetupThreadTestThread thread(c.end);
        SetupThreadTestReceiver receiver;
        NEventBase::ConnectMember(&thread.EndEvent(), &receiver, &SetupThreadTestReceiver::OnEnd);
        EXPECT_EQ(NThread::ThreadProc(&thread), c.result);
        EXPECT_EQ(receiver.ends, 0);  // queued, not called on the thread
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        EXPECT_EQ(receiver.ends, 1);
        EXPECT_EQ(setupThreadTestReport, c.report);
    }
    SetDebugMessageSink(previous);
}

TEST(NSetupProgressText, ShowsItsOwnContentUntilATextIsWrittenIntoItsCaption) {
    NGuiTestSupport::Session session(new NTestStyle);
    auto window = NGuiTestSupport::MakeWindow(u"w", 0, 0, 200, 100);
    auto* text = new NSetupProgressText(window.get(), NString("Info"),
                                        NContentData::CreateSharedFromString(NString("Preparing..."), 24));
    EXPECT_EQ(NStringTestSupport::Utf8(text->GetContent()->GetText()), "Preparing...");
    NSetupProgressText::Show(text, NString("Done."));
    EXPECT_EQ(NStringTestSupport::Utf8(text->GetContent()->GetText()), "Done.");
    NSetupProgressText::Show(nullptr, NString("nowhere"));  // no control: nothing
}

}  // namespace
