/*
 * Turns a range of audio into coefficients and levels per frame. Setup must come first: it fixes
 * the range and prepares the window, band edges and twiddles that AnalyzeFrame reads. Analyze
 * takes each frame through window, level, power spectrum, band sums in decibels and cosine
 * transform, then scales the levels once all frames are in. The work array and m_transform are
 * scratch that each frame overwrites. Results lie channel after channel, with the frames of a
 * channel in order of time.
 */
#include "audio/spectral/ZeMFCCAnalysis.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/containers/ZeArray.h"
#include "dsp/spectral/ZeSignalWindow.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePowerKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double kPi = 3.14159265358979323846;
}

ZeMFCCAnalysis::ZeMFCCAnalysis()
{
    m_cosineFFT.SetDivideInverse(true);
    m_cosineFFT.SetSize(128);
    m_frameFFT.SetDivideInverse(true);
}

// Frame size, hop, coefficient count and sample rate keep their values; a frame count of -1 is
// what marks the analysis as empty.
void ZeMFCCAnalysis::Clear()
{
    m_source = nullptr;
    m_first = 0;
    m_channels = 0;
    m_length = 0;
    m_frames = -1;
    m_coefficients.clear();
    m_levels.clear();
    m_window.clear();
    m_work.clear();
    std::memset(m_transform, 0, sizeof(m_transform));
}

void ZeMFCCAnalysis::Setup(const ZeSampleBuffer& source, int32_t first, int32_t count, int32_t frameSize, int32_t hop,
                           int32_t coefficientCount)
{
    Clear();
    const int32_t total = source.GetLength();
    const int32_t d = std::clamp(first, 0, std::max(total - 1, 0));
    m_source = &source;
    m_first = d;
    m_channels = source.GetChannelCount();
    // From first = 900 in a buffer of 1000, a count of 500 leaves 100 samples; a negative count
    // leaves none.
    m_length = std::max(0, std::min(count, total - d));
    m_sampleRate = source.GetSampleRate();
    m_frameSize = frameSize;
    m_hop = hop;
    // Coefficient j is read from bin j + 1 of a 128-point transform, and m_twiddles ends at 63,
    // hence the upper limit.
    m_coefficientCount = std::clamp(coefficientCount, 1, 63);
    if (m_length < m_frameSize || m_frameSize <= 0 || m_hop <= 0 || m_channels < 1)
    {
        Clear();
        return;
    }
    // Only whole frames count: 1000 samples with frame size 256 and hop 128 give 744 / 128 + 1 = 6
    // frames, and the last 104 samples are unused.
    const int32_t frames = (m_length - m_frameSize) / m_hop + 1;
    m_coefficients.assign(static_cast<size_t>(frames) * m_channels * m_coefficientCount, 0.0f);
    m_levels.assign(static_cast<size_t>(frames) * m_channels, 0.0f);
    m_frames = frames;
    m_frameFFT.SetSize(m_frameSize);
    // Room for the n samples transformed in place, followed by n / 2 power values.
    m_work.assign(static_cast<size_t>(m_frameSize + m_frameSize / 2), 0.0f);
    std::memset(m_transform, 0, sizeof(m_transform));
    BuildWindow();
    ComputeMelEdges();
    ComputeTwiddles();
}

void ZeMFCCAnalysis::BuildWindow()
{
    const int32_t n = m_frameSize;
    m_window.resize(static_cast<size_t>(std::max(n, 0)));
    FillHannWindow(m_window.data(), n);
}

void ZeMFCCAnalysis::ComputeMelEdges()
{
    const double fs = m_sampleRate;
    const double n = m_frameSize;
    // Without a positive rate the edges keep their previous values.
    if (!(fs > 0.0))
        return;
    const double top = static_cast<float>(2595.0 * std::log10(1.0 + fs / 1400.0));
    const double s = (top - 31.748414402145066) * 1.3651015817365027e-05;
    // The edges are evenly spaced in mel and stored as bin numbers; 66 edges make 64 overlapping
    // bands. At 48 kHz and frame size 2048 the first is 20 * 2048 / 48000, rounded to 1, and the
    // last is 1024.
    for (int32_t j = 0; j < 66; ++j)
        m_bandEdges[j] =
            static_cast<int32_t>(std::nearbyint((std::exp(j * s + 0.028170876966696224) - 1.0) * 700.0 * n / fs));
}

void ZeMFCCAnalysis::ComputeTwiddles()
{
    for (int32_t k = 0; k < 64; ++k)
    {
        // The scale equals sqrt(2 / 64), and the angle is the half-sample shift that turns a
        // 128-point transform of 64 values into a DCT-II.
        m_twiddles[k][0] = std::cos(k * kPi / 128.0) * 0.1767766952966369;
        m_twiddles[k][1] = -std::sin(k * kPi / 128.0) * 0.1767766952966369;
    }
}

