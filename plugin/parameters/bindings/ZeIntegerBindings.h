// Integer bindings of the plug-in editors: one that names its minimum (optionally showing the
// note name of a value), MIDI note numbers with their names, and one that steps in fine
// normalised steps.
#pragma once

#include "bindings/ZeValueBinding.h"

/// An integer binding that shows a text of its own at the minimum ("Off", "Any"); with the note
/// display, the other values read "60 (C3)". Threads: as the control that owns it (GUI thread).
class ZeValueBinding_IntMinimumText : public ZeValueBindingInt
{
public:
    ZeValueBinding_IntMinimumText(const ZeValueRef<int32_t>& ref, int32_t minimum, int32_t maximum,
                                  const ZeString& minimumText, bool noteDisplay)
        : ZeValueBindingInt(ref, minimum, maximum)
        , m_minimumText(minimumText)
        , m_noteDisplay(noteDisplay)
    {
    }

    /// The minimum text at (or below) the minimum, else the value's text.
    ZeString GetValueText() override;
    /// The minimum text at positions up to 1e-10, else the plain integer text of the position.
    ZeString NormalizedToText(double position) override;

private:
    ZeString m_minimumText;
    bool m_noteDisplay;
};

/// A MIDI note number over an integer range, shown as the number and its note name ("60 (C3)");
/// its items are the notes 0 to 127 (content option 24), any other index an empty content.
/// Threads: as the control that owns it (GUI thread).
class ZeValueBinding_Note : public ZeValueBindingInt
{
public:
    using ZeValueBindingInt::ZeValueBindingInt;

    ZeContentPtr GetItemContent(int32_t index) override;
    /// Adds the piano panel to the entry dialog (g_notePianoPanelFactory): a key types its number.
    /// The dialog owns the panel; nothing is added while no panel is registered.
    void PrepareEditDialog(ZeControl& dialog) override;
    /// "{0} ({1})" with the number and its note name.
    static ZeString NoteText(int32_t note);

protected:
    ZeString FormatValue(int32_t value) override { return NoteText(value); }
};

/// An integer binding (the oversampling and machine-learning settings) whose wheel and key steps
/// move the position by 1/4000 of the range per step, so that 4000 steps cross the whole range.
class ZeValueBinding_FineInt : public ZeValueBindingInt
{
public:
    using ZeValueBindingInt::ZeValueBindingInt;

    /// Moves the position by delta x 0.00025 (clamped to 0..1); the shift is not used. True when
    /// the value changed.
    bool StepBy(int32_t delta, int32_t accelerationShift) override;
};
