// ZeSignalGenerator: one averaged period cut out of a recorded sound, and its spectrum.
#include "synthesis/ZeSignalGenerator.h"

#include "core/text/format/ZeFormatter.h"
#include "core/text/format/ZeValueText.h"
#include "dsp/ZeArrayResampling.h"
#include "dsp/ZePitchDetector.h"
#include "synthesis/ZeSignalGenerator_Internal.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Each output position is computed as j x step rather than summed up, so rounding errors do not
// build up over a long destination. An empty source returns early and leaves the destination as it
// was, which also keeps the modulo below from dividing by zero.
void ZeSignalGenerator::ResamplePeriodic(const float* source, int32_t sourceLength, float* destination,
                                         int32_t destinationLength, double step, bool cubic) noexcept
{
    if (sourceLength <= 0)
        return;
    // The second modulo is needed because % keeps the sign in C++: with 100 samples, index -1
    // becomes 99. The cubic branch reads i - 1 already at the first output sample.
    const auto at = [&](int64_t i)
    { return static_cast<double>(source[((i % sourceLength) + sourceLength) % sourceLength]); };
    for (int32_t j = 0; j < destinationLength; ++j)
    {
        const double p = j * step;
        const double fl = std::floor(p);
        const int64_t i = static_cast<int64_t>(fl);
        const double t = p - fl;
        double v;
        if (cubic)
        {
            // Cubic through four neighbours that meets the samples exactly: t = 0 gives p1 and t =
            // 1 gives p2.
            const double p0 = at(i - 1);
            const double p1 = at(i);
            const double p2 = at(i + 1);
            const double p3 = at(i + 2);
            v = p1 + t * (p2 - p0) / 2.0 + t * t * (p0 - 2.5 * p1 + 2.0 * p2 - p3 / 2.0) +
                t * t * t * (3.0 * (p1 - p2) + p3 - p0) / 2.0;
        }
        else
        {
            v = at(i) + t * (at(i + 1) - at(i));
        }
        destination[j] = static_cast<float>(v);
    }
}

void ZeSignalGenerator::AnalyzeSample()
{
    // Held until the end, also across AnalyzeHarmonics, whose table update takes the lock again,
    // so an owner's lock must be recursive.
    ZeLockGuard guard(*lock, true, 1);
    const int32_t length = analysedSample.GetLength();
    const float* samples = analysedSample.GetChannelCount() > 0 ? analysedSample.GetChannel(0) : nullptr;
    if (length < kLength || samples == nullptr)
    {
        analysisReport = ZeString::FromUTF8("Sample was not loaded or is too short.");
        sampleAvailable = false;
        return;
    }
    // Keeps at least 16384 samples after the start where the sound has them: for 20000 samples and
    // position 0.2, 4000 is lowered to 3616. Shorter sounds start at 0.
    const int32_t start = std::max(0, std::min(length - 16384, static_cast<int32_t>(length * SamplePosition)));
    const float* s = samples + start;
    const int32_t remaining = length - start;
    const double rate = analysedSample.GetSampleRate();

    // About one second of the sound from the start gives the pitch.
    double f = -1.0;
    {
        ZePitchDetectorProcessor processor;
        processor.m_detector.m_minimumFrequency = 20.0;
        processor.m_overlap.m_blockSize = 4096;
        processor.SetSampleRate(rate, 0);
        // Blocks of 4096 samples at any rate: the block arrays follow the size set above.
        processor.SetBlockSize();
        const int32_t count =
            std::min(remaining, std::max(kLength, std::min(static_cast<int32_t>(std::rint(rate)), remaining)));
        processor.Process(s, count);
        f = processor.m_detector.m_detectedFrequency;
    }
    // Written as a negation so that a NaN pitch is refused too.
    if (!(f > 10.0))
    {
        analysisReport = ZeString::FromUTF8("Unable to detect the sample pitch.");
        sampleAvailable = false;
        return;
    }
    const int32_t period = std::min(static_cast<int32_t>(rate / f), kLength);

    // The first period starts at the first rising zero crossing.
    int32_t i = 1;
    // Without such a crossing the analysis begins at the start position itself.
    while (i < remaining && !(s[i - 1] < 0.0f && s[i] >= 0.0f))
        ++i;
    if (i >= remaining)
        i = 0;
    // Later period ends are sought where the sound rises through this same level, so the periods
    // line up when summed.
    const float level = s[i];

    std::vector<float> accumulator(kLength, 0.0);
    std::vector<float> one(kLength);
    int32_t periods = 0;
    int32_t a = 0;
    // The averaging amount is spent one period at a time: 2.5 gives weights 1, 1 and 0.5, and a
    // rest of 0.1 or less is dropped.
    for (double w = SampleAveraging; w > 0.1; w -= 1.0)
    {
        // The search begins two samples before the detected length, so slight pitch drift is
        // followed; the minimum of 1 keeps s[i + a - 1] from reading before the period.
        a = std::max(period - 2, 1);
        while (i + a + 1 < remaining && !(s[i + a - 1] < level && level <= s[i + a]))
            ++a;
        if (i + a + 1 >= remaining)
            break;
        switch (DetectionMode)
        {
        case Quick: ResampleLinear(one.data(), kLength, s + i, a); break;
        case AccurateByDetection:
            ResamplePeriodic(s + i, a, one.data(), kLength, (a + level - 1.0) / 8191.0, true);
            break;
        // The 8191 steps span rate / f source samples, fractions included, while a is a whole
        // number; reads beyond a wrap to the period's start.
        default: ResamplePeriodic(s + i, a, one.data(), kLength, (rate / f) / 8191.0, true); break;
        }
        const float weight = w >= 1.0 ? 1.0f : static_cast<float>(w);
        for (int32_t k = 0; k < kLength; ++k)
            accumulator[static_cast<size_t>(k)] += one[static_cast<size_t>(k)] * weight;
        ++periods;
        i += a;
    }
    if (periods == 0)
    {
        // Not one whole period fits after the start.
        analysisReport = ZeString::FromUTF8("Sample was not loaded or is too short.");
        sampleAvailable = false;
        return;
    }
    // Scaling by the peak also removes the sum of the weights; a nearly silent result is left
    // alone rather than divided by almost zero.
    const float peak = ze::detail::PeakOf(accumulator.data(), kLength);
    if (peak > 0.0001f)
        for (float& v : accumulator)
            v /= peak;
    analysedPeriod.SetFormat(1, rate, kLength, false);
    std::copy(accumulator.begin(), accumulator.end(), analysedPeriod.GetChannel(0));
    AnalyzeHarmonics(accumulator.data(), sampleMagnitudes, samplePhases);
    analysisReport = ZeFormatter(ZeString::FromUTF8("Sample was analyzed successfully.\nDetected pitch {0} Hz ({4}), "
                                                    "length of a period {1} samples ({2}), analyzed {3}"))
                         .AddDoubleDecimals(f, 2)
                         .AddInteger(a)
                         .AddString(FormatMilliseconds(a / rate))
                         .AddString(FormatMilliseconds(static_cast<double>(a) * periods / rate))
                         .AddString(FormatFrequencyAsNote(f));
    // Set last, once the period, spectrum and report are all filled in.
    sampleAvailable = true;
}
