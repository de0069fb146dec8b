// ZeSignalShapeEditorWindow: the envelope editor window on a signal generator's custom shape.
#pragma once

#include "graphs/envelope/ZeEnvelopeGraph.h"

class ZeSignalGenerator;

/// The window "SignalGenerator_EnvelopeEditor" ("Edit the signal shape") that edits the generator's
/// custom shape envelope with Ok and Cancel, with presets of its own ("ZeOscillatorCustomShape")
/// and, unless the generator is band-limited, a horizontal axis numbered by periods (1 to 5). The
/// generator belongs to the caller and must outlive the window. GUI thread.
class ZeSignalShapeEditorWindow : public ZeEnvelopeEditorWindow
{
public:
    ZeSignalShapeEditorWindow(ZeControl* parent, ZeSignalGenerator* generator);
    ~ZeSignalShapeEditorWindow() override;

    /// Builds the numbered period lines into the axis: 1, 1.2, 1.3, 1.4, 2 ... 4.4 and an end line.
    static void BuildPeriodAxis(ZeGraphAxis& axis);

    ZeSignalGenerator* generator = nullptr;
    ZeGraphAxis periodAxis;
};
