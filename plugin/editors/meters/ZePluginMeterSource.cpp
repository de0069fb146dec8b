// ZePluginMeterSource: record preparation, pushing and gathering, history writing and resizing.
#include "plugin/editors/meters/ZePluginMeterSource.h"

#include "core/text/ZeString.h"
#include "core/text/format/ZeValueText.h"
#include "core/threads/ZeLock.h"
#include "graphs/meters/ZeMeters.h"
#include "kernels/ZeMeasureKernels.h"

#include <algorithm>
#include <cmath>

// [SECTION] records ---------------------------------------------------------------------------------

void ZeMeterValueBuffer::Prepare(double rate) noexcept
{
    // A time constant of 0.1 s in samples: at 48000 Hz t is 4800 and the per-sample coefficient
    // about 0.99979. A rate of 0 gives a coefficient of 0, so nothing of the old level is kept.
    const double t = 0.1 * rate;
    coefficient = std::fabs(t) >= 1e-10 ? std::exp(-1.0 / t) : 0.0;
    oneMinusCoefficient = 1.0 - coefficient;
    // Two seconds in samples, 96000 at 48000 Hz.
    holdLength = static_cast<int32_t>(2.0 * rate);
    // A history that has been written to belongs to the old rate: it goes, and the graph that shows
    // it sizes a new one at its next update.
    if (historyPosition > 0)
    {
        // Swapping with an empty vector releases the memory, which clear() would keep.
        std::vector<float>().swap(history);
        historyPosition = 0;
    }
}

void ZeMeterValueBuffer::ResetLevels(double startLevel) noexcept
{
    // Stored squared because the level is read back as a square root: a start level of 1 reads as
    // 1 again.
    meanSquare = startLevel * startLevel;
    peak = 0.0;
    holdCounter = 0;
    heldValue = 0.0;
}

void ZeMeterValueBuffer::Hold(double value, int32_t n) noexcept
{
    holdCounter += n;
    // A higher value is taken at once. A lower one replaces the held value only after holdLength
    // samples without a new high, and then in one step: with 0.8 held and 0.5 coming in, the
    // reading stays at 0.8 until the time is up, then jumps to 0.5.
    if (value > heldValue || holdCounter >= holdLength)
    {
        heldValue = value;
        holdCounter = 0;
    }
}

void ZeMeterDecay::Prepare(double seconds, double rate) noexcept
{
    const double t = seconds * rate;
    coefficient = std::fabs(t) >= 1e-10 ? std::exp(-1.0 / t) : 0.0;
    oneMinusCoefficient = 1.0 - coefficient;
}

void ZeMeterDecay::Update(double square, int32_t n) noexcept
{
    // Rises at once and restarts the hold time. After holdLimit samples without a new high the
    // value falls exponentially, but never below the current input.
    if (square > heldSquare)
    {
        heldSquare = square;
        holdCounter = 0;
        return;
    }
    holdCounter += n;
    // Raising the coefficient to the power n equals n single-sample steps, so the fall does not
    // depend on the block size. The counter is not cleared here, so the fall goes on with each
    // block until a higher square arrives.
    if (holdCounter >= holdLimit)
        heldSquare = std::max(square, std::pow(coefficient, n) * heldSquare);
}

// [SECTION] set-up ----------------------------------------------------------------------------------

ZePluginMeterSource::ZePluginMeterSource() = default;
ZePluginMeterSource::~ZePluginMeterSource() = default;

void ZePluginMeterSource::SetChannels(int32_t count, double rate)
{
    // The audio thread must never meet buffers that grow: the panel's lock keeps it out meanwhile.
    ZeLockGuard guard(owner ? owner->lock : nullptr, true, 1);
    // Prepare itself takes no lock; a caller that uses it directly must keep the audio thread out
    // by other means.
    Prepare(count, rate);
}

