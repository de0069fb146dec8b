/*
 * Measures a stereo signal and fills one set of features from it. Initialize must come first,
 * since it fixes the window, hop and filter sizes that the analysis reads. Extract then cuts left,
 * right, mid and side into overlapping windows, turns them into frames of levels and spectra, and
 * scales the four with one common gain. From these frames it derives mean spectra and level
 * trends, then differences between left and right, and finally peaks, band angles and timing from
 * the raw samples. The number of active frames, shared by the four channels, decides how far most
 * frame measures reach.
 */
#include "networks/analysis/ZeStereoFeatureExtractor.h"

#include "dsp/filters/ZeCrossoverFilter.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int32_t kPoints = ZeStereoFeatureFrame::kPoints;

// The factor is 20 / ln 10, so 0.5 gives about -6.02 dB. The floor of 1e-5 turns silence into -100
// dB instead of minus infinity.
double Decibels(double v) noexcept
{
    return 8.685889638065037 * std::log(std::max(1e-5, v));
}

// The largest of n values (0 when n < 1).
float Largest(const float* x, int32_t n) noexcept
{
    float low = 0.0f;
    float high = 0.0f;
    minMaxFloat(x, n, &low, &high);
    return high;
}

/// The index of the sample of largest magnitude among the minimum and the maximum (the minimum on
/// a tie; the first of equal values); -1 for an empty signal.
int32_t AbsolutePeakIndex(const float* x, int32_t n) noexcept
{
    if (n < 1)
        return -1;
    int32_t low = 0;
    int32_t high = 0;
    minMaxIndexFloat(x, n, &low, &high);
    return std::abs(x[high]) > std::abs(x[low]) ? high : low;
}

// The last sample above 0.001 in magnitude (-60 dB), or -1 when there is none.
int32_t TailIndex(const float* x, int32_t n) noexcept
{
    for (int32_t i = n - 1; i >= 0; --i)
        if (std::abs(x[i]) > 0.001f)
            return i;
    return -1;
}

/// The running mean of the first count values over window values (centred, zeros outside).
void RunningMean(const std::vector<float>& in, std::vector<float>& out, int32_t count, int32_t window)
{
    // The output gets the full length of the input, but entries from count on stay zero. The two
    // vectors must be different objects, as this assignment would wipe the input.
    out.assign(in.size(), 0.0f);
    if (count > 0)
        filterMovingAverageFloat(out.data(), in.data(), count, window, 0);
}
} // namespace

void ZeStereoFeatures::Clear() noexcept
{
    // Spectra and series are left alone because Extract rewrites them. The scalars must be zeroed:
    // several are built up with += or a running maximum, and Extract can return before it reaches
    // them.
    for (Channel& channel : channels)
        channel.frames.clear();
    activeFrames = 0;
    spectralDetailRms = trendResidualRms = meanSpectralDistance = maxSpectralDistance = 0;
    rmsLevelDifference = peakLevelDifference = transientSparsity = attackPosition = 0;
    densityFluctuation = densityDifference = peakCountDifference = peakOffsetSum = 0;
    maxMeanAngle = maxAngleSpread = maxSideRatio = 0;
    peakTimeComplement = peakTimeDifference = duration = tailDifference = 0;
}

void ZeStereoFeatureExtractor::Initialize(double sampleRate, const ZeStereoFeatureSettings& settings)
{
    m_sampleRate = sampleRate;
    m_fftSize = std::max(settings.fftSize, 2);
    m_averageCount = std::max(settings.averageCount, 1);
    // The hop is kept between 1 and the window size. It must not be 0, or the window loop would
    // not advance, and must not exceed the window, or the lead-in of zeros would be negative. At
    // 48000 Hz a hop time of 0.01 s gives 480 samples.
    m_hopSize = std::max(1, std::min(m_fftSize, static_cast<int32_t>(std::lround(sampleRate * settings.hopTime))));
    m_statsLength =
        std::max(1, std::min(m_fftSize, static_cast<int32_t>(std::lround(sampleRate * settings.statsTime))));
    m_fft.SetSize(m_fftSize);
    const int32_t nyquist = static_cast<int32_t>(sampleRate) / 2;
    // The display range ends at 20000 Hz or at half the sample rate if that is lower, for example
    // 16000 Hz at a rate of 32000.
    m_mapper.SetRange(m_fftSize, kPoints, sampleRate, 20.0, std::min(nyquist, 20000));
    m_window.Build(m_fftSize, 2, false);
    m_smoother.SetWidth((m_fftSize / 2) * settings.smoothing, 0.0);
}

