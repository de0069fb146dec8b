#include "plugin/editors/window/ZeProgressReporter.h"

#include "controls/ZeProgressBar.h"
#include "controls/ZeStatic.h"
#include "dialogs/ZeProcessingDialog.h"

#include <chrono>

namespace
{
constexpr uint8_t kTextOption = 24;
constexpr int64_t kRepaintInterval = 100;

int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

int64_t (*ZeProgressReporter::s_clock)() = &SteadyMilliseconds;

void ZeProgressReporter::SetText(const ZeString& text, bool force)
{
    if (label == nullptr)
        return;
    label->SetContentNoRepaint(ZeContentPtr(text, kTextOption));
    const int64_t now = s_clock();
    // Either direction of the difference counts, so that a clock that went back does not stop it.
    const int64_t passed = now >= lastRepaint ? now - lastRepaint : lastRepaint - now;
    if (!force && passed < kRepaintInterval)
        return;
    lastRepaint = now;
    label->RequestRepaint();
}

void ZeProgressReporter::SetProgress(const ZeString& text, double minimum, double maximum, double value, bool force)
{
    SetText(text, force);
    if (dialog != nullptr)
        dialog->SetTextAndRange(ZeContentPtr(text, kTextOption), minimum, maximum, value, 0, force);
    if (progressBar != nullptr)
        progressBar->SetRange(minimum, maximum, value, force);
}

void ZeProgressReporter::SetInfo(const ZeString& text, bool force)
{
    SetText(text, force);
    if (dialog != nullptr)
        dialog->SetText(ZeContentPtr(text, kTextOption), 0, force);
}
