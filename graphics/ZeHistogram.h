// ZeHistogram: the red, green, blue and value distributions of an image and the level stretch built from them.
#pragma once

#include <cstdint>

/// The distribution of one channel over an image's pixels.
struct ZeHistogramChannel
{
    /// How many pixels have each channel value.
    int64_t counts[256] = {};
    /// The largest of the counts.
    int64_t largestCount = 0;
    /// The sum of the counts / 256 (truncated).
    int64_t meanCount = 0;
    /// Red, green and blue only: the channel's smallest, largest and mean value over all pixels.
    uint8_t smallestValue = 255;
    uint8_t largestValue = 0;
    uint8_t meanValue = 0;
};

/// The histogram of an image (ZeBitmap::ComputeHistogram): red, green, blue and value (the largest of
/// R, G and B), and the automatic level stretch that spreads the populated values over 0-255.
///
/// Level tables are 768 bytes: 256 entries for red, then green, then blue; entry v is the new value
/// of channel value v (ZeBitmap::ApplyLevels). A plain value; nothing throws.
struct ZeHistogram
{
    ZeHistogramChannel red;
    ZeHistogramChannel green;
    ZeHistogramChannel blue;
    ZeHistogramChannel value;

    /// A stretch per channel: from the first value (searching up to the channel's mean) to the last
    /// value (searching down to the mean) whose count reaches largest count / 64.
    void GetLevelsPerChannel(uint8_t (&tables)[768]) const noexcept;
    /// One stretch for all three channels, from the smallest first value to the largest last value
    /// whose count reaches its channel's largest count / 64.
    void GetLevels(uint8_t (&tables)[768]) const noexcept;
};