// Appends the channel's frames, raises the shared count of active frames and returns the largest
// summed magnitude, from which Extract takes the common gain. A signal shorter than one window
// gives no frames and returns 0.
float ZeStereoFeatureExtractor::AnalyzeChannel(const float* x, int32_t length, ZeStereoFeatures& features,
                                               int32_t channel)
{
    const int32_t N = m_fftSize;
    if (length < N || N < 2)
        return 0.0f;
    const int32_t half = N / 2;
    std::vector<float> block(static_cast<size_t>(N));
    std::vector<float> magnitudes(static_cast<size_t>(half));
    std::vector<float> summed(static_cast<size_t>(half));
    auto& frames = features.channels[channel].frames;
    const float* window = m_window.GetTable();

    // With a window of 1024 and a hop of 256 the first windows start with 768, 512, 256 and 0
    // zeros, and position stays at 0 until the lead-in is used up. An attack at the very start is
    // thus seen by as many windows as one later on.
    int32_t leadIn = N - m_hopSize;
    int32_t position = 0;
    int32_t windows = 0;
    int32_t frameNumber = 0;
    int32_t lastLoud = 0;
    float largest = 0.0f;
    float peak = 0.0f, energy = 0.0f;
    double crest = 0.0, transient = 0.0;
    for (;;)
    {
        // The window: a lead-in of zeros while the signal is read as if preceded by N - hop of them.
        const int32_t remaining = length - position;
        const int32_t zeros = std::max(leadIn, 0);
        // The number of real samples in the window. Near the end it shrinks and the rest of the
        // block stays zero; the loop ends when no sample is left.
        const int32_t n = std::min(N, remaining) - zeros;
        if (n < 1)
            break;
        std::fill(block.begin(), block.end(), 0.0f);
        std::copy(x + position, x + position + n, block.begin() + zeros);
        const float* samples = x + position;
        if (leadIn > 0)
            leadIn = std::max(leadIn - m_hopSize, 0);
        else
            position += m_hopSize;

        // Level statistics of the window's signal samples.
        peak = std::max(peak, maxAbsFloat(samples, n));
        // The largest window energy in the frame, a plain sum of squares that is not divided by
        // the sample count.
        energy = std::max(energy, sumAbsProductsFloat(samples, samples, n));
        const int32_t m = std::min(n, m_statsLength);
        double squares = 0.0;
        for (int32_t i = 0; i < m; ++i)
            squares += double(samples[i]) * samples[i];
        const double rms = std::sqrt(squares / m);
        int32_t above = 0;
        for (int32_t i = 0; i < m; ++i)
            if (std::abs(samples[i]) > rms)
                ++above;
        // Three times the share of samples above the window's RMS. Gaussian noise has about 32 %
        // of them there, which gives about 0.95; a signal with rare, tall peaks gives much less.
        crest += 3.0 * above / m;
        // Extremes count from a tenth of the local peak, so the measure does not depend on level
        // until the floor of 1e-5 takes over.
        const float threshold = std::max(1e-5f, 0.1f * maxAbsFloat(samples, m));
        int32_t extremes = 0;
        for (int32_t i = 2; i <= m - 1; ++i)
        {
            const float c = samples[i - 1];
            if ((c > threshold && c > samples[i - 2] && c > samples[i]) ||
                (c < -threshold && c < samples[i - 2] && c < samples[i]))
            {
                ++extremes;
                ++i; // the next index cannot be an extreme beside this one
            }
        }
        // Since a counted extreme skips the following index, at most about half the samples count
        // and this term stays below 1. With m = 480, 48 extremes give 0.2.
        transient += 2.0 * extremes / m;

        // The window's magnitude spectrum, summed over the frame's windows.
        multiplyScaledFloat(block.data(), block.data(), window, N, 1.0f);
        m_fft.ForwardInPlace(block.data());
        // Perm order: R0 and R(N/2) first, then the pairs of bins 1 .. N/2 - 1.
        magnitudes[0] = std::abs(block[0]);
        // The pairs start at block[2]. Bin N/2 in block[1] is left out, so the spectrum has
        // exactly N/2 values.
        magnitudesOfPairsFloat(magnitudes.data() + 1, block.data() + 2, half - 1);
        if (windows == 0)
            summed = magnitudes;
        else
            addToFloat(summed.data(), magnitudes.data(), half);
        // A frame is completed only after m_averageCount windows; windows left over at the end of
        // the signal make no frame.
        if (++windows < m_averageCount)
            continue;

        auto frame = std::make_unique<ZeStereoFeatureFrame>();
        frame->peak = peak;
        frame->energyRoot = std::sqrt(energy);
        frame->maxMagnitude = Largest(summed.data(), half);
        m_mapper.Process(summed.data(), frame->points, false, true);
        frame->transientDensity = transient / m_averageCount;
        frame->crestDensity = crest / m_averageCount;
        largest = std::max(largest, frame->maxMagnitude);
        ++frameNumber;
        // frameNumber was already raised, so lastLoud is a count: the frames up to and including
        // the last one that peaks at 0.0001 (-80 dB) or more.
        if (frame->peak >= 0.0001f)
            lastLoud = frameNumber;
        frames.push_back(std::move(frame));
        windows = 0;
        peak = energy = 0.0f;
        crest = transient = 0.0;
    }
    // Takes the maximum over the channels analysed so far, so the value is final only after the
    // fourth call.
    features.activeFrames = std::max(features.activeFrames, lastLoud);
    return largest;
}