void ZePluginMeterSource::Prepare(int32_t count, double rate)
{
    count = std::max(0, count);
    sampleRate = rate;
    channelCount = count;
    own.Prepare(rate);
    second.Prepare(rate);
    blockCounter = 0;
    const auto n = static_cast<size_t>(count);
    // Only kinds that ask for channel records get them; for the others the per-channel getters
    // return -1.
    if (m_channelRecords)
    {
        channels.resize(n);
        for (ZeMeterValueBuffer& r : channels)
            r.Prepare(rate);
    }
    // The buffers and pointer lists get their full size here, so that pushing samples later never
    // allocates.
    m_pushBuffers.resize(n);
    for (std::vector<float>& b : m_pushBuffers)
        b.resize(kPushCapacity);
    m_pushPointers.assign(n, nullptr);
    m_gatherPointers.assign(n, nullptr);
    m_sourcePointers.assign(n, nullptr);
    if (owner)
    {
        samplesPerPixel = std::max(1, owner->samplesPerPixel);
        staticHistory = owner->staticMode;
    }
    // The capacity only grows and takes at most 65536 samples from the pixel length; PushBlock
    // limits its pixel to it.
    m_gatherCapacity = std::max(m_gatherCapacity, std::min(samplesPerPixel, 1 << 16));
    m_gatherBuffers.resize(n);
    for (std::vector<float>& b : m_gatherBuffers)
        b.resize(static_cast<size_t>(m_gatherCapacity));
    // A partly gathered pixel is dropped, as its samples belong to the old set-up.
    m_gathered = 0;
    // Last, so that the kind's own preparation finds the rate, channel count and buffers already
    // set.
    PrepareKind();
}

void ZePluginMeterSource::SetHistoryLength(int32_t length)
{
    if (owner)
        staticHistory = owner->staticMode;
    Resize(own.history, own.historyPosition, length, staticHistory, fillValue);
    if (hasSecondHistory)
        Resize(second.history, second.historyPosition, length, staticHistory, fillValue);
    // A longer pixel takes a larger gather block; grown here, on the GUI thread.
    if (owner && owner->samplesPerPixel > m_gatherCapacity)
    {
        m_gatherCapacity = std::min(owner->samplesPerPixel, 1 << 16);
        for (std::vector<float>& b : m_gatherBuffers)
            b.resize(static_cast<size_t>(m_gatherCapacity));
    }
}

void ZePluginMeterSource::Resize(std::vector<float>& history, int32_t& position, int32_t length, bool staticMode,
                                 float fill)
{
    const int32_t size = static_cast<int32_t>(history.size());
    length = std::max(0, length);
    // An unchanged length leaves cells and write position untouched, so repeated layout updates do
    // not disturb a running graph.
    if (length == size)
        return;
    if (staticMode)
    {
        // A sweeping graph keeps its cells where they are.
        if (position >= length)
            position = 0;
        history.resize(static_cast<size_t>(length), fill);
        return;
    }
    // A scrolling graph keeps its newest cells at the end: growth adds on the oldest side.
    if (position > 0 && position < size)
        std::rotate(history.begin(), history.begin() + position, history.end());
    position = 0;
    // Resizing the reversed vector adds or drops cells on the oldest side. From a b c d, a length
    // of 6 gives two fill cells and then a b c d; a length of 2 keeps c d. Write position 0 is
    // then the oldest cell, the next to be overwritten.
    std::reverse(history.begin(), history.end());
    history.resize(static_cast<size_t>(length), fill);
    std::reverse(history.begin(), history.end());
}

void ZePluginMeterSource::CopyHistoryOf(int32_t which, std::vector<float>& out, int32_t& position) const
{
    const ZeMeterValueBuffer& record = which == 1 ? second : own;
    // The cells are copied in ring order; in a full ring, position is the oldest cell, and the
    // reader has to unroll from there. Any index other than 1 selects the first record.
    out = record.history;
    position = record.historyPosition;
}

void ZePluginMeterSource::Reset()
{
    // A reduction kind starts at a factor of 1 (no reduction), the level kinds at silence.
    own.ResetLevels(fillValue);
    second.ResetLevels(fillValue);
    for (ZeMeterValueBuffer& r : channels)
        r.ResetLevels(fillValue);
    maximum = 0.0;
    ResetKind();
}

