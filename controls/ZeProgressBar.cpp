// ZeProgressBar: values, the throttled repaint and the percentage text.
#include "controls/ZeProgressBar.h"

#include "controls/ZeStandardControls_Internal.h"
#include "controls/ZeStatic.h"
#include "core/ZeVariant.h"
#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeClock.h"
#include "platform/ZeMessageQueue.h"
#include "style/ZeElementLooks.h"

#include <cmath>

namespace
{
constexpr int32_t kProgressBarType = 21;
constexpr double kEpsilon = 1e-10;
constexpr int64_t kRepaintPeriodMs = 100;
// The style value that weighs the percentage text's alpha.
constexpr int32_t kTextAlphaValue = 46;
constexpr uint8_t kPercentTextFlags = 25;

// Resets the re-entry flag however the update ends.
class UpdatingGuard
{
public:
    // Takes the flag with one atomic exchange from 0 to 1. When another thread, or an outer call
    // on this thread, already holds it, the exchange fails and Owned() answers false.
    explicit UpdatingGuard(std::atomic<int32_t>& flag) noexcept
        : m_flag(flag)
    {
        int32_t expected = 0;
        m_owned = m_flag.compare_exchange_strong(expected, 1);
    }
    ~UpdatingGuard()
    {
        // A guard that did not get the flag must leave it alone, or a nested update would open the
        // gate while the outer one still runs.
        if (m_owned)
            m_flag.store(0);
    }
    bool Owned() const noexcept { return m_owned; }

private:
    std::atomic<int32_t>& m_flag;
    bool m_owned = false;
};
} // namespace

ZeProgressBar::ZeProgressBar(ZeControl* parent, const ZeString& id, double minimumValue, double maximumValue)
    : ZeControl(parent, id)
    , minimum(minimumValue)
    , maximum(maximumValue)
    , value(minimumValue)
{
    flags.tabStop = false;
    flags.interactive = false;
    controlType = kProgressBarType;
    layoutRatio.y = 0;
    // Counts construction as a repaint, so unforced updates in the first 100 ms are held back.
    lastUpdate = Now();
}

ZeProgressBar::ZeProgressBar(ZeControl* parent)
    : ZeProgressBar(parent, ZeString(), 0.0, 100.0)
{
}

int64_t ZeProgressBar::Now() noexcept
{
    if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
        return system->GetQueue().Now();
    return static_cast<int64_t>(ZeClock::MonotonicMilliseconds());
}

// Compares with the stored value, so a change below 1e-10 returns before the throttle is asked,
// even with force set. The value is stored before Update, because the repaint may read it before
// this call returns.
void ZeProgressBar::SetValue(double newValue, bool force)
{
    if (std::fabs(newValue - value) < kEpsilon)
        return;
    value = newValue;
    Update(force);
}

// The sum is not held to the range: 95 plus 10 gives 105 with a maximum of 100. A delta below
// 1e-10 is dropped rather than collected.
double ZeProgressBar::AddValue(double delta, bool force)
{
    if (std::fabs(delta) >= kEpsilon)
    {
        value += delta;
        Update(force);
    }
    return value;
}

void ZeProgressBar::SetRange(double minimumValue, double maximumValue, double newValue, bool force)
{
    // Both limits are stored before any update, since Update can pump messages and so paint with
    // them at once.
    minimum = minimumValue;
    maximum = maximumValue;
    if (std::fabs(newValue - value) >= kEpsilon)
    {
        value = newValue;
        Update(force);
    }
    // New limits move the fraction even when the value stays the same, so an update is due here
    // too.
    Update(force);
}

// Works for a reversed range as well: from 100 down to 0, x = 25 gives (25 - 100) / -100 = 0.75.
// The epsilon test keeps the division away from an empty range.
double ZeProgressBar::GetFraction(double x) const noexcept
{
    const double range = maximum - minimum;
    return std::fabs(range) < kEpsilon ? 1.0 : (x - minimum) / range;
}

