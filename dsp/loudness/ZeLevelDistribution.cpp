// ZeLevelDistribution and its analyzer: counting, the curve and its range, storage, auto-compression.
#include "dsp/loudness/ZeLevelDistribution.h"

#include "core/ZeException.h"
#include "core/threads/ZeLock.h"
#include "dsp/ZeBlockVectors.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZeIntegerConversionKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePowerKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

// ---- Distribution ---------------------------------------------------------------------------------

void ZeLevelDistribution::SetFormat(int32_t value, double rate)
{
    // The source hears of every call, but the counts are cleared only when the rate really
    // changes.
    if (levelSource)
        levelSource->SetFormat(value, rate);
    if (std::abs(rate - sampleRate) >= 1e-10)
    {
        Reset();
        sampleRate = rate;
    }
}

void ZeLevelDistribution::Reset()
{
    std::fill(std::begin(counts), std::end(counts), 0);
}

void ZeLevelDistribution::Accumulate(const float* levels, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        const float v = levels[i];
        // Written as a negated range test so that NaN, which fails every comparison, is skipped
        // too; lround then only sees small finite values.
        if (!(v >= -80.5f && v <= 0.5f))
            continue;
        // A level of -23.4 dB rounds to -23 and lands in bin 57. Exactly -80.5 and 0.5 round away
        // from zero to bins -1 and 81, which the check below drops.
        const int32_t k = static_cast<int32_t>(std::lround(v)) + 80;
        // A count stops at the int range instead of wrapping: an analysis left running for many hours,
        // or loaded with large counts, keeps its largest bin the largest.
        if (k >= 0 && k < kBins)
            counts[k] += counts[k] < std::numeric_limits<int32_t>::max() ? 1 : 0;
    }
}

void ZeLevelDistribution::ReserveBlock(int32_t longestBlock)
{
    ze::detail::GrowFloats(work, longestBlock);
    ze::detail::GrowFloats(detectorBlock, longestBlock);
}

// Sums the channel powers in work, converts the sum to dB and hands it to Accumulate.
// detectorBlock is scratch: it first takes a channel's detected level, then that channel's square.
void ZeLevelDistribution::Process(float* const* inputs, int32_t n, int32_t channels)
{
    if (n < 1 || channels < 1)
        return;
    ze::detail::GrowFloats(work, n);
    float* w = work.Items();
    // Each channel's power is squared on its own and then added (the square rounded before the sum),
    // so the total is the same whether the channels come from the inputs or from the detector.
    const bool ownDetection = levelSource && levelSource->UsesOwnDetection();
    // A single channel without its own detection never touches d, so the buffer is not grown for
    // it.
    if (ownDetection || channels > 1)
        ze::detail::GrowFloats(detectorBlock, n);
    float* d = detectorBlock.Items();
    for (int32_t c = 0; c < channels; ++c)
    {
        const float* x = inputs[c];
        if (ownDetection)
        {
            levelSource->Detect(inputs[c], d, n, c);
            x = d;
        }
        // The first channel overwrites w, which therefore needs no clearing.
        if (c == 0)
            squareFloat(w, x, n);
        else
        {
            squareFloat(d, x, n);
            addToFloat(w, d, n);
        }
    }
    // When ToDecibels returns false, w is still taken to hold powers.
    if (!levelSource || !levelSource->ToDecibels(w, n))
    {
        // 10·log10(power) at -150 dB or more. Flooring at 1e-15 covers the 1e-40 floor below it; the
        // clamp turns a NaN power into +inf, which Accumulate passes over as it would the NaN.
        clampFloat(w, w, n, 1e-15f, std::numeric_limits<float>::infinity());
        logFloat(w, w, n);
        // 4.3429446 is 10 / ln 10, which turns the natural logarithm into decibels: a power of
        // 0.01 has the logarithm -4.605 and becomes -20 dB. Silence ends at -150 dB, below the
        // lowest bin, and is not counted.
        scaleConvertFloatToFloat(w, w, n, 4.3429446f);
    }
    Accumulate(w, n);
}

