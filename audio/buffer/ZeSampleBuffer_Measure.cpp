// ZeSampleBuffer measurements: peaks, moving RMS, averages, mono test, DC offset and level ratio.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/buffer/ZeSampleKernels_Internal.h"
#include "core/ZeException.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace ze::detail::audio;

double ZeSampleBuffer::FindPeak() noexcept
{
    if (m_length <= 0 || !HasStorage())
        return 0.0;
    float peak = 0.0f;
    for (int32_t c = 0; c < m_channels; ++c)
        peak = std::max(peak, MaxAbs(m_samples[c], m_length));
    m_peak = peak;
    return peak;
}

float ZeSampleBuffer::ChannelPeak(int32_t channel) const noexcept
{
    if (m_length <= 0 || !HasStorage())
        return 0.0f;
    return MaxAbs(m_samples[channel], m_length);
}

double ZeSampleBuffer::FindPeakInRange(int32_t first, int32_t last)
{
    if (last < first)
        throw ZeException("", "Begin cannot follow the end in maximum detection.");
    if (last < 0 || first >= m_length || !HasStorage())
        return 0.0;
    first = std::max(first, 0);
    last = std::min(last, m_length - 1);
    float peak = 0.0f;
    for (int32_t c = 0; c < m_channels; ++c)
        peak = std::max(peak, MaxAbs(m_samples[c] + first, last - first + 1));
    m_peak = peak;
    return peak;
}

float ZeSampleBuffer::MaxRMS(double seconds) const
{
    return MaxRMSInRange(seconds, 0, m_length);
}

float ZeSampleBuffer::MaxRMSInRange(double seconds, int32_t first, int32_t last) const
{
    float result = 0.0f;
    for (int32_t c = 0; c < m_channels; ++c)
        result = std::max(result, MaxRMSChannelInRange(seconds, c, first, last));
    return result;
}

float ZeSampleBuffer::MaxRMSChannel(double seconds, int32_t channel) const
{
    return MaxRMSChannelInRange(seconds, channel, 0, m_length);
}

float ZeSampleBuffer::MaxRMSChannelInRange(double seconds, int32_t channel, int32_t first, int32_t last) const
{
    const int32_t start = std::max(0, std::min(first, m_length));
    const int32_t end = std::min(last, m_length);
    if (end <= start || !HasStorage())
        return 0.0f;
    const double frames = seconds * m_sampleRate;
    const int64_t window = frames >= 1.0 ? static_cast<int64_t>(std::min(frames, 4e18)) : 1;
    // A ring of the last N squares (N rounded up to a power of two for the index mask) and a
    // running sum, so each sample costs one subtraction and one addition. A window longer than the
    // range never takes a square out again, so the ring needs no more room than the range has
    // samples: a file's rate of 2^31 frames a second asked for a ring of 4 GB.
    const int64_t room = std::min<int64_t>(window, end - start);
    int64_t ringSize = 1;
    while (ringSize < room)
        ringSize <<= 1;
    std::vector<float> ring(static_cast<size_t>(ringSize), 0.0f);
    const int64_t mask = ringSize - 1;
    const double inverse = 1.0 / static_cast<double>(window);
    double sum = 0.0;
    double best = 0.0;
    const float* s = m_samples[channel];
    int64_t write = 0;
    for (int32_t i = start; i < end; ++i, ++write)
    {
        if (write >= window)
            sum -= ring[static_cast<size_t>((write - window) & mask)];
        const float square = s[i] * s[i];
        ring[static_cast<size_t>(write & mask)] = square;
        sum += square;
        best = std::max(best, std::max(0.0, sum * inverse));
    }
    return static_cast<float>(std::sqrt(best));
}

float ZeSampleBuffer::AverageAbove(float threshold) const noexcept
{
    double sum = 0.0;
    int64_t counted = 0;
    for (int32_t c = 0; c < m_samples.Count(); ++c)
        for (int32_t i = 0; i < m_length; ++i)
            if (m_samples[c][i] > threshold)
            {
                sum += std::fabs(m_samples[c][i]);
                ++counted;
            }
    if (counted == 0)
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sum / static_cast<double>(counted));
}

bool ZeSampleBuffer::AllWithin(float threshold) const noexcept
{
    for (int32_t c = 0; c < m_samples.Count(); ++c)
        if (MaxAbs(m_samples[c], m_length) > threshold)
            return false;
    return true;
}

bool ZeSampleBuffer::IsMono(float tolerance) const noexcept
{
    if (m_channels < 2)
        return true;
    if (m_channels > 2)
        return false;
    if (!HasStorage())
        return true;
    return MaxAbsDifference(m_samples[0], m_samples[1], m_length) <= tolerance;
}

float ZeSampleBuffer::ChannelMean(int32_t channel) const noexcept
{
    return static_cast<float>(SumDouble(m_samples[channel], m_length) / static_cast<double>(m_length));
}

void ZeSampleBuffer::AddToChannel(int32_t channel, float value) noexcept
{
    AddConstant(m_samples[channel], m_length, value);
}

void ZeSampleBuffer::RemoveDC() noexcept
{
    if (m_length <= 0)
        return;
    for (int32_t c = 0; c < m_samples.Count(); ++c)
        AddToChannel(c, -ChannelMean(c));
}

double ZeSampleBuffer::LevelRatio(int32_t maxSamples) const noexcept
{
    if (m_channels != 2 || m_length <= 0 || !HasStorage())
        return 1.0;
    const int32_t n = maxSamples >= m_length ? m_length : std::max(0, maxSamples);
    const double right = SumAbsDouble(m_samples[1], n);
    // A silent right channel (or no samples counted) has no ratio; answer "balanced".
    if (right <= 0.0)
        return 1.0;
    return SumAbsDouble(m_samples[0], n) / right;
}
