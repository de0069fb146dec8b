// Helpers of the rich-text tests: a bitmap drawer that answers the style questions with DejaVu Sans
// fonts, fixed colours, round bullet icons and identity scaling.
#pragma once

#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/fonts/ZeFont.h"
#include "tests/graphics/fonts/ZeFontTestSupport.h"

#include <memory>

namespace stmltest
{
/// Fonts 0 normal 13 px, 1 bold (13 px, same face), 2 italic (13 px), 3 small 10 px, 4 to 7 large
/// 20, 17, 15, 14 px. Colours: text black, shape grey, red, green, blue (all opaque). Every icon is
/// a 9 x 9 filled disc. Metric i answers 10 + i.
class StyleDrawer : public ZeDrawerToZeBitmap
{
public:
    StyleDrawer()
    {
        static const double kHeights[8] = {13, 13, 13, 10, 20, 17, 15, 14};
        for (int32_t i = 0; i < 8; ++i)
            ze::test::LoadDejaVuSans(m_fonts[i], kHeights[i]);
        m_icon = ZeAlphaMask(9, 9);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 9; ++x)
                m_icon.GetRow(y)[x] = (x - 4) * (x - 4) + (y - 4) * (y - 4) <= 16 ? 255 : 0;
    }

    ZeAlphaMask* GetStdIcon(int32_t) override { return &m_icon; }
    ZeBitmap* GetStdBitmap(int32_t) override { return nullptr; }
    ZeFont* GetStyleFont(int32_t index) override { return &m_fonts[index >= 0 && index < 8 ? index : 0]; }
    ZeColor GetStyleColor(int32_t index) override
    {
        switch (index)
        {
        case 1: return ZeColor::FromRGBA(128, 128, 128);
        case 2: return ZeColor::FromRGBA(220, 0, 0);
        case 3: return ZeColor::FromRGBA(0, 160, 0);
        case 4: return ZeColor::FromRGBA(0, 0, 220);
        default: return ZeColor::FromRGBA(0, 0, 0);
        }
    }
    ZeColor AdjustColor(ZeColor color) override { return color; }
    int32_t GetStyleMetric(int32_t index) override { return 10 + index; }
    int32_t ScaleX(int32_t length) override { return length; }
    int32_t ScaleY(int32_t length) override { return length; }
    uint8_t GetPaintState() override { return 0; }
    void SetPaintState(uint8_t) override {}

    int32_t LineHeight(int32_t font) { return m_fonts[font].GetFace()->GetLineHeight(); }

private:
    ZeFont m_fonts[8];
    ZeAlphaMask m_icon;
};
} // namespace stmltest
