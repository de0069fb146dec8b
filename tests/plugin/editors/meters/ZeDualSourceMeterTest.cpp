// Tests of the two-source bar display and the band meter group: bar ranges in both variants, the
// stored "DisplaySource2", the menu commands, the value texts, and a group that forwards only while
// active and feeds its sources only while a meter they show is fed.
#include "plugin/editors/meters/ZeDualSourceMeter.h"

#include "controls/ZeButton.h"
#include "controls/panels/ZePanel.h"
#include "drawing/ZeContent.h"
#include "graphs/meters/ZeMeters.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/editors/meters/ZeLevelMeterSources.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/plugin/editors/meters/ZePluginMetersTestSupport.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeTestWindows.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
/// A source with fixed readings: value v (channel i: v + i / 10), maximum 2 v.
class DualFixedSource : public ZeMeterSource
{
public:
    // The channel count defaults to one, and the unit is appended as given, so a caller passes "
    // in" with its leading space to get "0.750000 in".
    explicit DualFixedSource(double v, int32_t n = 1, const char* unit = "")
        : value(v)
        , channels(n)
        , suffix(unit)
    {
    }
    // Feeding, channel set-up and reset are empty, so a meter under test can call them as it likes
    // and the readings stay what the constructor set. This is what makes exact expectations on
    // bars and texts possible.
    void Feed(const float* const*, int32_t, int32_t) override {}
    void SetChannels(int32_t, double) override {}
    void Reset() override {}
    int32_t GetChannelCount() const override { return channels; }
    void FormatValue(ZeString& out, double v, bool compact) const override
    {
        // The long form is std::to_string with its six decimals, which is why the expected texts
        // read "0.750000". The compact form is the value times 100 cut to an integer, so 0.5
        // becomes "50".
        out = ZeString::FromUTF8((compact ? std::to_string(int(v * 100)) : std::to_string(v)) + suffix);
    }
    double TransformValue(double v) const override { return v; }
    double GetValue() const override { return value; }
    double GetPeak() const override { return value; }
    double GetDisplayValue() const override { return value; }
    // The maximum differs from the current value on purpose: a text of twice the value proves that
    // the maximum was read, where equal numbers would hide a mix-up.
    double GetMaximum() const override { return 2 * value; }
    // The channels differ by a tenth, so a meter that reads the wrong channel gets a wrong bar.
    // With a value of 0.5, channel 0 reads 0.5 and channel 1 reads 0.6.
    double GetValue(int32_t i) const override { return value + i / 10.0; }
    double GetPeak(int32_t i) const override { return GetValue(i); }
    double GetDisplayValue(int32_t i) const override { return GetValue(i); }
    double GetMaximum(int32_t i) const override { return 2 * GetValue(i); }

    double value;
    int32_t channels;
    std::string suffix;
};

std::string DualText(ZeButton* button)
{
    // A missing button yields a text that no expectation contains, so a comparison fails with a
    // readable message instead of dereferencing null.
    return button ? button->GetContentHandle()->GetText().ToUTF8() : std::string("<none>");
}
} // namespace

