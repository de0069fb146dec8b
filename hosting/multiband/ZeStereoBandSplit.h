// ZeStereoBandSplit and ZeLevelSplitter: the weights of the stereo band splits (panorama and
// mid/side) and the level edges of the level split of the multiband plug-in.
#pragma once

#include "core/containers/ZeArray.h"

#include <cstdint>

/// Splits a stereo pair into bands by weights instead of filters: per band a first and a second
/// weight that add up to 1 over the bands (1/2 each in mid/side mode), so that the bands sum to
/// the input. A changed set of weights with the same band count ramps over the next block.
/// SetPositions up to eight bands and Process never allocate (more bands take storage in
/// SetPositions).
class ZeStereoBandSplit
{
public:
    /// n bands split at the n - 1 ascending positions (0..1); midSide for the mid/side split.
    void SetPositions(int32_t n, const double* positions, bool midSide);
    /// Forgets the previous weights: the next SetPositions takes effect without a ramp.
    void Forget() noexcept;
    /// Band band of the pair in place: left/right mode scales left by the first and right by the
    /// second weight; mid/side mode gives A (l + r) + B (l - r) and A (l + r) - B (l - r).
    void Process(int32_t band, const float* left, const float* right, float* leftOut, float* rightOut,
                 int32_t n) noexcept;

    int32_t GetBandCount() const noexcept { return m_bandCount; }
    bool IsMidSide() const noexcept { return m_midSide; }
    double GetFirstWeight(int32_t band) const noexcept { return m_first[band]; }
    double GetSecondWeight(int32_t band) const noexcept { return m_second[band]; }
    double GetPreviousFirstWeight(int32_t band) const noexcept { return m_previousFirst[band]; }
    bool IsRamping(int32_t band) const noexcept { return m_ramp[band] != 0; }

private:
    int32_t m_bandCount = 0;
    bool m_midSide = false;
    ZeSmallArray<uint8_t, 8> m_ramp;
    ZeSmallArray<double, 8> m_first;
    ZeSmallArray<double, 8> m_second;
    ZeSmallArray<double, 8> m_previousFirst;
    ZeSmallArray<double, 8> m_previousSecond;
};

/// The level split: per threshold T an upper edge T + 6 / s and a lower edge T - 6 / s, s being
/// the slope's magnitude. A band passes at full gain inside its level range and meets its
/// neighbour at -6 dB on each threshold.
class ZeLevelSplitter
{
public:
    /// count bands, count - 1 threshold levels in dB.
    void Setup(int32_t count, const double* thresholds, double slope);
    /// The gain in dB of band band at the level x (dB): the sum of min(s (x - U), 0) over the
    /// thresholds below the band and min(s (W - x), 0) over those above it.
    double GetBandGain(int32_t band, double x) const noexcept;

    int32_t bandCount = 0;
    ZeAlignedArray<double, 8> upperEdges;
    ZeAlignedArray<double, 8> lowerEdges;
    double slope = 0.0;
};
