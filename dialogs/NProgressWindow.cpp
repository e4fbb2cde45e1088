#include "dialogs/NProgressWindow.h"

#include <algorithm>
#include <cmath>

#include "controls/buttons/NButton.h"
#include "controls/content/NPanelGradient.h"
#include "controls/content/NStatic.h"
#include "controls/values/NProgressBar.h"
#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "core/threads/NPlatformSync.h"
#include "core/time/NDateTime.h"
#include "dialogs/NDialogSizing.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/layout/NLayoutBorder.h"
#include "gui/layout/NLayoutSide.h"

namespace {

constexpr int32_t progressWindowMargin = 8;
constexpr uint32_t progressWindowRepaintMs = 99;  // paint when more time has passed
constexpr int32_t progressWindowTimerMs = 1000;

uint32_t ProgressWindowMilliseconds() { return NPlatform::MillisecondTimer(); }

NSharedContent ProgressWindowText(const NString& text, uint8_t alignment) {
    NSharedContent content = NContentData::CreateSharedFromString(text, 24);
    content.Edit().alignment = alignment;
    return content;
}

}  // namespace

int64_t NProgressWindow::SystemLocalSeconds() {
    NDateTime now;
    NDateTime::Now(now);
    return int64_t(NDateTime::ToDayNumber(now.date)) * 86400 + int64_t(now.time.hour) * 3600 +
           int64_t(now.time.minute) * 60 + now.time.second;
}

NProgressWindow::Clocks NProgressWindow::clocks = {&NProgressWindow::SystemLocalSeconds, &ProgressWindowMilliseconds};

NProgressWindow::NProgressWindow(const NSharedContent& info, NControl* owner, double minimum, double maximum,
                                 double initial, bool showCancel, int32_t count, const NString& title)
    : NControl(nullptr, NString()) {
    values[0] = initial;
    captionFlags = 4;
    const NString shownTitle = title.IsEmpty() ? TranslateText(NString("Wait please..."), NString()) : title;
    NWindow::InitializeWindow(this, owner, shownTitle, true, 0, 0, 1, 1, 0);
    auto hold = LockExclusive();
    SetFlag(NControlFlag::CloseOnEscape, false);
    SetFlag(NControlFlag::SaveStateAutomatically, false);
    SetFlag(NControlFlag::DetectMinimalSize, true);
    SetCaptionType(NCaptionType::None);

    auto* header = new NPanelGradientBlack(this, NString("gradient"),
                                           NContentData::CreateSharedFromString(shownTitle, 24));  // owned
    header->font = int32_t(NStdFont::Large3);
    (new NLayoutTop(this))->AddControl(header);  // layouts are owned by the window

    new NLayoutBorder(this, progressWindowMargin);

    cancelButton =
        new NButton(this, NString("cancel"),
                    NContentData::CreateSharedWithTextAndIcon(TranslateText(NString("Cancel"), NString()),
                                                              int32_t(NStdIcon::Cancel), NContentData::PictureLeft));
    (new NLayoutBottom(this))->AddControl(cancelButton);
    // The button's click, which Space and Enter on the focused button give too.
    NEventBase::ConnectMember(&cancelButton->clickEvent, this, &NProgressWindow::ConfirmCancel);
    cancelButton->SetFlag(NControlFlag::Visible, showCancel);

    statisticsContainer = new NContainer(this, NString("StatisticsContainer"));
    (new NLayoutBottom(this))->AddControl(statisticsContainer);
    NSharedContent notice = NSharedContent::Create();
    notice.Edit().SetStdBitmap(int32_t(NStdBitmap::Notice));
    auto* image = new NStatic(statisticsContainer, NString("image"), notice, false);
    (new NLayoutLeft(statisticsContainer))->AddControl(image);
    auto* texts = new NLayoutHorizontal(statisticsContainer);
    statisticsText = new NStatic(statisticsContainer, NString("Statistics"));
    statisticsText->minimalClientWidth = 250;
    customStatisticsText = new NStatic(statisticsContainer, NString("CustomStatistics"));
    texts->AddControl(statisticsText);
    texts->AddControl(customStatisticsText);
    for (NStatic* s : {image, statisticsText, customStatisticsText}) s->controlType = NControlType::Static;

    auto* rows = new NLayoutVertical(this);
    for (int32_t r = 0; r < MaxRows; ++r) {
        NStatic* line =
            new NStatic(this, NString("info"), r == 0 ? info : NContentData::CreateSharedFromString(NString(), 24));
        line->controlType = NControlType::Static;
        line->layoutRatioX = line->layoutRatioY = 100;
        line->layoutBorderX = line->layoutBorderY = 10;
        line->minimalClientHeight = 40;
        rows->AddControl(line);
        infoTexts[r] = line;

        NProgressBar* bar = new NProgressBar(this, NString("progress"), minimum, maximum);
        bar->controlType = NControlType::ProgressBar;
        bar->SetValue(values[r]);
        bar->layoutRatioY = 0;
        bar->layoutBorderX = bar->layoutBorderY = 3;
        rows->AddControl(bar);
        bars[r] = bar;
    }

    statisticsContainer->SetFlag(NControlFlag::Visible, true);
    SetBarCount(count);
    progressFlags = ThrowWhenCancelled | ShowStatistics;
    startTime = clocks.localSeconds();
    // Measured only when it is shown, the window would take its size while the statistics lines are still
    // empty and cut them off once they hold their text: they are filled first and the window grows to them.
    UpdateStatistics();
    NDialogGrowToMinimalSize(this);
}

NProgressWindow::~NProgressWindow() = default;

int32_t NProgressWindow::CheckedRow(int32_t row) {
    // A row outside the four would read and write past the bars and their values.
    if (row < 0 || row >= MaxRows) NThrowIndexOutOfRange();
    return row;
}

