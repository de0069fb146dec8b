// The synthesizer's editor panels that are not parameters: the global envelope, the glide and
// velocity shapes, the tuning buttons and the controller transformations.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class ZeControl;
class ZeSynthesizer;

/// The label of a point of a bipolar transformation graph: x and y (both 0 to 1) as -100 % to
/// 100 % ("{0.1}%", or "{0.2}%" below 1 %), on two lines.
ZeString ZeTransformGraph_PointText(double x, double y);

/// The "Envelope" ADSR panel of the global envelope over the area ("Global envelope").
ZeControl* ZeAddSynthesizerEnvelopePanel(ZeSynthesizer& synth, ZeControl* area);
/// "Default tuning" and "Load tuning" (with the "Lock" box inside) on the panel.
void ZeAddSynthesizerTuningButtons(ZeSynthesizer& synth, ZeControl* panel);
/// A 300 x 300 shape graph over the panel.
ZeControl* ZeAddSynthesizerShapeGraph(ZeSynthesizer& synth, ZeControl* panel, const char* id, const char* caption,
                                      bool velocity);
/// The "Transformations" panel with one tab per controller transform; the pitch-bend graph, whose
/// input and output swing both ways, reads -100 % to 100 % on both axes.
ZeControl* ZeAddSynthesizerTransformations(ZeSynthesizer& synth, ZeControl* panel);