int64_t ZeProgressBar::GetPercent() const noexcept
{
    const double range = maximum - minimum;
    if (std::fabs(range) < kEpsilon)
        return 100;
    // With a range of 0 to 3, a value of 2 gives 66.67 and shows 67. A result that is not finite
    // becomes 0, because converting it to an integer is undefined.
    const double percent = std::round((value - minimum) / range * 100.0);
    return std::isfinite(percent) ? static_cast<int64_t>(percent) : 0;
}

void ZeProgressBar::Update(bool force)
{
    UpdatingGuard guard(updating);
    if (!guard.Owned())
        return;
    const int64_t now = Now();
    const int64_t elapsed = now - lastUpdate;
    // The test has two sides because the clock can step back, for instance when Now() changes its
    // source. An elapsed time of 40 waits, 100 repaints, and -5000 repaints too instead of
    // blocking until the clock has caught up.
    if (!force && elapsed < kRepaintPeriodMs && elapsed > -kRepaintPeriodMs)
        return;
    lastUpdate = now;
    ++repaintCount;
    Invalidate();
    // Only the GUI thread pumps messages: a worker leaves the repaint to the next frame.
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    // Pumping can run other handlers inside the setter that called here. If one of them sets this
    // bar's value, the value is stored, but its nested Update returns at the guard, so the pumping
    // does not recurse.
    if (system && window && window->flags.hasNativeWindow && system->GetQueue().IsOwnerThread())
        system->ProcessMessages();
}

// Writes the fields directly, without Update. A missing attribute keeps the constructor's value,
// and "value" is not checked against the limits.
void ZeProgressBar::LoadProperties(ZeXMLElement& element)
{
    ZeControl::LoadProperties(element);
    if (const ZeVariant* v = ze::detail::FindAttribute(element, "min"))
        minimum = v->ToDouble();
    if (const ZeVariant* v = ze::detail::FindAttribute(element, "max"))
        maximum = v->ToDouble();
    if (const ZeVariant* v = ze::detail::FindAttribute(element, "value"))
        value = v->ToDouble();
}

int32_t ZeProgressBar::GetContentSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (ZeFont* font = GetFont())
    {
        // Measures a fixed text rather than the current percentage, so the wanted size stays put
        // while the number grows from one digit to three.
        width = font->GetTextWidth(ZeString::Borrow("100%"));
        height = font->HasFace() ? font->GetFace()->GetLineHeight() : 0;
    }
    return width;
}

ZeSize ZeProgressBar::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    ZeSize s;
    GetContentSize(s.width, s.height);
    return s;
}

void ZeProgressBar::PaintContents(ZeDrawer& drawer)
{
    ZeFont* font = GetFont();
    if (!font)
        return;
    ZeString text = ZeString::FromUTF8(std::to_string(GetPercent()).c_str());
    text.Append(ZeString::Borrow("%"));
    ZeColor color = GetColor(1);
    color.a = ZeWeighAlpha(color.a, static_cast<uint8_t>(ze::detail::StyleValueOf(this, kTextAlphaValue)));
    const ZeSize s = GetShownSize();
    // The rectangle's last pixels are inclusive: a shown size of 120 by 20 gives 0, 0, 119, 19.
    drawer.AlignedTextOut(*font, ZeRect{0, 0, s.width - 1, s.height - 1}, text, kPercentTextFlags, color,
                          BlendMode::AlphaBlend);
}

void ZeProgressBar::GetHelp(ZeXMLElement& element) const
{
    ZeControl::GetHelp(element);
    element.SetAttribute(ZeHashedString(ZeString::Borrow("controlname")), ZeVariant(ZeString("Progress-bar")));
    element.SetAttribute(ZeHashedString(ZeString::Borrow("control")),
                         ZeVariant(ZeString("Progress bar shows the state during a time-consuming operation. The "
                                            "operation is finished when the progress percentage reaches 100%.")));
}

// Called by the style services just before the style paints. It hands over the bar's position,
// while PaintContents draws the percentage text.
void ZeProgressBar::FillLookRequest(ZeStandardLookRequest& request) const noexcept
{
    request.secondValue = ze::detail::SafePosition(GetFraction(), 0.0);
}
