/*
 * Matches the peaks of each spectrum against the harmonic series of up to eight target notes and
 * derives a per-string detected flag and deviation. SetSampleRate has to run before audio is fed,
 * because it sizes both the block processor and the peak finder. Each spectrum then reaches
 * OnSpectrum, which has the finder extract peaks, keeps the strong ones in a shared list and lets
 * the strings claim them in index order, so earlier strings influence later ones. Thresholds are
 * read from the settings at every spectrum, but notes and base frequency take effect only through
 * UpdateNoteFrequencies.
 */
#include "graphs/tuner/ZePolyTuningDetector.h"

#include "core/numeric/ZeNumericHelpers.h"
#include "dsp/spectral/ZeSpectralPeaks.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr double kLn2 = 0.69314718055994530942;
}

void ZeSpectralPeakFinder::SetupFinder(double overlap, double sampleRate, int32_t blockSize)
{
    Setup(overlap, sampleRate, blockSize);
    const size_t half = static_cast<size_t>(std::max(0, blockSize / 2));
    m_smoothed.assign(half, 0.0f);
    m_peaks.assign(std::max<size_t>(half, 1), 0);
    m_peakCountFound = 0;
}

void ZeSpectralPeakFinder::Analyse(const float* spectrum)
{
    const int32_t n = m_blockSize / 2;
    if (n <= 0)
        return;
    AnalyseSpectrum(spectrum, 1, n);
    if (m_detection)
        Detect();
    m_peakCountFound = FindSpectralPeaks(m_magnitudes.data(), n, m_peaks.data(), nullptr, n);

    // The smoothed copy: three first-order passes from the top bin down.
    const double x = m_sampleRate / n * 0.0213333;
    // The exponent grows with the bin spacing, so the smoothing spans about the same range in
    // hertz at any block size. With 48000 Hz and 8192 bins, x is about 0.125 and the first factor
    // about 0.956.
    const double factors[3] = {std::pow(0.7, x), std::pow(0.5, x), std::pow(0.3, x)};
    std::copy(m_magnitudes.begin(), m_magnitudes.begin() + n, m_smoothed.begin());
    for (double c : factors)
    {
        // Every pass starts from zero, which pulls the topmost bins down, and works in place on
        // the result of the pass before.
        float y = 0.0f;
        for (int32_t i = n - 1; i >= 0; --i)
        {
            y = static_cast<float>((1.0 - c) * m_smoothed[static_cast<size_t>(i)] + c * y);
            m_smoothed[static_cast<size_t>(i)] = y;
        }
    }
}

ZePolyTuningDetector::ZePolyTuningDetector()
{
    // Together with the kMaxPeaks limit in OnSpectrum, this keeps push_back from reallocating on
    // the audio thread.
    m_list.reserve(kMaxPeaks);
    UpdateNoteFrequencies();
}

void ZePolyTuningDetector::AssignSettings(ZeTuningSettings* settings) noexcept
{
    // Null switches back to the detector's own record. The targets depend on the record in use, so
    // they are recomputed afterwards.
    m_settingsInUse = settings ? settings : &m_settings;
    m_assigned = settings != nullptr;
    UpdateNoteFrequencies();
}

void ZePolyTuningDetector::UpdateNoteFrequencies()
{
    const ZeTuningSettings& s = *m_settingsInUse;
    // Note 69 gives the base frequency itself; with a base of 440, note 57 gives 220. The -1 of an
    // empty slot makes OnSpectrum skip that string.
    for (int32_t i = 0; i < kStrings; ++i)
        m_targets[i] = s.notes[i] < 0 ? -1.0 : s.baseFrequency * std::pow(2.0, (s.notes[i] - 69) / 12.0);
}

