// Tests of the item-text index binding, the decibel and frequency texts of the equalizer graph and
// the change-notifying handler of a parameter.
#include "plugin/parameters/bindings/ZeValueBinding_IndexText.h"

#include "core/text/format/ZeValueText.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/equalizer/ZeEqualizer.h"

#include <gtest/gtest.h>

TEST(ZeValueBinding_IndexTextTest, ItemTexts)
{
    const ZeString items[3] = {ZeString("Off"), ZeString("HP 6"), ZeString("HP 12")};
    int32_t index = 2;
    // The binding refers to the local index, so SetText below writes straight into it.
    ZeValueBinding_IndexText binding(ZeValueRef<int32_t>(&index), items, 3);
    EXPECT_EQ(binding.GetValueText().ToUTF8(), "HP 12");
    struct Case
    {
        double position;
        // The cases fit three equal slots: 0.3 × 3 = 0.9 is still slot 0, whereas rounding 0.3 × 2
        // = 0.6 to the nearest index would give 1. Position 1.0 would be slot 3 and has to stay on
        // the last item.
        const char* expected;
    } cases[] = {{0.0, "Off"}, {0.3, "Off"}, {0.5, "HP 6"}, {0.9, "HP 12"}, {1.0, "HP 12"}};
    for (const Case& c : cases)
        EXPECT_EQ(binding.NormalizedToText(c.position).ToUTF8(), c.expected) << c.position;
    // Case is ignored, and index 1 of 0 to 2 is position 0.5.
    EXPECT_DOUBLE_EQ(binding.TextToNormalized(ZeString("hp 6")), 0.5);
    // An unknown text gives the same position as the first item, so only the result of SetText
    // tells the two apart.
    EXPECT_EQ(binding.TextToNormalized(ZeString("HP 7")), 0.0);
    EXPECT_TRUE(binding.SetText(ZeString("off")));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(binding.SetText(ZeString("nothing")));
    EXPECT_EQ(index, 0);

    // One item: its text as value text, but an empty text at every position.
    int32_t single = 0;
    ZeValueBinding_IndexText one(ZeValueRef<int32_t>(&single), items, 1);
    EXPECT_EQ(one.GetValueText().ToUTF8(), "Off");
    EXPECT_TRUE(one.NormalizedToText(0.0).IsEmpty());
    EXPECT_TRUE(one.NormalizedToText(1.0).IsEmpty());
}

TEST(ZeValueBinding_IndexTextTest, GraphTextsAndNotification)
{
    EXPECT_EQ(FormatDecibelValue(3.0).ToUTF8(), "+3.00 dB");
    // The equalizer works on log10 of the frequency: 3.0 means 1000 Hz.
    EXPECT_EQ(ZeEqualizer::FrequencyText(3.0).ToUTF8(), FormatFrequency(1000.0).ToUTF8());
    const std::string hint = ZeEqualizer::PointHint(3.0, -6.0).ToUTF8();
    // The hint has three lines: frequency, nearest note and gain.
    EXPECT_EQ(hint, FormatFrequency(1000.0).ToUTF8() + "\n" + FormatFrequencyAsNote(1000.0).ToUTF8() + "\n-6.00 dB");

    ZeDoubleParameter parameter(ZeDoubleLaw::Percent);
    int32_t edited = 0;
    ZeEventReceiver listener;
    parameter.OnEdited.AddHandler(&listener, [&edited](ZeParameterEventArgs&) { ++edited; });
    ZeParameterEventArgs args{&parameter};
    // The handler is called directly, without a value change, so the single count comes from its
    // passing the event on to OnEdited.
    parameter.OnChangeNotify(args);
    EXPECT_EQ(edited, 1);
}
