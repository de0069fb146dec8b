// ZeStyledControlDrawer and ZeStyledControlPainter: drawers of one control that answer the style
// questions through the style services.
#pragma once

#include "drawing/ZeControlDrawerToZeBitmap.h"
#include "drawing/ZeControlPainter.h"
#include "gui/ZeControl.h"

namespace ze::detail
{
// The control's style answers through `ZeGuiStyleServices`: null icons, bitmaps and fonts,
// cleared colours and zero metrics while no services are installed.
ZeAlphaMask* StyleServicesIcon(ZeControl* control, int32_t index);
ZeBitmap* StyleServicesBitmap(ZeControl* control, int32_t index);
ZeFont* StyleServicesFont(ZeControl* control, int32_t index);
ZeColor StyleServicesColor(ZeControl* control, uint8_t paintState, int32_t index);
int32_t StyleServicesMetric(ZeControl* control, int32_t index);
/// The alpha of the text shadow a control paints with: its style's alpha for its control type when
/// the control has text shadows on, else 0 (no shadow).
uint8_t StyleServicesTextShadowAlpha(ZeControl* control);
} // namespace ze::detail

/// Gives a control drawer (one with `GetControl` and `GetPaintState`) the style answers of its
/// control, so that it never asks a target drawer that has no style, such as the OpenGL drawer of a
/// window. Lengths in style units scale as the control scales them (`ZeControl::ScaleWidth`); the
/// style's own metrics come scaled already. Colours are not adjusted.
template <class Base> class ZeStyleAnsweringDrawer : public Base
{
public:
    using Base::Base;

    ZeAlphaMask* GetStdIcon(int32_t index) override { return ze::detail::StyleServicesIcon(this->GetControl(), index); }
    ZeBitmap* GetStdBitmap(int32_t index) override
    {
        return ze::detail::StyleServicesBitmap(this->GetControl(), index);
    }
    ZeFont* GetStyleFont(int32_t index) override { return ze::detail::StyleServicesFont(this->GetControl(), index); }
    ZeColor GetStyleColor(int32_t index) override
    {
        return ze::detail::StyleServicesColor(this->GetControl(), this->GetPaintState(), index);
    }
    ZeColor AdjustColor(ZeColor color) override { return color; }
    int32_t GetStyleMetric(int32_t index) override
    {
        return ze::detail::StyleServicesMetric(this->GetControl(), index);
    }
    int32_t ScaleX(int32_t length) override
    {
        return this->GetControl() != nullptr ? this->GetControl()->ScaleWidth(length) : length;
    }
    int32_t ScaleY(int32_t length) override
    {
        return this->GetControl() != nullptr ? this->GetControl()->ScaleHeight(length) : length;
    }
};

/// The drawer with which the software paint strategy paints and measures one control: a bitmap
/// drawer bound to the control, with the control's style answers. Owns nothing. GUI thread.
class ZeStyledControlDrawer : public ZeStyleAnsweringDrawer<ZeControlDrawerToZeBitmap>
{
public:
    ZeStyledControlDrawer(ZeControl* control, uint8_t paintState) noexcept
        : ZeStyleAnsweringDrawer(control, nullptr, paintState)
    {
    }
    ~ZeStyledControlDrawer() override;
};

/// The painter with which the OpenGL paint strategy paints one control: it forwards drawing, moved
/// to the control's place, to the window's drawer, and answers the style questions itself.
/// Owns nothing. GUI thread.
class ZeStyledControlPainter : public ZeStyleAnsweringDrawer<ZeControlPainter>
{
public:
    ZeStyledControlPainter(ZeDrawer* target, ZeControl* control, uint8_t paintState) noexcept
        : ZeStyleAnsweringDrawer(target, control, nullptr, paintState)
    {
    }
    ~ZeStyledControlPainter() override;
};
