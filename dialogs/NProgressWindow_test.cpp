// The progress window on the off-screen window system, driven the way a job drives it from the GUI thread:
// the window it builds, nested bar values, the statistics line on a test clock, the repaint throttle, the
// Cancel button with its question (answered by a script inside the job's call) and the end of the job.

#include "dialogs/NProgressWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/content/NPanelGradient.h"
#include "controls/content/NStatic.h"
#include "controls/values/NProgressBar.h"
#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/control/NKeyCodes.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;

int64_t progressWindowTestSeconds = 0;
uint32_t progressWindowTestMs = 0;
int32_t progressWindowTestMsReads = 0;

int64_t ProgressWindowTestSeconds() { return progressWindowTestSeconds; }
uint32_t ProgressWindowTestMs() {
    ++progressWindowTestMsReads;
    return progressWindowTestMs;
}

class ProgressWindow : public ::testing::Test {
protected:
    ProgressWindow() : session(new NTestStyle), system(session.System()) {
        saved = NProgressWindow::clocks;
        NProgressWindow::clocks = {&ProgressWindowTestSeconds, &ProgressWindowTestMs};
        progressWindowTestSeconds = 1000;
        progressWindowTestMs = 5000;
        progressWindowTestMsReads = 0;
    }
    ~ProgressWindow() override { NProgressWindow::clocks = saved; }

    static NSharedContent Info(const char* text) { return NContentData::CreateSharedFromText(text, 24); }
    static std::string StatisticsOf(NProgressWindow& window) {
        return Utf8(window.statisticsText->GetContent()->GetText());
    }
    // The question box the running modal loop shows.
    NMessageDialogWindow* OpenQuestion() const {
        const NList<NControl*>& windows = session.Root().topLevelWindows;
        return windows.IsEmpty() ? nullptr : dynamic_cast<NMessageDialogWindow*>(windows[windows.Count() - 1]);
    }
    void ClickOn(NControl* control) { Click(system, control->topWindow, control->windowX + 3, control->windowY + 3); }
    // Presses Cancel and answers the question with the button of the given index (0 Yes, 1 No) inside the
    // job's next call, which is call; returns how many questions were asked.
    int32_t PressCancelAndAnswer(NProgressWindow& window, int32_t answer, const std::function<void()>& call) {
        system.AdvanceClock(1000);  // a click just after a window was hidden would be swallowed
        int32_t asked = 0;
        Script script(system, {[&] {
                          NMessageDialogWindow* box = OpenQuestion();
                          ASSERT_NE(box, nullptr);
                          ++asked;
                          EXPECT_EQ(Utf8(box->infoControl->GetContent()->GetText()),
                                    "Are you sure you want to cancel the operation?");
                          ClickOn(box->buttons[answer]);
                          ASSERT_TRUE(Drain(system));
                      }});
        ClickOn(window.cancelButton);
        progressWindowTestMs += 1000;  // past the repaint throttle: the call handles the click
        call();
        return asked;
    }

    Session session;
    NWindowSystemOffscreen& system;
    NProgressWindow::Clocks saved{};
};

