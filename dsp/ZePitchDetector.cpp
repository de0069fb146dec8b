/*
 * Estimates the pitch of a signal from overlapping spectrum frames and resynthesises those frames
 * with their peaks moved by a ratio. Setup sizes the arrays and derives the bin, hop and smoothing
 * constants that the other methods read. For each frame AnalyseSpectrum leaves magnitudes, phases
 * and phase-vocoder frequencies in shared members. Detect picks a bin from them and settles it
 * into a frequency, while FindPeaks, ComputeEnvelope and then PitchShift use the same members to
 * build a shifted spectrum. Phases that must last from frame to frame live in the detector for
 * analysis and in a caller's SynthesisState for output. The processor at the end feeds the
 * detector blocks and spectra.
 */
#include "dsp/ZePitchDetector.h"

#include "core/numeric/ZeNumericHelpers.h"
#include "dsp/spectral/ZeSpectralPeaks.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePairKernels.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

/// Wraps a phase difference into (-pi, pi] by whole turns.
double WrapPhase(double x) noexcept
{
    // Whole half-turns, plus one, halved in integers, give the number of turns to remove. For x =
    // 3.5 there is one half-turn, so (1 + 1) / 2 = 1 turn goes and -2.783 is left; for x = 2 there
    // are none and x stays.
    const double k = static_cast<double>((1 + static_cast<int64_t>(std::fabs(x) / kPi)) / 2);
    return x > 0.0 ? x - kTwoPi * k : x + kTwoPi * k;
}

/// The phase-vocoder frequencies of bins begin .. end - 1: each bin's phase advance since the
/// previous frame beyond its own k × advance, wrapped into (-pi, pi] by whole turns as WrapPhase
/// does, moves the bin's frequency by its share of a bin. The new phases become the previous ones.
/// Two bins per step in SSE2 lanes, without branches; the scalar tail runs the same operations.
/// A phase difference stays far below 2^31 pi, so the turns fit the 32-bit truncations.
void BinFrequencies(const float* phases, double* previous, double* frequencies, int32_t begin, int32_t end,
                    double advance, double binWidth) noexcept
{
    // A deviation of one advance is worth one bin. With a hop of a quarter block the advance is pi
    // / 2, so the largest wrapped deviation, pi, moves a frequency by two bins; a smaller overlap
    // narrows that reach.
    const double binsPerRadian = 1.0 / advance;
    const double inversePi = 1.0 / kPi;
    int32_t k = begin;
    const __m128d signMask = _mm_set1_pd(-0.0);
    const __m128d advanceLanes = _mm_set1_pd(advance);
    const __m128d inversePiLanes = _mm_set1_pd(inversePi);
    const __m128d twoPiLanes = _mm_set1_pd(kTwoPi);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d binsPerRadianLanes = _mm_set1_pd(binsPerRadian);
    const __m128d widthLanes = _mm_set1_pd(binWidth);
    __m128d bin = _mm_set_pd(k + 1.0, static_cast<double>(k));
    const __m128d two = _mm_set1_pd(2.0);
    for (; k + 2 <= end; k += 2)
    {
        // Loads exactly two floats, so the last pair never reads beyond the phases the loop bound
        // allows.
        const __m128d phase =
            _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(phases + k))));
        const __m128d d = _mm_sub_pd(_mm_sub_pd(phase, _mm_loadu_pd(previous + k)), _mm_mul_pd(bin, advanceLanes));
        _mm_storeu_pd(previous + k, phase);
        const __m128d halfTurns =
            _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_mul_pd(_mm_andnot_pd(signMask, d), inversePiLanes)));
        const __m128d turns = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_mul_pd(_mm_add_pd(halfTurns, one), half)));
        // The turns are never negative, so OR-ing in the sign of d gives the shift that sign, and
        // subtracting it moves d towards zero from either side.
        const __m128d shift = _mm_or_pd(_mm_mul_pd(twoPiLanes, turns), _mm_and_pd(signMask, d));
        const __m128d wrapped = _mm_sub_pd(d, shift);
        _mm_storeu_pd(frequencies + k,
                      _mm_mul_pd(_mm_add_pd(bin, _mm_mul_pd(wrapped, binsPerRadianLanes)), widthLanes));
        bin = _mm_add_pd(bin, two);
    }
    for (; k < end; ++k)
    {
        const double phase = phases[k];
        const double d = (phase - previous[k]) - static_cast<double>(k) * advance;
        previous[k] = phase;
        const double halfTurns = static_cast<double>(static_cast<int32_t>(std::fabs(d) * inversePi));
        const double turns = static_cast<double>(static_cast<int32_t>((halfTurns + 1.0) * 0.5));
        const double wrapped = d - std::copysign(kTwoPi * turns, d);
        frequencies[k] = (static_cast<double>(k) + wrapped * binsPerRadian) * binWidth;
    }
}

