// ZeProcessingDialog: construction, the updates an operation calls, the time estimate and Cancel.
#include "dialogs/ZeProcessingDialog.h"

#include "controls/ZeButton.h"
#include "controls/ZeProgressBar.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeDateTime.h"
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/format/ZeValueText.h"
#include "core/threads/ZeThread.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeGuiModule.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace
{
constexpr double kEpsilon = 1e-10;
constexpr int64_t kRepaintPeriodMs = 100;
constexpr int32_t kTimerPeriodMs = 1000;
constexpr int32_t kWindowType = 2;
constexpr uint8_t kMinimizeOnly = 4;
constexpr int32_t kPictureInformation = 2;

int64_t LocalSeconds()
{
    return ZeDateTime::GetLocalTime().ToSeconds();
}

ZeContentPtr PlainText(const ZeString& text, uint8_t flags)
{
    return ZeContentPtr(text, flags);
}
} // namespace

int64_t (*ZeProcessingDialog::s_secondsClock)() = &LocalSeconds;

// [SECTION] Construction

ZeProcessingDialog::ZeProcessingDialog(ZeControl* owner, const ZeContentPtr& firstInfo, double minimum, double maximum,
                                       double initialValue, bool showCancel, int32_t count, const ZeString& title)
    : ZeControl(ze::detail::DialogRootFor(owner), ZeString())
{
    controlType = kWindowType;
    window = this;
    SetOwnerWindow(owner);
    // Without a title the window has no caption line; its text still reads "Wait please...".
    SetCaption(title.IsEmpty() ? ZeString::Borrow("Wait please...") : title, title.IsEmpty() ? 0 : 2);
    captionButtonSet = kMinimizeOnly;
    flags.closeOnEscape = false;
    flags.autoSaveState = false;
    flags.resizeFromTree = false;
    flags.resizableWidth = false;
    flags.resizableHeight = false;
    flags.autoMinimalWidth = true;
    flags.autoMinimalHeight = true;

    new ZeOccupyBorderLayout(this, 8, 8, 8, 8);

    ZeContentPtr cancelText = ZeContentPtr_LiteralIcon("Cancel", kZeIconCancel, 1, 24);
    cancelButton = new ZeButton(this, ZeString::Borrow("cancel"), cancelText);
    cancelButton->minimalClientSize.height = std::max(cancelButton->minimalClientSize.height, 24);
    cancelButton->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnCancelClicked(); });
    (new ZeSideLayout(this, 3))->AddControl(cancelButton);
    cancelButton->SetVisible(showCancel);

    // A plain grouping without a frame of its own: the statistics sit on the window's background.
    statisticsContainer = new ZePanel(this, ZeString::Borrow("StatisticsContainer"), false);
    (new ZeSideLayout(this, 3))->AddControl(statisticsContainer);
    ZeContentPtr picture = ZeContentPtr_StdBitmap(kPictureInformation);
    ZeStatic* image = ZeStatic::ZeStatic_Caption(statisticsContainer, ZeString::Borrow("image"), picture, false);
    (new ZeSideLayout(statisticsContainer, 0))->AddControl(image);
    statistics = ZeStatic::ZeStatic_Caption(statisticsContainer, ZeString::Borrow("Statistics"),
                                            PlainText(ZeString(), 24), true);
    statistics->StretchHorizontally();
    statistics->minimalClientSize.width = 250;
    customStatistics = ZeStatic::ZeStatic_Caption(statisticsContainer, ZeString::Borrow("CustomStatistics"),
                                                  PlainText(ZeString(), 24), true);
    customStatistics->StretchHorizontally();
    auto* line = new ZeLineLayout(statisticsContainer, 0);
    line->AddControl(statistics);
    line->AddControl(customStatistics);

    auto* column = new ZeLineLayout(this, 1);
    values[0] = initialValue;
    for (int32_t i = 0; i < 4; ++i)
    {
        infoLines[i] = ZeStatic::ZeStatic_Caption(this, ZeString::Borrow("info"),
                                                  i == 0 ? firstInfo : PlainText(ZeString(), 24), true);
        infoLines[i]->layoutRatio = {100, 100};
        infoLines[i]->layoutBorder = {10, 10};
        infoLines[i]->minimalClientSize.height = 40;
        column->AddControl(infoLines[i]);
        bars[i] = new ZeProgressBar(this, ZeString::Borrow("progress"), minimum, maximum);
        bars[i]->SetValue(values[i], true);
        bars[i]->layoutBorder = {3, 3};
        column->AddControl(bars[i]);
        if (i > 0)
            values[i] = minimum;
    }
    SetBarCount(count);
    startTime = s_secondsClock();
}

