// ZeRepeaterButton and ZeDragSourceButton: repetition by a shrinking timer, and drags with a pulse.
#include "controls/ZeRepeaterButton.h"

#include "controls/ZeProgressBar.h"
#include "controls/ZeStandardControls_Internal.h"
#include "drawing/ZeDrawer.h"
#include "gui/ZeControlMessage.h"
#include "gui/windowing/ZeWindows.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// [SECTION] ZeRepeaterButton

ZeRepeaterButton::ZeRepeaterButton(ZeControl* parent, const ZeString& id, const ZeContentPtr& content)
    : ZeButton(parent, id, content)
{
}

ZeRepeaterButton::ZeRepeaterButton(ZeControl* parent)
    : ZeRepeaterButton(parent, ZeString(), ZeContentPtr(ZeString(), 24))
{
}

ZeRepeaterButton::~ZeRepeaterButton()
{
    // The timer holds a reference to this button, so it is stopped while the button's members
    // still exist.
    m_timer.Stop();
}

// Only stores the values. A running interval is not restarted: the new minimum counts from the
// next tick, the new delay from the next press.
void ZeRepeaterButton::SetPeriods(int32_t minimum, int32_t initial) noexcept
{
    minimumPeriod = minimum;
    initialDelay = initial;
}

// The click comes before the timer starts, so a press shorter than initialDelay still clicks once.
// Mouse and Enter presses both come through here, and each begins again at the full delay.
void ZeRepeaterButton::StartRepeating()
{
    Click();
    m_period = initialDelay;
    m_timer.Stop();
    m_timer.Start(m_period);
}

void ZeRepeaterButton::OnTimer()
{
    Click();
    // The product is cut to a whole number: 500, 450, 405, 364, 327 and so on. The lower bound
    // stops the shrinking; with 40, a computed 36 becomes 40 again.
    m_period = std::max(static_cast<int32_t>(m_period * 0.9), minimumPeriod);
    m_timer.Stop();
    m_timer.Start(m_period);
}

// A relayout can move or hide the button under the pointer, so the held state is dropped together
// with the timer and the clicking does not go on by itself.
void ZeRepeaterButton::UpdateClipRect()
{
    ZeButton::UpdateClipRect();
    pressed = false;
    enterPressed = false;
    m_timer.Stop();
}

bool ZeRepeaterButton::Press(ZePoint point)
{
    (void)point;
    StartRepeating();
    return true;
}

void ZeRepeaterButton::Release(ZePoint point)
{
    (void)point;
    m_timer.Stop();
}

void ZeRepeaterButton::EnterPress()
{
    StartRepeating();
}

void ZeRepeaterButton::EnterRelease()
{
    m_timer.Stop();
}

// [SECTION] ZeDragSourceButton

ZeDragSourceButton::ZeDragSourceButton(ZeControl* parent, const ZeString& id, const ZeContentPtr& content)
    : ZeButton(parent, id, content)
{
}

void ZeDragSourceButton::Register()
{
    controlType = 1;
    // Without a GUI manager no handler is added: a drag still starts, but no tick asks for the
    // repaints that move the pulse. The comparison in the handler keeps idle buttons from being
    // repainted at every tick.
    if (ZeWindows* windows = ZeWindows::Get())
        windows->TickEvent.AddHandler(this,
                                      [this](ZeTimerEventArgs&)
                                      {
                                          if (ZeWindows::s_dragSource == this)
                                              Invalidate();
                                      });
}

int32_t ZeDragSourceButton::OnMessage(ZeControlMessage& message)
{
    switch (message.code)
    {
    // The press does not reach ZeButton, so it starts the drag in place of an ordinary button
    // press.
    case ZeControlMessage::LeftDown: StartDragDrop(this, dragText); return 1;
    case ZeControlMessage::LeftDoubleClick:
    {
        const uint8_t m = message.modifiers;
        // A double click with Ctrl and Alt but no Shift is swallowed here; with other modifiers it
        // goes on to the button.
        const bool ctrlAltNoShift = (m & kModifierControl) && (m & kModifierAlt) && !(m & kModifierShift);
        if (ctrlAltNoShift)
            return 1;
        return ZeButton::OnMessage(message);
    }
    default: return ZeButton::OnMessage(message);
    }
}

bool ZeDragSourceButton::PaintStandardLook(ZeDrawer& drawer)
{
    if (ZeWindows::s_dragSource != this)
        return ZeButton::PaintStandardLook(drawer);
    // A pulse of 250 ms while the drag is pending.
    const double t = static_cast<double>(ZeProgressBar::Now()) * 0.004;
    // The phase t - floor(t) runs from 0 to 1 every 250 ms and the factor swings between 0 and 1.
    // At 1000 ms t is 4.0, so the factor is 0.5 and an alpha of 200 is drawn as 100.
    const double factor = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * (t - std::floor(t)));
    ZeColor color = GetColor(2);
    color.a = static_cast<uint8_t>(std::clamp(color.a * factor, 0.0, 255.0));
    const ZeSize s = GetShownSize();
    drawer.FillRectangle(ZeRect{0, 0, s.width - 1, s.height - 1}, color, BlendMode::AlphaBlend);
    return true;
}