/// Position of the first largest value in [begin, end); begin - 1 when empty.
int32_t ArgMax(const float* v, int32_t begin, int32_t end) noexcept
{
    if (end <= begin)
        return begin - 1;
    // The strict comparison below keeps the first of equal values.
    int32_t best = begin;
    for (int32_t i = begin + 1; i < end; ++i)
        if (v[i] > v[best])
            best = i;
    return best;
}
} // namespace

ZePitchDetector::ZePitchDetector() = default;
ZePitchDetector::~ZePitchDetector() = default;

// Allocates and clears all the per-frame storage and derives the constants, so it belongs off the
// audio thread. It also forgets the previous phases and the last detection. A SynthesisState
// prepared for another block size must be prepared again, or BeginShift refuses it.
void ZePitchDetector::Setup(double overlap, double sampleRate, int32_t blockSize)
{
    m_overlap = overlap;
    m_sampleRate = sampleRate;
    m_blockSize = std::max(0, blockSize);
    m_lastPeak = -1;
    const int32_t n = m_blockSize;
    // Held to N - 1 so that the hop is at least one sample and later divisions by it are valid.
    // For N = 1024 and an overlap of 0.75 this gives 768 samples, a hop of 256 and a phase advance
    // of pi / 2 per bin.
    m_overlapSamples = std::max(0, std::min(n - 1, static_cast<int32_t>(std::trunc(n * overlap))));
    m_overlapRatio = n > 0 ? static_cast<double>(m_overlapSamples) / n : 0.0;
    m_hopFraction = 1.0 - overlap;
    m_binWidth = n > 0 ? sampleRate / n : 0.0;
    m_phaseAdvance = n > 0 ? kTwoPi * (n - m_overlapSamples) / n : 0.0;
    m_binsPerHz = sampleRate > 0.0 ? n / sampleRate : 0.0;

    const size_t half = static_cast<size_t>(n / 2);
    m_magnitudes.assign(half, 0.0f);
    m_phases.assign(half, 0.0f);
    m_work.assign(half, 0.0f);
    m_binFrequencies.assign(half, 0.0);
    m_previousPhases.assign(half, 0.0);
    m_envelope.assign(half, 0.0f);
    m_outputMagnitudes.assign(half, 0.0);
    m_phaseScratch.assign(half, 0.0);
    // The peak search and the shifter work within these sizes: none of them grows on the audio
    // thread (the peak search writes one bound even when there are no bins).
    m_peakBins.assign(std::max<size_t>(half, 1), 0);
    m_regionBounds.assign(std::max<size_t>(half, 1) + 1, 0);
    // The time-domain pre-check transforms blocks of N samples: its transform and scratch are made
    // here, so that the first frames on the audio thread allocate nothing.
    const int32_t autocorrelationLength = n > 0 ? EstimatePeriodLength(n) : 0;
    m_autocorrelation.assign(static_cast<size_t>(autocorrelationLength), 0.0f);
    m_autocorrelationFFT.SetSize(autocorrelationLength);
    m_peakCount = 0;
    m_maximumMagnitude = 0.0f;

    m_detectedBin = -1;
    m_detectedFrequency = -1.0;
    m_candidate = 0.0;
    m_countdown = 0;
    if (sampleRate >= 1.0)
    {
        // Stabilisation goes first because the smoothing step is multiplied by its frame count.
        UpdateStabilisation();
        UpdateSmoothing();
        UpdateBinRange();
    }
}

// Turns the stabilisation time into a count of hops: 0.05 s at 48000 Hz with a hop of 256 is
// 9.375, so 9 frames. After a later change of this time UpdateSmoothing has to run again, since
// its step depends on the count.
void ZePitchDetector::UpdateStabilisation() noexcept
{
    if (m_sampleRate < 1.0 || m_blockSize == 0)
        return;
    const int32_t hop = m_blockSize - m_overlapSamples;
    m_stabilisationFrames = static_cast<int32_t>(std::nearbyint(m_stabilisationTime * m_sampleRate / hop));
}

void ZePitchDetector::UpdateSmoothing() noexcept
{
    if (m_sampleRate < 1.0)
        return;
    // A smoothing value of 1, within rounding, means no limit on jumps at all.
    if (m_smoothing + 1e-10 >= 1.0)
    {
        m_smoothingOn = false;
        return;
    }
    const double s2 = m_smoothing * m_smoothing;
    // The largest change per frame, in decades of frequency. At a smoothing of 0.5 the rate is 20
    // x 0.0625 + 0.01 = 1.26 decades per second; with a hop of 256 at 48000 Hz that is about
    // 0.0067 per frame. With stabilisation on, a frequency is finalised only once in that many
    // frames, so the step grows to match.
    m_smoothingStep = (20.0 * s2 * s2 + 0.01) * (m_blockSize - m_overlapSamples) / m_sampleRate;
    if (m_stabilisationFrames > 0)
        m_smoothingStep *= m_stabilisationFrames;
    m_smoothingOn = true;
}

