#pragma once
// NProgressWindow: the window a long job on the GUI thread shows while it works: up to four nested progress
// bars, each with a line of text above it, an optional Cancel button and a statistics line with the
// elapsed, estimated and remaining time. The job calls the window between pieces of work; at most every
// 100 ms such a call also paints the window and handles the waiting window messages, so that the windows
// stay responsive and Cancel can be pressed. Once the user has confirmed Cancel, the next call of the job
// (SetProgress, AddProgress, SetInfo, Update, ThrowIfCancelled) throws NException "Processing has been
// cancelled.", which unwinds the job; the job may also poll IsCancelled.
//
// Row 0 is the outermost: a bar shows its own value plus its weight (scale) times the completed fraction
// of the bar below it. The window is a local object of the job. GUI thread only: the job, the window and
// its message handling run there, and the Cancel click only sets the flag the job sees at its next call.

#include <cstdint>

#include "core/text/NString.h"
#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"

class NButton;
class NProgressBar;
class NStatic;

class NProgressWindow : public NControl {
public:
    static constexpr int32_t MaxRows = 4;
    // Bits of progressFlags.
    static constexpr uint8_t ThrowWhenCancelled = 1;
    static constexpr uint8_t ShowStatistics = 2;

    // The clocks the window reads: local wall-clock seconds (day number * 86400 + seconds of the day) and a
    // free-running millisecond counter for the repaint throttle. Tests replace them.
    struct Clocks {
        int64_t (*localSeconds)();
        uint32_t (*milliseconds)();
    };
    static Clocks clocks;
    static int64_t SystemLocalSeconds();

    // A top-level window for owner without a title bar of its own, headed by title (empty: "Wait
    // please..."). Every bar gets the range minimum .. maximum; row 0 starts at initial, the others at 0.
    // info is the first row's line. Cancel is shown with showCancel; barCount rows are shown (1 .. 4).
    NProgressWindow(const NSharedContent& info, NControl* owner, double minimum, double maximum, double initial,
                    bool showCancel, int32_t barCount, const NString& title);
    ~NProgressWindow() override;

    // The cancel check, then the value (limited to the bar's range) of a row; rows below it start over at
    // their minimum. A value equal to the stored one changes nothing. A row set to its minimum restarts
    // the clock. row: 0 .. 3.
    void SetProgress(double value, int32_t row);
    // The cancel check, then SetProgress with the row's stored value plus step.
    void AddProgress(double step, int32_t row);
    // The cancel check, then the row's info line shows content; the window is painted at once and the
    // waiting messages are handled.
    void SetInfo(const NSharedContent& content, int32_t row);
    // Throws "Processing has been cancelled." once Cancel was confirmed (while ThrowWhenCancelled is set).
    void ThrowIfCancelled();
    // Shows count rows (above 4: 4, 0 or less: 1), hides the others and lets the window measure itself
    // again. Also known as NProgressWindow::SetRowCount.
    void SetBarCount(int32_t count);
    // The cancel check, the bars, the statistics; then, at most every 100 ms, painting and the waiting
    // messages.
    void Update();
    // The "Statistics" line (and "CustomStatistics" when customStatistics is not empty), when
    // ShowStatistics is set.
    void UpdateStatistics();
    // The Cancel button's action: asks whether to cancel; Yes sets the cancel flag.
    void ConfirmCancel(NOnClickParams* params);
    bool IsCancelled() const noexcept { return *cancelFlag; }

    // The window's layout, then the once-a-second statistics timer, the bars and the statistics.
    void UpdateLayout() override;
    // A statistics timer tick: the elapsed time advances while the job does not call; then the repaint.
    // Also known as NProgressWindow::OnTimer (the window system's timer calls Redraw).
    void Redraw() override;

    int32_t barCount = 1;
    NProgressBar* bars[MaxRows] = {};
    NStatic* infoTexts[MaxRows] = {};
    NButton* cancelButton = nullptr;
    NContainer* statisticsContainer = nullptr;
    NStatic* statisticsText = nullptr;
    NStatic* customStatisticsText = nullptr;
    int64_t startTime = 0;  // local seconds
    double scale[MaxRows] = {1.0, 1.0, 1.0, 1.0};
    double values[MaxRows] = {};
    bool cancelled = false;
    bool* cancelFlag = &cancelled;  // the flag in use; a job may point it at its own
    bool cancelChanged = true;
    NString customStatistics;
    uint8_t progressFlags = 0;

private:
    // Sets the bars from the values, the last visible row first.
    void ShowValues();
    // Paints and handles the waiting messages when the last time lies 100 ms or more back.
    void PaintThrottled();
    static int32_t CheckedRow(int32_t row);

    uint32_t lastRepaint_ = 0;
    bool repainted_ = false;  // the first update paints
};
