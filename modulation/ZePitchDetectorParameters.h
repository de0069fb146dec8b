// ZePitchDetectorParameters: the settings and state of a modulator's pitch mode.
#pragma once

#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeFeatureParameters.h"
#include "plugin/parameters/kinds/ZeRangeParameters.h"

/// The block of parameters and state that a modulator's pitch mode needs: the detector's settings
/// (recognised range, mode, stabilisation, speed, threshold, accuracy, FFT size), the auto-tune
/// settings, the shift by octaves, semitones and cents, the modulation range (as log10 of the
/// frequency in Hz) and the last value produced. Embedded in every modulator, which names and
/// ranges the parameters in its set-up and owns the detector itself. Threads: as the modulator.
class ZePitchDetectorParameters
{
public:
    ZeDoubleParameter LFOModulation{ZeDoubleLaw::Percent};
    ZeDoubleParameter MinFrequency{ZeDoubleLaw::Frequency};
    ZeDoubleParameter MaxFrequency{ZeDoubleLaw::Frequency};
    ZeDoubleParameter MinRecognized{ZeDoubleLaw::Frequency};
    ZeDoubleParameter MaxRecognized{ZeDoubleLaw::Frequency};
    ZeChoiceParameter DetectionMode;
    ZeDoubleParameter Stabilization{ZeDoubleLaw::Plain};
    ZeValueParameter_Double2Centered Speed;
    ZeDoubleParameter Threshold{ZeDoubleLaw::Plain};
    ZeDoubleParameter Accuracy{ZeDoubleLaw::Percent};
    /// The exponent of the detector's block size (a power of two).
    ZeValueParameter_Int FFTSize;
    ZeDoubleParameter AutoTuneSpeed{ZeDoubleLaw::Percent};
    ZeDoubleParameter AutoTuneDepth{ZeDoubleLaw::Percent};
    ZeValueParameter_Int ShiftOctaves{ZeIntForm::Toggle};
    ZeValueParameter_Int ShiftSemitones{ZeIntForm::Toggle};
    ZeValueParameter_PlusMinus12 ShiftCents;
    bool AutoTuneEnable = false;
    /// The modulation value of the last detection, -1..1 (kept while nothing is detected).
    double LastValue = 0.0;
};
