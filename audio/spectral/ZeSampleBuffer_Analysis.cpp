// ZeSampleBuffer analysis and processing through the DSP blocks: pitch, spectral processing,
// weighting, correlation lag and alignment.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/spectral/ZeSpectralBlockProcessor.h"
#include "core/containers/ZeArray.h"
#include "core/numeric/ZeNumericHelpers.h"
#include "dsp/ZePitchDetector.h"
#include "dsp/filters/ZeBiquadCascade.h"
#include "dsp/filters/ZeCorrelator.h"
#include "kernels/ZeBlendKernels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
/// Moving RMS over w samples, the window starting empty (zeros before the first sample).
std::vector<float> MovingRms(const float* x, int32_t n, int32_t w)
{
    // A running sum of squares gains the new sample and drops the one w places back, so the cost
    // does not depend on w. The divisor is w from the start: a constant 1 with w = 4 gives 0.5,
    // 0.71, 0.87 and then 1. Rounding in the subtraction can leave the sum slightly below zero,
    // which would make the root NaN without the clamp. w must be at least 1.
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
} // namespace

double ZeSampleBuffer::DetectPitch(int32_t mode, double minFrequency, double maxFrequency) const
{
    // -1 stands for no pitch, both for unusable buffers and when no estimate reaches 1 Hz. The
    // analysis uses channel 0.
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
    // At most 120 blocks are analysed. A sound shorter than 4 blocks is played through repeatedly
    // without resetting the processor, to give the detector more material: with c = 2048 and 1000
    // samples, 8192 / 1000 gives 8 passes.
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
    // The median keeps single octave errors or outliers from moving the result. For an even count
    // it is the upper middle value: index 2 of 4.
    return estimates[estimates.size() / 2];
}

void ZeSampleBuffer::ProcessSpectral(const ZeSampleBuffer& source, double factor1, double factor2, double factor3,
                                     int32_t blockBase)
{
    // The copy is a separate float buffer, so the nested call skips this branch and the recursion
    // ends after one level.
    if (&source == this || source.Is16Bit())
    {
        ZeSampleBuffer copy(source);
        copy.ConvertToFloat(nullptr, 1.0f);
        ProcessSpectral(copy, factor1, factor2, factor3, blockBase);
        return;
    }
    ConvertToFloat(nullptr, 1.0f); // a 16-bit buffer becomes a float one
    // The block size keeps its duration across rates; a buffer without a rate takes the source's.
    const int32_t f = ScaleBlockSizeToSampleRate(blockBase, m_sampleRate >= 1.0 ? m_sampleRate : source.m_sampleRate);
    const int32_t channels = source.m_channels;
    const int32_t length = source.m_length;
    // The target is longer by one block to take the output of the zeros that flush the processor;
    // the surplus is removed again before returning.
    const int32_t total = length + std::max(f, 0);
    if (m_channels != channels || m_length != total || std::fabs(m_sampleRate - source.m_sampleRate) >= 1e-10)
    {
        Clear();
        m_sampleRate = source.m_sampleRate;
        SetFormat(channels, source.m_sampleRate, total, false);
    }
    if (channels < 1)
        return;
    if (f < 4)
    {
        // Too short a block to transform: the sound passes unchanged.
        for (int32_t c = 0; c < channels; ++c)
            std::copy(source.GetChannel(c), source.GetChannel(c) + length, GetChannel(c));
        RemoveFromEnd(total - length);
        return;
    }
    // Two or more channels: channels 0 and 1 are processed as mid and side, kept apart from the
    // source so that it stays exactly as it was.
    std::vector<float> mid, side;
    const bool midSide = channels >= 2;
    if (midSide)
    {
        mid.resize(static_cast<size_t>(length));
        side.resize(static_cast<size_t>(length));
        // Halving here lets the plain sum and difference at the end restore the level: 0.8 and 0.2
        // become 0.5 and 0.3, which give back 0.8 and 0.2. Channels from 2 upwards are processed
        // as they are.
        sumDifferenceHalvedFloat(mid.data(), side.data(), source.GetChannel(0), source.GetChannel(1), length);
    }
    const std::vector<float> zeros(static_cast<size_t>(f), 0.0f);
    for (int32_t c = 0; c < channels; ++c)
    {
        // A fresh processor per channel keeps the overlap state of one channel out of the next.
        ZeSpectralBlockProcessor processor;
        processor.Setup(f, m_sampleRate);
        processor.m_factor1 = factor1;
        processor.m_factor2 = factor2;
        processor.m_factor3 = factor3;
        const float* in = midSide && c == 0 ? mid.data() : midSide && c == 1 ? side.data() : source.GetChannel(c);
        float* out = GetChannel(c);
        processor.Process(in, out, length);
        // Feeding f zeros brings out the last block still held in the processor and fills the
        // channel up to length + f.
        processor.Process(zeros.data(), out + length, f);
    }
    // The processor lags by one block.
    RemoveFromStart(f);
    if (midSide)
    {
        // The lag is already cut off, so m_length is the source's length again; the result
        // overwrites mid and side in place.
        sumDifferenceFloat(GetChannel(0), GetChannel(1), GetChannel(0), GetChannel(1), m_length);
    }
}

