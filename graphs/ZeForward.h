// Forward declarations of the graph and special-control types.
#pragma once

#include "presets/ZeForward.h"

class ZeTuningSettings;
class ZeTuningPitchDetector;
class ZePolyTuningDetector;
class ZeSpectralPeakFinder;
