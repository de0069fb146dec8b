// ZeNoteFrequencyPanel and ZeTempoTimePanel: the aids a value's "Enter new value" dialog gets for
// frequencies (a piano and a tuning) and for times (note lengths at the host tempo, tap tempo).
#pragma once

#include "bindings/ZeValueBindingSpecial.h"
#include "gui/ZeControl.h"

#include <cstdint>

class ZeEdit;
class ZePianoKeyboard;

/// The panel "NoteToFrequency" of a frequency's entry dialog: a piano "Piano" whose keys write their
/// frequency at the "Tuning" (the frequency of A4, 400 to 480 Hz) into the dialog's edit, and
/// "Octave down" and "Octave up" buttons that halve or double the typed frequency. The piano shows
/// the key of the typed frequency. The dialog owns the panel; the dialog's own parsing and range
/// check decide what is accepted. GUI thread.
class ZeNoteFrequencyPanel : public ZeControl
{
public:
    ZeNoteFrequencyPanel(ZeControl& dialog, double minimum, double maximum);

    /// The typed number ("," accepted), times 1000 with "kHz", limited to 0.00001 .. 20000.
    double CurrentFrequency() const;
    /// Shows the typed frequency's key (key 0 below 1 Hz).
    void SyncPiano();
    void OnPianoKey(int32_t key);
    /// Doubles (up) or halves the typed frequency.
    void OnOctave(bool up);
    void LoadState(ZeXMLElement& element) override;

    /// Installs the panel as the frequency bindings' aid and the tempo panel as the times' aid.
    static void Register() noexcept;

    double minimum;
    double maximum;
    ZeControl* owner;
    ZeEdit* edit = nullptr;
    ZePianoKeyboard* piano = nullptr;
    double tuning = 440.0;
    ZeValueBindingFrequency* tuningBinding = nullptr;
};

/// The panel "NoteToFrequency" of a note number's entry dialog: a piano "Piano" whose keys write their
/// number into the dialog's edit; it shows the typed number's key. The dialog owns the panel. GUI
/// thread.
class ZeNotePianoPanel : public ZeControl
{
public:
    explicit ZeNotePianoPanel(ZeControl& dialog);

    /// The control's state, then the note of the edit field to the piano.
    void LoadState(ZeXMLElement& element) override;
    /// The edit field's number (an optional "-" and the digits up to the first other character),
    /// limited to 0..127, becomes the piano's selected key; the piano repaints.
    void SyncFromField();

    ZeControl* owner;
    ZeEdit* edit = nullptr;
    ZePianoKeyboard* piano = nullptr;
};

/// The panel "NoteToFrequency" of a time's entry dialog (milliseconds): the selector "Sync" of 39
/// note lengths writes the length at the host tempo, and "Tap" writes the mean interval between
/// taps. The dialog owns the panel. GUI thread.
class ZeTempoTimePanel : public ZeControl
{
public:
    explicit ZeTempoTimePanel(ZeControl& dialog);

    /// With a host tempo (ZeHostTempo) above 0: 240000 / (tempo x divisor) milliseconds of the chosen length.
    /// Without one (below 0, or a stopped host's 0, which would give an endless length) the text stays.
    void OnSync();
    /// A tap at the clock's now; taps more than 2 s apart start again, closer than 10 ms are bounces.
    void OnTap();
    void OnTapAt(uint32_t now);

    ZeControl* owner;
    ZeEdit* edit = nullptr;
    int32_t sync = 16;
    uint32_t lastTap = 0;
    uint32_t firstTap = 0;
    int32_t tapCount = 0;
};
