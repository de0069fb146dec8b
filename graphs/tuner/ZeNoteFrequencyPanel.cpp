// ZeNoteFrequencyPanel and ZeTempoTimePanel: building the aids and writing their results.
#include "graphs/tuner/ZeNoteFrequencyPanel.h"

#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/edit/ZeEdit.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeValueButton.h"
#include "core/settings/ZeHostTempo.h"
#include "dialogs/ZeEditDialog.h"
#include "drawing/ZeContent.h"
#include "graphs/tuner/ZePianoKeyboard.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "platform/ZeClock.h"

#include <algorithm>
#include <cmath>

namespace
{
// Builds helper panels inside a value's entry dialog and writes what they compute into that
// dialog's text field. Each panel finds the field through EditOf, places itself in a side layout
// of the dialog and asks for a new layout once its controls exist. The text field is the shared
// state: the piano panels read it to choose the shown key, and piano keys, octave buttons, note
// lengths and taps write to it through WriteText. Register has to run before a binding can create
// these panels through its factory pointer.
const char* const kNoteLengths[39] = {"1/128 T", "1/128",  "1/128 D", "1/64 T", "1/64",  "1/64 D", "1/32 T", "1/32",
                                      "1/32 D",  "1/16 T", "1/16",    "1/16 D", "1/8 T", "1/8",    "1/8 D",  "1/4 T",
                                      "1/4",     "1/4 D",  "1/2 T",   "1/2",    "1/2 D", "1 T",    "1",      "1 D",
                                      "2 T",     "2",      "2 D",     "4 T",    "4",     "4 D",    "8 T",    "8",
                                      "8 D",     "16 T",   "16",      "16 D",   "32 T",  "32",     "32 D"};
// One divisor for each group of three names above (T, plain, D), so name index / 3 selects it:
// index 16, "1/4", gives kDivisors[5] = 4. The two tables must keep the same order.
constexpr double kDivisors[13] = {128, 64, 32, 16, 8, 4, 2, 1, 0.5, 0.25, 0.125, 0.0625, 0.03125};

// Accepts the standard entry dialog or another control with a child "Editor". The result may be
// null, which is why the panels check the field before reading and WriteText before writing.
ZeEdit* EditOf(ZeControl& dialog)
{
    if (auto* d = dynamic_cast<ZeEditDialog*>(&dialog))
        return d->editor;
    return dynamic_cast<ZeEdit*>(dialog.FindControl(ZeString("Editor")));
}

void Relayout(ZeControl& dialog)
{
    if (dialog.IsWindow())
        dialog.LayoutWindow();
    else
        dialog.Invalidate();
}

void WriteText(ZeEdit* edit, const ZeString& text)
{
    if (edit)
        edit->SetText(text);
}

ZeControl* MakeNotePanel(ZeControl& dialog, double minimum, double maximum)
{
    return new ZeNoteFrequencyPanel(dialog, minimum, maximum);
}

ZeControl* MakeTempoPanel(ZeControl& dialog)
{
    return new ZeTempoTimePanel(dialog);
}

ZeControl* MakePianoPanel(ZeControl& dialog)
{
    return new ZeNotePianoPanel(dialog);
}
} // namespace

ZeNotePianoPanel::ZeNotePianoPanel(ZeControl& dialog)
    : ZeControl(&dialog, ZeString("NoteToFrequency"))
    , owner(&dialog)
    , edit(EditOf(dialog))
{
    controlType = 0;
    flags.embedded = true;
    piano = new ZePianoKeyboard(this, ZeString("Piano"), 2);
    SetOverlayControl(piano);
    SyncFromField();
    piano->PianoKeyEvent.AddHandler(this,
                                    [this](ZeControlEventArgs& args)
                                    {
                                        // The keyboard posts this event for clicks beside the keys
                                        // too, with code -1; those must not reach the text.
                                        if (args.code >= 0)
                                            WriteText(edit, ZeString::FromInteger(args.code));
                                    });
    (new ZeSideLayout(&dialog, 2))->AddControl(this);
    Relayout(dialog);
}

void ZeNotePianoPanel::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    SyncFromField();
}