// Rounds the frequency limits outwards to bins and keeps both inside the half spectrum. With N =
// 1024 at 48000 Hz, limits of 50 and 1000 Hz become bins 1 and 22. Detect tests the exact
// frequency afterwards, so the wider bin range lets nothing extra through.
void ZePitchDetector::UpdateBinRange() noexcept
{
    if (m_sampleRate < 1.0)
        return;
    const int32_t top = std::max(0, m_blockSize / 2 - 1);
    const double n = m_blockSize;
    m_lowestBin = std::clamp(static_cast<int32_t>(std::floor(n * m_minimumFrequency / m_sampleRate)), 0, top);
    m_highestBin = std::clamp(static_cast<int32_t>(std::ceil(n * m_maximumFrequency / m_sampleRate)), 0, top);
    if (m_highestBin < m_lowestBin)
        m_highestBin = m_lowestBin;
}

// Fills phases and magnitudes for the whole half spectrum, but frequencies and previous phases
// only for bins firstBin to endBin - 1. Frequencies outside that range keep their older values. It
// must run once per hop, in order, because each frequency comes from the phase change since the
// last call.
void ZePitchDetector::AnalyseSpectrum(const float* spectrum, int32_t firstBin, int32_t endBin) noexcept
{
    const int32_t n = m_blockSize / 2;
    if (n <= 0)
        return;
    float* phases = m_phases.data();
    float* magnitudes = m_magnitudes.data();
    phasesOfPairsFloat(phases, spectrum, n);

    BinFrequencies(phases, m_previousPhases.data(), m_binFrequencies.data(), std::max(firstBin, 0), std::min(endBin, n),
                   m_phaseAdvance, m_binWidth);

    magnitudesOfPairsFloat(magnitudes, spectrum, n);
    // Magnitudes are never negative, so the largest absolute value is the largest magnitude.
    m_maximumMagnitude = maxAbsFloat(magnitudes, n);

    // Harmonic product: each level folds the spectrum onto its half, so a fundamental collects the
    // energy of its octave.
    const int32_t levels = m_harmonicProductLevels;
    if (levels > 0)
    {
        float* work = m_work.data();
        for (int32_t level = 1; level <= levels; ++level)
        {
            // Each level works on the result of the one before, over half as many bins. Bin 10 is
            // multiplied by the sum of bins 20 and 21, so a harmonic that falls between two
            // doubled bins still counts.
            const int32_t m = n >> level;
            float top = 0.0f;
            for (int32_t j = 0; j < m; ++j)
            {
                work[j] = (magnitudes[2 * j] + magnitudes[2 * j + 1]) * magnitudes[j];
                top = std::max(top, work[j]);
            }
            // Brings the level's largest product back to the spectrum's own maximum, so the
            // thresholds on magnitudes keep their meaning; the lower bound avoids a division by
            // zero in silence.
            const float scale = static_cast<float>(m_maximumMagnitude / std::max(static_cast<double>(top), 1e-10));
            for (int32_t j = 0; j < m; ++j)
                magnitudes[j] = work[j] * scale;
        }
        // Bins above the last fold hold leftovers of earlier levels and would win a search if they
        // stayed. The folded values replace the magnitudes, so peak search, envelope and shifting
        // see them too.
        for (int32_t j = n >> levels; j < n; ++j)
            magnitudes[j] = 0.0f;
    }
}