ZeProcessingDialog::~ZeProcessingDialog()
{
    ZeTimer::Stop();
    if (ZeWindows* windows = ZeWindows::Get(); windows && windows->IsRegisteredWindow(this))
        windows->RemoveWindow(this);
}

void ZeProcessingDialog::Show()
{
    if (!ze::detail::PlaceDialogWindow(*this))
        return;
    ShowModalNonBlocking();
    UpdateWindow();
}

void ZeProcessingDialog::ShowCancelButton(bool show)
{
    cancelButton->SetVisible(show);
}

void ZeProcessingDialog::SetBarCount(int32_t count)
{
    barCount = std::clamp(count, 1, 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        infoLines[i]->SetVisible(i < barCount);
        bars[i]->SetVisible(i < barCount);
    }
    RequestLayout();
}

// [SECTION] Updates

void ZeProcessingDialog::CheckCancelled() const
{
    if ((options & 1) != 0 && *cancelFlag.flag)
        throw ZeException("", "Processing has been cancelled.");
}

double ZeProcessingDialog::Fraction(int32_t index) const noexcept
{
    return bars[index]->GetFraction();
}

void ZeProcessingDialog::PumpMessages()
{
    // Only the GUI thread pumps; the window system's pump does nothing elsewhere. While the work
    // runs only this window takes input: a click elsewhere must not start more work meanwhile.
    if (ZeWindowSystem::GetCurrent() && flags.hasNativeWindow)
        FlushMessagesOfThisWindow();
}

void ZeProcessingDialog::RunBeside(const std::function<void()>& work)
{
    std::exception_ptr failure;
    ZeThread thread;
    thread.SetBody(
        [&]
        {
            try
            {
                work();
            }
            catch (...)
            {
                failure = std::current_exception();
            }
            return 0;
        });
    thread.Start();
    // The state turns from started to the body's result after the body has returned, so the
    // failure it kept is visible here once the loop ends.
    while (thread.GetState() == ZeThread::kStarted)
    {
        PumpMessages();
        ZeThread::Sleep(10);
    }
    thread.Stop();
    if (failure)
        std::rethrow_exception(failure);
}

void ZeProcessingDialog::ApplyValue(double value, int32_t index, bool force)
{
    ZeProgressBar& bar = *bars[index];
    const double clamped = std::clamp(value, std::min(bar.minimum, bar.maximum), std::max(bar.minimum, bar.maximum));
    // Any bar set back to its minimum restarts the clock.
    if (std::fabs(clamped - bar.minimum) < kEpsilon && EstimateOn())
        startTime = s_secondsClock();
    if (std::fabs(clamped - values[index]) < kEpsilon)
        return;
    values[index] = clamped;
    for (int32_t j = index + 1; j < barCount; ++j)
        values[j] = bars[j]->minimum;
    Refresh(force);
}

void ZeProcessingDialog::SetProgress(double value, int32_t index, bool force)
{
    CheckCancelled();
    ApplyValue(value, index, force);
}

void ZeProcessingDialog::AdvanceProgress(double amount, int32_t index, bool force)
{
    CheckCancelled();
    ApplyValue(values[index] + amount, index, force);
}

void ZeProcessingDialog::SetRange(double minimum, double maximum, int32_t index)
{
    CheckCancelled();
    if (index == 0 && EstimateOn())
        startTime = s_secondsClock();
    values[index] = std::clamp(values[index], std::min(minimum, maximum), std::max(minimum, maximum));
    bars[index]->SetRange(minimum, maximum, values[index], false);
    Refresh(false);
}

