// The feature objects' value parameters: curves, texts, typed values, "Off" ends, link texts and
// the MIDI channel binding.
#include "plugin/parameters/kinds/ZeFeatureParameters.h"

#include "core/ZeException.h"
#include "core/text/format/ZeValueText.h"
#include "core/threads/ZeLock.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/parameters/kinds/ZeRangeParameters.h"
#include "plugin/parameters/kinds/ZeTabParameter.h"

#include <gtest/gtest.h>

namespace
{
// Checks parameters in both directions: a value against its text and its position from 0 to 1, and
// typed text against the value it sets. The binding a parameter returns works on that parameter's
// own value, so a change through one is read back through the other. Link parameters hold only a
// position and borrow the text of a target, which they find in a plugin's list by an index read
// through a pointer. Where a shared formatter exists, the expected text often comes from it, so
// those checks cover the choice of formatter and not its exact wording.
std::string Utf8(const ZeString& text)
{
    return text.ToUTF8();
}

/// A lock that refuses every take (another thread holds it).
class BusyLock final : public ZeLock
{
public:
    // Failing at once lets a test reach the caller's error path without a second thread or a wait.
    // As no take succeeds, Unlock has nothing to undo.
    bool Lock(bool, int32_t, bool) override { return false; }
    void Unlock(int32_t) override {}
};
} // namespace

TEST(ZeFeatureParametersTest, FloatingKindsReadAndTypeAsTheirUnits)
{
    ZeValueParameter_PlusMinus12 pitch;
    struct Case
    {
        double value;
        const char* text;
    };
    // The last case shows that zero is matched with a tolerance: 1e-11 reads as a bare "0", not as
    // "+0.00".
    for (const Case& c : {Case{0.0, "0"}, Case{0.5, "+0.50"}, Case{-3.0, "-3.00"}, Case{1e-11, "0"}})
    {
        SCOPED_TRACE(c.text);
        pitch.SetValue(c.value);
        EXPECT_EQ(Utf8(pitch.GetValueText()), c.text);
    }
    EXPECT_DOUBLE_EQ(pitch.GetMinimum(), -12.0);
    // Zero lies at (0 + 12) / 24 = 0.5 of the range.
    EXPECT_DOUBLE_EQ(pitch.GetDoubleBinding().GetCenterNormalized(), 0.5) << "the arc starts in the middle";

    ZeValueParameter_Quartic quartic;
    // The value is the fourth power of the position, 0.5^4 = 0.0625, and the way back takes the
    // fourth root.
    quartic.ApplyNormalizedValue(0.5);
    EXPECT_DOUBLE_EQ(quartic.GetValue(), 0.0625);
    EXPECT_EQ(Utf8(quartic.GetValueText()), "0.0625");
    EXPECT_DOUBLE_EQ(quartic.GetNormalisedValue(), 0.5);

    ZeValueParameter_SquareTime time;
    time.SetValue(0.25);
    EXPECT_EQ(time.GetValueText(), FormatMilliseconds(0.25));
    // The value grows with the square of the position, so 0.25 sits at 0.5 and short times get
    // more of the travel.
    EXPECT_DOUBLE_EQ(time.GetNormalisedValue(), 0.5);
    EXPECT_TRUE(time.GetBinding()->SetText(ZeString("100")));
    EXPECT_NEAR(time.GetValue(), 0.1, 1e-12) << "typed numbers are milliseconds";

    ZeValueParameter_Panning pan;
    EXPECT_DOUBLE_EQ(pan.GetMinimum(), -1.0);
    EXPECT_DOUBLE_EQ(pan.GetMaximum(), 1.0);
    pan.SetValue(-0.5);
    EXPECT_EQ(pan.GetValueText(), FormatPanning(-0.5f));
    EXPECT_TRUE(pan.GetBinding()->SetText(ZeString("25")));
    EXPECT_NEAR(pan.GetValue(), 0.25, 1e-12) << "typed numbers are percent";
    EXPECT_DOUBLE_EQ(pan.GetDoubleBinding().GetCenterNormalized(), 0.5);

    // The level decibels read and type as the decibel parameter; only their arc starts at the left.
    ZeValueParameter_Decibel2 level;
    // Serves as the reference: both get the same value, and their texts must agree.
    ZeDecibelParameter decibel;
    EXPECT_DOUBLE_EQ(level.GetMinimum(), -24.0);
    EXPECT_DOUBLE_EQ(level.GetMaximum(), 24.0);
    level.SetValue(-6.0);
    decibel.SetValue(-6.0);
    EXPECT_EQ(Utf8(level.GetValueText()), "-6.00 dB");
    EXPECT_EQ(level.GetValueText(), decibel.GetValueText());
    EXPECT_TRUE(level.GetBinding()->SetText(ZeString("3 dB")));
    EXPECT_NEAR(level.GetValue(), 3.0, 1e-12);
    // Both ranges run from -24 to 24, where zero lies at 24 / 48 = 0.5. The level reports 0.0 all
    // the same, so its arc start does not follow from its range.
    EXPECT_DOUBLE_EQ(level.GetDoubleBinding().GetCenterNormalized(), 0.0) << "the arc starts at the left";
    EXPECT_DOUBLE_EQ(decibel.GetDoubleBinding().GetCenterNormalized(), 0.5);
}

