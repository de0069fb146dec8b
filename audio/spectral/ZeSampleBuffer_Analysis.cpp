// ZeSampleBuffer analysis through the DSP blocks: pitch, weighting, correlation lag and alignment.
#include "audio/buffer/ZeSampleBuffer.h"

#include "core/ZeNumericHelpers.h"
#include "dsp/ZeBiquad.h"
#include "dsp/ZePitchDetector.h"
#include "dsp/filters/ZeCorrelator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct WeightingStage
{
    int32_t type;
    double exponent;
    double q;
    double gainDb;
};

const WeightingStage kWeighting[4] = {
    {ZeBiquad::HighPass, 1.973123, 0.273167, 0.0},
    {ZeBiquad::LowShelf, 1.347759, 0.457839, -17.494531},
    {ZeBiquad::Peak, 3.137128, 2.248291, -3.0},
    {ZeBiquad::HighShelf, 3.805944, 0.41, 13.152},
};

/// Moving RMS over w samples, the window starting empty (zeros before the first sample).
std::vector<float> MovingRms(const float* x, int32_t n, int32_t w)
{
    std::vector<float> out(static_cast<size_t>(std::max(n, 0)));
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        sum += static_cast<double>(x[i]) * x[i];
        if (i >= w)
            sum -= static_cast<double>(x[i - w]) * x[i - w];
        out[static_cast<size_t>(i)] = static_cast<float>(std::sqrt(std::max(sum, 0.0) / w));
    }
    return out;
}

/// The first lag in [0, lags) with the smallest mean absolute difference between a from the lag
/// and b, over min(bCount, limit(lag)) samples.
template <typename Limit>
int32_t BestLag(const float* a, const float* b, int32_t lags, Limit limit)
{
    int32_t best = 0;
    double bestDistance = 0.0;
    for (int32_t i = 0; i < lags; ++i)
    {
        const int32_t m = limit(i);
        if (m < 1)
            continue;
        double sum = 0.0;
        for (int32_t k = 0; k < m; ++k)
            sum += std::fabs(static_cast<double>(a[i + k]) - b[k]);
        const double d = sum / m;
        if (i == 0 || d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}
} // namespace

double ZeSampleBuffer::DetectPitch(int32_t mode, double minFrequency, double maxFrequency) const
{
    if (m_length <= 16 || m_channels < 1 || m_sampleRate < 1.0)
        return -1.0;
    ZePitchDetectorProcessor processor;
    processor.m_overlap.m_overlapRatio = 0.8;
    ZePitchDetector& detector = processor.m_detector;
    detector.m_mode = mode;
    detector.m_stabilisationTime = 0.001;
    detector.m_minimumLevel = 0.001;
    detector.m_minimumFrequency = minFrequency;
    detector.m_maximumFrequency = maxFrequency;
    processor.SetSampleRate(m_sampleRate, 4096);
    const int32_t c = processor.GetBlockSize();
    if (c < 1)
        return -1.0;
    const float* samples = GetChannel(0);
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(120LL * c, m_length));
    const int32_t passes = n >= 4 * c ? 1 : std::max(2, 4 * c / n);
    std::vector<double> estimates;
    for (int32_t pass = 0; pass < passes; ++pass)
        for (int32_t at = 0; at < n; at += c)
        {
            processor.Process(samples + at, std::min(c, n - at));
            if (detector.m_detectedFrequency >= 1.0)
                estimates.push_back(detector.m_detectedFrequency);
        }
    if (estimates.empty())
        return -1.0;
    std::sort(estimates.begin(), estimates.end());
    return estimates[estimates.size() / 2];
}

void ZeSampleBuffer::ApplyWeighting()
{
    ZeBiquad stages[4];
    bool active[4];
    for (int32_t s = 0; s < 4; ++s)
    {
        const WeightingStage& w = kWeighting[s];
        const double frequency = std::pow(10.0, w.exponent);
        active[s] = frequency <= m_sampleRate / 2.0;
        if (active[s])
            stages[s].Setup(w.type, w.gainDb, frequency, m_sampleRate, w.q);
    }
    for (int32_t ch = 0; ch < m_channels; ++ch)
    {
        float* x = GetChannel(ch);
        for (int32_t s = 0; s < 4; ++s)
        {
            if (!active[s])
                continue;
            double state[4] = {0.0, 0.0, 0.0, 0.0};
            stages[s].Process(state, x, x, m_length);
        }
    }
}

int32_t ZeSampleBuffer::FindCorrelationLag(int32_t channelA, int32_t channelB, int32_t maxLength, int32_t maxLag) const
{
    if (channelA < 0 || channelB < 0 || channelA >= m_channels || channelB >= m_channels)
        return 0;
    const int32_t n = std::min(m_length, maxLength);
    if (n < 1)
        return 0;
    ZeCorrelator correlator;
    return correlator.FindLag(GetChannel(channelA), n, GetChannel(channelB), n, nullptr, maxLag);
}

int32_t ZeSampleBuffer::FindAlignment(const ZeSampleBuffer& other, int32_t otherStart, int32_t otherCount,
                                      int32_t start, int32_t count, double windowSeconds, double refineSeconds,
                                      double refineLengthSeconds) const
{
    if (m_length <= 1 || other.m_length <= 1 || m_channels < 1 || other.m_channels < 1)
        return 0;
    start = std::clamp(start, 0, m_length - 1);
    otherStart = std::clamp(otherStart, 0, other.m_length - 1);
    count = std::clamp(count, 0, m_length - start);
    otherCount = std::clamp(otherCount, 0, other.m_length - otherStart);
    if (count < 1 || otherCount < 1)
        return 0;
    const float* mine = GetChannel(0) + start;
    const float* theirs = other.GetChannel(0) + otherStart;

    const int32_t w = std::max(1, static_cast<int32_t>(std::lround(windowSeconds * other.m_sampleRate)));
    const std::vector<float> a = MovingRms(mine, count, w);
    const std::vector<float> b = MovingRms(theirs, otherCount, w);
    int32_t v = BestLag(a.data(), b.data(), count, [&](int32_t i) { return std::min(otherCount, count - i); });

    const int32_t c = static_cast<int32_t>(std::lround(refineSeconds * m_sampleRate));
    if (c > 0)
    {
        const int32_t l =
            std::min(static_cast<int32_t>(std::lround(refineLengthSeconds * m_sampleRate)), otherCount);
        const int32_t s = std::max(0, v - c / 2);
        const int32_t r = std::min(v - c / 2 + c, count) - s;
        if (r > 0 && l > 0)
            v = s + BestLag(mine + s, theirs, r, [&](int32_t j) { return std::min(l, r - j); });
    }
    return v >= 1 ? v : 0;
}