// Appends the strict local extremes beyond the threshold in either direction. The stored index is
// one past the extreme itself, for both channels alike, so differences between positions are not
// affected.
void ZeStereoFeatureExtractor::FindPeaks(const float* x, int32_t count, float threshold,
                                         std::vector<int32_t>& positions)
{
    for (int32_t i = 2; i <= count - 1; ++i)
    {
        const float c = x[i - 1];
        const bool peak =
            c > 0 ? c > threshold && x[i - 2] < c && x[i] < c : -c > threshold && x[i - 2] > c && x[i] > c;
        if (peak)
            positions.push_back(i);
    }
}

void ZeStereoFeatureExtractor::Extract(const float* L, const float* R, int32_t length, ZeStereoFeatures& f)
{
    f.Clear();
    length = std::max(length, 0);
    const float a = AnalyzeChannel(L, length, f, 0);
    const float b = AnalyzeChannel(R, length, f, 1);
    std::vector<float> mid(static_cast<size_t>(length)), side(static_cast<size_t>(length));
    sumDifferenceHalvedFloat(mid.data(), side.data(), L, R, length);
    const float c = AnalyzeChannel(mid.data(), length, f, 2);
    const float d = AnalyzeChannel(side.data(), length, f, 3);
    const float g = std::max({a, b, c, d, 0.0f});
    // One gain for the four channels keeps their levels relative to each other. A signal at or
    // below 1e-10 is not scaled up.
    const float gain = g > 1e-10f ? 1.0f / g : 1.0f;
    const int32_t A = f.activeFrames;
    // Two window lengths expressed in hops: a window of 1024 with a hop of 256 gives 8. It serves
    // below as the averaging width in frames, and is at least 2.
    const int32_t e = std::max(2, (2 * m_fftSize) / m_hopSize);

    // Display spectra in dB relative to the loudest frame, mapped from -60..0 dB to 0..1.
    for (ZeStereoFeatures::Channel& channel : f.channels)
    {
        std::fill(std::begin(channel.meanSpectrum), std::end(channel.meanSpectrum), 0.0f);
        std::fill(std::begin(channel.meanSmoothed), std::end(channel.meanSmoothed), 0.0f);
        std::fill(std::begin(channel.normalizedSpectrum), std::end(channel.normalizedSpectrum), 0.0f);
        std::fill(std::begin(channel.normalizedSmoothed), std::end(channel.normalizedSmoothed), 0.0f);
        const int32_t frames = static_cast<int32_t>(channel.frames.size());
        channel.levelSeries.assign(static_cast<size_t>(frames), 0.0f);
        for (int32_t j = 0; j < frames; ++j)
        {
            ZeStereoFeatureFrame& frame = *channel.frames[j];
            // Floored at 0.001 (which covers the 1e-15 floor under it), then 20·log10 in float.
            scaleConvertFloatToFloat(frame.points, frame.points, kPoints, gain);
            // The floor of 0.001 is -60 dB and ends at 0, full level ends at 1, and 0.0316 is
            // about -30 dB and ends at 0.5. Without the floor the logarithm would meet zeros.
            clampFloat(frame.points, frame.points, kPoints, 0.001f, std::numeric_limits<float>::infinity());
            logFloat(frame.points, frame.points, kPoints);
            scaleConvertFloatToFloat(frame.points, frame.points, kPoints, 8.6858892f);
            offsetScaleClampFloat(frame.points, frame.points, kPoints, 60.0f, 0.016666668f, 0.0f, 1.0f);
            const double sum = sumFloat(frame.points, kPoints);
            m_smoother.Process(frame.points, frame.smoothed, kPoints, true);
            // Frames after the last loud one stay out of the means, so trailing silence does not
            // dilute them.
            if (j < A)
            {
                // The weight brings the frame's highest point to 1, so quiet and loud frames count
                // alike in the normalised means. A highest point of 0.5 gives a weight of 2; the
                // lower limit avoids a division by zero for a silent frame.
                const float w = 1.0f / std::max(1e-5f, Largest(frame.points, kPoints));
                for (int32_t k = 0; k < kPoints; ++k)
                {
                    channel.meanSpectrum[k] += frame.points[k];
                    channel.meanSmoothed[k] += frame.smoothed[k];
                    channel.normalizedSpectrum[k] += w * frame.points[k];
                    channel.normalizedSmoothed[k] += w * frame.smoothed[k];
                }
            }
            // The sum of the points times 1/512, kept for every frame, including those past the
            // active ones.
            channel.levelSeries[j] = static_cast<float>(sum * 0.001953125);
        }
        if (A >= 1)
        {
            const float scale = static_cast<float>(1.0 / A);
            for (float* sums :
                 {channel.meanSpectrum, channel.meanSmoothed, channel.normalizedSpectrum, channel.normalizedSmoothed})
                scaleConvertFloatToFloat(sums, sums, kPoints, scale);
        }
        for (int32_t k = 0; k < kPoints; ++k)
        {
            channel.spectralDetail[k] = channel.meanSpectrum[k] - channel.meanSmoothed[k];
            channel.normalizedDetail[k] = channel.normalizedSpectrum[k] - channel.normalizedSmoothed[k];
        }
        const int32_t used = std::min(A, frames);
        // The short mean gives the trend, and a second, longer mean is later taken from that
        // trend. What remains shows movement slower than the first window and faster than the
        // second. Past the active frames the means are zero, so levelResidual there is the level
        // itself.
        RunningMean(channel.levelSeries, channel.levelTrend, used, std::max(2, e / 32));
        channel.levelResidual.resize(static_cast<size_t>(frames));
        for (int32_t j = 0; j < frames; ++j)
            channel.levelResidual[j] = channel.levelSeries[j] - channel.levelTrend[j];
        std::vector<float> trendMean;
        RunningMean(channel.levelTrend, trendMean, used, e);
        channel.trendResidual.resize(static_cast<size_t>(frames));
        for (int32_t j = 0; j < frames; ++j)
            channel.trendResidual[j] = channel.levelTrend[j] - trendMean[j];
    }
    // With no active frame the scalar features keep the zeros from Clear, and the divisions by A
    // below are not reached.
    if (A < 1)
        return;

    const ZeStereoFeatures::Channel& left = f.channels[0];
    const ZeStereoFeatures::Channel& right = f.channels[1];
    if (static_cast<int32_t>(left.frames.size()) < A || static_cast<int32_t>(right.frames.size()) < A)
        return;

    // Levels and transient densities.
    double levels = 0, peaks = 0, densitySum = 0, densityMax = 0, densityDiff = 0;
    std::vector<double> density(static_cast<size_t>(A));
    for (int32_t j = 0; j < A; ++j)
    {
        const ZeStereoFeatureFrame& l = *left.frames[j];
        const ZeStereoFeatureFrame& r = *right.frames[j];
        // Squaring before averaging keeps differences of opposite sign from cancelling: frames at
        // +6 dB and -6 dB give 6 dB, not 0.
        const double level = Decibels(l.energyRoot) - Decibels(r.energyRoot);
        const double peak = Decibels(l.peak) - Decibels(r.peak);
        levels += level * level;
        peaks += peak * peak;
        density[j] = l.transientDensity;
        densitySum += l.transientDensity;
        densityMax = std::max(densityMax, l.transientDensity);
        const double diff = l.transientDensity - r.transientDensity;
        densityDiff += diff * diff;
    }
    f.rmsLevelDifference = std::sqrt(levels / A);
    f.peakLevelDifference = std::sqrt(peaks / A);
    f.transientSparsity = 1.0 - densitySum / A;
    // The first frame of the left channel that exceeds 80 % of the highest density, as a fraction
    // of the active frames: frame 5 of 50 gives 0.1. If the densities are all zero, the position
    // stays 0.
    for (int32_t j = 0; j < A; ++j)
        if (density[j] > 0.8 * densityMax)
        {
            f.attackPosition = static_cast<double>(j) / A;
            break;
        }
    // Densities close to the maximum take the value of the frame before, so 0.3, 0.995, 0.995
    // becomes 0.3, 0.3, 0.3. This must follow the attack search above, which needs the unchanged
    // values.
    for (int32_t j = 1; j < A; ++j)
        if (density[j] > 0.99)
            density[j] = density[j - 1];
    std::vector<double> densityMean(static_cast<size_t>(A));
    // The mean over e frames removes the slow course of the density, so the fluctuation measures
    // only the faster changes around it.
    filterMovingAverageDouble(densityMean.data(), density.data(), A, e, 0);
    double fluctuation = 0;
    for (int32_t j = 0; j < A; ++j)
        fluctuation += (density[j] - densityMean[j]) * (density[j] - densityMean[j]);
    f.densityFluctuation = std::sqrt(fluctuation / A);
    f.densityDifference = std::sqrt(densityDiff / A);

    // Spectra.
    double detail = 0;
    for (float v : left.spectralDetail)
        detail += double(v) * v;
    f.spectralDetailRms = std::sqrt(detail / kPoints);
    const std::vector<float>& residual = left.trendResidual;
    const int32_t largestAt =
        static_cast<int32_t>(std::max_element(residual.begin(), residual.begin() + A) - residual.begin());
    const int32_t i0 = std::min(A - 1, largestAt);
    // The range runs from the largest residual to the middle of the active frames, or covers one
    // frame if the maximum lies later. With A = 100 a maximum at 10 gives frames 10 to 49, and one
    // at 70 gives frame 70 alone.
    const int32_t i1 =
        std::min(std::max(i0 + 1, static_cast<int32_t>(std::lround(A * 0.5))), static_cast<int32_t>(residual.size()));
    double residualSquares = 0;
    for (int32_t j = i0; j < i1; ++j)
        residualSquares += double(residual[j]) * residual[j];
    f.trendResidualRms = std::sqrt(residualSquares / std::max(1e-10, double(i1 - i0)));
    double distanceSum = 0;
    for (int32_t j = 0; j < A; ++j)
    {
        double squares = 0;
        for (int32_t k = 0; k < kPoints; ++k)
        {
            const double diff = double(left.frames[j]->points[k]) - right.frames[j]->points[k];
            squares += diff * diff;
        }
        // A distance between the left and right display spectra of one frame, on the 0..1 scale.
        // Both the average and the worst frame are kept.
        const double distance = std::sqrt(squares * 0.001953125);
        distanceSum += distance;
        f.maxSpectralDistance = std::max(f.maxSpectralDistance, distance);
    }
    f.meanSpectralDistance = distanceSum / A;

    // Peaks of the raw signals.
    const float threshold = std::max(1e-5f, 0.1f * maxAbsFloat(L, length));
    // FindPeaks appends, so the lists must be emptied first. The threshold comes from the left
    // channel and applies to both, so a much quieter right channel yields fewer peaks.
    m_peaksLeft.clear();
    m_peaksRight.clear();
    FindPeaks(L, length, threshold, m_peaksLeft);
    FindPeaks(R, length, threshold, m_peaksRight);
    const int32_t countLeft = static_cast<int32_t>(m_peaksLeft.size());
    const int32_t countRight = static_cast<int32_t>(m_peaksRight.size());
    f.peakCountDifference = std::abs(countLeft - countRight) / std::sqrt(static_cast<double>(length));
    // Peaks are paired by order, not by nearness, up to the shorter list. The offsets are signed,
    // so leads and lags cancel.
    for (int32_t i = 0; i < std::min(countLeft, countRight); ++i)
        f.peakOffsetSum += m_peaksLeft[i] - m_peaksRight[i];

    // Stereo angle and side ratio in four bands (Linkwitz-Riley, two sections applied twice).
    double frequencies[3];
    // Splits 20 to 20000 Hz into four bands of equal width on a log scale. Each step multiplies by
    // 1000^(1/4), about 5.62, giving edges near 112, 632 and 3557 Hz.
    for (int32_t k = 1; k <= 3; ++k)
        frequencies[k - 1] = std::exp(k * 1.7269388197455344 + 2.9957322735539913);
    ZeCrossoverFilter crossover;
    crossover.Setup(4, frequencies, m_sampleRate, 4);
    std::vector<float> bandLeft(static_cast<size_t>(length)), bandRight(static_cast<size_t>(length));
    std::vector<float> angles(static_cast<size_t>(length));
    // One extraction state per channel: the bands are taken in order from the same input, each
    // carrying on from the filter work of the one before.
    ZeCrossoverState stateLeft, stateRight;
    stateLeft.SetBandCount(4);
    stateRight.SetBandCount(4);
    for (int32_t band = 0; band < 4; ++band)
    {
        crossover.ProcessBand(stateLeft, band, L, bandLeft.data(), length);
        crossover.ProcessBand(stateRight, band, R, bandRight.data(), length);
        double E = 0, F = 0, sides = 0;
        int32_t sideCount = 0;
        for (int32_t i = 0; i < length; ++i)
        {
            const float l = bandLeft[i], r = bandRight[i];
            const float energy = l * l + r * r;
            angles[i] = 0.0f;
            if (energy >= 1e-10f)
            {
                const float s = l + r;
                // Flipping the sign along with the sum makes the angle independent of polarity:
                // (l, r) and (-l, -r) fall on the same place.
                const float y = s < 0 ? r - l : l - r;
                // Equal channels give 0, left alone -0.5, right alone 0.5, and opposite polarity
                // goes towards -1 or 1. Samples under the energy limit keep the 0 set above.
                angles[i] = static_cast<float>(std::atan2(std::abs(s), y) * 0.6366197723675814 - 1.0);
                E += energy;
                // Weighting by energy lets loud samples decide the mean angle.
                F += energy * angles[i];
            }
            const float p = l + r, q = l - r;
            const float m = std::fmax(p, q);
            if (m > 0.0001f)
            {
                const float pn = p / m, qn = q / m;
                // With p as sum and q as difference, equal positive channels give 0, a positive
                // left alone 0.75, and l = 1 with r = -1 gives 1. Samples where neither p nor q
                // exceeds 0.0001 are neither added nor counted.
                const float v = pn >= qn ? qn * 0.75f : (qn - pn) * 0.25f + 0.75f;
                sides += (v - 0.5) * (v - 0.5);
                ++sideCount;
            }
        }
        const double mean = F / std::max(1e-10, E);
        double spread = 0;
        for (int32_t i = 0; i < length; ++i)
            spread += (angles[i] - mean) * (angles[i] - mean);
        // The maxima are taken separately, so the angle and the side ratio reported can come from
        // different bands.
        f.maxMeanAngle = std::max(f.maxMeanAngle, std::abs(mean));
        f.maxAngleSpread = std::max(f.maxAngleSpread, std::sqrt(spread / A));
        f.maxSideRatio = std::max(f.maxSideRatio, std::sqrt(sides / std::max(sideCount, 1)));
    }

    // Timing.
    const double rate = m_sampleRate;
    const int32_t peakLeft = AbsolutePeakIndex(L, length), peakRight = AbsolutePeakIndex(R, length);
    // One minus the midpoint of the two peak times in seconds: peaks at samples 4800 and 14400 at
    // 48000 Hz give 1 - 0.2 = 0.8. A midpoint later than one second makes it negative.
    f.peakTimeComplement = 1.0 - ((peakLeft + peakRight) >> 1) / rate;
    f.peakTimeDifference = std::abs(peakLeft - peakRight) / rate;
    f.duration = length / rate;
    // A channel with no sample above the tail threshold enters as -1, so against a tail at sample
    // 47999 the difference is 48000 samples, or 1 s at 48000 Hz.
    f.tailDifference = std::abs(TailIndex(L, length) - TailIndex(R, length)) / rate;
}
