// ZeStyledControlDrawer: the bitmap drawer of one control that answers the style questions through the style services.
#pragma once

#include "drawing/ZeControlDrawerToZeBitmap.h"

/// The drawer with which a window's paint strategy paints and measures one control: a bitmap
/// drawer bound to the control whose fonts, colours, icons and bitmaps come from the control's
/// style through `ZeGuiStyleServices` (null fonts and cleared colours while none is installed).
/// Owns nothing. GUI thread.
class ZeStyledControlDrawer : public ZeControlDrawerToZeBitmap
{
public:
    ZeStyledControlDrawer(ZeControl* control, uint8_t paintState) noexcept
        : ZeControlDrawerToZeBitmap(control, nullptr, paintState)
    {
    }
    ~ZeStyledControlDrawer() override;

    ZeAlphaMask* GetStdIcon(int32_t index) override;
    ZeBitmap* GetStdBitmap(int32_t index) override;
    ZeFont* GetStyleFont(int32_t index) override;
    ZeColor GetStyleColor(int32_t index) override;
    ZeColor AdjustColor(ZeColor color) override { return color; }
    int32_t GetStyleMetric(int32_t index) override;
    int32_t ScaleX(int32_t length) override { return length; }
    int32_t ScaleY(int32_t length) override { return length; }
};