// Chooses a bin by mode and accepts it only when its level and frequency fit the limits. An early
// return leaves the last detected frequency, the candidate and the countdown as they were, so a
// short gap does not restart the stabilisation.
void ZePitchDetector::Detect() noexcept
{
    const int32_t n = m_blockSize / 2;
    if (n <= 0)
        return;
    if (m_minimumLevel > 1e-20 && m_maximumMagnitude < m_minimumLevel * n)
        return;
    int32_t c = -1;
    switch (m_mode)
    {
    case Robust: c = m_tracking ? FindPeakTracking(m_lowestBin, m_highestBin) : FindPeakHarmonic(); break;
    case Spectrum: c = FindPeakHarmonic(); break;
    case LoudestFrequency: c = ArgMax(m_magnitudes.data(), m_lowestBin, std::min(m_highestBin, n)); break;
    default: return;
    }
    // Covers both a search that found nothing and bin 0, which is not an ordinary frequency bin.
    if (c < 1 || c >= n)
        return;
    const double f = m_binFrequencies[c];
    if (f < m_minimumFrequency || f > m_maximumFrequency)
        return;
    if (m_stabilisationFrames <= 0)
    {
        FinalizeFrequency(c);
        return;
    }
    // A candidate of 100 Hz accepts 80 to 125 Hz, so an octave jump to 200 Hz starts a new count.
    // The candidate follows each accepted frame, which lets a slow glide pass.
    if (f >= 0.8 * m_candidate && f <= 1.25 * m_candidate)
    {
        if (--m_countdown > 0)
        {
            m_candidate = f;
            return;
        }
        // Falls through to restart the countdown. With 3 frames, the first frame sets the
        // candidate, the third match after it finalises, and then every third match finalises
        // again.
        FinalizeFrequency(c);
    }
    m_countdown = m_stabilisationFrames;
    m_candidate = f;
}

// Prepares the tracking search: the estimate becomes the bin where FindPeakTracking starts
// climbing. Without a usable estimate tracking is off, and Detect's robust mode takes the harmonic
// search for this frame.
int32_t ZePitchDetector::PreCheckBlock(int32_t count, const float* samples)
{
    int32_t periods = -1;
    // A block longer than the set-up's gets no estimate rather than a transform made here.
    if (EstimatePeriodLength(count) <= static_cast<int32_t>(m_autocorrelation.size()))
        EstimatePeriod(count, samples, &periods, m_autocorrelationFFT, m_autocorrelation.data());
    // Over a block of N samples, N / period is the bin of the estimated fundamental.
    m_lastPeak = periods;
    // From 500 Hz up the estimate is not used. With bins of 46.875 Hz, bin 10 (468.75 Hz) still
    // tracks and bin 11 (515.6 Hz) does not.
    if (m_lastPeak >= 1 && m_lastPeak * m_binWidth >= 500.0)
    {
        m_tracking = false;
        m_lastPeak = -1;
        return -1;
    }
    m_tracking = periods > 0;
    return periods;
}

// Walks uphill from start to a local maximum, taking the larger neighbour. Each step needs a
// strictly larger value, so it ends, and a plateau stops it. A start on or outside the borders is
// not climbed from, only clamped.
int32_t ZePitchDetector::ClimbToPeak(int32_t start, int32_t low, int32_t high) const noexcept
{
    const int32_t n = m_blockSize / 2;
    const int32_t top = std::min(high, n - 1);
    const float* m = m_magnitudes.data();
    int32_t i = start;
    while (i > low && i < top)
    {
        const float left = m[i - 1];
        const float right = m[i + 1];
        if (left >= right)
        {
            if (left > m[i])
                --i;
            else
                break;
        }
        else if (right > m[i])
            ++i;
        else
            break;
    }
    return std::max(low, std::min(top, i));
}

int32_t ZePitchDetector::FindPeakTracking(int32_t low, int32_t high) noexcept
{
    const int32_t n = m_blockSize / 2;
    if (n <= 0)
        return -1;
    const float* m = m_magnitudes.data();
    high = std::min(high, n - 1);
    int32_t e = ClimbToPeak(m_lastPeak, low, high);
    // From 500 Hz up, an octave more than about 30 dB louder (1 / 0.0316 is 31.6 times) takes
    // over. The bound of a quarter block keeps bin 2e inside the half spectrum.
    if (e >= 0 && e < m_blockSize / 4 && m_binFrequencies[e] >= 500.0 && m[2 * e] * 0.0316f > m[e])
        e = ClimbToPeak(2 * e, low, high);

    // Now the loudest bin of the whole half spectrum is weighed against the tracked one. The feet
    // are where its slopes stop falling on either side.
    const int32_t g = ArgMax(m, 0, n);
    int32_t leftFoot = g;
    while (leftFoot > 0 && m[leftFoot - 1] <= m[leftFoot])
        --leftFoot;
    int32_t rightFoot = g;
    while (rightFoot < n - 1 && m[rightFoot + 1] <= m[rightFoot])
        ++rightFoot;
    const float x = 0.0316f * m[g];
    if (m[leftFoot] < x && m[rightFoot] < x)
    {
        // The loudest peak stands clear, with both feet about 30 dB down. It replaces the tracked
        // bin only if some other bin also reaches that level; as the sole energy it leaves the
        // climbed result alone.
        bool elsewhere = false;
        for (int32_t i = 0; i < leftFoot && !elsewhere; ++i)
            elsewhere = m[i] >= x;
        for (int32_t i = rightFoot; i < n && !elsewhere; ++i)
            elsewhere = m[i] >= x;
        if (elsewhere)
            e = g;
    }
    m_lastPeak = e;
    return std::max(low, std::min(high, e));
}