void ZeProcessingDialog::SetTextAndRange(const ZeContentPtr& content, double minimum, double maximum, double value,
                                         int32_t index, bool force)
{
    CheckCancelled();
    if (index == 0 && std::fabs(value - minimum) < kEpsilon && EstimateOn())
        startTime = s_secondsClock();
    infoLines[index]->SetContentNoRepaint(content);
    const int64_t now = ZeProgressBar::Now();
    if (std::llabs(now - lastTextRepaint) >= kRepaintPeriodMs)
    {
        lastTextRepaint = now;
        infoLines[index]->Invalidate();
        PumpMessages();
    }
    const double clamped = std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum));
    ZeProgressBar& bar = *bars[index];
    if (std::fabs(clamped - values[index]) >= kEpsilon || std::fabs(bar.minimum - minimum) >= kEpsilon ||
        std::fabs(bar.maximum - maximum) >= kEpsilon)
    {
        values[index] = clamped;
        bar.SetRange(minimum, maximum, clamped, false);
        for (int32_t j = index + 1; j < barCount; ++j)
            values[j] = bars[j]->minimum;
    }
    Refresh(force);
}

void ZeProcessingDialog::SetText(const ZeContentPtr& content, int32_t index, bool force)
{
    CheckCancelled();
    infoLines[index]->SetContentNoRepaint(content);
    const int64_t now = ZeProgressBar::Now();
    if (!force && std::llabs(now - lastTextRepaint) < kRepaintPeriodMs)
        return;
    lastTextRepaint = now;
    infoLines[index]->Invalidate();
    PumpMessages();
}

void ZeProcessingDialog::Refresh(bool force)
{
    CheckCancelled();
    double fraction = 0.0;
    for (int32_t i = barCount - 1; i >= 0; --i)
    {
        bars[i]->SetValue(values[i] + weights[i] * fraction, force);
        fraction = Fraction(i);
    }
    UpdateTimeEstimate();
    const int64_t now = ZeProgressBar::Now();
    if (!force && std::llabs(now - lastBarRepaint) < kRepaintPeriodMs)
        return;
    lastBarRepaint = now;
    if (flags.hasNativeWindow)
        UpdateWindow();
    PumpMessages();
}

void ZeProcessingDialog::UpdateTimeEstimate()
{
    if (!EstimateOn())
        return;
    double p = Fraction(0);
    if (std::fabs(estimateBase - 1.0) >= kEpsilon)
        p = std::clamp((p - estimateBase) / (1.0 - estimateBase), 0.0, 1.0);
    const int64_t elapsed = s_secondsClock() - startTime;
    ZeString estimated;
    ZeString remaining;
    if (p > 1e-8)
    {
        const int64_t total = static_cast<int64_t>(static_cast<double>(elapsed) / p);
        estimated = FormatDuration(total);
        remaining = FormatDuration(total - elapsed);
    }
    ZeString text = ZeFormatter("Elapsed: {0}\nEstimated: {1}\nRemaining: {2}")
                        .AddString(FormatDuration(elapsed))
                        .AddString(estimated)
                        .AddString(remaining);
    if (statistics->GetContentHandle()->GetText() != text)
        statistics->SetContent(PlainText(text, 8));
    if (!customText.IsEmpty() && customStatistics->GetContentHandle()->GetText() != customText)
        customStatistics->SetContent(PlainText(customText, 8));
}

void ZeProcessingDialog::ResetStartTime()
{
    if (EstimateOn())
        startTime = s_secondsClock();
}

void ZeProcessingDialog::SetEstimateBase()
{
    Refresh(false);
    estimateBase = Fraction(0);
}

void ZeProcessingDialog::OnCancelClicked()
{
    if (!AskQuestion(this, ZeContentPtr(ZeString::Borrow("Are you sure that you want to cancel the operation?"), 24),
                     false, ZeString()))
        return;
    *cancelFlag.flag = true;
    cancelFlag.valueMark = true;
}

void ZeProcessingDialog::UpdateClipRect()
{
    ZeControl::UpdateClipRect();
    ZeTimer::Start(kTimerPeriodMs);
    Refresh(true);
}