void ZeNotePianoPanel::SyncFromField()
{
    // The field shows "60 (C4)": only the leading number counts, whatever follows it.
    const ZeString text = edit ? edit->GetText() : ZeString();
    int64_t number = 0;
    int32_t i = 0;
    const bool negative = text.Length() > 0 && text[0] == u'-';
    if (negative)
        i = 1;
    // Stops once the number exceeds 1000, so a long run of digits cannot overflow: "99999999" ends
    // at 9999 and is then limited to 127.
    for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9' && number <= 1000; ++i)
        number = number * 10 + (text[i] - u'0');
    // A minus sign gives key 0 whatever digits follow; a text without leading digits gives 0 as
    // well.
    const int32_t note = negative ? 0 : static_cast<int32_t>(std::min<int64_t>(number, 127));
    piano->BindSelectedKey(ZeValueRef<int32_t>(note), true);
    piano->Invalidate();
}

ZeNoteFrequencyPanel::ZeNoteFrequencyPanel(ZeControl& dialog, double lowest, double highest)
    : ZeControl(&dialog, ZeString("NoteToFrequency"))
    , minimum(lowest)
    , maximum(highest)
    , owner(&dialog)
    , edit(EditOf(dialog))
{
    controlType = 0;
    flags.embedded = true;
    // Bound to the field's address, so the Tuning button changes `tuning` itself and the next key
    // press or SyncPiano uses the new value.
    tuningBinding = new ZeValueBindingFrequency(ZeValueRef<double>(&tuning), 400.0, 480.0);
    tuningBinding->UpdateSteps();
    piano = new ZePianoKeyboard(this, ZeString("Piano"), 2);
    SetOverlayControl(piano);
    piano->PianoKeyEvent.AddHandler(this,
                                    [this](ZeControlEventArgs& args)
                                    {
                                        if (args.code >= 0)
                                            OnPianoKey(static_cast<int32_t>(args.code));
                                    });
    SyncPiano();
    (new ZeSideLayout(&dialog, 2))->AddControl(this);
    new ZeSideLayout(&dialog, 2);
    auto* tuningButton = new ZeValueButton(&dialog, ZeString("Tuning"), tuningBinding, true);
    ZeControlBuilder::AddWithLabel(&dialog, ZeContentPtr(ZeString("Tuning"), 24), tuningButton);
    auto* down = new ZeButton(&dialog, ZeString("Octave down"), ZeContentPtr(ZeString("Octave down"), 24));
    auto* up = new ZeButton(&dialog, ZeString("Octave up"), ZeContentPtr(ZeString("Octave up"), 24));
    // The buttons join whichever layout is last in the dialog at this moment, so a layout added
    // before this line changes where they appear.
    dialog.layouts[dialog.layouts.Count() - 1]->AddControl(down);
    dialog.layouts[dialog.layouts.Count() - 1]->AddControl(up);
    down->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnOctave(false); });
    up->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnOctave(true); });
    Relayout(dialog);
}

double ZeNoteFrequencyPanel::CurrentFrequency() const
{
    const ZeString text = edit ? edit->GetText() : ZeString();
    double f = text.ToDouble();
    // "1.5 kHz" becomes 1500; the unit is searched for in exactly this spelling.
    if (text.Find(ZeString("kHz")) >= 0)
        f *= 1000.0;
    // The lower limit keeps the value positive, which the logarithm in SyncPiano needs; a typed 0
    // or negative number becomes 0.00001.
    return std::clamp(f, 0.00001, 20000.0);
}

void ZeNoteFrequencyPanel::SyncPiano()
{
    const double f = CurrentFrequency();
    int32_t key = -1;
    if (f >= 1.0)
        key = static_cast<int32_t>(std::lround(69.0 + 17.31234049066756 * std::log(f / tuning)));
    piano->BindSelectedKey(ZeValueRef<int32_t>(std::clamp(key, 0, 127)), true);
}

void ZeNoteFrequencyPanel::OnPianoKey(int32_t key)
{
    // Key 69 gives the tuning itself and 12 keys double it; key 60 at 440 gives about 261.63.
    const double f = tuning * std::pow(2.0, (key - 69) / 12.0);
    WriteText(edit, ZeString::FromDouble(f, 4));
}