// Finds the fundamental from the magnitudes alone, needing no starting bin. It works on a copy,
// because the harmonic weights must be read from untouched magnitudes while the products are
// written.
int32_t ZePitchDetector::FindPeakHarmonic() noexcept
{
    const int32_t n = m_blockSize / 2;
    if (n <= 0)
        return -1;
    const float* mag = m_magnitudes.data();
    float* work = m_work.data();
    std::copy(mag, mag + n, work);
    if (*std::max_element(work, work + n) < 1.0f)
    {
        m_lastPeak = -1;
        return -1;
    }
    const int32_t lowest = m_lowestBin;
    const int32_t highest = std::min(m_highestBin, n);
    int32_t start = lowest;
    int32_t f = ArgMax(work, lowest, highest);
    if (f > lowest)
    {
        const float item = work[f];
        // One hundredth of the peak is 40 dB down. The scan below leaves out bin f - 1, so the bin
        // right beside the peak does not count as separate energy.
        const float threshold = 0.01f * item;
        bool below = false;
        for (int32_t j = lowest; j < f - 1 && !below; ++j)
            below = work[j] >= threshold;
        if (below)
        {
            // Energy below the loudest peak: that peak may be a harmonic. Weight every remaining bin
            // by its second and third harmonics, so the fundamental wins.
            start = f;
            // Clears the weak bins under the peak and moves start down to the lowest strong one.
            for (int32_t j = f - 1; j >= lowest; --j)
            {
                if (work[j] < threshold)
                    work[j] = 0.0f;
                else
                    start = j;
            }
            // Example: magnitudes 20, 100 and 50 in bins 10, 20 and 30, with 5 in bin 40 and 2 in
            // bin 60. Bin 10 scores 20 x 100 x 50 = 100000 and bin 20 scores 100 x 5 x 2 = 1000,
            // so the fundamental wins over its louder octave. Summing k bins covers the spread of
            // a harmonic of order k.
            int32_t reached = n;
            for (int32_t k = 2; k <= 3; ++k)
            {
                int32_t m = start;
                for (; k * m < n - k; ++m)
                {
                    float sum = 0.0f;
                    for (int32_t t = 0; t < k; ++t)
                        sum += mag[k * m + t];
                    work[m] *= sum;
                }
                reached = m;
            }
            // Bins whose third harmonic lies beyond the spectrum were not weighted twice, so their
            // scores cannot be compared and are cleared.
            for (int32_t j = std::max(reached, 0); j < n; ++j)
                work[j] = 0.0f;
        }
    }
    const int32_t c = ArgMax(work, start, highest);
    // A product that is 0 everywhere (energy without harmonic support) names no peak; the octave
    // check would otherwise take any sub-multiple of nothing.
    if (c <= lowest || work[c] <= 0.0f)
    {
        m_lastPeak = -1;
        return -1;
    }
    // Octave check: a sub-multiple with at least a tenth of the peak's weight is the fundamental.
    int32_t result = c;
    const float tenth = 0.1f * work[c];
    // A later match replaces an earlier one, so the lowest fitting sub-multiple stands. The
    // neighbours absorb the integer division: a peak at 41 gives 20, and a fundamental at 21 is
    // still found. As c / i is at least 2, j - 1 stays at 1 or above.
    for (int32_t i = 2; i <= 4 && c / i > 1; ++i)
    {
        const int32_t j = c / i;
        if (work[j] >= tenth)
            result = j;
        else if (work[j + 1] >= tenth)
            result = j + 1;
        else if (work[j - 1] >= tenth)
            result = j - 1;
    }
    m_lastPeak = result;
    return result;
}

// Refines the bin's frequency with its harmonics, limits the jump and publishes the result. Each
// harmonic's frequency divided by its order is another estimate of the fundamental; it counts when
// its magnitude is at least a tenth of the fundamental's and it agrees within 10 %.
void ZePitchDetector::FinalizeFrequency(int32_t a) noexcept
{
    const int32_t n = m_blockSize / 2;
    double b = m_binFrequencies[a];
    if (b >= 1.0 && m_harmonics > 0)
    {
        double values[64];
        int32_t count = 0;
        values[count++] = b;
        const float floor = 0.1f * m_magnitudes[a];
        for (int32_t i = 1; i <= m_harmonics && count < 64; ++i)
        {
            const int64_t h = static_cast<int64_t>(i + 1) * a;
            if (h + 4 >= n)
                break;
            if (m_magnitudes[h] >= floor)
            {
                const double l = m_binFrequencies[h] / (i + 1);
                if (std::fabs(l / b - 1.0) < 0.1)
                    values[count++] = l;
            }
        }
        // The median needs three values to outvote a stray one. Estimates of 100, 102 and 101 Hz
        // give 101; an even count takes the upper of the two middle values.
        if (count >= 3)
        {
            std::sort(values, values + count);
            b = values[count / 2];
        }
    }
    m_detectedBin = a;
    // The jump limit works on decades, so it needs both frequencies at or above 1 Hz; below that the
    // new frequency stands as it is.
    if (m_smoothingOn && m_detectedFrequency >= 1.0 && b >= 1.0)
    {
        // With a step of 0.01 decades, a jump from 100 to 200 Hz gets only as far as 102.3 Hz in
        // this call. The first detection has no earlier frequency and is taken whole.
        const double previous = std::log10(m_detectedFrequency);
        b = std::pow(10.0, std::clamp(std::log10(b), previous - m_smoothingStep, previous + m_smoothingStep));
    }
    m_detectedFrequency = b;
}

