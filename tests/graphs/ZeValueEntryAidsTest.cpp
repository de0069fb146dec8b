// Tests of the value-entry aids: the note panel's key for a typed frequency, piano keys and octave
// buttons, the tempo panel's note lengths and tap tempo, and the bindings that add them.
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/edit/ZeEdit.h"
#include "core/settings/ZeHostTempo.h"
#include "dialogs/ZeEditDialog.h"
#include "graphs/special/ZeSpecialControls.h"
#include "graphs/tuner/ZeNoteFrequencyPanel.h"
#include "graphs/tuner/ZePianoKeyboard.h"
#include "graphs/tuner/ZeTuningSettingsWindow.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using controlstest::StyledScope;

// The edit dialog as a value entry opens it, with its text already in the editor when a test adds
// a panel. The dialog is built on the scope's root and uses the scope's style, so a test declares
// its StyledScope first; the Dialog is then destroyed before the scope.
struct Dialog
{
    std::unique_ptr<ZeEditDialog> dialog;

    Dialog(StyledScope& scope, const char* text)
        : dialog(std::make_unique<ZeEditDialog>(&scope.root, ZeString("ValueByText"), ZeString("Enter new value"),
                                                ZeString::FromUTF8(text), true, nullptr, false, 0, false))
    {
        dialog->style = scope.style.get();
    }
    // Reads the editor afresh on each call, so a test sees what a panel has just written.
    ZeString Text() const { return dialog->editor->GetText(); }
};

TEST(ZeNoteFrequencyPanel, TypedFrequencyPreselectsItsKey)
{
    StyledScope scope;
    struct Case
    {
        const char* text;
        int32_t key;
    };
    // The expected key is 69 + 12 * log2(f / 440), rounded and held to 0..127. 1500 Hz gives
    // 90.23, so 90; 0.5 Hz falls far below key 0 and 25000 Hz comes to about 139, so both end at
    // the limits. A "kHz" unit multiplies by 1000, and a comma counts as the decimal separator.
    const Case cases[] = {{"1.5 kHz", 90}, {"440", 69}, {"0.5", 0}, {"261,6256", 60}, {"25000", 127}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Dialog d(scope, c.text);
        // The panel picks its key while it is constructed, so the text must be in the dialog
        // before this line.
        auto* panel = new ZeNoteFrequencyPanel(*d.dialog, 20.0, 20000.0);
        EXPECT_EQ(panel->id, ZeString("NoteToFrequency"));
        EXPECT_EQ(panel->piano->GetSelectedKey(), c.key);
    }
}

TEST(ZeNoteFrequencyPanel, KeysAndOctavesWriteTheEditText)
{
    StyledScope scope;
    Dialog d(scope, "15000");
    auto* panel = new ZeNoteFrequencyPanel(*d.dialog, 20.0, 20000.0);
    // Doubling 15000 gives 30000, above the panel's maximum of 20000: the octave buttons do not
    // hold the text to the range.
    panel->OnOctave(true);
    EXPECT_EQ(d.Text(), ZeString("30000.0000"));
    d.dialog->editor->SetText(ZeString("1000"));
    // The step starts from the text now in the field, not from the panel's last result: half of
    // 1000, not of 30000.
    panel->OnOctave(false);
    EXPECT_EQ(d.Text(), ZeString("500.0000"));
    panel->OnPianoKey(69);
    EXPECT_EQ(d.Text(), ZeString("440.0000"));
    // The tuning is the frequency of key 69. Key 81 lies one octave higher, hence 2 * 442 = 884.
    panel->tuning = 442.0;
    panel->OnPianoKey(81);
    EXPECT_EQ(d.Text(), ZeString("884.0000"));
    EXPECT_NE(d.dialog->FindControl(ZeString("Tuning")), nullptr);
    EXPECT_NE(d.dialog->FindControl(ZeString("Octave up")), nullptr);
}

