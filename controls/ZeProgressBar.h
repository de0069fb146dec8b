// ZeProgressBar: the bar and percentage of a long operation, fed from the working thread.
#pragma once

#include "gui/ZeControl.h"

#include <atomic>
#include <cstdint>

struct ZeStandardLookRequest;

/// Shows how far a long operation has come: a bar painted by the style (control type 21) and the
/// rounded percentage. The setters may be called from a worker thread: they store the value and,
/// at most every 100 ms unless forced, repaint. On the GUI thread a repaint also pumps the window's
/// messages once so the window stays alive; off it the bar only marks itself dirty (only the GUI
/// thread pumps and paints). Values are read and written without a lock; an atomic flag keeps two
/// updates from running at once. Layout word "progressbar".
class ZeProgressBar : public ZeControl
{
public:
    ZeProgressBar(ZeControl* parent, const ZeString& id, double minimum, double maximum);
    /// The layout word's form: 0 to 100, value 0.
    explicit ZeProgressBar(ZeControl* parent);

    void SetValue(double value, bool force);
    /// Answers the new value.
    double AddValue(double delta, bool force);
    void SetRange(double minimum, double maximum, double value, bool force);
    /// (x - minimum) / (maximum - minimum), not clamped; 1 for an empty range.
    double GetFraction(double x) const noexcept;
    double GetFraction() const noexcept { return GetFraction(value); }
    /// The rounded percentage the bar shows.
    int64_t GetPercent() const noexcept;
    /// Repaints when forced or 100 ms after the last repaint.
    void Update(bool force);

    /// Milliseconds of the GUI clock the throttles use: the window system's queue clock when one
    /// is current, else the monotonic clock.
    static int64_t Now() noexcept;

    void LoadProperties(ZeXMLElement& element) override;
    /// The size of "100%" in the control's font.
    int32_t GetContentSize(int32_t& width, int32_t& height) override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    uint8_t GetResizeFlags() override { return 1; }
    void PaintContents(ZeDrawer& drawer) override;
    void GetHelp(ZeXMLElement& element) const override;
    bool HasBuiltInHelp() const override { return true; }
    void FillLookRequest(ZeStandardLookRequest& request) const noexcept;

    double minimum = 0.0;
    double maximum = 100.0;
    double value = 0.0;
    int64_t lastUpdate = 0;
    std::atomic<int32_t> updating{0};
    /// Counts the repaints Update asked for (tests and diagnostics).
    int32_t repaintCount = 0;
};