void ZePitchDetector::FindPeaks(int32_t maxPeaks) noexcept
{
    // Setup sized the peaks and bounds to N / 2 (at least one) and the bounds one more.
    m_peakCount = 0;
    if (m_regionBounds.empty())
        return;
    const int32_t n = std::min(m_blockSize / 2, static_cast<int32_t>(m_magnitudes.size()));
    // The bounds need one entry more than the peaks, since peak i owns the bins from bound i up to
    // bound i + 1.
    const int32_t room =
        std::min(static_cast<int32_t>(m_peakBins.size()), static_cast<int32_t>(m_regionBounds.size()) - 1);
    const int32_t limit = std::min(std::max(1, std::min(maxPeaks, n)), room);
    m_peakCount = FindSpectralPeaks(m_magnitudes.data(), n, m_peakBins.data(), m_regionBounds.data(), limit);
}

// Smooths the current magnitudes into the envelope that ShiftPeaksEnvelope reads, so it has to
// follow AnalyseSpectrum in the same frame.
void ZePitchDetector::ComputeEnvelope(double width) noexcept
{
    const int32_t n = std::min(m_blockSize / 2, static_cast<int32_t>(m_envelope.size()));
    SmoothSpectralEnvelope(m_magnitudes.data(), m_envelope.data(), n, width);
}

// ---------------------------------------------------------------------------------------------
// Peak shifting

void ZePitchDetector::PrepareState(SynthesisState& state) const
{
    // Allocates here so that shifting need not; call it after Setup for each channel's state.
    state.phases.assign(static_cast<size_t>(std::max(m_blockSize / 2, 0)), 0.0);
    state.resetPending = false;
    state.useScratch = false;
}

// Starts one channel's shift by clearing the output magnitudes. These and the phase scratch belong
// to the detector, so shifts of several channels must run one after another, each through to
// SynthesizeShift.
bool ZePitchDetector::BeginShift(SynthesisState& state, bool ratioBelowOne) noexcept
{
    const size_t half = static_cast<size_t>(std::max(m_blockSize / 2, 0));
    // Setup sized the detector's arrays and PrepareState the channel's phases: nothing grows here.
    if (state.phases.size() != half || m_outputMagnitudes.size() != half || m_phaseScratch.size() != half)
        return false;
    std::fill(m_outputMagnitudes.begin(), m_outputMagnitudes.end(), 0.0);
    state.useScratch = ratioBelowOne;
    // A downward pass writes its phases to the scratch while it still reads last frame's from the
    // state, so one region's writes cannot alter what a later peak reads. The copy gives bins that
    // no region writes their old phase.
    if (ratioBelowOne)
        std::copy(state.phases.begin(), state.phases.end(), m_phaseScratch.begin());
    // Quiet frames only set the flag. The first frame whose maximum is 1 or more clears the
    // state's phases, so new sound does not continue from phases of before the pause.
    if (m_maximumMagnitude < 1.0f)
        state.resetPending = true;
    else if (state.resetPending)
    {
        state.resetPending = false;
        std::fill(state.phases.begin(), state.phases.end(), 0.0);
    }
    return true;
}

void ZePitchDetector::ClearSpectrum(float* output, bool accumulate) const noexcept
{
    // A state that was not prepared for this size gets no shift: a replaced spectrum is silence.
    if (!accumulate && m_blockSize > 0)
        std::fill(output, output + m_blockSize, 0.0f);
}

