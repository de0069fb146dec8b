// Tests of the item panels' seconds, decibel and pixel-operation bindings.
#include "plugin/parameters/bindings/ZeEditorBindings.h"

#include "core/text/format/ZeFormatter.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
void ParseEditorBinding(ZeXMLElement& element, const char* text)
{
    ZeMemoryStream stream;
    stream.Write(text, static_cast<int64_t>(std::strlen(text)));
    stream.Seek(0, ZeSeekOrigin::Begin);
    element.LoadXML(stream);
}
} // namespace

TEST(ZeEditorBindingsTest, SecondsAndDecibelsHaveTheirFormats)
{
    double seconds = 0.25;
    ZeValueBinding_Seconds time(ZeValueRef<double>(&seconds), 0.0, 1.0);
    EXPECT_EQ(time.GetValueText(), ZeFormatter(ZeString("{0.03}s")).AddDouble(0.25).GetText());
    EXPECT_DOUBLE_EQ(time.GetNormalized(), 0.5) << "square law";

    double gain = 3.0;
    ZeValueBinding_Decibels decibels(ZeValueRef<double>(&gain), -24.0, 24.0);
    EXPECT_EQ(decibels.GetValueText(), "+3.00 dB");
    EXPECT_DOUBLE_EQ(decibels.GetNormalized(), 27.0 / 48.0) << "linear";
}

TEST(ZeEditorBindingsTest, PixelOperationsByNameWithANumericDefault)
{
    int32_t operation = 1;
    ZeValueBinding_PixelOperation pixels{ZeValueRef<int32_t>(&operation)};
    EXPECT_EQ(pixels.GetCount(), 27);
    EXPECT_EQ(pixels.GetDefault(), 1);
    EXPECT_EQ(pixels.GetValueText(), "AlphaBlend");
    EXPECT_EQ(pixels.NormalizedToText(1.0), "DarkenByContrast");

    ZeXMLElement layout;
    ParseEditorBinding(layout, "<binding default=\"3\"/>");
    pixels.Load(layout);
    EXPECT_EQ(pixels.GetDefault(), 3);
    EXPECT_EQ(pixels.GetValueText(), "Modulate");
    ParseEditorBinding(layout, "<binding default=\"99\" value=\"Screen\"/>");
    pixels.Load(layout);
    EXPECT_EQ(pixels.GetDefault(), 26) << "clamped into the list";
    EXPECT_EQ(pixels.GetValueText(), "Screen");

    int32_t other = 0;
    ZeValueBinding_PixelOperation_WithDefault chosen(ZeValueRef<int32_t>(&other), 5);
    EXPECT_EQ(chosen.GetDefault(), 5);
}
