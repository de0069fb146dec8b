// ZeRepeaterButton and ZeDragSourceButton: a button that repeats while held, and one that starts a drag.
#pragma once

#include "controls/ZeButton.h"
#include "drawing/ZeTimer.h"

#include <cstdint>

/// A button that keeps clicking while it is held, faster and faster: a click at the press, the next
/// after `initialDelay`, then each interval 0.9 times the one before, down to `minimumPeriod`
/// (clicks at 0, 500, 950, 1355 … ms). The release does not click; a relayout stops it. Layout
/// word "repeaterbutton". GUI thread.
class ZeRepeaterButton : public ZeButton
{
public:
    ZeRepeaterButton(ZeControl* parent, const ZeString& id, const ZeContentPtr& content);
    /// The layout word's form: an empty one-line text.
    explicit ZeRepeaterButton(ZeControl* parent);
    ~ZeRepeaterButton() override;

    void SetPeriods(int32_t minimum, int32_t initial) noexcept;
    /// One repetition: a click, then the next, shorter interval.
    void OnTimer();
    bool IsRepeating() const noexcept { return m_timer.IsRunning(); }
    int32_t GetPeriod() const noexcept { return m_period; }

    void UpdateClipRect() override;
    bool Press(ZePoint point) override;
    void Release(ZePoint point) override;
    void EnterPress() override;
    void EnterRelease() override;

    int32_t minimumPeriod = 40;
    int32_t initialDelay = 500;

private:
    class RepeatTimer final : public ZeTimer
    {
    public:
        explicit RepeatTimer(ZeRepeaterButton& owner) noexcept
            : m_owner(owner)
        {
        }
        void OnTimer() override { m_owner.OnTimer(); }

    private:
        ZeRepeaterButton& m_owner;
    };
    void StartRepeating();

    RepeatTimer m_timer{*this};
    int32_t m_period = 500;
};

/// A button whose left press starts a drag of its text (`dragText`) and that pulses while its drag
/// is pending. GUI thread.
class ZeDragSourceButton : public ZeButton
{
public:
    ZeDragSourceButton(ZeControl* parent, const ZeString& id, const ZeContentPtr& content);

    /// Makes the button flat (control type 1) and, with a GUI manager, repaints it at every frame
    /// tick while it is the source of the running drag, so that its pulse moves.
    void Register();

    int32_t OnMessage(ZeControlMessage& message) override;
    bool PaintStandardLook(ZeDrawer& drawer) override;

    ZeString dragText;
};