// Commits the scratch phases to the state first, because both the polar conversion and the next
// frame read them there.
void ZePitchDetector::SynthesizeShift(SynthesisState& state, float* output, bool accumulate) noexcept
{
    const int32_t n = m_blockSize / 2;
    if (state.useScratch)
        std::copy(m_phaseScratch.begin(), m_phaseScratch.end(), state.phases.begin());
    // A replaced spectrum keeps nothing of what the buffer held, DC and Nyquist included.
    if (!accumulate && n > 0)
    {
        output[0] = 0.0f;
        output[1] = 0.0f;
    }
    AddPolarSpectrum(n, m_outputMagnitudes.data(), state.phases.data(), output, accumulate);
}

// Moves each peak with the bins around it to its new place. It needs this frame's FindPeaks result
// and fresh frequencies at every peak, and the envelope as well when envelopeFollow is given.
void ZePitchDetector::ShiftPass(double ratio, double gain, const double* envelopeFollow, double envelopeScale,
                                SynthesisState& state)
{
    const int32_t n = m_blockSize / 2;
    double* write = ratio < 1.0 ? m_phaseScratch.data() : state.phases.data();
    const double* previous = state.phases.data();
    const double w = m_phaseAdvance;
    const double u = m_binWidth;
    const double v = m_binsPerHz;
    const bool lowHandling = m_pitchDetection && (m_keepLowPeaks || m_dropLowPeaks) && m_detectedPitch >= 0.0;

    auto factor = [&](int32_t j, int32_t k) -> double
    {
        if (!envelopeFollow)
            return 1.0;
        // A follow of 0 reads the envelope at the source bin and 1 at the target bin: j = 100, k =
        // 150 and 0.5 read bin 125 at scale 1. Dividing by the source's envelope swaps its level
        // for the one read. The cap of 100 also covers a zero divisor.
        const double c = *envelopeFollow;
        const int32_t index =
            std::clamp(static_cast<int32_t>(std::trunc((j * (1.0 - c) + k * c) * envelopeScale)), 0, n - 1);
        const double q = static_cast<double>(m_envelope[index]) / static_cast<double>(m_envelope[j]);
        return std::isnan(q) ? 100.0 : std::min(q, 100.0);
    };
    auto copyRegion = [&](int32_t sourceStart, int32_t sourceEnd, int32_t targetStart, double rotation)
    {
        for (int32_t j = sourceStart; j < sourceEnd; ++j)
        {
            const int32_t k = targetStart + (j - sourceStart);
            if (j < 1 || j >= n || k < 1 || k >= n)
                continue;
            const double value = static_cast<double>(m_magnitudes[j]) * gain * factor(j, k);
            // Where regions overlap the louder bin wins, with its phase, instead of the two being
            // added.
            if (value > m_outputMagnitudes[k])
            {
                m_outputMagnitudes[k] = value;
                write[k] = static_cast<double>(m_phases[j]) + rotation;
            }
        }
    };

    for (int32_t i = 0; i < m_peakCount; ++i)
    {
        const int32_t d = m_peakBins[i];
        int32_t s = m_regionBounds[i];
        const int32_t e = m_regionBounds[i + 1];
        const double f = m_binFrequencies[d];
        const double p = m_phases[d];
        // Peaks under the detected fundamental stay where they are or are left out; dropping takes
        // precedence when both are set.
        if (lowHandling && d < m_fundamentalBin)
        {
            if (m_dropLowPeaks)
                continue;
            if (e > n)
                break;
            if (e < 1)
                continue;
            s = std::max(s, 1);
            // Continues the phase by one hop at the peak's true frequency: w radians per bin, plus
            // w x v radians per Hz for the distance from the bin's centre. For 440 Hz and a hop of
            // 256 at 48000 Hz that is 14.75 radians before wrapping.
            const double x = WrapPhase(previous[d] + w * d + w * v * (f - u * d));
            copyRegion(s, e, s, x - p);
            continue;
        }
        if (d * ratio < 1.0)
            continue;
        const int32_t l = static_cast<int32_t>(std::nearbyint(d * ratio));
        const int32_t o = l - d;
        if (e + o > n)
            break;
        if (e + o < 1)
            continue;
        const double m = f * ratio;
        int32_t sourceStart = s;
        int32_t sourceEnd = e;
        int32_t targetStart = s + o;
        if (m < f)
        {
            // A downward shift squeezes the region around its peak by the ratio.
            const double q = m / std::max(1.0, f);
            // Bins are copied one for one, so squeezing means taking fewer of them. For d = 100,
            // region 90 to 112 and ratio 0.5, source bins 95 to 105 go to 45 to 55 around the new
            // peak at 50.
            sourceStart = d + static_cast<int32_t>(std::nearbyint((s - d) * q));
            sourceEnd = d + static_cast<int32_t>(std::nearbyint((e - d) * q));
            targetStart = l + static_cast<int32_t>(std::nearbyint((s - d) * q));
        }
        if (targetStart < 1)
        {
            // Cuts as many source bins as the target lost, so the peak still lands on l.
            sourceStart += 1 - targetStart;
            targetStart = 1;
        }
        if (l >= n)
            break;
        // The phase runs on from target bin l, not from d. Adding x - p to the whole region gives
        // the peak phase x and keeps the phase differences between its bins.
        const double x = WrapPhase(previous[l] + w * l + w * v * (m - u * l));
        copyRegion(sourceStart, sourceEnd, targetStart, x - p);
    }
}