TEST(ZeDualSourceMeter, BarRangesOfBothVariants)
{
    struct Case
    {
        bool relative;
        double a, b;
        int32_t mode;
        double lower, upper;
    };
    // The first value is compared with the far end, which is b in the plain variant and a + b - 1
    // in the relative one. A far end at or below a gives mode 2 with 0.01 added to the lower end:
    // 0.9 and 0.2 give 0.21 to 0.9. A far end above a gives mode 3 with 0.01 taken off: 0.3 and
    // 0.7 give 0.29 to 0.7. With equal ends the lower number therefore exceeds the upper one, 0.51
    // against 0.5.
    const Case cases[] = {
        {false, 0.5, 0.5, 2, 0.51, 0.5}, // equal ends keep a visible bar
        {false, 0.3, 0.7, 3, 0.29, 0.7}, // rising band
        {false, 0.9, 0.2, 2, 0.21, 0.9}, // falling band
        {true, 0.8, 0.9, 2, 0.71, 0.8},  // a + b - 1 = 0.7
        {true, 0.2, 1.5, 3, 0.19, 0.7},  // a + b - 1 = 0.7 above a
    };
    for (const Case& c : cases)
    {
        DualFixedSource primary(0.0);
        // Both variants are held through the base pointer, so the calls below are the same and
        // just the range calculation differs. The secondary source is null, because the two ends
        // are handed straight to SetBarRange.
        std::unique_ptr<ZeDualSourceMeter> meter =
            c.relative
                ? std::make_unique<ZeRelativeDualSourceMeter>(ZeString("GR"), &primary, nullptr, ZeString(), false, 0)
                : std::make_unique<ZeDualSourceMeter>(ZeString("GR"), &primary, nullptr, ZeString(), false, 0);
        meter->SetBarRange(0, c.a, c.b);
        const ZeDualSourceMeter::BarRecord* bar = meter->GetBar(0);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->mode, c.mode) << c.a << " " << c.b;
        EXPECT_NEAR(bar->lower, c.lower, 1e-12) << c.a << " " << c.b;
        EXPECT_NEAR(bar->upper, c.upper, 1e-12) << c.a << " " << c.b;
        // Setting a range also marks the bar record as changed.
        EXPECT_TRUE(bar->changed);
        meter->SetBarRange(5, c.a, c.b); // beyond the channels: ignored
        EXPECT_EQ(meter->GetBar(5), nullptr);
    }
}

TEST(ZeDualSourceMeter, StoresTheSecondarySwitchOnlyWhenItDiffersFromItsDefault)
{
    DualFixedSource primary(0.25), secondary(0.5);
    // Both defaults are tried because the attribute depends on the difference from the default,
    // not on the switch being on. With a default of true, it is the switched-off state that has to
    // be written.
    for (const bool defaultOn : {false, true})
    {
        ZeDualSourceMeter meter(ZeString("GR"), &primary, &secondary, ZeString("Show gain reduction value"), defaultOn,
                                0);
        ZeXMLElement saved(ZeString("Meter"));
        ZeStoreContext save{ZeStoreContext::kSaving, &saved};
        meter.Store(save);
        EXPECT_FALSE(saved.HasAttribute(ZeHashedString(ZeString("DisplaySource2")))) << defaultOn;

        // The command flips the switch away from its default, so the second save into the same
        // element has to add the attribute that the first one left out.
        EXPECT_TRUE(meter.OnMenuCommand(ZeMeterSettings::kSecondaryValueCommand));
        EXPECT_EQ(meter.displaySecondary, !defaultOn);
        meter.Store(save);
        EXPECT_TRUE(saved.HasAttribute(ZeHashedString(ZeString("DisplaySource2"))));

        ZeDualSourceMeter loaded(ZeString("GR"), &primary, &secondary, ZeString(), defaultOn, 0);
        // A flags value without kSaving makes the same Store call read the element instead of
        // writing it. The loading meter is built with the same default, since the attribute is
        // written relative to that default.
        ZeStoreContext load{0, &saved};
        loaded.Store(load);
        EXPECT_EQ(loaded.displaySecondary, !defaultOn);

        // A state without the attribute gives the default back.
        ZeXMLElement bare(ZeString("Meter"));
        // At this point the loaded meter holds the non-default state, so the check below shows
        // that loading resets the switch. Merely leaving it untouched when the attribute is absent
        // would fail here.
        ZeStoreContext loadBare{0, &bare};
        loaded.Store(loadBare);
        EXPECT_EQ(loaded.displaySecondary, defaultOn);
    }
}

