// ZeLoudnessMeasurement: sub-block sums, the block histograms and their gated readings; the true-peak
// interpolator.
#include "dsp/loudness/ZeLoudnessMeasurement.h"

#include "kernels/ZeRateChangeKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
// Weighted squares are summed through a stack block, so long host blocks never allocate.
constexpr int32_t kChunk = 256;

int32_t BinOf(double power) noexcept
{
    const double lufs = ZeLoudnessMeasurement::PowerToLUFS(power);
    const double at = std::floor((lufs - ZeLoudnessMeasurement::kLowestLUFS) * ZeLoudnessMeasurement::kBinsPerLU);
    return static_cast<int32_t>(std::clamp(at, 0.0, double(ZeLoudnessMeasurement::kBins - 1)));
}

// The zeroth-order modified Bessel function, for the Kaiser window.
double BesselI0(double x) noexcept
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < 1e-12 * sum)
            break;
    }
    return sum;
}
} // namespace

// [SECTION] histograms -----------------------------------------------------------------------------

void ZeLoudnessMeasurement::Histogram::Resize()
{
    counts.assign(kBins, 0);
    sums.assign(kBins, 0.0);
    count = 0;
    sum = 0.0;
}

void ZeLoudnessMeasurement::Histogram::Clear() noexcept
{
    std::fill(counts.begin(), counts.end(), 0u);
    std::fill(sums.begin(), sums.end(), 0.0);
    count = 0;
    sum = 0.0;
}

void ZeLoudnessMeasurement::Histogram::Add(double power) noexcept
{
    if (counts.empty() || PowerToLUFS(power) < kLowestLUFS)
        return;
    const auto bin = static_cast<size_t>(BinOf(power));
    ++counts[bin];
    sums[bin] += power;
    ++count;
    sum += power;
}

double ZeLoudnessMeasurement::Histogram::GatedMean(double threshold) const noexcept
{
    uint64_t n = 0;
    double s = 0.0;
    for (int32_t b = BinOf(threshold); b < kBins; ++b)
    {
        const auto i = static_cast<size_t>(b);
        // The bin that holds the threshold counts when its blocks lie at or above it on average.
        if (counts[i] == 0 || sums[i] < threshold * counts[i])
            continue;
        n += counts[i];
        s += sums[i];
    }
    return n ? s / static_cast<double>(n) : 0.0;
}

uint64_t ZeLoudnessMeasurement::Histogram::CountFrom(double threshold) const noexcept
{
    uint64_t n = 0;
    for (int32_t b = BinOf(threshold); b < kBins; ++b)
    {
        const auto i = static_cast<size_t>(b);
        if (counts[i] != 0 && sums[i] >= threshold * counts[i])
            n += counts[i];
    }
    return n;
}

double ZeLoudnessMeasurement::Histogram::PowerAtRank(double threshold, uint64_t rank, uint64_t& total) const noexcept
{
    for (int32_t b = BinOf(threshold); b < kBins; ++b)
    {
        const auto i = static_cast<size_t>(b);
        if (counts[i] == 0 || sums[i] < threshold * counts[i])
            continue;
        total += counts[i];
        if (total > rank)
            return sums[i] / counts[i];
    }
    return 0.0;
}

// [SECTION] set-up ----------------------------------------------------------------------------------

double ZeLoudnessMeasurement::PowerToLUFS(double power) noexcept
{
    return 10.0 * std::log10(std::max(1e-20, power)) - 0.691;
}

void ZeLoudnessMeasurement::SetChannelCount(int32_t channels)
{
    m_maximumChannels = std::max(m_maximumChannels, channels);
}

void ZeLoudnessMeasurement::Prepare()
{
    m_filter.Setup(m_sampleRate);
    m_states.assign(static_cast<size_t>(std::max(0, m_maximumChannels)), ZeKWeightingState{});
    // 100 ms rounded as the reference meters do ((rate + 5) / 10 for integer rates).
    m_subBlockLength = std::max(1, static_cast<int32_t>((std::lround(m_sampleRate) + 5) / 10));
    m_gating.Resize();
    m_shortTerm.Resize();
    Reset();
}