void ZeSampleBuffer::ApplyWeighting()
{
    ZeWeightingFilter weighting;
    weighting.SetSampleRate(m_sampleRate);
    for (int32_t ch = 0; ch < m_channels; ++ch)
    {
        // The filter settings are shared, but the history is cleared for each channel so that none
        // starts with another's ringing.
        ZeBiquadState state;
        state.Clear();
        weighting.Process(state, GetChannel(ch), GetChannel(ch), m_length);
    }
}

int32_t ZeSampleBuffer::FindCorrelationLag(int32_t channelA, int32_t channelB, int32_t maxLength, int32_t maxLag) const
{
    if (channelA < 0 || channelB < 0 || channelA >= m_channels || channelB >= m_channels)
        return 0;
    // Both channels are compared over the same n samples from the start. An invalid channel or an
    // empty range gives 0, which the caller cannot tell from a true lag of 0.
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
    // The starts are clamped first because the limits of the counts depend on them. The returned
    // offset counts from this clamped start, not from the beginning of the buffer.
    start = std::clamp(start, 0, m_length - 1);
    otherStart = std::clamp(otherStart, 0, other.m_length - 1);
    count = std::clamp(count, 0, m_length - start);
    otherCount = std::clamp(otherCount, 0, other.m_length - otherStart);
    if (count < 1 || otherCount < 1)
        return 0;
    const float* mine = GetChannel(0) + start;
    const float* theirs = other.GetChannel(0) + otherStart;

    // The search runs first on RMS envelopes, which follow loudness rather than waveform detail,
    // and then on the samples themselves near the place found. A window of at least 1 avoids a
    // division by zero.
    const int32_t w = std::max(1, static_cast<int32_t>(std::lround(windowSeconds * other.m_sampleRate)));
    const std::vector<float> a = MovingRms(mine, count, w);
    const std::vector<float> b = MovingRms(theirs, otherCount, w);
    // Lag i compares min(otherCount, count - i) samples: the overlap of the other range from i.
    ZeAlignedArray<float> distances;
    int32_t v = distances.FindBestMatch(a.data(), count, b.data(), otherCount);

    const int32_t c = static_cast<int32_t>(std::lround(refineSeconds * m_sampleRate));
    if (c > 0)
    {
        const int32_t l = std::min(static_cast<int32_t>(std::lround(refineLengthSeconds * m_sampleRate)), otherCount);
        // The fine search covers c positions around v, cut to the range. With c = 480 and v = 1000
        // it runs from 760 to 1239; with v = 100 it starts at 0 and has 340 positions left. The
        // match is relative to s, so s is added back.
        const int32_t s = std::max(0, v - c / 2);
        const int32_t r = std::min(v - c / 2 + c, count) - s;
        if (r > 0 && l > 0)
            v = s + distances.FindBestMatch(mine + s, r, theirs, l);
    }
    return v >= 1 ? v : 0;
}
