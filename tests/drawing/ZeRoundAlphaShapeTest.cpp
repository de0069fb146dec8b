// Tests that the rounded-rectangle alpha shapes of bitmaps and masks have exactly the shape of the masks'
// rounded-rectangle fill: a fill and a subtraction of the same rectangle and radius leave nothing, and the
// alpha a bitmap gets is the byte the fill writes.
#include "drawing/kernels/ZeKernelMaskTarget.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"

#include <gtest/gtest.h>

namespace
{
struct Case
{
    const char* name;
    ZeRect rect;
    int32_t radius;
    ZeRect clip;
};

constexpr Case kCases[] = {
    {"small radius", {2, 3, 30, 20}, 3, {0, 0, 39, 29}},  {"large radius", {1, 1, 38, 28}, 12, {0, 0, 39, 29}},
    {"radius limited", {5, 5, 14, 8}, 8, {0, 0, 39, 29}}, {"no corners", {4, 4, 20, 9}, 0, {0, 0, 39, 29}},
    {"clipped", {-6, -4, 45, 33}, 9, {3, 2, 30, 25}},
};

TEST(RoundAlphaShapeTest, SubtractionUndoesTheFill)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ZeAlphaMask mask;
        mask.SetSize(40, 30);
        mask.Fill(0);
        mask.SetClipRect(c.clip);
        ZeKernelMaskTarget target = ZeKernelMaskTarget::Whole(mask.GetBytes(), 40, 30);
        target.clip = c.clip;
        ZeMaskKernels::FillRoundRectangle(target, c.rect, c.radius, 255);
        int32_t filled = 0;
        for (int32_t i = 0; i < 40 * 30; ++i)
            filled += mask.GetBytes()[i] != 0;
        EXPECT_GT(filled, 0);
        mask.SubtractRoundRect(c.rect, c.radius, 255);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                ASSERT_EQ(mask.GetRow(y)[x], 0) << x << "," << y;
    }
}

TEST(RoundAlphaShapeTest, BitmapAlphaIsTheFilledByte)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        for (uint8_t alpha : {uint8_t{255}, uint8_t{140}})
        {
            ZeAlphaMask mask;
            mask.SetSize(40, 30);
            mask.Fill(0);
            ZeKernelMaskTarget target = ZeKernelMaskTarget::Whole(mask.GetBytes(), 40, 30);
            target.clip = c.clip;
            ZeMaskKernels::FillRoundRectangle(target, c.rect, c.radius, alpha);
            ZeBitmap bitmap(40, 30);
            bitmap.Fill(ZeColor::FromRGBA(1, 2, 3, 0));
            bitmap.SetClipRect(c.clip);
            bitmap.SetAlphaRoundRect(c.rect, c.radius, alpha);
            for (int32_t y = 0; y < 30; ++y)
                for (int32_t x = 0; x < 40; ++x)
                    ASSERT_EQ(bitmap.GetPixel(x, y).a, mask.GetRow(y)[x]) << x << "," << y;
        }
    }
}
} // namespace