void ZeNoteFrequencyPanel::OnOctave(bool up)
{
    // The limits apply to the typed value, not to the result: 20000 doubled writes 40000, and the
    // dialog judges it. The unit is already worked in, so "1.5 kHz" doubled writes 3000.
    const double f = CurrentFrequency() * (up ? 2.0 : 0.5);
    WriteText(edit, ZeString::FromDouble(f, 4));
}

void ZeNoteFrequencyPanel::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    SyncPiano();
}

void ZeNoteFrequencyPanel::Register() noexcept
{
    ZeValueBindingFrequency::s_notePanelFactory = &MakeNotePanel;
    ZeValueBindingTime::s_tempoPanelFactory = &MakeTempoPanel;
    g_notePianoPanelFactory = &MakePianoPanel;
}

ZeTempoTimePanel::ZeTempoTimePanel(ZeControl& dialog)
    : ZeControl(&dialog, ZeString("NoteToFrequency"))
    , owner(&dialog)
    , edit(EditOf(dialog))
{
    controlType = 0;
    flags.embedded = true;
    new ZeSideLayout(this, 2);
    // The selector writes its choice to `sync` through the bound address, and OnSync reads it from
    // there.
    auto* selector = new ZeSelector(
        this, ZeString("Sync"), new ZeValueBinding_NameList(ZeValueRef<int32_t>(&sync), kNoteLengths, 39), true, true);
    selector->columns = 3;
    ZeControlBuilder::AddWithLabel(this, ZeContentPtr(ZeString("Sync"), 24), selector);
    selector->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSync(); });
    // The Tap button goes into the last layout, and with none the index below would be -1.
    if (layouts.Count() == 0)
        new ZeLayoutGrid(this, 1);
    auto* tap = new ZeButton(this, ZeString("Tap"), ZeContentPtr(ZeString("Tap"), 24));
    tap->minimalClientSize.width = 150;
    tap->SetFont(4);
    layouts[layouts.Count() - 1]->AddControl(tap);
    tap->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnTap(); });
    (new ZeSideLayout(&dialog, 2))->AddControl(this);
    Relayout(dialog);
}

void ZeTempoTimePanel::OnSync()
{
    const double tempo = ZeHostTempo.load(std::memory_order_relaxed);
    // A tempo of 0 has no note lengths: the division below would write an infinite time.
    if (!(tempo > 0) || sync < 0 || sync >= 39)
        return;
    double divisor = kDivisors[sync / 3];
    // The first name of each group is the triplet, two thirds as long, and the third is dotted,
    // half as long again.
    if (sync % 3 == 0)
        divisor *= 1.5;
    else if (sync % 3 == 2)
        divisor *= 2.0 / 3.0;
    // At tempo 120, "1/4" gives 240000 / (120 x 4) = 500 ms, "1/4 T" 333.33 and "1/4 D" 750.
    const double time = 240000.0 / (tempo * divisor);
    WriteText(edit, ZeString::FromDouble(time, 4));
}

void ZeTempoTimePanel::OnTap()
{
    OnTapAt(static_cast<uint32_t>(ZeClock::MonotonicMilliseconds()));
}

void ZeTempoTimePanel::OnTapAt(uint32_t now)
{
    const uint32_t since = now - lastTap;
    // Unsigned differences survive the wrap of the 32-bit clock: a last tap at 4294967000 and now
    // = 200 are 496 apart. Taking the smaller direction also keeps a time slightly before the last
    // tap close to it.
    const uint32_t distance = std::min(since, lastTap - now);
    if (distance > 2000)
    {
        // A new series starts here with no interval yet, so the text stays until the second tap.
        firstTap = now;
        tapCount = 0;
    }
    else if (distance > 9)
        ++tapCount;
    lastTap = now;
    if (tapCount > 0)
    {
        // tapCount counts intervals, not taps: taps at 1000, 1500 and 2010 give 1010 / 2 = 505 ms.
        // The integer division drops fractions.
        ZeString text = ZeString::FromInteger((now - firstTap) / static_cast<uint32_t>(tapCount));
        text.Append(ZeString(" ms"));
        WriteText(edit, text);
    }
}