TEST(ZeDualSourceMeter, MenuCommandsToggleTheirSwitchesAndRefuseOthers)
{
    DualFixedSource primary(0.25), secondary(0.5);
    ZeDualSourceMeter meter(ZeString("GR"), &primary, &secondary, ZeString(), false, 0);
    // An id that the meter does not handle returns false and must leave both switches as they
    // were, which the next two checks confirm before any known command is sent.
    EXPECT_FALSE(meter.OnMenuCommand(1002));
    EXPECT_FALSE(meter.displayMaximum);
    EXPECT_FALSE(meter.displaySecondary);
    EXPECT_TRUE(meter.OnMenuCommand(ZeMeterSettings::kMaximumValueCommand));
    EXPECT_TRUE(meter.displayMaximum);
    // The two switches are independent: turning on the maximum leaves the secondary display off,
    // and both can be on together.
    EXPECT_FALSE(meter.displaySecondary);
    EXPECT_TRUE(meter.OnMenuCommand(ZeMeterSettings::kSecondaryValueCommand));
    EXPECT_TRUE(meter.displaySecondary);
}

TEST(ZeDualSourceMeter, UpdateMovesBarsBetweenTheSourcesAndShowsTheChosenText)
{
    controlstest::StyledScope scope;
    auto window = scope.MakeWindow("Meters");

    // One channel: the value box shows the primary, the secondary or a held maximum.
    DualFixedSource primary(0.75, 1, " in"), secondary(0.25, 1, " gr");
    ZeDualSourceMeter single(ZeString("GR"), &primary, &secondary, ZeString(), false,
                             ZeDualSourceMeter::kSingleValueText);
    single.SetChannelCount(1, 48000.0);
    ASSERT_NE(single.CreateControl(window.get()), nullptr);
    // Update reads both sources into the bar. The primary 0.75 lies above the secondary 0.25, so
    // this is a falling band in mode 2 whose lower end is 0.25 + 0.01 = 0.26.
    single.Update();
    EXPECT_EQ(single.GetBar(0)->mode, 2);
    EXPECT_NEAR(single.GetBar(0)->lower, 0.26, 1e-12);
    EXPECT_NEAR(single.GetBar(0)->upper, 0.75, 1e-12);
    EXPECT_EQ(DualText(single.valueBox), "0.750000 in");
    // The command changes a switch, and the text is checked after the next Update. Both the number
    // and the unit then come from the secondary source, which the different suffixes make visible.
    single.OnMenuCommand(ZeMeterSettings::kSecondaryValueCommand);
    single.Update();
    EXPECT_EQ(DualText(single.valueBox), "0.250000 gr");
    // The secondary switch is still on, so the two combine: the box shows the secondary's maximum,
    // 2 x 0.25 = 0.5, with the unit " gr" and not the primary's 1.5.
    single.OnMenuCommand(ZeMeterSettings::kMaximumValueCommand);
    single.Update();
    EXPECT_EQ(DualText(single.valueBox), "0.500000 gr");

    // Two channels in a meters panel: one band per channel between the two sources' values.
    auto stereoWindow = scope.MakeWindow("Stereo");
    stereoWindow->minimalClientSize = ZeSize{200, 160};
    auto* host = new ZePanel(stereoWindow.get(), ZeString("MetersHost"), false);
    stereoWindow->SetOverlayControl(host);
    ZeMeters panel;
    panel.Build(host, 1);
    // The two sources are registered with the panel and also handed to the meter as its primary
    // and secondary, so both sides work on the same objects.
    auto* left = new DualFixedSource(0.5, 2);
    auto* right = new DualFixedSource(0.8, 2);
    panel.AddSource(left);
    panel.AddSource(right);
    auto* stereo = new ZeDualSourceMeter(ZeString("GR2"), left, right, ZeString(), false,
                                         ZeDualSourceMeter::kChannelValueTexts | ZeDualSourceMeter::kCompactText);
    panel.AddMeter(stereo);
    stereo->SetChannelCount(2, 48000.0);
    panel.FinishBuild();
    scope.system.CreateNativeWindow(stereoWindow.get());
    ZeTestShowWindow(scope.system, *stereoWindow);
    stereo->Update();
    // The left source lies below the right one on both channels, so both bars are rising bands in
    // mode 3. Channel 1 runs from 0.6 - 0.01 = 0.59 up to 0.9.
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(stereo->GetBar(i)->mode, 3);
        EXPECT_NEAR(stereo->GetBar(i)->lower, 0.49 + i / 10.0, 1e-12);
        EXPECT_NEAR(stereo->GetBar(i)->upper, 0.8 + i / 10.0, 1e-12);
    }
    // A look at the bands: each bar is painted from its lower to its upper end only.
    scope.system.Frame(stereoWindow.get());
    // The picture is written for a person to look at. Nothing compares it, and a missing back
    // buffer just skips the file.
    if (ZeBitmap* shot = scope.system.GetBackBuffer(stereoWindow.get()))
        shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("dual-source-meter.png")));
    panel.DestroyGUI();
}

