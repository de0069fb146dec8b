// ZeTuningSettingsWindow: construction of the tuner's settings window and its handlers.
#include "graphs/tuner/ZeTuningSettingsWindow.h"

#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent.h"
#include "graphs/ZeGraphWindows_Internal.h"
#include "graphs/tuner/ZeNoteFrequencyPanel.h"
#include "graphs/tuner/ZePolyTuningDetector.h"
#include "graphs/tuner/ZeTuningDisplay.h"
#include "graphs/tuner/ZeTuningPitchDetector.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"

#include <algorithm>

namespace
{
ZeContentPtr Caption(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), 24);
}

// A captioned panel "Tuner" in a new top side layout of the window, with a spacer and a
// two-column grid inside.
ZePanel* AddSettingsPanel(ZeControl* window, const char* caption, bool enabled)
{
    auto* panel = new ZePanel(window, ZeString("Tuner"), true);
    (new ZeSideLayout(window, 2))->AddControl(panel);
    panel->SetCaption(ZeString::FromUTF8(caption), 2);
    ZeControl* spacer = ZeControl::ZeControl_Spacer(panel, ZeString(), ZeSize{8, 8});
    (new ZeSideLayout(panel, 2))->AddControl(spacer);
    new ZeLayoutGrid(panel, 2);
    // The panel is built even without its detector and merely disabled, so the window keeps the
    // same layout and the handlers check the detector for null.
    if (!enabled)
        panel->SetEnabled(false);
    return panel;
}
} // namespace

// The range starts at -1, which marks a slot as unused; the display skips negative notes when it
// lays out its cells.
ZeValueBinding_NoteNumber::ZeValueBinding_NoteNumber(int32_t* note)
    : ZeValueBinding_MIDINote(ZeValueRef<int32_t>(note), -1, 127)
{
    SetId(ZeStringT<4>("value"));
}

void ZeValueBinding_NoteNumber::PrepareEditDialog(ZeControl& dialog)
{
    new ZeNotePianoPanel(dialog);
}

ZeTuningSettingsWindow::ZeTuningSettingsWindow(ZeTuningDisplay* owner)
    : ZeControl(ze::detail::WindowRootFor(owner), ZeString("TunerSettings"))
    , display(owner)
{
    InitializeAsWindow(owner ? owner->window : nullptr, ZeString("Tuner settings"));
    flags.saveSubControlState = false;
    // The controls below are bound straight to fields of this record, and the presets work on it
    // too, so it must outlive the window.
    ZeTuningSettings& settings = display->GetSettings();

    presets.Setup(&settings, ZeString("TunerSettings"), this, ZeString());
    // Loading a preset changes the record behind the controls, so this handler brings the
    // detectors and the controls up to date.
    presets.OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { OnPresetApplied(); });
    ZePresetBar::CreatePresetButtons(presets, this, 1, false, true, true);
    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());

    // The single-note tuner reads the base frequency from the record at each GetNote, so it needs
    // no change handler for this knob.
    auto* frequency = new ZeValueBindingDouble(ZeValueRef<double>(&settings.baseFrequency), 400.0, 480.0, 440.0);
    frequency->SetFormat(ZeString("{0.2} Hz"));
    new ZeSideLayout(this, 2);
    baseFrequencyKnob =
        ZeControlBuilder::AddKnob(this, ZeString("Base frequency"), ZeString("BaseFrequency"), frequency, true);
    baseFrequencyKnob->SetHelp(ZeString(
        "<name>Base frequency</name> defines the pitch standard, the predefined middle A frequency, which is normally "
        "440Hz, but you may want to define it differently for specific musical purposes."));

    ZePanel* single = AddSettingsPanel(this, "Tuner settings", display->GetSingleDetector() != nullptr);
    tunerPanel = single;
    // The mode binding validates the stored mode into 0..2 as it is made.
    auto* mode = new ZeValueBinding_PitchDetectionMode(ZeValueRef<int32_t>(&settings.pitchDetectionMode));
    mode->SetId(ZeStringT<4>("value"));
    modeSwitcher = new ZeSwitcher(single, ZeString("PitchDetectionMode"), mode, true, true);
    ZeControlBuilder::AddWithLabel(single, Caption("Pitch detection mode"), modeSwitcher);
    modeSwitcher->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnModeChanged(); });
    // The check box works on an integer state while the record holds a bool. m_highAccuracy is the
    // copy between them: OnHighAccuracyChanged carries it to the record, and OnPresetApplied
    // carries the record back to it.
    m_highAccuracy = settings.highAccuracy ? 1 : 0;
    highAccuracyBox = new ZeCheckBox(single, ZeString("HighAccuracy"), Caption("High accuracy detector"),
                                     ZeCheckStateReference::Outside(&m_highAccuracy));
    (new ZeSideLayout(single, 2))->AddControl(highAccuracyBox);
    highAccuracyBox->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnHighAccuracyChanged(); });

    ZePanel* strings = AddSettingsPanel(this, "PolyTuner settings", display->GetPolyDetector() != nullptr);
    polyTunerPanel = strings;
    // The loop takes the address of notes[i], so its bound must not exceed
    // ZeTuningSettings::kNoteSlots.
    for (int32_t i = 0; i < 8; ++i)
    {
        // Control ids and labels count from 1 while the stored keys count from 0: the button
        // "Note1" edits notes[0], which is saved as "Note0".
        ZeString id("Note");
        id.Append(ZeString::FromInteger(i + 1));
        ZeString label("Note ");
        label.Append(ZeString::FromInteger(i + 1));
        auto* button = new ZeValueButton(strings, id, new ZeValueBinding_NoteNumber(&settings.notes[i]), true);
        ZeControlBuilder::AddWithLabel(strings, ZeContentPtr(label, 24), button);
        button->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnNoteChanged(); });
        noteButtons[i] = button;
    }
}

