// ZeTuningSettingsWindow: the "Tuner settings" window a right click on a tuning display opens.
#pragma once

#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "gui/ZeControl.h"
#include "presets/ZePresetManager.h"

#include <cstdint>

class ZeCheckBox;
class ZeKnob;
class ZeSwitcher;
class ZeTuningDisplay;
class ZeValueButton;

/// A string's note, -1 ("Off") to 127, shown as "40 (E2)"; id "value". Its entry dialog gets a piano
/// that types the number of the key clicked.
class ZeValueBinding_NoteNumber : public ZeValueBinding_MIDINote
{
public:
    explicit ZeValueBinding_NoteNumber(int32_t* note);
    void PrepareEditDialog(ZeControl& dialog) override;
};

/// The non-modal window "TunerSettings" ("Tuner settings") of a tuning display: the knob "Base
/// frequency", the single-note panel (detection mode, "High accuracy detector") and the string panel
/// ("Note1" to "Note8"), each disabled when the display lacks its detector, and preset buttons that
/// keep the whole settings record. The controls write straight into the display's settings record;
/// the handlers push changes into the detectors. Owned by the display (which must outlive it); GUI
/// thread.
class ZeTuningSettingsWindow : public ZeControl
{
public:
    explicit ZeTuningSettingsWindow(ZeTuningDisplay* display);
    ~ZeTuningSettingsWindow() override;

    void OnPresetApplied();
    void OnModeChanged();
    void OnHighAccuracyChanged();
    void OnNoteChanged();

    ZeTuningDisplay* display;
    ZePresetManager presets;
    ZeKnob* baseFrequencyKnob = nullptr;
    ZeControl* tunerPanel = nullptr;
    ZeControl* polyTunerPanel = nullptr;
    ZeSwitcher* modeSwitcher = nullptr;
    ZeCheckBox* highAccuracyBox = nullptr;
    ZeValueButton* noteButtons[8] = {};

private:
    /// The check box's byte, kept equal to the settings' highAccuracy.
    uint8_t m_highAccuracy = 0;
};