TEST(ZeBandMeterGroup, AnInactiveGroupIgnoresEveryCall)
{
    ZeChannelMeterSettings a(ZeString("A"));
    ZeGraphMeterSettings b(ZeString("B")), c(ZeString("C"));
    ZeBandMeterGroup group(&a, &b, &c, nullptr, nullptr);
    // A new group starts out active, as the next test relies on, so it has to be switched off
    // before the first call.
    group.active = false;
    // The group takes colours as packed 32-bit integers and receives them through a pointer, hence
    // the cast and the address passed to SetSizes.
    const int32_t colour = static_cast<int32_t>(ZeColor::FromRGBA(10, 20, 30, 255).ToUInt32());
    group.SetTextA(ZeString("band"));
    group.SetTextB(ZeString("low"));
    group.SetVisible(false);
    group.SetSizes(&colour);
    group.SetSize(1);
    group.SetEnabled(0);
    // The refused command returns false, which tells the caller that nobody handled it.
    EXPECT_FALSE(group.OnMenuCommand(ZeMeterSettings::kMaximumValueCommand));
    // The settings have different concrete types, so the casts give the list one common element
    // type. The checks compare against the values a new settings object starts with: empty texts,
    // shown, available and no maximum display.
    for (ZeMeterSettings* m :
         {static_cast<ZeMeterSettings*>(&a), static_cast<ZeMeterSettings*>(&b), static_cast<ZeMeterSettings*>(&c)})
    {
        EXPECT_TRUE(m->textB.IsEmpty());
        EXPECT_TRUE(m->category.IsEmpty());
        EXPECT_TRUE(m->shown);
        EXPECT_TRUE(m->available);
        EXPECT_FALSE(m->displayMaximum);
    }
    for (const ZeGraphMeterSettings* m : {&b, &c})
    {
        EXPECT_NE(m->color, ZeColor::FromRGBA(10, 20, 30, 255));
        EXPECT_FALSE(m->hasColor);
    }
}