ZeTuningSettingsWindow::~ZeTuningSettingsWindow() = default;

void ZeTuningSettingsWindow::OnPresetApplied()
{
    ZeTuningSettings& settings = display->GetSettings();
    // This has to come before ApplySettings, which copies the mode into the detector unchecked. A
    // mode of 7 becomes 2.
    settings.pitchDetectionMode = std::clamp(settings.pitchDetectionMode, 0, 2);
    m_highAccuracy = settings.highAccuracy ? 1 : 0;
    if (ZeTuningPitchDetector* single = display->GetSingleDetector())
    {
        single->ApplySettings();
        // Refresh reads highAccuracy from the record and sets the block length again at the
        // current rate, which ApplySettings does not do.
        single->Refresh();
    }
    // The polyphonic detector has to be told about changed notes, just as after an edit in
    // OnNoteChanged.
    if (ZePolyTuningDetector* poly = display->GetPolyDetector())
        poly->UpdateNoteFrequencies();
    Invalidate();
    // Runs last, when the record and m_highAccuracy hold their final values, so that the controls
    // show the loaded preset.
    for (ZeControl* c : children)
        c->Actualise();
}

void ZeTuningSettingsWindow::OnModeChanged()
{
    // The switcher is bound to the record's mode, so what remains is copying it into the detector.
    if (ZeTuningPitchDetector* single = display->GetSingleDetector())
        single->ApplySettings();
}

void ZeTuningSettingsWindow::OnHighAccuracyChanged()
{
    // The record must be written first, because Refresh takes the accuracy from it. This works
    // because SetSettings gives the display and its detectors the same record.
    display->GetSettings().highAccuracy = m_highAccuracy != 0;
    if (ZeTuningPitchDetector* single = display->GetSingleDetector())
        single->Refresh();
}

void ZeTuningSettingsWindow::OnNoteChanged()
{
    // The button's binding points at the slot in the record, so the handler need not know which of
    // the eight changed and can serve them all.
    if (ZePolyTuningDetector* poly = display->GetPolyDetector())
        poly->UpdateNoteFrequencies();
}