// The caller's array must hold kCurveSize values. The steps run in place: counts, then relative
// occurrences, then the optional logarithmic scale, and the range is searched on that final curve,
// so dynamicLevel is compared with logarithmic values when that scale is on.
void ZeLevelDistribution::ComputeCurve(double* c) const
{
    // Ends of 1 dB lie above any real result and mark the range as invalid; every early return
    // below leaves them standing.
    c[81] = c[82] = 1;
    scaleConvertInt32ToDouble(c, counts, kBins, 1);
    double lowest = 0, m = 0;
    minMaxDouble(c, kBins, &lowest, &m);
    // Without a bin counted at least twice there is no analysis, and the bins stay raw counts.
    if (m <= 1)
        return;
    scaleConvertDoubleToDouble(c, c, kBins, 1.0 / m);
    if (logarithmic)
    {
        // Occurrences from e^-5 to 1 map to 0..1; a zero count (a logarithm of minus infinity) to 0.
        logDouble(c, c, kBins);
        // A relative occurrence of 0.1 has the logarithm -2.303 and becomes 0.539.
        offsetScaleClampDouble(c, c, kBins, 5.0, 0.2, 0.0, 1.0);
    }
    if (!dynamicLevel)
        return;
    const double t = *dynamicLevel;
    int32_t i = 0;
    while (i < kBins && !(c[i] >= t))
        ++i;
    // A dynamicLevel above 1 is reached by no bin.
    if (i == kBins)
        return;
    // Interpolates between the first bin that reaches t and the one below it. If bins 50 and 51
    // hold 0.2 and 0.6, a t of 0.5 gives 50.75 - 80 = -29.25 dB. The divisor cannot be 0, since
    // c[i - 1] < t <= c[i]; bin 0 has no lower neighbour and gives -80.
    c[81] = i == 0 ? -80.0 : (i - 1) + (t - c[i - 1]) / (c[i] - c[i - 1]) - 80.0;
    int32_t j = kBins - 1;
    while (j > 0 && !(c[j] >= t))
        --j;
    // The mirror image from the top: if bins 60 and 61 hold 0.8 and 0.4, a t of 0.5 gives 61 -
    // 0.25 - 80 = -19.25 dB.
    c[82] = j == 80 ? 0.0 : (j + 1) - (t - c[j + 1]) / (c[j] - c[j + 1]) - 80.0;
}

