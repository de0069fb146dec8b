// ZeRenderStereoSpectrogram: the spectrogram picture of one signal of a stereo analysis.
#pragma once

#include <cstdint>

class ZeBitmap;
struct ZeStereoFeatures;

/// Paints the channel's frames (0..3: left, right, mid, side) into bitmap, which is resized to one
/// column per active frame and 512 rows, low frequencies at the bottom, with a white curve of their
/// crest density. No active frame leaves an empty bitmap.
void ZeRenderStereoSpectrogram(const ZeStereoFeatures& features, int32_t channel, ZeBitmap& bitmap);
