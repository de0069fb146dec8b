// Tests of the template painting helpers: the disabled alpha of template elements, nine-part images drawn for
// a reference size and triangle outlines.
#include "style/ZeTemplatePainting.h"

#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "io/xml/ZeXMLElement.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
TEST(GetTemplateDisabledAlpha, TheElementsValueWinsOverItsParentsOverThirty)
{
    struct Case
    {
        const char* name;
        int32_t parentValue; // -1: none
        int32_t ownValue;    // -1: none
        uint8_t expected;
    };
    for (const Case& c : {Case{"none", -1, -1, 30}, Case{"parent", 100, -1, 100}, Case{"own over parent", 100, 50, 50},
                          Case{"own alone", -1, 0, 0}, Case{"low byte", -1, 300, 44}})
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement parent;
        if (c.parentValue >= 0)
            parent.SetAttribute(ZeHashedString("disabledalpha"), ZeVariant(c.parentValue));
        ZeXMLElement* element = parent.AddSubItem(ZeString("knob"));
        if (c.ownValue >= 0)
            element->SetAttribute(ZeHashedString("disabledalpha"), ZeVariant(c.ownValue));
        EXPECT_EQ(GetTemplateDisabledAlpha(*element), c.expected);
    }
}

// A nine-part picture: a red frame of the corner width around a blue centre, drawn at factor times the
// reference size 12 x 12 with corners 3.
ZeBitmap FramePicture(int32_t factor)
{
    const int32_t size = 12 * factor;
    const int32_t corner = 3 * factor;
    ZeBitmap picture(size, size);
    picture.FillRect(ZeRect{0, 0, size - 1, size - 1}, ZeColor::FromRGBA(255, 0, 0, 255));
    picture.FillRect(ZeRect{corner, corner, size - 1 - corner, size - 1 - corner}, ZeColor::FromRGBA(0, 0, 255, 255));
    return picture;
}

std::vector<uint32_t> Paint(const ZeBitmap& picture, double& cornerScale)
{
    ZeBitmap target(40, 30);
    target.FillRect(ZeRect{0, 0, 39, 29}, ZeColor::FromRGBA(0, 0, 0, 255));
    ZeDrawerToZeBitmap drawer(&target);
    cornerScale = PaintTemplateImageScaled(drawer, ZeRect{0, 0, 39, 29}, picture, ZePoint{12, 12}, ZePoint{3, 3}, 255,
                                           BlendMode::AlphaBlend, 1.0);
    return std::vector<uint32_t>(target.GetPixels(), target.GetPixels() + 40 * 30);
}

TEST(PaintTemplateImageScaled, ADoubleSizeRenderingKeepsTheReferenceCorners)
{
    double referenceScale = 0.0;
    double doubleScale = 0.0;
    const std::vector<uint32_t> reference = Paint(FramePicture(1), referenceScale);
    const std::vector<uint32_t> twice = Paint(FramePicture(2), doubleScale);
    EXPECT_DOUBLE_EQ(referenceScale, 1.0);
    EXPECT_DOUBLE_EQ(doubleScale, 1.0);
    // Both frames are three pixels wide at the target: red at x 2, blue at x 3 (the blend of an
    // opaque pixel may lose a few levels).
    const auto red = [](uint32_t p) { return ((p >> 16) & 0xFF) > 240 && (p & 0xFF) < 16; };
    const auto blue = [](uint32_t p) { return (p & 0xFF) > 240 && ((p >> 16) & 0xFF) < 16; };
    for (const std::vector<uint32_t>* pixels : {&reference, &twice})
    {
        EXPECT_TRUE(red((*pixels)[15 * 40 + 2]));
        EXPECT_TRUE(blue((*pixels)[15 * 40 + 3]));
        EXPECT_TRUE(red((*pixels)[15 * 40 + 37]));
        EXPECT_TRUE(blue((*pixels)[15 * 40 + 36]));
    }
}

TEST(PaintTemplateImageScaled, AnEmptyBitmapOrReferencePaintsNothing)
{
    ZeBitmap target(8, 8);
    target.FillRect(ZeRect{0, 0, 7, 7}, ZeColor::FromRGBA(1, 2, 3, 255));
    ZeDrawerToZeBitmap drawer(&target);
    ZeBitmap empty;
    EXPECT_EQ(PaintTemplateImageScaled(drawer, ZeRect{0, 0, 7, 7}, empty, ZePoint{12, 12}, ZePoint{3, 3}, 255,
                                       BlendMode::AlphaBlend, 1.0),
              0.0);
    const ZeBitmap picture = FramePicture(1);
    EXPECT_EQ(PaintTemplateImageScaled(drawer, ZeRect{0, 0, 7, 7}, picture, ZePoint{0, 12}, ZePoint{3, 3}, 255,
                                       BlendMode::AlphaBlend, 1.0),
              0.0);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(target.GetPixels()[i], 0xFF010203u);
}

TEST(PaintTriangleOutline, DrawsThreeEdgesAndLeavesTheInside)
{
    ZeBitmap target(20, 20);
    target.FillRect(ZeRect{0, 0, 19, 19}, ZeColor::FromRGBA(0, 0, 0, 255));
    ZeDrawerToZeBitmap drawer(&target);
    PaintTriangleOutline(drawer, ZePoint{2, 2}, ZePoint{17, 2}, ZePoint{2, 17}, ZeColor::FromRGBA(255, 255, 255, 255),
                         1);
    const uint32_t* p = target.GetPixels();
    EXPECT_EQ(p[2 * 20 + 10], 0xFFFFFFFFu);  // top edge
    EXPECT_EQ(p[10 * 20 + 2], 0xFFFFFFFFu);  // left edge
    EXPECT_NE(p[9 * 20 + 10], 0xFF000000u);  // near the slanted edge
    EXPECT_EQ(p[5 * 20 + 5], 0xFF000000u);   // inside
    EXPECT_EQ(p[18 * 20 + 18], 0xFF000000u); // outside
}

} // namespace
