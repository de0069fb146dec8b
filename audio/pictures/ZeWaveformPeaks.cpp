// ZeWaveformPeaks: building the block extremes and reading a range from them.
#include "audio/pictures/ZeWaveformPeaks.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "kernels/ZeMeasureKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
// Level l holds blocks of kFirstBlock x kFactor^l samples.
constexpr int64_t kFirstBlock = 64;
constexpr int64_t kFactor = 8;

// Level 0 gives 64, level 1 gives 512 and level 2 gives 4096 samples.
constexpr int64_t BlockSize(int32_t level) noexcept
{
    int64_t size = kFirstBlock;
    for (int32_t i = 0; i < level; ++i)
        size *= kFactor;
    return size;
}
} // namespace

void ZeWaveformPeaks::Clear() noexcept
{
    m_channels.clear();
    m_length = 0;
    m_blocks = false;
}

// Compares addresses and sizes, not sample values, so samples changed in place still count as
// built. A length of zero never does, which also covers the state after Clear.
bool ZeWaveformPeaks::IsBuiltFor(const ZeSampleBuffer& buffer) const noexcept
{
    if (m_length != buffer.GetLength() || static_cast<int32_t>(m_channels.size()) != buffer.GetChannelCount())
        return false;
    for (int32_t c = 0; c < buffer.GetChannelCount(); ++c)
        if (m_channels[static_cast<size_t>(c)].samples != buffer.GetChannel(c))
            return false;
    return m_length > 0;
}

void ZeWaveformPeaks::Build(const ZeSampleBuffer& buffer)
{
    Clear();
    m_length = buffer.GetLength();
    // One flag serves all channels: a single null or NaN channel clears it, and GetRange then
    // reads the samples directly for every channel. The loop still goes on, because that path
    // needs each channel's sample pointer.
    m_blocks = true;
    m_channels.resize(static_cast<size_t>(std::max(buffer.GetChannelCount(), 0)));
    for (int32_t c = 0; c < buffer.GetChannelCount(); ++c)
    {
        Channel& channel = m_channels[static_cast<size_t>(c)];
        channel.samples = buffer.GetChannel(c);
        if (!channel.samples)
        {
            m_blocks = false;
            continue;
        }
        // The first level from the samples; a NaN anywhere leaves the table without blocks.
        std::vector<float> first(static_cast<size_t>(m_length / kFirstBlock) * 2);
        bool nan = false;
        for (int64_t b = 0; b < m_length / kFirstBlock; ++b)
        {
            const float* s = channel.samples + b * kFirstBlock;
            float low = s[0], high = s[0];
            bool unordered = false;
            for (int64_t i = 0; i < kFirstBlock; ++i)
            {
                low = std::min(low, s[i]);
                high = std::max(high, s[i]);
                // NaN fails every comparison, so min and max would pass over it, or keep it if it
                // came first; it has to be noted separately.
                unordered |= std::isnan(s[i]);
            }
            nan |= unordered;
            first[static_cast<size_t>(2 * b)] = low;
            first[static_cast<size_t>(2 * b + 1)] = high;
        }
        // Samples after the last whole block are in no table but still count for the NaN test: of
        // 1000 samples, 15 blocks cover 960 and this loop checks the other 40.
        for (int64_t i = (m_length / kFirstBlock) * kFirstBlock; i < m_length && !nan; ++i)
            nan = std::isnan(channel.samples[i]);
        if (nan)
        {
            m_blocks = false;
            continue;
        }
        channel.levels.push_back(std::move(first));
        // Each further level from the one below, while it has whole blocks.
        while (channel.levels.back().size() / 2 >= static_cast<size_t>(kFactor))
        {
            const std::vector<float>& below = channel.levels.back();
            // Rounding down leaves spare blocks to the level below: 20 blocks make 2 here, and the
            // last 4 are reached only one level down.
            const size_t count = below.size() / 2 / kFactor;
            std::vector<float> level(count * 2);
            for (size_t b = 0; b < count; ++b)
            {
                const float* p = below.data() + 2 * b * kFactor;
                float low = p[0], high = p[1];
                for (int64_t i = 1; i < kFactor; ++i)
                {
                    low = std::min(low, p[2 * i]);
                    high = std::max(high, p[2 * i + 1]);
                }
                level[2 * b] = low;
                level[2 * b + 1] = high;
            }
            // May reallocate the levels and invalidate the reference below, so it comes last in
            // the pass.
            channel.levels.push_back(std::move(level));
        }
    }
}

void ZeWaveformPeaks::GetRange(int32_t channel, int64_t from, int64_t to, float& low, float& high) const noexcept
{
    const Channel& c = m_channels[static_cast<size_t>(channel)];
    if (!m_blocks)
    {
        low = high = 0.0f;
        if (to > from)
            minMaxFloat(c.samples + from, static_cast<int32_t>(to - from), &low, &high);
        return;
    }
    // Scan only widens the extremes, so they start from a sample of the range; from must therefore
    // index a real sample.
    low = c.samples[from];
    high = low;
    Scan(c, static_cast<int32_t>(c.levels.size()) - 1, from, to, low, high);
}

// Takes the whole blocks of this level inside the range and hands the uneven ends to the next
// finer level, down to single samples at level -1.
void ZeWaveformPeaks::Scan(const Channel& channel, int32_t level, int64_t from, int64_t to, float& low,
                           float& high) const noexcept
{
    if (from >= to)
        return;
    if (level < 0)
    {
        for (int64_t i = from; i < to; ++i)
        {
            low = std::min(low, channel.samples[i]);
            high = std::max(high, channel.samples[i]);
        }
        return;
    }
    const int64_t size = BlockSize(level);
    // Start rounds up, end rounds down. For 100 to 1000, level 1 finds no whole block (1 and 1);
    // level 0 gets blocks 2 to 14, samples 128 to 959, leaving 100 to 127 and 960 to 999.
    const int64_t firstBlock = (from + size - 1) / size;
    const int64_t endBlock = to / size;
    // Without this case the end pieces could reach outside the range: 10 to 50 at level 0 gives
    // blocks 1 and 0, hence pieces 10 to 64 and 0 to 50.
    if (firstBlock >= endBlock)
    {
        Scan(channel, level - 1, from, to, low, high);
        return;
    }
    Scan(channel, level - 1, from, firstBlock * size, low, high);
    const float* p = channel.levels[static_cast<size_t>(level)].data();
    for (int64_t b = firstBlock; b < endBlock; ++b)
    {
        low = std::min(low, p[2 * b]);
        high = std::max(high, p[2 * b + 1]);
    }
    Scan(channel, level - 1, endBlock * size, to, low, high);
}