TEST(ZeTempoTimePanel, NoteLengthsAtTheHostTempoAndTaps)
{
    StyledScope scope;
    Dialog d(scope, "100");
    auto* panel = new ZeTempoTimePanel(*d.dialog);
    // Without a tempo, and with a host's tempo of 0 (no note has a length then), the text stays.
    for (const double tempo : {-1.0, 0.0})
    {
        ZeHostTempo = tempo;
        panel->OnSync();
        EXPECT_EQ(d.Text(), ZeString("100")) << tempo;
    }
    // At 120 beats a minute a quarter note lasts 60000 / 120 = 500 ms. The indices below cover
    // that note (16), two thirds of it (15), one and a half times it (17) and four times it (22).
    ZeHostTempo = 120.0;
    struct Case
    {
        int32_t index;
        const char* text;
    };
    for (const Case& c : {Case{16, "500.0000"}, Case{15, "333.3333"}, Case{17, "750.0000"}, Case{22, "2000.0000"}})
    {
        SCOPED_TRACE(c.index);
        panel->sync = c.index;
        panel->OnSync();
        EXPECT_EQ(d.Text(), ZeString::FromUTF8(c.text));
    }
    // The host tempo is global and outlives the test, so it goes back to the value that means no
    // tempo.
    ZeHostTempo = -1.0;

    d.dialog->editor->SetText(ZeString("7"));
    // The tap times are passed in as milliseconds, so the test needs no clock. A first tap only
    // marks the start; a text needs an interval, which the second tap supplies.
    panel->OnTapAt(100000);
    EXPECT_EQ(d.Text(), ZeString("7"));
    panel->OnTapAt(100500);
    EXPECT_EQ(d.Text(), ZeString("500 ms"));
    // A tap 5 ms after the last one is dropped. Were it counted, the three intervals up to 101000
    // would average 333 ms instead of 500.
    panel->OnTapAt(100505); // a bounce
    panel->OnTapAt(101000);
    EXPECT_EQ(d.Text(), ZeString("500 ms"));
    // After more than two seconds a new measurement starts.
    panel->OnTapAt(104000);
    // The tap that opens a new measurement leaves the count at 0, so the next result is 104250 -
    // 104000 = 250 ms, with no share of the earlier taps.
    EXPECT_EQ(panel->tapCount, 0);
    panel->OnTapAt(104250);
    EXPECT_EQ(d.Text(), ZeString("250 ms"));
}

TEST(ZeNoteFrequencyPanel, FrequencyAndTimeBindingsAddTheirPanels)
{
    StyledScope scope;
    ZeRegisterSpecialControls();
    double hz = 440.0, seconds = 0.5;
    ZeValueBindingFrequency audible(ZeValueRef<double>(&hz), 20.0, 20000.0);
    // This range starts above 20 kHz, so no key is of use and the dialog gets no panel.
    ZeValueBindingFrequency ultrasonic(ZeValueRef<double>(&hz), 25000.0, 40000.0);
    ZeValueBindingTime time(ZeValueRef<double>(&seconds), 0.0, 10.0);
    Dialog a(scope, "440"), b(scope, "30000"), c(scope, "500");
    audible.PrepareEditDialog(*a.dialog);
    ultrasonic.PrepareEditDialog(*b.dialog);
    time.PrepareEditDialog(*c.dialog);
    EXPECT_NE(dynamic_cast<ZeNoteFrequencyPanel*>(a.dialog->FindControl(ZeString("NoteToFrequency"))), nullptr);
    EXPECT_EQ(b.dialog->FindControl(ZeString("NoteToFrequency")), nullptr);
    // Both kinds of panel carry the id NoteToFrequency, so only the cast tells which one was
    // added.
    EXPECT_NE(dynamic_cast<ZeTempoTimePanel*>(c.dialog->FindControl(ZeString("NoteToFrequency"))), nullptr);
}

// The note bindings of the editors (the MIDI reset editor's and the LFO's note range, the tuner's
// string notes) give the entry dialog the piano, on the typed note; a key types its number.
TEST(ZeNoteFrequencyPanel, NoteBindingsAddThePianoOnTheTypedNote)
{
    StyledScope scope;
    ZeRegisterSpecialControls();
    int32_t note = 0;
    struct Case
    {
        const char* name;
        // A factory, because the cases construct different binding classes; the loop owns each
        // result through a unique_ptr.
        std::function<ZeValueBinding*()> make;
        const char* text;
        int32_t key;
    };
    const Case cases[] = {
        {"note range", [&] { return new ZeValueBinding_MIDINote(ZeValueRef<int32_t>(&note), 0, 127); }, "60 (C4)", 60},
        {"note or off", [&] { return new ZeValueBinding_MIDINote(ZeValueRef<int32_t>(&note), -1, 127); }, "Off", 0},
        {"string note", [&] { return new ZeValueBinding_NoteNumber(&note); }, "40 (E2)", 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZeValueBinding> binding(c.make());
        Dialog d(scope, c.text);
        binding->PrepareEditDialog(*d.dialog);
        auto* panel = dynamic_cast<ZeNotePianoPanel*>(d.dialog->FindControl(ZeString("NoteToFrequency")));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->piano->GetSelectedKey(), c.key);
        ZeControlEventArgs args;
        args.control = panel->piano;
        args.code = 64;
        // Raises the event as a pressed key would, with the key number in code. The handlers run
        // before the call returns, so the text can be checked at once.
        panel->piano->PianoKeyEvent.ExecuteImmediately(args);
        EXPECT_EQ(d.Text(), ZeString("64"));
    }
}

