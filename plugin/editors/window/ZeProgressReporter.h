// ZeProgressReporter: progress of a long install or search on a processing dialog and its labels.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class ZeProcessingDialog;
class ZeProgressBar;
class ZeStatic;

/// Shows what a long operation does: a label of its current step (repainted at most every 100 ms
/// unless forced, so that a fast loop does not spend its time painting), the first line and bar of
/// a processing dialog, and a progress bar of its own. Every part is optional and borrowed; they
/// must outlive the reporter or be cleared first. GUI thread.
class ZeProgressReporter
{
public:
    /// The label's text; repainted when forced or when 100 ms passed since its last repaint.
    void SetText(const ZeString& text, bool force);
    /// SetText, then the dialog's first line and bar and the progress bar get text, range and value.
    void SetProgress(const ZeString& text, double minimum, double maximum, double value, bool force);
    /// SetText, then the dialog's first line gets the text.
    void SetInfo(const ZeString& text, bool force);

    ZeProcessingDialog* dialog = nullptr;
    ZeStatic* label = nullptr;
    ZeProgressBar* progressBar = nullptr;
    /// When the label was last repainted (ms of the clock).
    int64_t lastRepaint = 0;
    /// The millisecond clock (tests replace it); a steady clock by default.
    static int64_t (*s_clock)();
};
