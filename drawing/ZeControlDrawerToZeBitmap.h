// ZeControlDrawerToZeBitmap: the bitmap drawer bound to one control, its style and its paint state.
#pragma once

#include "drawing/ZeDrawerToZeBitmap.h"

#include <cstdint>

class ZeControl;
class ZeVellumar;

/// A ZeDrawerToZeBitmap for one control: it keeps the control (may be null), the control's paint
/// state and the style that measures and paints it (neither owned), and answers the paint-state
/// slots from its own byte. Without a target bitmap it still measures text. Usually built on the
/// stack for one control's paint or measuring pass; the owner sets the target bitmap. GUI thread.
class ZeControlDrawerToZeBitmap : public ZeDrawerToZeBitmap
{
public:
    ZeControlDrawerToZeBitmap(ZeControl* control, ZeVellumar* style, uint8_t paintState) noexcept
        : m_control(control)
        , m_paintState(paintState)
        , m_style(style)
    {
    }
    ~ZeControlDrawerToZeBitmap() override;

    ZeControl* GetControl() const noexcept { return m_control; }
    ZeVellumar* GetStyle() const noexcept { return m_style; }

    uint8_t GetPaintState() override { return m_paintState; }
    void SetPaintState(uint8_t state) override { m_paintState = state; }

private:
    ZeControl* m_control;
    uint8_t m_paintState;
    ZeVellumar* m_style;
};
