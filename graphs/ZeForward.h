// Forward declarations of the graph editor, its graphs and the tuners' detectors.
#pragma once

#include "presets/ZeForward.h"

class ZeEnvelopeCurve;
class ZeGraph;
class ZeGraphAxis;
class ZeGraphAxisControl;
class ZeGraphAxisSource;
class ZeGraphEditor;
class ZeGraphPaintControl;
class ZeHorizontalMarkerGraph;
class ZeMarkerGraph;
class ZePolyTuningDetector;
class ZeRangeGraph;
class ZeSpectralPeakFinder;
class ZeTimeGraphAxis;
class ZeTuningPitchDetector;
class ZeTuningSettings;
class ZeValueGraph;
class ZeVerticalMarkerGraph;
struct ZeGraphAxisLayout;
struct ZeGraphAxisLine;
struct ZeGraphAxisStyle;
struct ZeGraphViewRange;