void ZePolyTuningDetector::SetSampleRate(double rate)
{
    m_sampleRate = rate;
    const int32_t size = ScaleBlockSizeToSampleRate(16384, rate);
    if (size != m_overlap.m_blockSize)
        m_overlap.m_blockSize = size;
    UpdateBlockSize();
    Reset();
    m_peaks.m_harmonicProductLevels = 0;
    m_peaks.m_minimumFrequency = 20.0;
    m_peaks.m_maximumFrequency = 20000.0;
    // The finder needs the block processor's overlap, rate and size, since it interprets the
    // spectra produced with them.
    m_peaks.SetupFinder(m_overlap.m_overlapRatio, rate, size);
    UpdateNoteFrequencies();
}

// Deviations are kept, so the first reading after a pause is compared with the last one before it.
void ZePolyTuningDetector::ClearDetected() noexcept
{
    for (bool& d : m_detected)
        d = false;
}

void ZePolyTuningDetector::OnSpectrum(int32_t, const float* spectrum)
{
    const ZeTuningSettings& s = *m_settingsInUse;
    m_peaks.m_detection = false;
    m_peaks.Analyse(spectrum);
    const int32_t n = m_peaks.m_peakCountFound;
    float loudest = 0.0f;
    for (int32_t i = 0; i < n; ++i)
        loudest = std::max(loudest, m_peaks.m_magnitudes[static_cast<size_t>(m_peaks.m_peaks[static_cast<size_t>(i)])]);
    if (n == 0 || loudest < 10.0f)
    {
        ClearDetected();
        return;
    }

    m_list.clear();
    // The floor is relative to the loudest peak: a threshold of 0.1 keeps peaks of at least a
    // tenth of it. Weights are relative too, with 1 for the loudest.
    const double floor = loudest * s.levelThreshold;
    for (int32_t i = 0; i < n && static_cast<int32_t>(m_list.size()) < kMaxPeaks; ++i)
    {
        const int32_t bin = m_peaks.m_peaks[static_cast<size_t>(i)];
        const double magnitude = m_peaks.m_magnitudes[static_cast<size_t>(bin)];
        if (magnitude >= floor)
            m_list.push_back(
                {m_peaks.m_binFrequencies[static_cast<size_t>(bin)], std::max(1e-10, magnitude / loudest), false});
    }
    // A string is matched on at most kMaxHarmonics harmonics, whatever count stored settings hold.
    const int32_t h = std::min(s.harmonicCount, kMaxHarmonics);
    const int32_t k = static_cast<int32_t>(m_list.size());
    if (h < 1 || k < h)
    {
        ClearDetected();
        return;
    }
    // Comparing sums saves a division: 4 harmonics with a minimum average of 0.2 need weights
    // totalling 0.8.
    const double minimumSum = h * s.minAverageLevel;
    // Fixed arrays: the analysis runs on the audio thread and allocates nothing.
    std::array<int32_t, kMaxHarmonics + 1> chosen{};
    // Both index arrays are addressed by harmonic number from 1, so slot 0 stays unused.
    std::array<int32_t, kMaxHarmonics + 1> best{};
    std::array<double, kMaxHarmonics> estimates{};

    for (int32_t m = 0; m < kStrings; ++m)
    {
        const double w = m_targets[m];
        if (!(w > 0.0))
            continue;
        // The anchor is the harmonic whose peak starts the search: the fundamental for the first
        // three strings, the highest harmonic for the others. The window reaches one semitone to
        // either side; a 110 Hz target anchored at harmonic 4 accepts about 415.3 to 466.2 Hz.
        const int32_t anchor = m < 3 ? 1 : h;
        const double windowLow = anchor * w * 0.943874313;
        const double windowHigh = anchor * w * 1.059463094;
        bool accepted = false;
        // The first pass ignores anchor peaks claimed by earlier strings. Only if it finds no
        // match does the second allow sharing one.
        for (int32_t pass = 0; pass < 2 && !accepted; ++pass)
        {
            double bestError = 0.0;
            for (int32_t p = 0; p < k; ++p)
            {
                const Peak& candidate = m_list[static_cast<size_t>(p)];
                if (candidate.frequency < windowLow)
                    continue;
                // This exit, like the one in the nearest-peak search, relies on the list rising in
                // frequency.
                if (candidate.frequency >= windowHigh)
                    break;
                if (pass == 0 && candidate.used)
                    continue;
                const double f0 = candidate.frequency / anchor;
                chosen[static_cast<size_t>(anchor)] = p;
                double sum = candidate.weight;
                double error = 0.0;
                bool failed = false;
                for (int32_t j = 1; j <= h && !failed; ++j)
                {
                    if (j == anchor)
                        continue;
                    const double e = j * f0;
                    // The nearest peak, where a peak another string took counts at twice its distance.
                    int32_t nearest = -1;
                    double nearestDistance = 0.0;
                    for (int32_t q = 0; q < k; ++q)
                    {
                        const Peak& peak = m_list[static_cast<size_t>(q)];
                        const double distance = std::fabs(peak.frequency - e) * (peak.used ? 2.0 : 1.0);
                        if (nearest < 0 || distance < nearestDistance)
                        {
                            nearest = q;
                            nearestDistance = distance;
                        }
                        if (peak.frequency > e)
                            break;
                    }
                    // The doubled distance only steers the choice; the tolerance is tested on the
                    // real one. It is relative, so 0.01 at 440 Hz allows less than 4.4 Hz.
                    const double plain = std::fabs(m_list[static_cast<size_t>(nearest)].frequency - e);
                    if (plain >= e * s.maxHarmonicDeviation)
                    {
                        failed = true;
                        break;
                    }
                    chosen[static_cast<size_t>(j)] = nearest;
                    sum += m_list[static_cast<size_t>(nearest)].weight;
                    error += plain / e;
                }
                if (failed || sum < minimumSum)
                    continue;
                // The smallest summed relative error wins, and a tie keeps the lower candidate.
                if (!accepted || error < bestError)
                {
                    accepted = true;
                    bestError = error;
                    best = chosen;
                }
            }
        }
        if (!accepted)
        {
            m_detected[m] = false;
            continue;
        }
        m_detected[m] = true;
        // Each harmonic's estimate of the fundamental, as semitones from the target:
        // 12 · ln(estimate / w) / ln 2.
        for (int32_t j = 1; j <= h; ++j)
            estimates[static_cast<size_t>(j - 1)] =
                m_list[static_cast<size_t>(best[static_cast<size_t>(j)])].frequency / j;
        // For example, a third harmonic at 333 Hz estimates 111 Hz, which is about 0.157 semitones
        // above a 110 Hz target.
        double* values = estimates.data();
        scaleConvertDoubleToDouble(values, values, h, 1.0 / w);
        logDouble(values, values, h);
        scaleConvertDoubleToDouble(values, values, h, 1.0 / kLn2);
        scaleConvertDoubleToDouble(values, values, h, 12.0);
        // At most kMaxHarmonics estimates: an insertion sort.
        for (int32_t a = 1; a < h; ++a)
            for (int32_t b = a; b > 0 && estimates[static_cast<size_t>(b - 1)] > estimates[static_cast<size_t>(b)]; --b)
                std::swap(estimates[static_cast<size_t>(b - 1)], estimates[static_cast<size_t>(b)]);
        // The upper median; with one harmonic, that one.
        const double d = estimates[static_cast<size_t>(std::min((h + 1) / 2, h - 1))];
        // A jump is held back until the next reading confirms it: after 0.05, a reading of 0.30
        // leaves the shown value alone, and a following 0.33 replaces it. This works because the
        // last reading is stored either way.
        if (std::fabs(d - m_lastDeviation[m]) < 0.1)
            m_deviation[m] = d;
        m_lastDeviation[m] = d;
        for (int32_t j = 1; j <= h; ++j)
            m_list[static_cast<size_t>(best[static_cast<size_t>(j)])].used = true;
    }
}
