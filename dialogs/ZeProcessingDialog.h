// ZeProcessingDialog: the wait window of a long operation, with its bars, time estimate and Cancel.
#pragma once

#include "drawing/ZeContent.h"
#include "drawing/ZeTimer.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <functional>

class ZeButton;
class ZePanel;
class ZeProgressBar;
class ZeStatic;

/// The window a long operation on the GUI thread keeps open while it works: up to four info lines,
/// each with a progress bar under it (bar 0 the coarsest), the elapsed, estimated and remaining
/// time, and an optional "Cancel" button. The operation drives it: every update repaints at most
/// every 100 ms (unless forced) and lets the window system process pending messages, so the user
/// can cancel. A confirmed cancel reaches the operation as ZeException "Processing has been
/// cancelled." from its next update, and from every update after it.
///
/// The caller owns the dialog and destroys it when the operation ends, normally or by an exception.
/// It owns its child controls. GUI thread. Index arguments must lie in 0..3.
class ZeProcessingDialog : public ZeControl, public ZeTimer
{
public:
    ZeProcessingDialog(ZeControl* owner, const ZeContentPtr& firstInfo, double minimum, double maximum,
                       double initialValue, bool showCancel, int32_t barCount, const ZeString& title);
    ~ZeProcessingDialog() override;

    /// Shows the window as a non-blocking modal window and paints it at once.
    void Show();
    void ShowCancelButton(bool show);
    /// 1..4 visible lines and bars.
    void SetBarCount(int32_t count);
    void CheckCancelled() const;
    double GetProgress(int32_t index) const noexcept { return values[index]; }
    void SetProgress(double value, int32_t index, bool force);
    void AdvanceProgress(double amount, int32_t index, bool force);
    void SetRange(double minimum, double maximum, int32_t index);
    void SetTextAndRange(const ZeContentPtr& content, double minimum, double maximum, double value, int32_t index,
                         bool force);
    void SetText(const ZeContentPtr& content, int32_t index, bool force);
    /// Pushes the values into the bars, updates the estimate and repaints (throttled unless forced).
    void Refresh(bool force);
    void UpdateTimeEstimate();
    void ResetStartTime();
    void SetEstimateBase();
    /// Runs the work on a thread of its own and returns when it has, keeping the GUI alive
    /// meanwhile: this window processes the pending messages and repaints every 10 ms. For a
    /// blocking ask (a network request) that must not stall the GUI thread. The work must not touch
    /// controls; an exception it throws is thrown again here, on the GUI thread.
    void RunBeside(const std::function<void()>& work);
    /// Asks whether to cancel; "Yes" sets the cancel flag.
    void OnCancelClicked();
    bool IsCancelRequested() const noexcept { return *cancelFlag.flag; }

    void UpdateClipRect() override;
    void OnTimer() override { UpdateTimeEstimate(); }

    /// The seconds clock of the time estimate (local time in seconds); tests replace it.
    static int64_t (*s_secondsClock)();

    int32_t barCount = 1;
    ZeProgressBar* bars[4] = {};
    ZeStatic* infoLines[4] = {};
    ZeButton* cancelButton = nullptr;
    ZePanel* statisticsContainer = nullptr;
    ZeStatic* statistics = nullptr;
    ZeStatic* customStatistics = nullptr;
    int64_t startTime = 0;
    double estimateBase = 0.0;
    double weights[4] = {1.0, 1.0, 1.0, 1.0};
    double values[4] = {};
    ZeBoolBinding cancelFlag = ZeBoolBinding::Value(false);
    ZeString customText;
    /// Bit 0: updates check the cancel flag; bit 1: the time estimate is on.
    uint8_t options = 3;
    int64_t lastBarRepaint = 0;
    int64_t lastTextRepaint = 0;

private:
    void ApplyValue(double value, int32_t index, bool force);
    void PumpMessages();
    double Fraction(int32_t index) const noexcept;
    bool EstimateOn() const noexcept { return (options & 2) != 0; }
};