void ZeLoudnessMeasurement::Reset() noexcept
{
    for (ZeKWeightingState& s : m_states)
        s = ZeKWeightingState{};
    m_subBlockFill = 0;
    m_subBlockSum = 0.0;
    std::fill(std::begin(m_subBlocks), std::end(m_subBlocks), 0.0);
    m_subBlockIndex = 0;
    m_subBlockCount = 0;
    m_gating.Clear();
    m_shortTerm.Clear();
}

// [SECTION] processing ------------------------------------------------------------------------------

void ZeLoudnessMeasurement::Process(const float* const* inputs, int32_t channels, int32_t n) noexcept
{
    channels = std::min(channels, static_cast<int32_t>(m_states.size()));
    alignas(32) float filtered[kChunk];
    alignas(32) double power[kChunk];
    for (int32_t done = 0; done < n;)
    {
        const int32_t m = std::min(kChunk, n - done);
        std::fill(power, power + m, 0.0);
        for (int32_t c = 0; c < channels; ++c)
        {
            const float* x = inputs ? inputs[c] : nullptr;
            if (!x)
                continue;
            const float* y = x + done;
            if (prefiltering)
            {
                m_filter.Process(m_states[static_cast<size_t>(c)], x + done, filtered, m);
                y = filtered;
            }
            const double w = c < 3 ? 1.0 : 1.41;
            for (int32_t i = 0; i < m; ++i)
                power[i] += w * (double(y[i]) * double(y[i]));
        }
        // Sub-blocks of 100 ms close inside the chunk at their exact sample.
        for (int32_t i = 0; i < m;)
        {
            const int32_t take = std::min(m - i, m_subBlockLength - m_subBlockFill);
            double s = 0.0;
            for (int32_t j = 0; j < take; ++j)
                s += power[i + j];
            m_subBlockSum += s;
            m_subBlockFill += take;
            i += take;
            if (m_subBlockFill == m_subBlockLength)
                EndSubBlock();
        }
        done += m;
    }
}

void ZeLoudnessMeasurement::EndSubBlock() noexcept
{
    m_subBlocks[m_subBlockIndex] = m_subBlockSum;
    m_subBlockIndex = (m_subBlockIndex + 1) % 30;
    ++m_subBlockCount;
    m_subBlockSum = 0.0;
    m_subBlockFill = 0;
    if (m_subBlockCount >= 4)
        m_gating.Add(GetMomentaryPower());
    if (m_subBlockCount >= 30)
        m_shortTerm.Add(GetShortTermPower());
}

// [SECTION] readings --------------------------------------------------------------------------------

double ZeLoudnessMeasurement::GetMomentaryPower() const noexcept
{
    const int32_t blocks = static_cast<int32_t>(std::min<int64_t>(4, m_subBlockCount));
    if (blocks == 0)
        return 0.0;
    double s = 0.0;
    for (int32_t k = 1; k <= blocks; ++k)
        s += m_subBlocks[(m_subBlockIndex - k + 30) % 30];
    return s / (4.0 * m_subBlockLength);
}

double ZeLoudnessMeasurement::GetShortTermPower() const noexcept
{
    const int32_t blocks = static_cast<int32_t>(std::min<int64_t>(30, m_subBlockCount));
    double s = 0.0;
    for (int32_t k = 0; k < blocks; ++k)
        s += m_subBlocks[k];
    return blocks ? s / (30.0 * m_subBlockLength) : 0.0;
}

double ZeLoudnessMeasurement::GetIntegratedPower() const noexcept
{
    if (m_gating.count == 0)
        return 0.0;
    const double mean = m_gating.sum / static_cast<double>(m_gating.count);
    return m_gating.GatedMean(mean * 0.1);
}

void ZeLoudnessMeasurement::GetRangePowers(double& low, double& high) const noexcept
{
    low = high = 0.0;
    if (m_shortTerm.count == 0)
        return;
    const double threshold = m_shortTerm.sum / static_cast<double>(m_shortTerm.count) * 0.01;
    const uint64_t n = m_shortTerm.CountFrom(threshold);
    if (n == 0)
        return;
    uint64_t seen = 0;
    low = m_shortTerm.PowerAtRank(threshold, static_cast<uint64_t>((n - 1) * 0.1 + 0.5), seen);
    seen = 0;
    high = m_shortTerm.PowerAtRank(threshold, static_cast<uint64_t>((n - 1) * 0.95 + 0.5), seen);
}

