// ZeBlockBufferedProcessor and the integrated loudness and loudness range meters.
#include "dsp/loudness/ZeBlockBufferedProcessor.h"

#include "dsp/ZeBlockVectors.h"
#include "kernels/ZeMeasureKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---- Block-buffered processor ---------------------------------------------------------------------

ZeBlockBufferedProcessor::~ZeBlockBufferedProcessor() = default;

// In each group the entries from channels to stride - 1 stay null, and Push skips them. With 2
// groups, 2 channels and a stride of 4, entries 0, 1, 4 and 5 point to buffers. The table holds
// raw pointers into groups, so a buffer resized elsewhere would leave them dangling.
void ZeBlockBufferedProcessor::Prepare()
{
    // A single group needs no gaps, so its stride follows channels down as well as up.
    if (groupCount <= 1)
        stride = channels;
    groupCount = std::max(1, groupCount);
    stride = std::max(stride, channels);
    table.assign(static_cast<size_t>(groupCount) * stride, nullptr);
    groups.resize(static_cast<size_t>(groupCount));
    for (int32_t g = 0; g < groupCount; ++g)
    {
        auto& buffers = groups[g];
        buffers.resize(static_cast<size_t>(channels));
        for (int32_t j = 0; j < channels; ++j)
        {
            ze::detail::ResizeFloats(buffers[j], blockLength);
            table[static_cast<size_t>(j) + static_cast<size_t>(g) * stride] = buffers[j].Items();
        }
    }
    pushBuffers.resize(table.size());
    pushTable.assign(table.size(), nullptr);
    fill = 0;
    filterStart = 0;
}

void ZeBlockBufferedProcessor::FilterNewSamples(float* const*, int32_t, int32_t)
{
}

// Cuts the input at block boundaries, so one call may complete several blocks or none. With
// blockLength 400 and overlap 300, a first push of 250 only fills; a second takes 150, processes a
// block, restarts at 300, takes the other 100 and processes again. overlap must stay below
// blockLength, or k would be 0 for ever.
void ZeBlockBufferedProcessor::Push(const float* const* t, int32_t n)
{
    if (blockLength <= 0)
        return;
    int32_t offset = 0;
    while (n > 0)
    {
        const int32_t k = std::min(blockLength - fill, n);
        for (size_t e = 0; e < table.size(); ++e)
            if (table[e] && t[e])
                std::memcpy(table[e] + fill, t[e] + offset, sizeof(float) * static_cast<size_t>(k));
        fill += k;
        if (fill == blockLength)
        {
            // The samples before filterStart were filtered in place as part of the previous block;
            // filtering them again would weight them twice and disturb the running filter states.
            FilterNewSamples(table.data(), filterStart, blockLength - filterStart);
            ProcessBlock(table.data());
            // The kept tail may be longer than half the block, so source and destination can
            // overlap, which memcpy does not allow.
            for (float* buffer : table)
                if (buffer && overlap > 0)
                    std::memmove(buffer, buffer + blockLength - overlap, sizeof(float) * static_cast<size_t>(overlap));
            fill = filterStart = overlap;
        }
        offset += k;
        n -= k;
    }
}

// The last channel's n applies to every staged channel, so all must stage the same length, with
// the last index coming last.
int32_t ZeBlockBufferedProcessor::PushChannel(int32_t index, const float* samples, int32_t n)
{
    const int32_t last = (groupCount - 1) * stride + channels - 1;
    if (index < 0 || index >= static_cast<int32_t>(pushBuffers.size()) || n < 0)
        return last;
    ze::detail::GrowFloats(pushBuffers[index], n);
    if (n > 0)
        std::memcpy(pushBuffers[index].Items(), samples, sizeof(float) * static_cast<size_t>(n));
    // Taken after growing, because growth may move the buffer.
    pushTable[index] = pushBuffers[index].Items();
    if (index != last)
        return last;
    Push(pushTable.data(), n);
    return 0;
}

// ---- Meters ---------------------------------------------------------------------------------------

double ZeLoudnessMeterBase::ToLUFS(double power) noexcept
{
    // A power of 1 gives -0.691 and a power of 0 minus infinity; kAbsoluteThreshold gives -70.
    return -0.691 + 10.0 * std::log10(power);
}

void ZeLoudnessMeterBase::PrepareMeter(int32_t length, int32_t kept)
{
    kWeighting.Setup(sampleRate);
    filterStates.assign(static_cast<size_t>(std::max(0, channels)) * std::max(1, groupCount), ZeKWeightingState{});
    blockLength = length;
    overlap = kept;
    reciprocal = length > 0 ? 1.0 / length : 0.0;
    // The qualified call bypasses the derived Prepare, which calls this method and would recurse
    // endlessly. It reads blockLength and overlap, so both are set first.
    ZeBlockBufferedProcessor::Prepare();
}