// The on/off, group and tab parameters the voice sources embed start off, without a preset
// manager, on the first tab.
TEST(ZeFeatureParametersTest, SwitchGroupAndTabParametersStartEmpty)
{
    ZeSwitchParameter on;
    EXPECT_EQ(on.GetKind(), 4);
    EXPECT_FALSE(on.IsOn());
    EXPECT_DOUBLE_EQ(on.GetNormalisedValue(), 0.0);
    ZeGroupParameter group;
    EXPECT_EQ(group.GetKind(), 7);
    EXPECT_FALSE(group.IsOn());
    // Null is a normal result for a group or tab that has not been set up, so callers have to
    // allow for it.
    EXPECT_EQ(group.GetPresetManager(), nullptr);
    ZeTabParameter tab;
    EXPECT_EQ(tab.GetKind(), 8);
    EXPECT_EQ(tab.SelectedTab, 0);
    EXPECT_EQ(ZeParameterControls::GetTabSet(tab), nullptr);
}

TEST(ZeFeatureParametersTest, IntegerFormsReadOffSignsAndNotes)
{
    ZeValueParameter_IntOff steps;
    EXPECT_EQ(Utf8(steps.GetValueText()), "Off") << "0..1 at first, at its minimum";
    // The minimum moves from 0 to 1 and "Off" moves with it: the word belongs to the lowest value,
    // not to zero. The first number shown is therefore 2.
    steps.SetupRange_Int(nullptr, ZeString("Step count"), ZeString(), ZeString(), 1, 1000, 1);
    EXPECT_EQ(Utf8(steps.GetValueText()), "Off");
    EXPECT_EQ(Utf8(steps.GetValueTextAt(0.0)), "Off");
    steps.SetValue(2);
    EXPECT_EQ(Utf8(steps.GetValueText()), "2");
    // The cast is unchecked and relies on integer parameters returning a ZeValueBindingInt.
    auto* binding = static_cast<ZeValueBindingInt*>(steps.GetBinding());
    EXPECT_EQ(binding->GetFineStep(), 1);
    EXPECT_EQ(binding->GetCoarseStep(), 10);
    EXPECT_FALSE(binding->IsDiscrete()) << "1000 values are not few";
    EXPECT_EQ(binding->GetValue(), 2) << "the binding shows the parameter's own value";

    ZeValueParameter_Int toggle(ZeIntForm::Toggle);
    toggle.SetupRange_Int(nullptr, ZeString("Shift octaves"), ZeString(), ZeString(), -10, 10, 0);
    toggle.SetValue(3);
    EXPECT_EQ(Utf8(toggle.GetValueText()), "+3");
    toggle.SetValue(-2);
    EXPECT_EQ(Utf8(toggle.GetValueText()), "-2");
    // -10 to 10 makes 21 values, few enough to count as discrete, unlike the 1000 above.
    EXPECT_TRUE(toggle.GetBinding()->IsDiscrete());

    // No range is set here, so the start value 48 and the maximum 127 come from the note form
    // itself.
    ZeValueParameter_Int note(ZeIntForm::Note);
    EXPECT_EQ(note.GetValue(), 48);
    EXPECT_EQ(note.GetMaximum(), 127);
    EXPECT_EQ(Utf8(note.GetValueText()), "48 (" + Utf8(FormatNoteName(48)) + ")");
    note.SetValue(60);
    EXPECT_EQ(Utf8(note.GetValueText()), "60 (" + Utf8(FormatNoteName(60)) + ")");

    ZeValueParameter_Int plain;
    plain.SetupRange_Int(nullptr, ZeString("Count"), ZeString(), ZeString(), 1, 64, 1);
    plain.SetValue(5);
    EXPECT_EQ(Utf8(plain.GetValueText()), "5") << "the plain form keeps its own texts";
    EXPECT_EQ(plain.GetBinding()->GetId(), "value");
}