void NProgressWindow::ThrowIfCancelled() {
    if (*cancelFlag && (progressFlags & ThrowWhenCancelled) != 0)
        NThrowGeneral(TranslateText(NString("Processing has been cancelled."), NString()));
}

void NProgressWindow::SetBarCount(int32_t count) {
    {
        auto hold = LockExclusive();
        barCount = std::clamp(count, 1, MaxRows);
        for (int32_t r = 0; r < MaxRows; ++r) {
            infoTexts[r]->SetVisible(r < barCount);
            bars[r]->SetVisible(r < barCount);
        }
        // "autodetectminimalsize" measures the window again for the rows it shows now.
        SetFlag(NControlFlag::MinimalSizeDetected, false);
    }
    // Sized again from what it holds now: measured on the refresh alone, a window whose minimum an earlier
    // sizing fixed (where its layouts' own estimate fell short) would keep that minimum and cut off the rows
    // shown now.
    NDialogGrowToMinimalSize(this);
    Refresh();
}

void NProgressWindow::SetProgress(double value, int32_t row) {
    ThrowIfCancelled();
    NProgressBar* bar = bars[CheckedRow(row)];
    const double minimum = bar->GetMinimum();
    const double maximum = bar->GetMaximum();
    // A reversed range limits the same way as an ordered one: limiting to the bounds as given would hand
    // std::clamp a low bound above its high one, which is undefined.
    value = std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum));
    if (value == minimum && (progressFlags & ShowStatistics) != 0) startTime = clocks.localSeconds();
    if (std::fabs(values[row] - value) < 1e-50) return;
    values[row] = value;
    for (int32_t r = row + 1; r < barCount; ++r) values[r] = bars[r]->GetMinimum();
    Update();
}

void NProgressWindow::AddProgress(double step, int32_t row) {
    ThrowIfCancelled();
    SetProgress(values[CheckedRow(row)] + step, row);
}

void NProgressWindow::SetInfo(const NSharedContent& content, int32_t row) {
    ThrowIfCancelled();
    infoTexts[CheckedRow(row)]->SetSharedContent(content);
    UpdateWindow();
    if (NWindowSystem* system = GetWindowSystem()) {
        auto hold = LockShared();
        system->ProcessPendingMessages();
    }
}

void NProgressWindow::ShowValues() {
    // Window set-up lays the window out before the rows exist.
    if (bars[0] == nullptr) return;
    double fraction = 0.0;
    for (int32_t r = barCount - 1; r >= 0; --r) {
        bars[r]->SetValue(values[r] + scale[r] * fraction);
        fraction = bars[r]->GetFraction();
    }
}

void NProgressWindow::Update() {
    ThrowIfCancelled();
    ShowValues();
    UpdateStatistics();
    PaintThrottled();
}

void NProgressWindow::PaintThrottled() {
    const uint32_t now = clocks.milliseconds();
    // The counter wraps: only the difference counts.
    if (repainted_ && uint32_t(now - lastRepaint_) <= progressWindowRepaintMs) return;
    repainted_ = true;
    lastRepaint_ = now;
    UpdateWindow();
    if (NWindowSystem* system = GetWindowSystem()) {
        auto hold = LockShared();
        system->ProcessPendingMessages();
    }
}

void NProgressWindow::UpdateStatistics() {
    if ((progressFlags & ShowStatistics) == 0 || statisticsText == nullptr) return;
    const double p = std::clamp(bars[0]->GetFraction(), 0.0, 1.0);
    const int64_t elapsed = clocks.localSeconds() - startTime;
    NString estimatedText;
    NString remainingText;
    if (p > 1e-8) {
        const int64_t estimated = int64_t(std::trunc(double(elapsed) / p));
        estimatedText = FormatDurationText(estimated);
        remainingText = FormatDurationText(estimated - elapsed);
    }
    const NString text = NFormatter(TranslateText(NString("Elapsed: {0}\nEstimated: {1}\nRemaining: {2}"), NString()))
                             .AddString(FormatDurationText(elapsed))
                             .AddString(estimatedText)
                             .AddString(remainingText)
                             .GetResult();
    statisticsText->SetSharedContent(ProgressWindowText(text, 8));
    statisticsText->Redraw();
    if (!customStatistics.IsEmpty()) {
        customStatisticsText->SetSharedContent(ProgressWindowText(customStatistics, 8));
        customStatisticsText->Redraw();
    }
}

void NProgressWindow::ConfirmCancel(NOnClickParams*) {
    const bool yes = NMessageDialogWindow::AskQuestion(
        NContentData::CreateSharedFromString(
            TranslateText(NString("Are you sure you want to cancel the operation?"), NString()), 24),
        this, false, NString());
    if (!yes) return;
    *cancelFlag = true;
    cancelled = true;
    cancelChanged = true;
}

void NProgressWindow::UpdateLayout() {
    NControl::UpdateLayout();
    auto hold = LockExclusive();
    if ((progressFlags & ShowStatistics) != 0) {
        SetFlag(NControlFlag::TimerRunning);
        if (NWindowSystem* system = GetWindowSystem()) system->SetControlTimer(this, progressWindowTimerMs);
    } else {
        KillTimer();
    }
    // Layout runs inside the window system's own handling: the bars and the statistics follow, but neither
    // the cancel check nor the message handling of a job's call. The cancel exception would leave the
    // window system's handler rather than reach the job (a crash), and handling the waiting messages here
    // would run the window system's handling again inside itself.
    ShowValues();
    UpdateStatistics();
}

void NProgressWindow::Redraw() {
    if (GetFlag(NControlFlag::TimerRunning)) UpdateStatistics();
    NControl::Redraw();
}
