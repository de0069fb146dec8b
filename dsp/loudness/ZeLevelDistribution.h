// ZeLevelDistribution and ZeLevelDistributionAnalyzer: how often a signal sits at each level from
// -80 dB to 0 dB, the dynamic range derived from it and the compressor settings that fit it.
#pragma once

#include "core/ZeEvent.h"
#include "core/containers/ZeArray.h"

#include <cstdint>
#include <vector>

class ZeLock;
struct ZeStoreContext;

/// Where a distribution gets its levels from when the owner detects them itself.
class ZeLevelSource
{
public:
    virtual ~ZeLevelSource() = default;
    virtual void SetFormat(int32_t value, double sampleRate) = 0;
    virtual bool UsesOwnDetection() const = 0;
    virtual void Detect(const float* input, float* output, int32_t n, int32_t channel) = 0;
    /// True when it converted the values to dB itself.
    virtual bool ToDecibels(float* values, int32_t n) = 0;
};

/// One level histogram: counts[k] is the number of samples measured at level k - 80 dB (k = 0..80).
/// Fed on the audio thread (under the analyzer's lock when it has one); Process may throw
/// std::bad_alloc when its work block grows, which it does only for a block longer than any before
/// and than ReserveBlock made room for.
class ZeLevelDistribution
{
public:
    static constexpr int32_t kBins = 81;
    static constexpr int32_t kCurveSize = 83;

    virtual ~ZeLevelDistribution() = default;
    virtual void SetFormat(int32_t value, double rate);
    /// Zeroes the counts.
    virtual void Reset();
    /// Counts each level (dB) at its nearest whole dB within -80 .. 0.
    virtual void Accumulate(const float* levels, int32_t n);
    /// Turns a block into levels in dB (the summed power of the channels) and counts them.
    virtual void Process(float* const* inputs, int32_t n, int32_t channels);
    /// At set-up: makes the work blocks hold blocks of up to longestBlock samples, so that Process
    /// allocates nothing for them.
    void ReserveBlock(int32_t longestBlock);

    /// c[0..80] the relative occurrences (the most frequent 1), c[81] and c[82] the lower and upper
    /// ends of the dynamic range in dB; ends above 0 mean there is no valid analysis.
    void ComputeCurve(double* curve) const;
    /// "Count", the 81 counts as the element's value (324 bytes) and "Logarithmic".
    void Store(ZeStoreContext& context);

    double sampleRate = 0;
    ZeAlignedArray<float> work;
    ZeAlignedArray<float> detectorBlock;
    ZeLevelSource* levelSource = nullptr;
    int32_t counts[kBins] = {};
    int32_t count = 0;
    const double* dynamicLevel = nullptr;
    bool logarithmic = false;
    /// The opacity of the distribution's graph: 1 for the primary one, 0.2 for the others.
    double viewOpacity = 1.0;
};

/// The compressor settings that AutoCompress hands to its owner.
struct ZeLevelCompression
{
    int64_t reserved = 0;
    double thresholdDb = 0;
    double ratio = 1;
};

/// Several distributions (not owned) with the shared dynamic level, the requested range and the
/// enable switch. SetFormat, Reset and Process take the owner's lock when one is set and throw
/// "Could not acquire lock." when they cannot; AutoCompress throws "You have to generate a proper
/// analysis for this function to work." without a valid analysis.
class ZeLevelDistributionAnalyzer
{
public:
    ZeLevelDistributionAnalyzer() = default;
    ZeLevelDistributionAnalyzer(const ZeLevelDistributionAnalyzer&) = delete;
    ZeLevelDistributionAnalyzer& operator=(const ZeLevelDistributionAnalyzer&) = delete;

    void AddDistribution(ZeLevelDistribution* distribution);
    void SetFormat(int32_t value, double rate);
    void Reset();
    void Process(float* const* inputs, int32_t n, int32_t channels);
    void ProcessUnlocked(float* const* inputs, int32_t n, int32_t channels);
    /// At set-up: ReserveBlock of every distribution.
    void ReserveBlock(int32_t longestBlock);
    void Store(ZeStoreContext& context);
    /// Fires `compression` with threshold = lower end and ratio = range / max(1, requested range).
    void AutoCompress();

    std::vector<ZeLevelDistribution*> distributions;
    int32_t primary = 0;
    bool enabled = false;
    double sampleRate = 0;
    int32_t formatValue = 0;
    ZeLock* lock = nullptr;
    double dynamicLevel = 0.5;
    double requestedRange = 15.0;
    bool busy = false;
    ZeEvent<ZeLevelCompression> compression;
};
