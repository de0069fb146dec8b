// ZeSpectrumMapper: FFT magnitude bins to display points on a logarithmic frequency axis, and back.
#pragma once

#include "core/containers/ZeArray.h"

#include <cstdint>

/// Maps the fftSize / 2 magnitude bins of a real FFT onto pointCount points spread evenly in log10
/// between a lowest and a highest frequency. Points closer than a bin apart are interpolated (in the
/// log domain unless asked for linear values, with a Catmull-Rom curve where a peak lies in the
/// interval); wider points take the maximum or mean of the bins they cover. SpreadToBins goes the
/// other way. Owns its arrays; one thread at a time; SetRange may throw std::bad_alloc.
class ZeSpectrumMapper
{
public:
    /// Prepares the mapping, doing only the work whose inputs changed. minFrequency must be positive
    /// and below maxFrequency; a point count of 0 or less leaves a mapper of no points.
    void SetRange(int32_t fftSize, int32_t pointCount, double sampleRate, double minFrequency, double maxFrequency);
    /// Reads the spectrum (its first GetBinLimit() bins, and the bins up to the last position for the
    /// wide points) and writes GetPointCount() values to points.
    void Process(const float* spectrum, float* points, bool useMaximum, bool linear);
    /// Writes bin values from point values: the dense points to their bins, straight lines between
    /// the wide ones; fillEnds also fills the bins below the first and from the last point on.
    void SpreadToBins(const float* points, float* spectrum, bool fillEnds) const noexcept;

    int32_t GetPointCount() const noexcept { return m_pointCount; }
    const float* GetFrequencies() const noexcept { return m_frequencies.Items(); }
    const float* GetBinPositions() const noexcept { return m_binPositions.Items(); }
    double GetPointsPerDecade() const noexcept { return m_pointsPerDecade; }
    int32_t GetFirstSparsePoint() const noexcept { return m_firstSparsePoint; }
    int32_t GetBinLimit() const noexcept { return m_binLimit; }
    int32_t GetFFTSize() const noexcept { return m_fftSize; }
    double GetSampleRate() const noexcept { return m_sampleRate; }

private:
    ZeAlignedArray<float> m_frequencies;
    int32_t m_pointCount = 0;
    double m_minFrequency = 0.0;
    double m_maxFrequency = 0.0;
    double m_logMin = 0.0;
    double m_logMax = 0.0;
    double m_pointsPerDecade = 0.0;
    ZeAlignedArray<float> m_scratch;
    ZeAlignedArray<float> m_binPositions;
    int32_t m_firstSparsePoint = 0;
    int32_t m_binLimit = 0;
    ZeAlignedArray<float> m_work;
    int32_t m_fftSize = 0;
    double m_sampleRate = 0.0;
};
