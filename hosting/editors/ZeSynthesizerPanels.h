// The synthesizer's editor panels that are not parameters: the global envelope, the glide and
// velocity shapes, the tuning buttons and the controller transformations.
#pragma once

#include <cstdint>

class ZeControl;
class ZeSynthesizer;

/// The "Envelope" ADSR panel of the global envelope over the area ("Global envelope").
ZeControl* ZeAddSynthesizerEnvelopePanel(ZeSynthesizer& synth, ZeControl* area);
/// "Default tuning" and "Load tuning" (with the "Lock" box inside) on the panel.
void ZeAddSynthesizerTuningButtons(ZeSynthesizer& synth, ZeControl* panel);
/// A 300 x 300 shape graph over the panel.
ZeControl* ZeAddSynthesizerShapeGraph(ZeSynthesizer& synth, ZeControl* panel, const char* id, const char* caption,
                                      bool velocity);
/// The "Transformations" panel with one tab per controller transform.
ZeControl* ZeAddSynthesizerTransformations(ZeSynthesizer& synth, ZeControl* panel);