void ZePluginMeterSource::RestartHistory(int32_t position)
{
    // The pixel being gathered starts over; the cells themselves keep their time order, so a graph
    // that is switched on, or changes between sweeping and scrolling, goes on from what it showed.
    m_gathered = 0;
    AlignHistory(own.history, own.historyPosition, position);
    if (hasSecondHistory)
        AlignHistory(second.history, second.historyPosition, position);
}

void ZePluginMeterSource::ClearHistory() noexcept
{
    auto clear = [this](ZeMeterValueBuffer& record)
    {
        // A history without cells is skipped along with its write position. The others keep their
        // length, so the graph need not size them again.
        if (record.history.empty())
            return;
        std::fill(record.history.begin(), record.history.end(), fillValue);
        record.historyPosition = 0;
    };
    clear(own);
    if (hasSecondHistory)
        clear(second);
    for (ZeMeterValueBuffer& record : channels)
        clear(record);
}

void ZePluginMeterSource::AlignHistory(std::vector<float>& history, int32_t& writePosition, int32_t position)
{
    // A negative position (none) leaves the cells and the write position alone.
    if (position < 0)
        return;
    const auto count = static_cast<int32_t>(history.size());
    if (count > 0)
    {
        if (position < count)
        {
            // Rotated so that the cell at the old write position (the oldest) lands at position.
            const int32_t shift = ((writePosition - position) % count + count) % count;
            std::rotate(history.begin(), history.begin() + shift, history.end());
        }
        else
        {
            // The target lies outside the cells, so they are released; AppendHistory writes
            // nothing until SetHistoryLength makes new ones.
            history.clear();
            history.shrink_to_fit();
        }
    }
    writePosition = position;
}

// [SECTION] pushing and gathering -------------------------------------------------------------------

void ZePluginMeterSource::Feed(const float* const* inputs, int32_t length, int32_t count)
{
    PushBlock(inputs, length, count);
}

void ZePluginMeterSource::PushChannel(int32_t index, const float* samples, int32_t count) noexcept
{
    // Channels must arrive in ascending order: index 0 opens a block, and the last index sends it
    // on. Its sample count becomes the length of the whole block, so all channels of a block need
    // the same count.
    if (index < 0 || index >= channelCount)
        return;
    if (index == 0)
    {
        if (owner)
            samplesPerPixel = std::max(1, owner->samplesPerPixel);
        m_pushHadSamples = false;
    }
    const auto at = static_cast<size_t>(index);
    // Samples beyond kPushCapacity are dropped.
    const int32_t n = std::min(count, kPushCapacity);
    if (samples && n > 0)
    {
        std::copy(samples, samples + n, m_pushBuffers[at].data());
        m_pushPointers[at] = m_pushBuffers[at].data();
        m_pushHadSamples = true;
    }
    else
        m_pushPointers[at] = nullptr;
    // If no channel brought samples, the block goes on as null data, so that it still advances
    // time.
    if (index == channelCount - 1)
        PushBlock(m_pushHadSamples ? m_pushPointers.data() : nullptr, n, channelCount);
}