void ZeLoudnessMeterBase::FilterNewSamples(float* const* t, int32_t start, int32_t n)
{
    if (!filterEnabled || n <= 0)
        return;
    for (int32_t g = 0; g < groupCount; ++g)
        for (int32_t i = 0; i < channels; ++i)
        {
            float* x = t[static_cast<size_t>(i) + static_cast<size_t>(g) * stride];
            // States are packed by channels, the table by stride: with 2 channels and a stride of
            // 4, the second group's first channel is entry 4 but state 2.
            if (x)
                kWeighting.Process(filterStates[static_cast<size_t>(g) * channels + i], x + start, x + start, n);
        }
}

double ZeLoudnessMeterBase::BlockPower(float* const* t) const noexcept
{
    double p = 0;
    for (int32_t i = 0; i < channels; ++i)
    {
        p += (i < 3 ? 1.0 : 1.41) * reciprocal * dotProductWideFloat(t[i], t[i], blockLength);
    }
    return p;
}

void ZeLoudnessMeterBase::ResetCounts()
{
    count = 0;
    total = 0;
    blockPowers.clear();
    blockPowers.reserve(6000);
}

void ZeIntegratedLoudnessMeter::Prepare()
{
    if (sampleRate < 1)
        return;
    // A multiple of 4 makes the three-quarter overlap exact: 11025 Hz gives 4408 samples, 3306
    // kept and a hop of 1102.
    const int32_t length = static_cast<int32_t>(0.4 * sampleRate) & ~3;
    PrepareMeter(length, length * 3 / 4);
}

void ZeIntegratedLoudnessMeter::ProcessBlock(float* const* t)
{
    const double p = BlockPower(t);
    blockPowers.push_back(p);
    if (p > kAbsoluteThreshold)
    {
        ++count;
        total += p;
    }
    // The gate moves with every block, so the whole history is scanned again. Powers of 1e-3, 1e-3
    // and 1e-5 average 6.7e-4, the gate is 6.7e-5, and the third block drops out.
    const double relative = count < 1 ? 0.0 : total * 0.1 / count;
    double sum = 0;
    int32_t gated = 0;
    for (double v : blockPowers)
        if (v > kAbsoluteThreshold && v > relative)
        {
            sum += v;
            ++gated;
        }
    meanPower = gated > 0 ? sum / gated : 0.0;
}

void ZeIntegratedLoudnessMeter::Reset()
{
    Prepare();
    ResetCounts();
    meanPower = 0;
}

ZeLoudnessRangeMeter::ZeLoudnessRangeMeter()
{
    sectionCount = 2;
    filterEnabled = 1;
    // sampleRate is still 0 here, so this returns at once; the block gets its shape from a Prepare
    // after the rate is set.
    Prepare();
    ResetCounts();
}

void ZeLoudnessRangeMeter::Prepare()
{
    if (sampleRate < 1)
        return;
    const int32_t length = static_cast<int32_t>(3.0 * sampleRate);
    PrepareMeter(length, length * 7 / 8);
}

void ZeLoudnessRangeMeter::ProcessBlock(float* const* t)
{
    const double p = BlockPower(t);
    // Keeps the powers in ascending order, to within 1e-10, which the percentile lookup below
    // relies on.
    const auto at = std::find_if(blockPowers.begin(), blockPowers.end(), [p](double v) { return v >= p - 1e-10; });
    blockPowers.insert(at, p);
    if (p > kAbsoluteThreshold)
    {
        ++count;
        total += p;
    }
    const double relative = count < 1 ? 0.0 : total * 0.01 / count;
    const size_t m = blockPowers.size();
    size_t j = 0;
    while (j < m && !(blockPowers[j] > kAbsoluteThreshold && blockPowers[j] > relative))
        ++j;
    if (j < m)
    {
        // With 40 blocks past the gates, these are entries j + 4 and j + 38; both fractions are
        // below 1, so the index stays inside the vector.
        lowPower = blockPowers[j + (m - j) / 10];
        highPower = blockPowers[j + (m - j) * 95 / 100];
    }
    else
    {
        lowPower = highPower = 0;
    }
}

void ZeLoudnessRangeMeter::Reset()
{
    Prepare();
    ResetCounts();
    lowPower = highPower = 0;
}