TEST_F(ProgressWindow, ConstructorBuildsTheWindow) {
    auto owner = MakeWindow(u"owner", 0, 0, 300, 200);
    const NSharedContent first = Info("Processing presets");
    NProgressWindow window(first, owner.get(), 0, 9, 2, true, 1, NString());
    EXPECT_EQ(window.ownerWindow, owner.get());
    // No title bar of its own: the title heads the window.
    EXPECT_EQ(window.captionType, NCaptionType::None);
    EXPECT_EQ(window.captionFlags, 4);
    EXPECT_EQ(Utf8(window.GetCaption()), "Wait please...");
    auto* header = dynamic_cast<NPanelGradientBlack*>(window.children[0]);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(Utf8(header->GetId()), "gradient");
    EXPECT_EQ(Utf8(header->GetContent()->GetText()), "Wait please...");
    EXPECT_EQ(header->font, int32_t(NStdFont::Large3));
    EXPECT_FALSE(window.GetFlag(NControlFlag::CloseOnEscape));
    EXPECT_FALSE(window.GetFlag(NControlFlag::SaveStateAutomatically));
    EXPECT_TRUE(window.GetFlag(NControlFlag::DetectMinimalSize));
    EXPECT_EQ(window.progressFlags, NProgressWindow::ThrowWhenCancelled | NProgressWindow::ShowStatistics);

    ASSERT_NE(window.cancelButton, nullptr);
    EXPECT_EQ(Utf8(window.cancelButton->GetId()), "cancel");
    EXPECT_EQ(Utf8(window.cancelButton->GetContent()->GetText()), "Cancel");
    EXPECT_EQ(window.cancelButton->GetContent()->pictureNumber, int32_t(NStdIcon::Cancel));
    EXPECT_TRUE(window.cancelButton->GetFlag(NControlFlag::Visible));
    EXPECT_TRUE(window.statisticsContainer->GetFlag(NControlFlag::Visible));
    EXPECT_EQ(Utf8(window.statisticsText->GetId()), "Statistics");
    EXPECT_EQ(window.statisticsText->minimalClientWidth, 250);
    EXPECT_EQ(Utf8(window.customStatisticsText->GetId()), "CustomStatistics");

    EXPECT_EQ(window.infoTexts[0]->GetContent().Get(), first.Get());
    for (int32_t r = 0; r < NProgressWindow::MaxRows; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Utf8(window.infoTexts[r]->GetId()), "info");
        EXPECT_EQ(window.infoTexts[r]->minimalClientHeight, 40);
        EXPECT_EQ(Utf8(window.bars[r]->GetId()), "progress");
        EXPECT_EQ(window.bars[r]->GetMinimum(), 0);
        EXPECT_EQ(window.bars[r]->GetMaximum(), 9);
        EXPECT_EQ(window.bars[r]->GetValue(), r == 0 ? 2 : 0);
        EXPECT_EQ(window.bars[r]->GetFlag(NControlFlag::Visible), r == 0);
        EXPECT_EQ(window.infoTexts[r]->GetFlag(NControlFlag::Visible), r == 0);
    }

    NProgressWindow plain(Info("Searching"), nullptr, 0, 5, 0, false, 1, NString("Exchange"));
    EXPECT_FALSE(plain.cancelButton->GetFlag(NControlFlag::Visible));
    EXPECT_EQ(Utf8(plain.GetCaption()), "Exchange");
}

TEST_F(ProgressWindow, BarCountIsLimitedToOneToFour) {
    NProgressWindow window(Info("x"), nullptr, 0, 1, 0, false, 7, NString());
    struct Case {
        int32_t asked;
        int32_t shown;
    };
    for (const Case& c : {Case{7, 4}, Case{0, 1}, Case{-3, 1}, Case{2, 2}, Case{9, 4}, Case{4, 4}}) {
        SCOPED_TRACE(c.asked);
        window.SetBarCount(c.asked);
        EXPECT_EQ(window.barCount, c.shown);
        for (int32_t r = 0; r < NProgressWindow::MaxRows; ++r) {
            EXPECT_EQ(window.bars[r]->GetFlag(NControlFlag::Visible), r < c.shown);
            EXPECT_EQ(window.infoTexts[r]->GetFlag(NControlFlag::Visible), r < c.shown);
        }
    }
}

// A bar shows its own value plus the completed part of the bar below it; a new value of an outer row
// starts the inner rows over.
TEST_F(ProgressWindow, NestedBarsAddTheFractionOfTheRowBelow) {
    NProgressWindow window(Info("x"), nullptr, 0, 10, 0, false, 2, NString());
    window.SetProgress(3, 0);
    window.SetProgress(5, 1);
    EXPECT_DOUBLE_EQ(window.bars[0]->GetValue(), 3.5);
    EXPECT_DOUBLE_EQ(window.bars[1]->GetValue(), 5);
    window.SetProgress(4, 0);
    EXPECT_EQ(window.values[1], 0);
    EXPECT_DOUBLE_EQ(window.bars[0]->GetValue(), 4);
    EXPECT_DOUBLE_EQ(window.bars[1]->GetValue(), 0);
    // AddProgress steps from the stored value; values beyond the range are limited to it.
    window.AddProgress(2.5, 1);
    EXPECT_DOUBLE_EQ(window.values[1], 2.5);
    EXPECT_DOUBLE_EQ(window.bars[0]->GetValue(), 4.25);
    window.SetProgress(25, 1);
    EXPECT_EQ(window.values[1], 10);
    window.AddProgress(-30, 0);
    EXPECT_EQ(window.values[0], 0);
    // A weight of 0 keeps the outer bar at its own steps.
    window.scale[0] = 0;
    window.SetProgress(6, 0);
    window.SetProgress(5, 1);
    EXPECT_DOUBLE_EQ(window.bars[0]->GetValue(), 6);

    for (int32_t row : {-1, 4}) {
        SCOPED_TRACE(row);
        try {
            window.SetProgress(1, row);
            ADD_FAILURE() << "no exception";
        } catch (const NException& e) {
            EXPECT_EQ(Utf8(e.Message()), "Index out of range.");
        }
    }
}