void ZePluginMeterSource::PushBlock(const float* const* data, int32_t count, int32_t channelsGiven) noexcept
{
    channelsGiven = std::min(channelsGiven, channelCount);
    if (count <= 0 || channelsGiven < 0)
        return;
    // Without block mode the data is processed as it comes, and no history cell is written here.
    if (blockMode <= 0)
    {
        Process(data, count, channelsGiven);
        return;
    }
    if (owner)
        samplesPerPixel = std::max(1, owner->samplesPerPixel);
    // The samples of one history cell, limited to what the gather buffers hold.
    const int32_t a = std::clamp(samplesPerPixel, 1, std::max(1, m_gatherCapacity));
    for (int32_t c = 0; c < channelsGiven; ++c)
        m_sourcePointers[static_cast<size_t>(c)] = data ? data[c] : nullptr;
    int32_t remaining = count;
    while (remaining > 0)
    {
        // With a = 4, 3 samples already gathered and 10 coming in, the steps are 1, 4, 4 and 1:
        // the first completes a pixel, two whole pixels are processed, and one sample waits for
        // the next block. The minimum of 1 keeps the loop moving when the pixel has become shorter
        // than what was already gathered.
        const int32_t b = std::max(1, std::min(remaining, a - m_gathered));
        // Only partial pixels are copied; a whole one is read straight from the source.
        if (b != a)
        {
            for (int32_t c = 0; c < channelsGiven; ++c)
            {
                float* dst = m_gatherBuffers[static_cast<size_t>(c)].data() + m_gathered;
                const float* src = m_sourcePointers[static_cast<size_t>(c)];
                if (src)
                    std::copy(src, src + b, dst);
                else
                    std::fill(dst, dst + b, fillValue);
                m_gatherPointers[static_cast<size_t>(c)] = m_gatherBuffers[static_cast<size_t>(c)].data();
            }
        }
        else
            for (int32_t c = 0; c < channelsGiven; ++c)
                m_gatherPointers[static_cast<size_t>(c)] = m_sourcePointers[static_cast<size_t>(c)];
        m_gathered += b;
        if (m_gathered >= a)
        {
            // A whole pixel processed in place keeps the source's "no data" as it is.
            const bool inPlace = b == a;
            Process(inPlace && !data ? nullptr : m_gatherPointers.data(), a, channelsGiven);
            AppendHistory();
        }
        // Channels without data stay null, since there is nothing to advance.
        for (int32_t c = 0; c < channelsGiven; ++c)
            if (m_sourcePointers[static_cast<size_t>(c)])
                m_sourcePointers[static_cast<size_t>(c)] += b;
        remaining -= b;
    }
}

// [SECTION] levels and history ----------------------------------------------------------------------

void ZePluginMeterSource::SetLevel(double level, int32_t n) noexcept
{
    // A level set directly bypasses smoothing: GetLevel returns it at once, while the maximum
    // keeps the highest level since Reset.
    own.meanSquare = level * level;
    own.peak = level;
    maximum = std::max(maximum, level);
    own.Hold(level, n);
}

void ZePluginMeterSource::PushValue(int32_t channel, double level, int32_t n) noexcept
{
    if (channel < 0)
        SetLevel(level, n);
    else
        UpdateChannel(channel, level, n);
}

void ZePluginMeterSource::UpdateChannel(int32_t channel, double level, int32_t n) noexcept
{
    if (channel < 0 || static_cast<size_t>(channel) >= channels.size())
        return;
    ZeMeterValueBuffer& r = channels[static_cast<size_t>(channel)];
    double v = level;
    double w = level;
    switch (channelUpdate)
    {
    case ChannelUpdate::Peak: r.peak = std::max(r.peak, v); break;
    case ChannelUpdate::Latest: r.peak = v; break;
    case ChannelUpdate::Reduction:
        // A gain becomes a reduction factor: 0.5 gives 2, and gains of 1 or more give 1. The lower
        // limit of 1e-5 avoids a division by zero and ends the factor at about 100000.
        v = 1.0 / std::max(std::min(level, 1.0), 1e-5);
        w = v;
        break;
    case ChannelUpdate::LimitedReduction:
        // A gain a hair below 1 is no reduction; the energy stops at 40 dB of reduction while the
        // held value and the maximum keep the whole factor.
        v = 1.0 / std::max(std::min(level > 0.99999 ? 1.0 : level, 1.0), 1e-5);
        // A gain of 0.001 gives a factor of 1000 (60 dB), of which the energy takes 100 (40 dB).
        w = std::min(v, 100.0);
        break;
    }
    // Rises at once and falls with the 0.1 s coefficient, independently of the block size.
    r.meanSquare = std::max(w * w, std::pow(r.coefficient, n) * r.meanSquare);
    r.Hold(v, n);
    if (channelUpdate == ChannelUpdate::Reduction || channelUpdate == ChannelUpdate::LimitedReduction)
        r.peak = std::max(r.peak, v);
}