void ZePitchDetector::ShiftPeaks(double ratio, double gain, SynthesisState& state, float* output, bool accumulate)
{
    if (!BeginShift(state, ratio < 1.0))
    {
        ClearSpectrum(output, accumulate);
        return;
    }
    ShiftPass(ratio, gain, nullptr, 1.0, state);
    SynthesizeShift(state, output, accumulate);
}

void ZePitchDetector::ShiftPeaksEnvelope(double ratio, double gain, double envelopeFollow, double envelopeScale,
                                         SynthesisState& state, float* output, bool accumulate)
{
    if (!BeginShift(state, ratio < 1.0))
    {
        ClearSpectrum(output, accumulate);
        return;
    }
    ShiftPass(ratio, gain, &envelopeFollow, envelopeScale, state);
    SynthesizeShift(state, output, accumulate);
}

void ZePitchDetector::PitchShift(double ratio, double gain, double envelopeFollow, double envelopeScale,
                                 SynthesisState& state, float* output, bool accumulate)
{
    // With no envelope following and a scale of 1 the factor compares a bin's envelope with
    // itself, so the pass without an envelope serves.
    if (std::fabs(envelopeFollow) < 1e-10 && std::fabs(envelopeScale - 1.0) < 1e-10)
        ShiftPeaks(ratio, gain, state, output, accumulate);
    else
        ShiftPeaksEnvelope(ratio, gain, envelopeFollow, envelopeScale, state, output, accumulate);
}

// ---------------------------------------------------------------------------------------------
// The block processor

ZePitchDetectorProcessor::ZePitchDetectorProcessor()
{
    m_overlap.m_overlapRatio = 0.5;
}

void ZePitchDetectorProcessor::SetSampleRate(double sampleRate, int32_t blockSizeAt48k)
{
    if (sampleRate < 1.0)
        return;
    // A size of 0 keeps the current block size; any other is given for 48 kHz and scaled to the
    // actual rate.
    const int32_t size =
        blockSizeAt48k != 0 ? ScaleBlockSizeToSampleRate(blockSizeAt48k, sampleRate) : m_overlap.m_blockSize;
    if (size != m_overlap.m_blockSize)
    {
        m_overlap.m_blockSize = size;
        // The qualified call runs the base class alone. This class's own UpdateBlockSize would go
        // through SetBlockSize and set the detector up with the old sample rate.
        ZeFFTBlockProcessor::UpdateBlockSize();
    }
    m_overlap.Update();
    m_detector.Setup(m_overlap.m_overlapRatio, sampleRate, m_overlap.m_blockSize);
    Reset();
}

void ZePitchDetectorProcessor::SetBlockSize()
{
    // Qualified because an unqualified call would reach this class's UpdateBlockSize, which calls
    // SetBlockSize again without end.
    ZeFFTBlockProcessor::UpdateBlockSize();
    // Without a sample rate the detector cannot be set up yet; SetSampleRate does it later.
    if (m_detector.m_sampleRate >= 1.0)
    {
        m_detector.Setup(m_overlap.m_overlapRatio, m_detector.m_sampleRate, m_overlap.m_blockSize);
        Reset();
    }
}

void ZePitchDetectorProcessor::UpdateBlockSize()
{
    SetBlockSize();
}

void ZePitchDetectorProcessor::OnBlock(int32_t size, const float* block)
{
    // The time-domain estimate only steers the tracking search of the robust mode; the other modes
    // never read what it leaves, so it is skipped for them.
    m_detector.m_tracking = m_detector.m_maximumFrequency < 5001.0;
    if (m_detector.m_tracking && m_detector.m_mode == ZePitchDetector::Robust)
        m_detector.PreCheckBlock(size, block);
}

void ZePitchDetectorProcessor::OnSpectrum(int32_t, const float* spectrum)
{
    // Harmonics beyond the search range need fresh frequencies for the median in
    // FinalizeFrequency. With fewer than two harmonics that median never gets its three values, so
    // the bins of the search range are enough.
    const int32_t end = m_detector.m_harmonics < 2 ? m_detector.m_highestBin : m_detector.m_blockSize / 2;
    m_detector.AnalyseSpectrum(spectrum, m_detector.m_lowestBin, end);
    m_detector.Detect();
}
