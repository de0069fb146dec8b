// ZeBlockBufferedProcessor: collects multichannel input into long overlapping blocks; the integrated
// loudness and loudness range meters built on it.
#pragma once

#include "core/containers/ZeArray.h"
#include "dsp/filters/ZeBiquadCascade.h"

#include <cstdint>
#include <vector>

/// Collects audio that arrives in host-sized pieces into blocks of `blockLength` samples, lets the
/// derived class filter each new stretch once (FilterNewSamples) and process each full block
/// (ProcessBlock), and keeps the last `overlap` samples for the next block. Channels come in
/// `groupCount` groups of `stride` table entries, of which the first `channels` are used.
/// One thread at a time (the owner's lock covers pushes and result reads); Prepare may throw
/// std::bad_alloc, Push allocates nothing.
class ZeBlockBufferedProcessor
{
public:
    ZeBlockBufferedProcessor() = default;
    ZeBlockBufferedProcessor(const ZeBlockBufferedProcessor&) = delete;
    ZeBlockBufferedProcessor& operator=(const ZeBlockBufferedProcessor&) = delete;
    virtual ~ZeBlockBufferedProcessor();

    /// Shapes the buffers for the current lengths and counts; empties the block.
    virtual void Prepare();
    /// Filters count new samples of every channel from start (in place); the base does nothing.
    virtual void FilterNewSamples(float* const* table, int32_t start, int32_t count);
    /// Processes one full block.
    virtual void ProcessBlock(float* const* table) = 0;

    /// Appends n samples of every channel (a table laid out as `table`).
    void Push(const float* const* channelTable, int32_t n);
    /// Stages one channel's samples; the last channel pushes all of them and returns 0, the others
    /// return the index of the last channel.
    int32_t PushChannel(int32_t index, const float* samples, int32_t n);
    int32_t GetHop() const noexcept { return blockLength - overlap; }

    std::vector<std::vector<ZeAlignedArray<float>>> groups;
    std::vector<float*> table;
    std::vector<ZeAlignedArray<float>> pushBuffers;
    std::vector<const float*> pushTable;
    int32_t blockLength = 0;
    int32_t fill = 0;
    int32_t filterStart = 0;
    int32_t channels = 1;
    int32_t groupCount = 1;
    int32_t stride = 1;
    int32_t overlap = 0;
};

/// The shared part of the two loudness meters: K-weighting per channel and the block powers.
class ZeLoudnessMeterBase : public ZeBlockBufferedProcessor
{
public:
    /// The absolute gate, -70 LUFS as a mean-square power.
    static constexpr double kAbsoluteThreshold = 1.1724653045822964e-7;

    void FilterNewSamples(float* const* table, int32_t start, int32_t count) override;
    virtual void Reset() = 0;

    /// -0.691 + 10 log10(power): a mean-square power in LUFS.
    static double ToLUFS(double power) noexcept;

    ZeKWeightingFilter kWeighting;
    int32_t sectionCount = 2;
    std::vector<ZeKWeightingState> filterStates;
    double reciprocal = 0;
    std::vector<double> blockPowers;
    double total = 0;
    int32_t count = 0;
    double sampleRate = 0;
    uint8_t filterEnabled = 1;

protected:
    /// Sets up the weighting and the per-channel states, then the block shape and the base.
    void PrepareMeter(int32_t length, int32_t kept);
    /// The weighted mean square of the block over the channels (1.41 from the fourth channel on).
    double BlockPower(float* const* table) const noexcept;
    void ResetCounts();
};

/// Programme loudness by ITU-R BS.1770 gating: 400 ms blocks every 100 ms, absolute gate -70 LUFS,
/// relative gate -10 LU; `meanPower` is the result since the last Reset.
class ZeIntegratedLoudnessMeter : public ZeLoudnessMeterBase
{
public:
    void Prepare() override;
    void ProcessBlock(float* const* table) override;
    void Reset() override;

    double meanPower = 0;
};

/// Loudness range after EBU Tech 3342: the 10th and 95th percentiles of 3 s block loudness above
/// the absolute gate and a relative gate of -20 LU; results `lowPower` and `highPower`.
class ZeLoudnessRangeMeter : public ZeLoudnessMeterBase
{
public:
    ZeLoudnessRangeMeter();
    void Prepare() override;
    void ProcessBlock(float* const* table) override;
    void Reset() override;

    double lowPower = 0;
    double highPower = 0;
};