// Equal values change nothing; painting and message handling happen at most once in 100 ms.
TEST_F(ProgressWindow, RepaintsAndHandlesMessagesAtMostEvery100Ms) {
    auto other = MakeWindow(u"other", 400, 0, 100, 100);
    other->Show(nullptr);
    NProgressWindow window(Info("x"), nullptr, 0, 100, 0, false, 1, NString());
    window.Show(nullptr);
    ASSERT_TRUE(Drain(system));

    auto queueSomething = [&] {
        NSystemEvent move;
        move.type = NSystemEvent::MouseMove;
        move.x = 5;
        move.y = 5;
        Inject(system, other.get(), move);
    };
    // The first update paints and handles what waits.
    queueSomething();
    window.SetProgress(1, 0);
    EXPECT_EQ(system.QueuedMessageCount(), 0);
    // Within 99 ms: the bar follows, the messages wait.
    queueSomething();
    progressWindowTestMs += 99;
    window.SetProgress(2, 0);
    EXPECT_EQ(window.bars[0]->GetValue(), 2);
    EXPECT_GT(system.QueuedMessageCount(), 0);
    progressWindowTestMs += 1;
    window.SetProgress(3, 0);
    EXPECT_EQ(system.QueuedMessageCount(), 0);
    // The same value again (within 1e-50) neither updates nor reads the clock.
    const int32_t reads = progressWindowTestMsReads;
    window.SetProgress(3 + 1e-60, 0);
    EXPECT_EQ(progressWindowTestMsReads, reads);
    // The millisecond counter wraps; only the difference counts.
    progressWindowTestMs = 0xFFFFFFF0u;
    window.SetProgress(4, 0);
    queueSomething();
    progressWindowTestMs = 10;  // 26 ms later
    window.SetProgress(5, 0);
    EXPECT_GT(system.QueuedMessageCount(), 0);
    ASSERT_TRUE(Drain(system));
}

TEST_F(ProgressWindow, StatisticsShowElapsedEstimatedAndRemainingTime) {
    NProgressWindow window(Info("x"), nullptr, 0, 100, 0, false, 1, NString());
    progressWindowTestSeconds += 90;
    window.SetProgress(25, 0);
    EXPECT_EQ(StatisticsOf(window), "Elapsed: 1 min, 30 sec\nEstimated: 6 min, 0 sec\nRemaining: 4 min, 30 sec");
    EXPECT_EQ(window.statisticsText->GetContent()->alignment, 8);
    // Without progress there is no estimate.
    window.SetProgress(1e-9, 0);
    EXPECT_EQ(StatisticsOf(window), "Elapsed: 1 min, 30 sec\nEstimated: \nRemaining: ");
    // A row set back to its minimum restarts the clock.
    window.SetProgress(0, 0);
    progressWindowTestSeconds += 3 * 3600 + 120;
    window.SetProgress(50, 0);
    EXPECT_EQ(StatisticsOf(window), "Elapsed: 3 hours, 2 min\nEstimated: 6 hours, 4 min\nRemaining: 3 hours, 2 min");
    // The custom line shows the job's own text.
    window.customStatistics = NString("12 presets");
    window.UpdateStatistics();
    EXPECT_EQ(Utf8(window.customStatisticsText->GetContent()->GetText()), "12 presets");
    // Without the statistics bit the line stays as it is.
    window.progressFlags &= ~NProgressWindow::ShowStatistics;
    progressWindowTestSeconds += 60;
    window.UpdateStatistics();
    EXPECT_EQ(StatisticsOf(window), "Elapsed: 3 hours, 2 min\nEstimated: 6 hours, 4 min\nRemaining: 3 hours, 2 min");
}

// While the job does not call, the window's one-second timer moves the elapsed time on.
TEST_F(ProgressWindow, TimerAdvancesTheElapsedTimeWhileTheJobIsBusy) {
    NProgressWindow window(Info("x"), nullptr, 0, 100, 0, false, 1, NString());
    window.Show(nullptr);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(system.GetTimerInterval(&window), 1000);
    progressWindowTestSeconds += 65;
    system.AdvanceClock(1000);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(StatisticsOf(window), "Elapsed: 1 min, 5 sec\nEstimated: \nRemaining: ");
}

