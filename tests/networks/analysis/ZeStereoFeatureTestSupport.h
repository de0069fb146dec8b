// Helpers shared by the tests of the stereo feature analysis and of its picture: the analysis
// settings of short windows at 48 kHz.
#pragma once

#include "networks/analysis/ZeStereoFeatureExtractor.h"

namespace ze::test
{
inline constexpr double kStereoTestRate = 48000;

/// Windows of 1024 samples, a hop of 512 and two windows a frame: many frames from short signals.
inline ZeStereoFeatureSettings StereoTestSettings()
{
    ZeStereoFeatureSettings s;
    s.fftSize = 1024;
    s.hopTime = 512 / kStereoTestRate;
    s.smoothing = 0.02;
    s.statsTime = 0.01;
    s.averageCount = 2;
    return s;
}
} // namespace ze::test