// [SECTION] true peak -------------------------------------------------------------------------------

int32_t ZeTruePeakDetector::FactorFor(double sampleRate) noexcept
{
    const long r = std::lround(sampleRate);
    if (r < 1)
        return 1;
    return static_cast<int32_t>(std::max(1L, (r + 191999) / r));
}

void ZeTruePeakDetector::Prepare(int32_t channels, double sampleRate)
{
    m_factor = FactorFor(sampleRate);
    const int32_t k = m_factor;
    const int32_t length = k * kTapsPerPhase;
    m_coefficients.assign(static_cast<size_t>(length), 0.0f);
    if (k > 1)
    {
        // Windowed sinc at 0.4535 of the input rate (20 kHz at 44.1 kHz), gain k for the zeros
        // that upsampling puts between the samples; a Kaiser window with beta 8 keeps the stop band
        // low enough that aliasing moves a reading by far less than 0.1 dB.
        const double fc = 0.45351473922902497 / k;
        const double centre = (length - 1) * 0.5;
        const double beta = 8.0;
        const double norm = BesselI0(beta);
        for (int32_t i = 0; i < length; ++i)
        {
            const double t = i - centre;
            const double x = 2.0 * fc * t;
            const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double r = t / centre;
            const double w = BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
            const double h = k * 2.0 * fc * sinc * w;
            // Phase p holds taps p, p + k, p + 2k ... in the order the history is read.
            m_coefficients[static_cast<size_t>((i % k) * kTapsPerPhase + i / k)] = static_cast<float>(h);
        }
    }
    m_history.assign(static_cast<size_t>(std::max(0, channels)) * 2 * kTapsPerPhase, 0.0f);
    m_positions.assign(static_cast<size_t>(std::max(0, channels)), 0);
}

void ZeTruePeakDetector::Reset() noexcept
{
    std::fill(m_history.begin(), m_history.end(), 0.0f);
    std::fill(m_positions.begin(), m_positions.end(), 0);
}

float ZeTruePeakDetector::Process(int32_t channel, const float* samples, int32_t n) noexcept
{
    float peak = 0.0f;
    if (!samples || n <= 0)
        return peak;
    if (m_factor <= 1 || channel < 0 || static_cast<size_t>(channel) >= m_positions.size())
    {
        for (int32_t i = 0; i < n; ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        return peak;
    }
    constexpr int32_t T = kTapsPerPhase;
    constexpr int32_t kChunk = 256;
    float* h = m_history.data() + static_cast<size_t>(channel) * 2 * T;
    int32_t& at = m_positions[static_cast<size_t>(channel)];
    // The inputs in time order: the T - 1 before the chunk, then the chunk, so that the window of
    // input m (x[m], x[m - 1] ...) is read backwards from line[T - 1 + m]. The kernel sums the phases
    // of many inputs side by side (each sum in the plain order of its taps, so every output is the
    // same to the bit); a compiler left to vectorise the plain loop itself turned the sums into
    // in-order reductions at -O3, twice as slow as -O2's code.
    // Past the first T - 1 inputs of the block, the block itself holds every window in that order,
    // so the kernel reads it where it lies; only the first chunk is copied behind the kept window.
    float line[T - 1 + kChunk];
    for (int32_t done = 0; done < n; done += kChunk)
    {
        const int32_t length = std::min(kChunk, n - done);
        const float* inputs = line;
        if (done >= T - 1)
            inputs = samples + (done - (T - 1));
        else
        {
            for (int32_t j = 0; j < T - 1; ++j)
                line[T - 2 - j] = h[at + j];
            std::copy(samples + done, samples + done + length, line + T - 1);
        }
        peak = polyphasePeakFloat(inputs, length, m_coefficients.data(), m_factor, T, peak);
        // The newest input goes in front of the kept window again: h[j] is the j-th newest.
        at = 0;
        for (int32_t j = 0; j < T; ++j)
            h[j] = h[j + T] = inputs[T - 2 + length - j];
    }
    return peak;
}