bool ZeMFCCAnalysis::AnalyzeFrame(int32_t frame, int32_t channel)
{
    const int32_t index = GetCoefficientIndex(frame, channel);
    const float* samples = GetFrameSamples(frame, channel);
    if (index < 0 || !samples || m_frameSize <= 0)
        return false;
    const int32_t n = m_frameSize;
    float* x = m_work.data();
    multiplyScaledFloat(x, samples, m_window.data(), n, 1.0f);
    // The energy has to be summed before the transform overwrites x. Dividing by the window's own
    // energy undoes its attenuation, so a constant signal of 0.5 gets level 0.5.
    double energy = 0.0;
    double windowEnergy = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        energy += static_cast<double>(x[i]) * x[i];
        windowEnergy += static_cast<double>(m_window[static_cast<size_t>(i)]) * m_window[static_cast<size_t>(i)];
    }
    m_levels[static_cast<size_t>(frame + channel * m_frames)] =
        static_cast<float>(windowEnergy > 0.0 ? std::sqrt(energy / windowEnergy) : 0.0);

    m_frameFFT.ForwardInPlace(x);
    float* power = x + n; // the second part of the work array holds n / 2 values
    const int32_t half = n / 2;
    // The first pair of the packed layout holds the DC and Nyquist values.
    power[0] = x[0] * x[0] + x[1] * x[1];
    magnitudesOfPairsFloat(power + 1, x + 2, half - 1);
    squareFloat(power + 1, power + 1, half - 1);

    // The transform below works in place, so the last frame's output must go: the upper 64 values
    // have to be zero padding.
    std::memset(m_transform, 0, sizeof(m_transform));
    for (int32_t j = 0; j < 64; ++j)
    {
        const int32_t lo = m_bandEdges[j];
        const int32_t mid = m_bandEdges[j + 1];
        const int32_t hi = m_bandEdges[j + 2];
        // A peak of 2 / (hi - lo) gives wide and narrow bands the same total weight. Edges 4, 6,
        // 10 weight bins 5 to 9 by 1/6, 1/3, 1/4, 1/6 and 1/12, which add up to 1. Where edges
        // coincide, the zero slopes avoid a division by zero.
        const double a = hi != lo ? 2.0 / (hi - lo) : 0.0;
        const double rise = mid != lo ? a / (mid - lo) : 0.0;
        const double fall = hi != mid ? a / (hi - mid) : 0.0;
        double v = 0.0;
        for (int32_t bin = lo + 1; bin < mid; ++bin)
            if (bin >= 0 && bin < half)
                v += rise * (bin - lo) * power[bin];
        for (int32_t bin = mid; bin < hi; ++bin)
            if (bin >= 0 && bin < half)
                v += fall * (hi - bin) * power[bin];
        // The floor keeps the logarithm finite: an empty or silent band gives -60.
        m_transform[j] = 10.0 * std::log10(std::max(v, 1e-6));
    }
    m_cosineFFT.ForwardInPlace(m_transform);
    float* out = m_coefficients.data() + index;
    for (int32_t j = 0; j < m_coefficientCount; ++j)
    {
        const int32_t k = j + 1;
        const double re = m_transform[2 * k];
        const double im = m_transform[2 * k + 1];
        // Only the real part of bin times twiddle is needed.
        out[j] = static_cast<float>(re * m_twiddles[k][0] - im * m_twiddles[k][1]);
    }
    return true;
}

bool ZeMFCCAnalysis::Analyze()
{
    bool ok = m_frames > 0;
    for (int32_t c = 0; c < m_channels; ++c)
        for (int32_t f = 0; f < std::max(m_frames, 0); ++f)
            ok = AnalyzeFrame(f, c) && ok;
    if (ok)
        NormalizeLevels();
    return ok;
}

// Until this runs the levels are raw, so a later AnalyzeFrame call on its own puts an unscaled
// level among scaled ones.
void ZeMFCCAnalysis::NormalizeLevels()
{
    if (m_frames <= 0)
        return;
    ZeArray<float> sorted;
    for (int32_t c = 0; c < m_channels; ++c)
    {
        float* levels = m_levels.data() + static_cast<size_t>(c) * m_frames;
        // A copy is sorted, since the levels themselves must stay in frame order.
        sorted.Clear();
        for (int32_t f = 0; f < m_frames; ++f)
            sorted.Add(levels[f]);
        // The framework's sort: levels closer than 1e-10 keep their order.
        sorted.Sort();
        // With one or two frames the percentile's index lies past the end: take the last one.
        const int32_t at = std::min(static_cast<int32_t>(std::nearbyint(0.75 * m_frames)), m_frames - 1);
        const float x = sorted[at];
        // A nearly silent channel keeps its raw levels instead of being blown up.
        if (x > 1e-6f)
            for (int32_t f = 0; f < m_frames; ++f)
                levels[f] *= 1.0f / x;
    }
}

int32_t ZeMFCCAnalysis::GetCoefficientIndex(int32_t frame, int32_t channel) const noexcept
{
    if (frame < 0 || frame >= m_frames || channel < 0 || channel >= m_channels)
        return -1;
    // With 6 frames and 13 coefficients, frame 2 of channel 1 starts at (2 + 6) * 13 = 104.
    return (frame + channel * m_frames) * m_coefficientCount;
}

// The pointer leads to m_coefficientCount values and is good until the next Setup or Clear.
const float* ZeMFCCAnalysis::GetCoefficients(int32_t frame, int32_t channel) const noexcept
{
    const int32_t index = GetCoefficientIndex(frame, channel);
    return index < 0 ? nullptr : m_coefficients.data() + index;
}

float ZeMFCCAnalysis::GetLevel(int32_t frame, int32_t channel) const noexcept
{
    if (frame < 0 || frame >= m_frames || channel < 0 || channel >= m_channels)
        return 0.0f;
    return m_levels[static_cast<size_t>(frame + channel * m_frames)];
}

// Points straight into the source buffer, and gives null for a frame that would run past the
// analysed range.
const float* ZeMFCCAnalysis::GetFrameSamples(int32_t frame, int32_t channel) const noexcept
{
    if (!m_source || channel < 0 || channel >= m_channels || frame < 0)
        return nullptr;
    const int64_t at = static_cast<int64_t>(frame) * m_hop;
    if (at + m_frameSize > m_length)
        return nullptr;
    return m_source->GetChannel(channel) + m_first + at;
}

int32_t ZeMFCCAnalysis::GetFrameCount() const noexcept
{
    if (m_frameSize > 0 && m_hop > 0 && m_length >= m_frameSize)
        return (m_length - m_frameSize) / m_hop + 1;
    return 0;
}