TEST_F(ProgressWindow, SetInfoShowsTheLineAtOnceAndHandlesMessages) {
    NProgressWindow window(Info("Searching for internet connection for online preset exchange"), nullptr, 0, 5, 0,
                           false, 2, NString());
    window.Show(nullptr);
    ASSERT_TRUE(Drain(system));
    NSystemEvent move;
    move.type = NSystemEvent::MouseMove;
    Inject(system, &window, move);
    const NSharedContent line = Info("Connecting");
    window.SetInfo(line, 1);
    EXPECT_EQ(window.infoTexts[1]->GetContent().Get(), line.Get());
    EXPECT_EQ(system.QueuedMessageCount(), 0);
    EXPECT_TRUE(system.GetUpdateRect(&window).IsEmpty());
}

// The Cancel click is handled inside one of the job's calls; No changes nothing, Yes makes every later call
// throw, and the job's exception destroys the window, which leaves its owner's list.
TEST_F(ProgressWindow, CancelAsksAndThrowsFromTheNextCall) {
    auto owner = MakeWindow(u"owner", 0, 0, 300, 200);
    owner->Show(nullptr);
    auto window =
        std::make_unique<NProgressWindow>(Info("Processing presets"), owner.get(), 0, 100, 0, true, 1, NString());
    window->Show(owner.get());
    ASSERT_TRUE(Drain(system));
    // Made at a token size, the window grew to show its rows and the button.
    EXPECT_LE(window->cancelButton->windowY + window->cancelButton->height, window->height);
    EXPECT_TRUE(window->cancelButton->IsVisibleOnScreen());

    EXPECT_EQ(PressCancelAndAnswer(*window, 1, [&] { window->SetProgress(10, 0); }), 1);
    EXPECT_FALSE(window->IsCancelled());
    EXPECT_NO_THROW(window->SetProgress(20, 0));

    EXPECT_EQ(PressCancelAndAnswer(*window, 0, [&] { window->SetProgress(30, 0); }), 1);
    EXPECT_TRUE(window->IsCancelled());
    EXPECT_EQ(window->values[0], 30);  // the call that took the click completes

    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"SetProgress", [&] { window->SetProgress(40, 0); }},      {"AddProgress", [&] { window->AddProgress(1, 0); }},
        {"SetInfo", [&] { window->SetInfo(Info("y"), 0); }},       {"Update", [&] { window->Update(); }},
        {"ThrowIfCancelled", [&] { window->ThrowIfCancelled(); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const NException& e) {
            EXPECT_EQ(Utf8(e.Message()), "Processing has been cancelled.");
        }
    }
    EXPECT_EQ(window->values[0], 30);

    // A job that polls stops by itself; the window goes with the job.
    NProgressWindow* shown = window.get();
    window.reset();
    ASSERT_TRUE(Drain(system));
    auto listed = [shown](const NList<NControl*>& list) {
        return std::find(list.begin(), list.end(), shown) != list.end();
    };
    EXPECT_FALSE(listed(session.Root().topLevelWindows));
    EXPECT_FALSE(listed(owner->ownedWindows));
    EXPECT_TRUE(owner->IsEnabledInTree());
}

// Enter on the focused Cancel button acts as its click: the question comes, and Yes cancels.
TEST_F(ProgressWindow, EnterOnTheFocusedCancelButtonAsks) {
    NProgressWindow window(Info("Processing presets"), nullptr, 0, 100, 0, true, 1, NString());
    window.Show(nullptr);
    ASSERT_TRUE(Drain(system));
    window.cancelButton->SetFocus();
    ASSERT_TRUE(window.cancelButton->IsFocused());
    system.AdvanceClock(1000);
    int32_t asked = 0;
    {
        Script script(system, {[&] {
                          NMessageDialogWindow* box = OpenQuestion();
                          ASSERT_NE(box, nullptr);
                          ++asked;
                          ClickOn(box->buttons[0]);
                          ASSERT_TRUE(Drain(system));
                      }});
        Key(system, &window, NKeyCode::Enter);
        progressWindowTestMs += 1000;  // past the repaint throttle: the call handles the key
        window.SetProgress(10, 0);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window.IsCancelled());
}

// A job that lets the windows stay cancellable without throwing polls the flag itself; the flag may be the
// job's own.
TEST_F(ProgressWindow, JobMayPollItsOwnFlagWithoutExceptions) {
    NProgressWindow window(Info("x"), nullptr, 0, 100, 0, true, 1, NString());
    window.Show(nullptr);
    ASSERT_TRUE(Drain(system));
    bool stop = false;
    window.cancelFlag = &stop;
    window.progressFlags &= ~NProgressWindow::ThrowWhenCancelled;
    PressCancelAndAnswer(window, 0, [&] { window.SetProgress(1, 0); });
    EXPECT_TRUE(stop);
    EXPECT_TRUE(window.IsCancelled());
    EXPECT_NO_THROW(window.SetProgress(2, 0));
}

}  // namespace
