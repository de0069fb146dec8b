// ZeWaveformPeaks: per-channel minimum and maximum of a sample buffer's blocks at several sizes.
#pragma once

#include <cstdint>
#include <vector>

class ZeSampleBuffer;

/// The lowest and highest sample of every block of 64, 512, 4,096 … samples of each channel of a
/// buffer, built in one pass, so that the extremes of a long range come from a few blocks and the
/// samples at its two ends instead of from every sample. A table remembers the channels and length
/// it was built for; it must be built again when the samples change. A buffer holding a NaN gets no
/// blocks (the range is read sample by sample then). One thread at a time.
class ZeWaveformPeaks
{
public:
    /// Builds the blocks of every channel of buffer.
    void Build(const ZeSampleBuffer& buffer);
    /// Forgets the blocks.
    void Clear() noexcept;
    /// True when the table was built for these channels of this length.
    bool IsBuiltFor(const ZeSampleBuffer& buffer) const noexcept;
    /// The lowest and highest of samples from … to - 1 of channel (from < to, both inside the
    /// buffer the table was built for). A NaN is passed over; a range of NaNs only gives 0 and 0.
    void GetRange(int32_t channel, int64_t from, int64_t to, float& low, float& high) const noexcept;

private:
    struct Channel
    {
        const float* samples = nullptr;
        /// Per level, lowest and highest of each whole block, one pair after another.
        std::vector<std::vector<float>> levels;
    };
    void Scan(const Channel& channel, int32_t level, int64_t from, int64_t to, float& low, float& high) const noexcept;

    std::vector<Channel> m_channels;
    int64_t m_length = 0;
    bool m_blocks = false;
};