void ZeLevelDistribution::Store(ZeStoreContext& context)
{
    ZeXMLElement& e = *context.element;
    const ZeHashedString countKey("Count"), logKey("Logarithmic");
    if (context.IsSaving())
    {
        e.SetAttribute(countKey, ZeVariant(count));
        uint8_t bytes[kBins * 4];
        for (int32_t k = 0; k < kBins; ++k)
        {
            const uint32_t v = static_cast<uint32_t>(counts[k]);
            // Shifting writes the lowest byte first whatever the machine's byte order; loading
            // below reverses it.
            for (int32_t b = 0; b < 4; ++b)
                bytes[k * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
        }
        e.SetBuffer(bytes, sizeof bytes, false);
        e.SetAttribute(logKey, ZeVariant(logarithmic));
        return;
    }
    // Read everything before changing anything, so a damaged element leaves the distribution as it was.
    std::optional<int32_t> newCount;
    // GetAttribute takes no key, so it must directly follow the HasAttribute call for the
    // attribute it reads.
    if (e.HasAttribute(countKey))
        newCount = e.GetAttribute().ToInt();
    // Starts at zero, so bytes that GetBuffer does not fill load as empty counts.
    uint8_t bytes[kBins * 4] = {};
    e.GetBuffer(bytes, sizeof bytes, false, 2);
    std::optional<bool> newLog;
    if (e.HasAttribute(logKey))
        newLog = e.GetAttribute().ToBool();
    for (int32_t k = 0; k < kBins; ++k)
    {
        uint32_t v = 0;
        for (int32_t b = 0; b < 4; ++b)
            v |= static_cast<uint32_t>(bytes[k * 4 + b]) << (8 * b);
        // A stored count is never negative: a damaged one counts nothing rather than turning the
        // logarithmic curve into NaN.
        counts[k] = std::max(static_cast<int32_t>(v), 0);
    }
    if (newCount)
        count = *newCount;
    if (newLog)
        logarithmic = *newLog;
}

// ---- Analyzer -------------------------------------------------------------------------------------

namespace
{
// Holds the lock until the end of the scope, or does nothing for a null pointer. If locking
// throws, the calling method ends before it has touched any state.
class OptionalLock
{
public:
    explicit OptionalLock(ZeLock* lock)
    {
        if (lock)
            m_guard.emplace(*lock, true, 1);
    }

private:
    std::optional<ZeLockGuard> m_guard;
};
} // namespace

// The distribution reads the analyzer's dynamicLevel through this pointer, so a change shows in
// the next ComputeCurve and the analyzer must outlive such calls. The pointer must not be null. No
// lock is taken, so this must not run alongside Process.
void ZeLevelDistributionAnalyzer::AddDistribution(ZeLevelDistribution* distribution)
{
    distribution->dynamicLevel = &dynamicLevel;
    distributions.push_back(distribution);
}

void ZeLevelDistributionAnalyzer::SetFormat(int32_t value, double rate)
{
    OptionalLock guard(lock);
    formatValue = value;
    sampleRate = rate;
    for (size_t i = 0; i < distributions.size(); ++i)
    {
        distributions[i]->SetFormat(value, rate);
        // A primary outside the list leaves every graph at 0.2.
        distributions[i]->viewOpacity = static_cast<int32_t>(i) == primary ? 1.0 : 0.2;
    }
}

void ZeLevelDistributionAnalyzer::Reset()
{
    OptionalLock guard(lock);
    for (ZeLevelDistribution* d : distributions)
        d->Reset();
}

void ZeLevelDistributionAnalyzer::Process(float* const* inputs, int32_t n, int32_t channels)
{
    OptionalLock guard(lock);
    // Tested under the lock, so a disabled analyzer still acquires it.
    if (!enabled || busy)
        return;
    for (ZeLevelDistribution* d : distributions)
        d->Process(inputs, n, channels);
}

// Skips the enabled and busy tests as well as the lock; the caller must keep other threads away
// from the distributions.
void ZeLevelDistributionAnalyzer::ProcessUnlocked(float* const* inputs, int32_t n, int32_t channels)
{
    for (ZeLevelDistribution* d : distributions)
        d->Process(inputs, n, channels);
}

void ZeLevelDistributionAnalyzer::ReserveBlock(int32_t longestBlock)
{
    for (ZeLevelDistribution* d : distributions)
        d->ReserveBlock(longestBlock);
}

// Saving omits values equal to their defaults and loading puts the defaults back, so a default
// changed in one branch must change in the other and in the header. No lock is taken here.
void ZeLevelDistributionAnalyzer::Store(ZeStoreContext& context)
{
    ZeXMLElement& e = *context.element;
    const ZeHashedString enabledKey("Enabled"), primaryKey("PrimaryGraph"), thresholdKey("Threshold"),
        rangeKey("RequestedRange");
    if (context.IsSaving())
    {
        if (enabled)
            e.SetAttribute(enabledKey, ZeVariant(true));
        if (primary != 0)
            e.SetAttribute(primaryKey, ZeVariant(primary));
        if (std::abs(dynamicLevel - 0.5) >= 1e-10)
            e.SetAttribute(thresholdKey, ZeVariant(dynamicLevel));
        if (std::abs(requestedRange - 15.0) >= 1e-10)
            e.SetAttribute(rangeKey, ZeVariant(requestedRange));
    }
    else
    {
        enabled = e.HasAttribute(enabledKey) ? e.GetAttribute().ToBool() : false;
        primary = e.HasAttribute(primaryKey) ? e.GetAttribute().ToInt() : 0;
        dynamicLevel = e.HasAttribute(thresholdKey) ? e.GetAttribute().ToDouble() : 0.5;
        requestedRange = e.HasAttribute(rangeKey) ? e.GetAttribute().ToDouble() : 15.0;
    }
    for (size_t i = 0; i < distributions.size(); ++i)
    {
        // The name comes from the position, so distributions must be added in the same order for
        // each to get its own counts back.
        ZeXMLElement* graph = e.FindOrAddSubItem(ZeString::FromUTF8("Graph" + std::to_string(i)));
        ZeStoreContext sub{context.flags, graph->FindOrAddSubItem(ZeString("State"))};
        distributions[i]->Store(sub);
    }
}

void ZeLevelDistributionAnalyzer::AutoCompress()
{
    double curve[ZeLevelDistribution::kCurveSize] = {};
    curve[81] = 0;
    // Marks the result as invalid in advance, for a primary outside the list.
    curve[82] = 1;
    if (primary >= 0 && primary < static_cast<int32_t>(distributions.size()))
        distributions[primary]->ComputeCurve(curve);
    // A valid upper end is at most 0 dB, so anything above it is the invalid mark.
    if (curve[82] > 0)
        throw ZeException(ZeString(), ZeString("You have to generate a proper analysis for this function to work."));
    ZeLevelCompression settings;
    settings.thresholdDb = curve[81];
    // A range from -40 to -10 dB with a requested 15 gives a threshold of -40 and a ratio of 2.
    // The floor of 1 keeps a zero or negative request from reaching the division.
    settings.ratio = (curve[82] - curve[81]) / std::max(1.0, requestedRange);
    compression.ExecuteImmediately(settings);
}