TEST(ZeBandMeterGroup, AnActiveGroupForwardsToItsMeters)
{
    // The bar display first, then the two graph views.
    ZeChannelMeterSettings a(ZeString("A"));
    ZeGraphMeterSettings b(ZeString("B")), c(ZeString("C"));
    ZeBandMeterGroup group(&a, &b, &c, nullptr, nullptr);
    const ZeColor red = ZeColor::FromRGBA(200, 20, 30, 255);
    const int32_t colour = static_cast<int32_t>(red.ToUInt32());
    // The names do not line up between group and meters: SetTextA fills textB and SetTextB fills
    // category, as the loop below checks.
    group.SetTextA(ZeString("band"));
    group.SetTextB(ZeString("low"));
    // Hiding clears two flags, shown and available. SetEnabled further down changes availability
    // alone, so a meter hidden here does not reappear when it is enabled.
    group.SetVisible(false);
    group.SetSizes(&colour);
    group.SetSize(1);
    // The command reaches the bar display and stops there: the first graph view's maximum switch
    // stays off although the group reports the command as handled.
    EXPECT_TRUE(group.OnMenuCommand(ZeMeterSettings::kMaximumValueCommand));
    EXPECT_TRUE(a.displayMaximum);
    EXPECT_FALSE(b.displayMaximum);
    for (ZeMeterSettings* m :
         {static_cast<ZeMeterSettings*>(&a), static_cast<ZeMeterSettings*>(&b), static_cast<ZeMeterSettings*>(&c)})
    {
        EXPECT_EQ(m->textB.ToUTF8(), "band") << "the second label";
        EXPECT_EQ(m->category.ToUTF8(), "low");
        EXPECT_FALSE(m->shown);
        EXPECT_FALSE(m->available);
    }
    // The colour and the own-colour switch go to the two views only.
    for (const ZeGraphMeterSettings* m : {&b, &c})
    {
        // The colour is stored both as the current one and as the default.
        EXPECT_EQ(m->color, red);
        EXPECT_EQ(m->colorDefault, red);
        EXPECT_TRUE(m->hasColor);
    }
    group.SetSize(0);
    EXPECT_FALSE(b.hasColor);
    // Availability alone: the meters stay hidden until shown.
    group.SetEnabled(1);
    EXPECT_TRUE(a.available);
    EXPECT_FALSE(a.shown);
    group.SetEnabled(0);
    EXPECT_FALSE(c.available);
}

TEST(ZeBandMeterGroup, FeedsItsSourcesOnlyWhileTheirMetersAreFedAndNeverAllocates)
{
    ZeMeters panel;
    // The panel's state flags are set by hand, so its meters count as fed without a window being
    // built or shown.
    panel.built = true;
    panel.onScreen = true;
    ZeChannelMeterSettings a(ZeString("A")), b(ZeString("B")), c(ZeString("C"));
    for (ZeMeterSettings* m :
         {static_cast<ZeMeterSettings*>(&a), static_cast<ZeMeterSettings*>(&b), static_cast<ZeMeterSettings*>(&c)})
        m->owner = &panel;
    // The first meter gets a channel count by hand because no set-up runs here that would give it
    // one.
    a.channelCount = 1;
    ZePeakMeterSource input, output;
    input.Prepare(2, 48000.0);
    output.Prepare(2, 48000.0);
    ZeBandMeterGroup group(&a, &b, &c, &input, &output);

    // The buffers are allocated before the counter below exists, so they do not show up in its
    // count. The two channels carry different levels, 0.5 and 0.25.
    std::vector<float> left(256, 0.5f), right(256, 0.25f);
    const float* block[] = {left.data(), right.data()};
    {
        ZeAllocationCount count;
        group.PushChannels(block, 256, 2);
        // PushChannels feeds the first source and PushValue2 the second. A channel of -1 addresses
        // the source as a whole, and its maximum then reads the pushed 0.125 exactly.
        group.PushValue2(-1, 0.125, 256);
        EXPECT_EQ(count.Count(), 0);
    }
    EXPECT_GT(input.GetSourceMaximum(), 0.0);
    EXPECT_DOUBLE_EQ(output.GetSourceMaximum(), 0.125);

    // With the first meter not fed and the third not shown, the second source gets nothing.
    a.available = false;
    c.shown = false;
    // The value is larger than the 0.125 already held, so a push that got through would raise the
    // maximum. An unchanged reading proves that nothing arrived.
    group.PushValue2(-1, 0.75, 256);
    EXPECT_DOUBLE_EQ(output.GetSourceMaximum(), 0.125);
    // The second meter's graph still feeds the first source.
    input.Reset();
    group.PushValue(-1, 0.5, 256);
    EXPECT_DOUBLE_EQ(input.GetSourceMaximum(), 0.5);
}
