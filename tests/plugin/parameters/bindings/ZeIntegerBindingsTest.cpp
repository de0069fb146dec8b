// Tests of the integer bindings that name their minimum and step in fine positions, and the piano
// that the note binding adds to its entry dialog.
#include "plugin/parameters/bindings/ZeIntegerBindings.h"

#include "controls/edit/ZeEdit.h"
#include "core/text/format/ZeValueText.h"
#include "dialogs/ZeEditDialog.h"
#include "drawing/ZeContent.h"
#include "graphs/special/ZeSpecialControls.h"
#include "graphs/tuner/ZeNoteFrequencyPanel.h"
#include "graphs/tuner/ZePianoKeyboard.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <gtest/gtest.h>
#include <string>

TEST(ZeIntegerBindingsTest, TheMinimumShowsItsTextAndNotesTheirNames)
{
    int32_t note = 0;
    ZeValueBinding_IntMinimumText plain(ZeValueRef<int32_t>(&note), 0, 127, ZeString("Any"), false);
    EXPECT_EQ(plain.GetValueText(), "Any");
    EXPECT_EQ(plain.NormalizedToText(1e-10), "Any");
    EXPECT_EQ(plain.NormalizedToText(1.0), "127");
    note = 60;
    EXPECT_EQ(plain.GetValueText(), "60");

    ZeValueBinding_IntMinimumText named(ZeValueRef<int32_t>(&note), 0, 127, ZeString("Off"), true);
    EXPECT_EQ(named.GetValueText().ToUTF8(), "60 (" + FormatNoteName(60).ToUTF8() + ")");
    EXPECT_EQ(named.NormalizedToText(1.0), "127") << "positions show the plain number";
    note = 0;
    EXPECT_EQ(named.GetValueText(), "Off");
}

TEST(ZeIntegerBindingsTest, NoteBindingsShowNumbersWithNoteNamesAndItemsOfTheMIDINotes)
{
    int32_t note = 64;
    ZeValueBinding_Note binding(ZeValueRef<int32_t>(&note), 0, 127);
    const auto named = [](int32_t n) { return std::to_string(n) + " (" + FormatNoteName(n).ToUTF8() + ")"; };
    EXPECT_EQ(binding.GetValueText().ToUTF8(), named(64));
    EXPECT_EQ(binding.NormalizedToText(1.0).ToUTF8(), named(127));
    struct Case
    {
        int32_t index;
        bool empty;
    } cases[] = {{0, false}, {60, false}, {127, false}, {128, true}, {-1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        const ZeContentPtr item = binding.GetItemContent(c.index);
        if (c.empty)
            EXPECT_TRUE(item.GetText().IsEmpty());
        else
            EXPECT_EQ(item.GetText().ToUTF8(), named(c.index));
    }
    EXPECT_TRUE(binding.SetText(ZeString("100")));
    EXPECT_EQ(note, 100);
}

TEST(ZeIntegerBindingsTest, FineStepsCrossTheRangeIn4000Steps)
{
    int32_t factor = 1;
    ZeValueBinding_FineInt binding(ZeValueRef<int32_t>(&factor), 1, 16);
    EXPECT_FALSE(binding.StepBy(1, 5)) << "one fine step is less than one integer here";
    EXPECT_TRUE(binding.StepBy(4000, 0));
    EXPECT_EQ(factor, 16);
    EXPECT_FALSE(binding.StepBy(10, 0)) << "clamped at the end";
    EXPECT_TRUE(binding.StepBy(-4000, 0));
    EXPECT_EQ(factor, 1);

    int32_t fixed = 3;
    ZeValueBinding_FineInt single(ZeValueRef<int32_t>(&fixed), 3, 3);
    EXPECT_FALSE(single.StepBy(100, 0));
    EXPECT_EQ(fixed, 3);
}

TEST(ZeIntegerBindingsTest, TheNoteBindingsEntryDialogOffersAPianoWhoseKeysTypeTheNote)
{
    controlstest::StyledScope scope;
    ZeRegisterSpecialControls();
    int32_t note = 48;
    ZeValueBinding_Note binding(ZeValueRef<int32_t>(&note), 0, 127, 48);
    ZeEditDialog dialog(&scope.root, ZeString("ValueByText"), ZeString("Enter new value"), binding.GetValueText(), true,
                        nullptr, false, 0, false);
    dialog.style = scope.style.get();
    binding.PrepareEditDialog(dialog);
    auto* panel = dynamic_cast<ZeNotePianoPanel*>(dialog.FindControl(ZeString("NoteToFrequency")));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->piano->GetSelectedKey(), 48) << "the typed note is preselected";
    ZeControlEventArgs args;
    args.control = panel->piano;
    args.code = 64;
    panel->piano->PianoKeyEvent.ExecuteImmediately(args);
    EXPECT_EQ(dialog.editor->GetText(), ZeString("64"));
    EXPECT_TRUE(binding.SetText(dialog.editor->GetText()));
    EXPECT_EQ(note, 64);
}
