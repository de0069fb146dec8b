/*
 * Recovers an impulse response by dividing the recording's spectrum by that of the test signal,
 * bin by bin. Extract first trims the caller's test signal and brings it to the recording's rate,
 * then works through the channels one at a time in double precision, reusing the member arrays.
 * Bins outside the band or with too little test energy become zero instead of being divided.
 * PostProcess then trims, fades and levels the result, and it can also be called alone on an
 * existing response.
 */
#include "audio/impulse/ZeImpulseResponseExtractor.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/impulse/ZeImpulseResponseTools.h"
#include "core/ZeException.h"
#include "dsp/ZeGainRamps.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
[[noreturn]] void Fail(const char* message)
{
    throw ZeException(ZeString(), ZeString::FromUTF8(message), ZeErrorCode::General);
}

/// (a + ib) / (u + iv) in the scaled form that avoids overflow; a zero divisor part raises.
void Divide(double& a, double& b, double u, double v)
{
    // Dividing by the larger part first keeps the ratio r within -1 to 1, so no square of u or v
    // can overflow. For 1 / (3 + 4i) the second branch runs: r = 0.75, den = 6.25, giving 0.12 -
    // 0.16i.
    if (std::fabs(v) < std::fabs(u))
    {
        if (u == 0.0)
            Fail("Complex division by zero.");
        const double r = v / u;
        const double den = u + r * v;
        if (den == 0.0)
            Fail("Complex division by zero.");
        const double re = (a + r * b) / den;
        const double im = (b - r * a) / den;
        a = re;
        b = im;
    }
    else
    {
        if (v == 0.0)
            Fail("Complex division by zero.");
        const double r = u / v;
        const double den = v + r * u;
        if (den == 0.0)
            Fail("Complex division by zero.");
        const double re = (r * a + b) / den;
        const double im = (r * b - a) / den;
        a = re;
        b = im;
    }
}
} // namespace

void ZeImpulseResponseExtractor::Extract(const ZeSampleBuffer& recording, ZeSampleBuffer& testSignal,
                                         ZeSampleBuffer& output)
{
    // With a one-sample test signal there is nothing to deconvolve: the recording itself is taken
    // as the response and only post-processed.
    if (testSignal.GetLength() == 1)
    {
        output.CopyFrom(recording);
        PostProcess(output);
        return;
    }
    // Silence around the test signal would lengthen it, and so shorten the response, whose length
    // is the difference of the two.
    testSignal.Trim(1e-10f);
    if (testSignal.GetChannelCount() <= 0 || testSignal.GetLength() <= 0)
        Fail("Test signal is empty.");
    const double rate = recording.GetSampleRate();
    if (std::lround(rate) != std::lround(testSignal.GetSampleRate()) && testSignal.GetLength() > 0)
    {
        // The sample count scales with the rate so that the duration stays: 48000 samples at 48000
        // Hz become 44100 at 44100 Hz.
        const auto length = static_cast<int32_t>(testSignal.GetLength() * rate / testSignal.GetSampleRate());
        testSignal.Resample(length, true, false);
        testSignal.SetSampleRate(rate);
    }
    const int32_t recordingLength = recording.GetLength();
    const int32_t testLength = testSignal.GetLength();
    // The response gets the samples by which the recording outlasts the test signal: 240000
    // against 192000 leaves 48000.
    const int32_t d = recordingLength - testLength;
    if (d <= 0)
        Fail("Deconvolution stream is too short.");

    // The transform length is the next power of two that holds the recording, such as 262144 for
    // 240000 samples. The rest is zero padding.
    int32_t n = std::max(recordingLength, testLength);
    if (n > 2)
    {
        int32_t p = 1;
        while (p < n)
            p *= 2;
        n = p;
    }
    m_fft.SetDivideInverse(true);
    m_fft.SetSize(n);
    const int32_t h = n / 2;
    // Bins are rate / n wide. The lower limit never drops below 1 because pair 0 packs DC and
    // Nyquist, which are not one complex number; they are zeroed below. With n = 262144 at 48000
    // Hz, a limit of 100 Hz gives bin 546.
    int32_t low = 1;
    if (LowFrequency > 20.00001)
    {
        const auto u = static_cast<int32_t>(n * LowFrequency / rate);
        if (u >= 1)
            low = std::min(h, u);
    }
    int32_t high = h;
    if (HighFrequency < 19999.99999)
    {
        const auto w = static_cast<int32_t>(n * HighFrequency / rate);
        // The upper bin is exclusive and at least low, so the three loops over the pairs cover 0
        // to h without overlap. When it equals low, nothing is divided and the channel comes out
        // silent.
        high = std::max(std::min(h, w), low);
    }

    const int32_t channels = recording.GetChannelCount();
    if (output.GetChannelCount() != channels || output.GetLength() != d ||
        std::fabs(output.GetSampleRate() - rate) >= 1e-10)
    {
        output.Clear();
        output.SetFormat(channels, rate, d, true);
    }
    output.SetBits(24);
    output.SetFloat(true);

    m_recordingSpectrum.assign(static_cast<size_t>(n), 0.0);
    m_testSpectrum.assign(static_cast<size_t>(n), 0.0);
    m_testMagnitudes.assign(static_cast<size_t>(h), 0.0);
    double* r = m_recordingSpectrum.data();
    double* t = m_testSpectrum.data();
    double* magnitudes = m_testMagnitudes.data();
    for (int32_t c = 0; c < channels; ++c)
    {
        const float* recorded = recording.GetChannel(c);
        const float* test = testSignal.GetChannel(c % testSignal.GetChannelCount());
        // From the second channel on, r still holds the previous response, which has to be cleared
        // for the zero padding to hold.
        std::fill(r, r + n, 0.0);
        std::fill(t, t + n, 0.0);
        convertScaleFloatToDouble(r, recorded, recordingLength, 1.0);
        convertScaleFloatToDouble(t, test, testLength, 1.0);
        m_fft.ForwardInPlace(r);
        m_fft.ForwardInPlace(t);
        // Pair 0 holds DC and Nyquist, and its magnitude is taken as the others are.
        magnitudesOfPairsDouble(magnitudes, t, h);
        double smallest = 0.0, largest = 0.0;
        minMaxDouble(magnitudes, h, &smallest, &largest);
        // The limit is squared to be compared with u * u + v * v without a square root: a largest
        // magnitude of 10 and a regularization of 0.001 give 0.0001.
        const double limit = (largest * Regularization) * (largest * Regularization);
        for (int32_t k = low; k < high; ++k)
        {
            const double u = t[2 * k], v = t[2 * k + 1];
            // The strict comparison with a limit of at least 0 also keeps an all-zero bin away
            // from Divide, which would raise.
            if (u * u + v * v > limit)
                Divide(r[2 * k], r[2 * k + 1], u, v);
            else
                r[2 * k] = r[2 * k + 1] = 0.0;
        }
        for (int32_t k = 0; k < low; ++k)
            r[2 * k] = r[2 * k + 1] = 0.0;
        for (int32_t k = high; k < h; ++k)
            r[2 * k] = r[2 * k + 1] = 0.0;
        m_fft.InverseInPlace(r);
        // The peak is sought only in the d samples that are kept, as a larger value further on is
        // discarded with the rest of the transform.
        const double peak = maxAbsDouble(r, d);
        if (peak > 1e-20)
            scaleConvertDoubleToDouble(r, r, d, 0.5 / peak);
        // Scaled to a peak of 0.5 (or left at 1e-20 and below), every sample lies well inside the
        // float range, so the conversion cannot overflow.
        scaleConvertDoubleToFloat(output.GetChannel(c), r, d, 1.0);
    }
    PostProcess(output);
}