TEST(ZeFeatureParametersTest, LinkValuesReadThroughTheLinkedParameter)
{
    ZeAudioPluginBase plugin;
    ZeValueParameter_PlusMinus12 target;
    target.SetupRange(nullptr, ZeString("Pitch"), ZeString(), ZeString(), -12.0, 12.0, 0.0);
    // Registering puts the target into the plugin's list; only then can its index be found.
    target.RegisterAs(&plugin, ZeString());
    int32_t index = plugin.FindParameterObject(&target);
    ASSERT_GE(index, 0);

    ZeTargetRangeParameter link;
    link.SetValue(0.25);
    EXPECT_EQ(link.GetValueText(), FormatRatioAsPercent(0.25)) << "without a link: percent";

    // The link gets the address of the index, not its value, so the variable must stay alive while
    // the link is used.
    link.SetLink(&plugin, &index);
    EXPECT_EQ(link.GetTarget(), &target);
    // The position is mapped onto the target's range: -12 + 0.75 * 24 = 6, and 0.25 gives -6.
    EXPECT_EQ(Utf8(link.GetValueTextAt(0.75)), "+6.00");
    EXPECT_EQ(Utf8(link.GetBinding()->NormalizedToText(0.25)), "-6.00") << "the binding's texts too";
    EXPECT_DOUBLE_EQ(link.GetBinding()->TextToNormalized(ZeString("+6.00")), 0.75);

    for (int32_t outside : {-1, 1000})
    {
        // Changing the variable is enough to change the target, without another SetLink. Values
        // below and beyond the list both give no target, and the text falls back to percent.
        index = outside;
        EXPECT_EQ(link.GetTarget(), nullptr);
        EXPECT_EQ(link.GetValueTextAt(0.5), FormatRatioAsPercent(0.5)) << "an index outside the list";
    }

    // A link to itself does not recurse.
    ZeTargetRangeParameter self;
    self.SetupRange(nullptr, ZeString("Self"), ZeString(), ZeString(), 0.0, 1.0, 0.0);
    ZeAudioPluginBase selfPlugin;
    self.RegisterAs(&selfPlugin, ZeString());
    int32_t selfIndex = selfPlugin.FindParameterObject(&self);
    ASSERT_GE(selfIndex, 0);
    self.SetLink(&selfPlugin, &selfIndex);
    // The link is treated as if it had no target, so its text is the plain percentage.
    EXPECT_EQ(self.GetValueTextAt(0.5), FormatRatioAsPercent(0.5));

    BusyLock busy;
    // The index is still 1000 from the loop, so the exception shows that the lock is taken even
    // when no target can be found.
    link.SetLock(&busy);
    try
    {
        link.GetValueText();
        // Without this line a call that returned normally would let the test pass.
        ADD_FAILURE() << "a busy lock throws";
    }
    catch (const ZeException& failure)
    {
        EXPECT_EQ(Utf8(failure.GetMessage()), "Could not acquire lock.");
    }
}

TEST(ZeFeatureParametersTest, TheMIDIChannelBindingOffersAllAndSixteenChannels)
{
    int32_t channel = 0;
    // The binding refers to the variable itself, so each choice shows up in channel. Index 0 is
    // "All" and 1 to 16 are the channels, which makes 17 entries and lets a typed "3" give 3.
    ZeValueBinding_MIDIChannel binding{ZeValueRef<int32_t>(&channel)};
    EXPECT_EQ(binding.GetCount(), 17);
    EXPECT_EQ(Utf8(binding.GetValueText()), "All");
    EXPECT_TRUE(binding.SetIndex(16));
    EXPECT_EQ(channel, 16);
    EXPECT_EQ(Utf8(binding.GetValueText()), "16");
    EXPECT_TRUE(binding.SetText(ZeString("3")));
    EXPECT_EQ(channel, 3);
}