void ZePluginMeterSource::AppendHistory() noexcept
{
    ++blockCounter;
    // The next cell gathers from here.
    m_gathered = 0;
    auto write = [](ZeMeterValueBuffer& r, double value)
    {
        if (r.history.empty())
            return;
        const auto size = static_cast<int32_t>(r.history.size());
        // Resizing or aligning can leave the position outside the cells, so it is brought back
        // before the write.
        r.historyPosition = std::clamp(r.historyPosition, 0, size - 1);
        r.history[static_cast<size_t>(r.historyPosition)] = static_cast<float>(value);
        r.historyPosition = (r.historyPosition + 1) % size;
    };
    write(own, MapToDisplay(GetLevel()));
    if (hasSecondHistory)
        write(second, MapToDisplay(std::sqrt(std::max(0.0, second.meanSquare))));
}

float ZePluginMeterSource::MeasureBlock(int32_t, const float* samples, int32_t count) noexcept
{
    // A channel without data reads as the kind's rest value; otherwise the result is the largest
    // absolute sample.
    if (!samples)
        return fillValue;
    return maxAbsFloat(samples, count);
}

double ZePluginMeterSource::GetLevel() const noexcept
{
    return std::sqrt(std::max(0.0, own.meanSquare));
}

double ZePluginMeterSource::GetChannelLevel(int32_t channel) const noexcept
{
    if (channel < 0 || static_cast<size_t>(channel) >= channels.size())
        return -1.0;
    return std::sqrt(std::max(0.0, channels[static_cast<size_t>(channel)].meanSquare));
}

double ZePluginMeterSource::GetChannelPeak(int32_t channel) const noexcept
{
    if (channel < 0 || static_cast<size_t>(channel) >= channels.size())
        return -1.0;
    return channels[static_cast<size_t>(channel)].peak;
}

double ZePluginMeterSource::GetChannelHold(int32_t channel) const noexcept
{
    if (channel < 0 || static_cast<size_t>(channel) >= channels.size())
        return -1.0;
    return channels[static_cast<size_t>(channel)].heldValue;
}

double ZePluginMeterSource::ToDecibels(double level) noexcept
{
    // The factor is 20 / ln(10), so this equals 20 * log10: 0.5 gives about -6.02 dB. The lower
    // limit turns silence into -400 dB instead of minus infinity.
    return 8.685889638065037 * std::log(std::max(1e-20, level));
}

double ZePluginMeterSource::MapFixed(double level) const noexcept
{
    // The scale is a product with the range's reciprocal (0.0125 for 80 dB), which is not always
    // the quotient by the range.
    return fixedRange > 0.0 ? (ToDecibels(level) + fixedRange) * (1.0 / fixedRange) : level;
}

double ZePluginMeterSource::MapToRange(double level) const noexcept
{
    if (!(fixedRange > 0.0))
        return level;
    // Here fixedRange only switches the mapping on; the scale comes from levelFloor, or -80 dB
    // when that is not negative. At -80 dB a level of 0.1 (-20 dB) maps to 60 / 80 = 0.75. The
    // result is not clamped.
    const double floor = levelFloor < 0.0 ? levelFloor : -80.0;
    return (ToDecibels(level) - floor) / -floor;
}

double ZePluginMeterSource::MapToDisplay(double level) const noexcept
{
    if (fixedRange > 0.0)
        return ClampToDisplay(MapToRange(level));
    // Clamped to the scale: silence maps to the bottom, not to a point below the bar.
    const double floor = levelFloor < 0.0 ? levelFloor : -80.0;
    // The same scale as MapToRange: with a floor of -80 dB silence comes out as -4 before
    // clamping.
    const double v = (20.0 * std::log10(std::max(1e-20, level)) - floor) / -floor;
    return ClampToDisplay(v);
}

ZeString ZePluginMeterSource::GetValueText(double value, bool withUnit) const
{
    return withUnit ? FormatDecibels(value) : FormatDecibelsNumber(value);
}

void ZePluginMeterSource::FormatValue(ZeString& out, double value, bool compact) const
{
    // Compact means without the unit; the text itself comes from GetValueText, so both forms
    // agree.
    out = GetValueText(value, !compact);
}