void ZeImpulseResponseExtractor::PostProcess(ZeSampleBuffer& buffer)
{
    if (StartThreshold < 0.9999999999f)
        buffer.TrimStart(StartThreshold);
    if (EndThreshold < 0.9999999999f && buffer.GetLength() > 0)
    {
        // The longest channel decides, so that no channel loses samples that reach the threshold.
        // A negative index counts as 0. If the last such sample is at 99, kept is 100 and the new
        // length 101.
        int32_t kept = 0;
        for (int32_t c = 0; c < buffer.GetChannelCount(); ++c)
        {
            const int32_t e = findLastMagnitudeAtLeastFloat(buffer.GetChannel(c), buffer.GetLength(), EndThreshold);
            kept = std::max(kept, std::max(e, 0) + 1);
        }
        // One sample after the last one that reaches the threshold, but never past the end: growing
        // without zero fill would expose samples that were never written.
        const int32_t length = buffer.GetChannelCount() > 0 ? std::min(kept + 1, buffer.GetLength()) : 1;
        buffer.SetLength(length, false, false);
    }
    const int32_t length = buffer.GetLength();
    if (buffer.GetChannelCount() > 0 && length > 0 && FadeOutStart < 0.9999999999)
    {
        const int32_t last = length - 1;
        // With 1001 samples and FadeOutStart = 0.75, the fade runs from index 750 to index 1000.
        const auto start = static_cast<int32_t>(last * FadeOutStart);
        if (start > last)
            Fail("Begin cannot follow the end in fade-in/out processing.");
        for (int32_t c = 0; c < buffer.GetChannelCount(); ++c)
            ApplyFade(buffer.GetChannel(c), length, start, 1.0f, last, 0.0f, 1.0f);
    }
    if (buffer.GetChannelCount() > 0 && length > 0 && (flags & 1) != 0)
    {
        // Measured last, on the trimmed and faded response. Channel 0 sets one gain for the whole
        // buffer, which keeps the balance between channels but moves the peak away from 0.5.
        const double g = LoudnessMatchingGain(buffer.GetSampleRate(), buffer.GetChannel(0), length, 0);
        buffer.Gain(static_cast<float>(g), 0, length - 1);
    }
}