TEST(ZeNoteFrequencyPanel, Log10FrequencyBindingsAddThePanelForTheirRangeInHertz)
{
    StyledScope scope;
    ZeRegisterSpecialControls();
    struct Case
    {
        const char* name;
        double minimum, maximum; // base-10 logarithms of Hz
        bool panel;
    };
    // A panel is expected only where the range overlaps 20 Hz to 20 kHz by more than an end point:
    // up to exactly 20 Hz gives none, while 1.4 reaches about 25.1 Hz and does.
    const Case cases[] = {
        {"20 Hz to 20 kHz", 1.3010299956639813, 4.301029995663981, true},
        {"below 20 Hz", -2.0, 1.0, false},
        {"up to exactly 20 Hz", -2.0, 1.3010299956639813, false},
        {"from exactly 20 kHz", 4.301029995663981, 5.0, false},
        {"above 20 kHz", 4.5, 5.0, false},
        {"just reaching into the audible band", -2.0, 1.4, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        double logHz = c.minimum;
        ZeValueBindingLog10Frequency binding(ZeValueRef<double>(&logHz), c.minimum, c.maximum);
        Dialog d(scope, "440 Hz");
        binding.PrepareEditDialog(*d.dialog);
        auto* panel = dynamic_cast<ZeNoteFrequencyPanel*>(d.dialog->FindControl(ZeString("NoteToFrequency")));
        // Stops the test on a mismatch; a panel that is rightly absent is skipped just below,
        // before it is used.
        ASSERT_EQ(panel != nullptr, c.panel);
        if (panel == nullptr)
            continue;
        // The limits are the binding's own, turned into hertz and not cut to the audible band: a
        // minimum of -2 stays 0.01 Hz.
        EXPECT_NEAR(panel->minimum, std::pow(10.0, c.minimum), 1e-9);
        EXPECT_NEAR(panel->maximum, std::pow(10.0, c.maximum), 1e-6);
        EXPECT_EQ(panel->piano->GetSelectedKey(), 69); // the typed frequency, not its logarithm
    }
}

TEST(ZeNotePianoPanel, KeysTypeTheirNumber)
{
    StyledScope scope;
    Dialog d(scope, "40");
    auto* panel = new ZeNotePianoPanel(*d.dialog);
    EXPECT_EQ(panel->id, ZeString("NoteToFrequency"));
    EXPECT_EQ(panel->piano->GetSelectedKey(), 40);
    ZeControlEventArgs args;
    args.control = panel->piano;
    args.code = 64;
    panel->piano->PianoKeyEvent.ExecuteImmediately(args);
    EXPECT_EQ(d.Text(), ZeString("64"));
}
} // namespace

namespace
{
TEST(ZeNotePianoPanel, TheFieldsLeadingNumberSelectsTheKey)
{
    StyledScope scope;
    struct Case
    {
        const char* text;
        // Digits are read from the start up to the first other character, so "12x3" gives 12. The
        // result is held to 0..127, also for a number too large for 32 bits, and text without a
        // leading number selects key 0.
        int32_t key;
    } cases[] = {{"60 (C4)", 60}, {"-5", 0}, {"200", 127}, {"abc", 0}, {"12x3", 12}, {"", 0}, {"99999999999", 127}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Dialog d(scope, c.text);
        auto* panel = new ZeNotePianoPanel(*d.dialog);
        EXPECT_EQ(panel->piano->GetSelectedKey(), c.key);
    }
    // Loading a state takes the field's note again.
    Dialog d(scope, "40");
    auto* panel = new ZeNotePianoPanel(*d.dialog);
    d.dialog->editor->SetText(ZeString("72 (C5)"));
    EXPECT_EQ(panel->piano->GetSelectedKey(), 40) << "the field alone does not move the piano";
    ZeXMLElement state;
    // The state is an empty element, so the note can only come from the field, which now begins
    // with 72.
    panel->LoadState(state);
    EXPECT_EQ(panel->piano->GetSelectedKey(), 72);
}
} // namespace
