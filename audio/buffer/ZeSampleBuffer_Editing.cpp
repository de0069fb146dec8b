// ZeSampleBuffer editing: gains, fades, pan, mixing buffers, length changes and moving samples.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/buffer/ZeSampleKernels_Internal.h"
#include "core/ZeException.h"

#include <cmath>
#include <cstring>
#include <memory>

using namespace ze::detail::audio;

namespace
{
// Changes the samples held in m_samples, one float array per channel, with m_length samples in
// each. Level changes such as gains, fades and panning run in place through the shared kernels.
// Edits that change the number of samples go through SetLength or Clear, growing before new
// samples are written and moving kept samples down before shrinking. Removal and trimming build on
// RemoveFromStart, and the Take methods copy out first and then remove what they copied. Where two
// buffers differ in channel count, most copying and mixing repeats the source channels by taking
// the channel index modulo the source count.
constexpr double kUnityTolerance = 1e-10;

bool IsUnity(float gain) noexcept
{
    // Neighbouring floats around 1 are roughly 6e-8 or more apart, so with this tolerance only a
    // gain of exactly 1.0f counts as unity and lets callers skip the multiply.
    return std::fabs(static_cast<double>(gain) - 1.0) < kUnityTolerance;
}

template <class T> T ClampTo(T v, T low, T high) noexcept
{
    return v < low ? low : (v > high ? high : v);
}
} // namespace

void ZeSampleBuffer::Gain(float gain, int32_t first, int32_t last)
{
    if (m_length <= 0 || !HasStorage() || IsUnity(gain))
        return;
    // Both bounds are inclusive, hence the + 1 in the count below. The early return has ruled out
    // an empty buffer, so m_length - 1 is a valid index.
    first = ClampTo(first, 0, m_length - 1);
    last = ClampTo(last, 0, m_length - 1);
    if (last < first)
        last = first;
    for (int32_t c = 0; c < m_channels; ++c)
        MultiplyConstant(m_samples[c] + first, last - first + 1, gain);
}

void ZeSampleBuffer::GainChannel(int32_t channel, float gain)
{
    if (IsUnity(gain) || !HasStorage())
        return;
    MultiplyConstant(m_samples[channel], m_length, gain);
}

// Scales by the stored m_peak rather than measuring here, so FindPeak or FindPeakInRange has to
// run first. One factor is used for all channels, which keeps their balance; m_peak itself is not
// updated by the scaling.
void ZeSampleBuffer::NormalizeToPeak(float target)
{
    // A silent buffer has a peak near zero; the guard avoids dividing by it.
    if (m_peak > 1e-20f)
        for (int32_t c = 0; c < m_samples.Count(); ++c)
            MultiplyConstant(m_samples[c], m_length, target / m_peak);
}

// Measures the channel afresh through ChannelPeak, so unlike NormalizeToPeak it does not depend on
// m_peak.
void ZeSampleBuffer::NormalizeChannel(int32_t channel, float target)
{
    const float peak = ChannelPeak(channel);
    if (peak > 1e-20f)
        MultiplyConstant(m_samples[channel], m_length, target / peak);
}

void ZeSampleBuffer::NormalizeChannels(float target)
{
    float running = 0.0f;
    for (int32_t c = 0; c < m_samples.Count(); ++c)
    {
        running = std::max(running, ChannelPeak(c));
        if (running > 1e-20f)
            MultiplyConstant(m_samples[c], m_length, target / running);
    }
}

void ZeSampleBuffer::FadeInOut(int32_t first, float startGain, int32_t last, float endGain, float depth)
{
    if (first > last)
        throw ZeException("", "Begin cannot follow the end in fade-in/out processing.");
    // A reversed range has already thrown; an empty one (first equal to last) or a depth near zero
    // leaves the samples as they are.
    if (depth <= 1e-10f || m_length == 0 || first >= last || !HasStorage())
        return;
    for (int32_t c = 0; c < m_channels; ++c)
    {
        float* s = m_samples[c];
        if (last < 0)
        {
            MultiplyConstant(s, m_length, endGain);
            continue;
        }
        if (first >= m_length)
        {
            MultiplyConstant(s, m_length, startGain);
            continue;
        }
        float g0 = startGain;
        float g1 = endGain;
        if (!IsUnity(depth))
        {
            // Depth blends each gain with 1: a start gain of 0 at depth 0.5 becomes 0.5 * 0 + 0.5
            // = 0.5.
            g0 = depth * g0 + (1.0f - depth);
            g1 = depth * g1 + (1.0f - depth);
        }
        // m and d are the first and last samples of the ramp that lie inside the buffer, both
        // inclusive.
        const int32_t m = ClampTo(first, 0, m_length - 1);
        const int32_t d = std::max(0, std::min(last, m_length - 1));
        // The slope comes from the unclipped range, so a fade that hangs over an edge keeps its
        // shape. With first = -10, last = 10 and gains 0 to 1, span is 20, step 0.05 and skipped
        // 10, so the ramp enters sample 0 at 0.5 and reaches 1 at sample 10.
        const double span = std::max(1, last - first);
        const double skipped = std::max(0, -first);
        const double step = (static_cast<double>(g1) - g0) / span;
        // Samples before the ramp hold the start gain, and those after it hold the end gain.
        if (!IsUnity(g0))
            MultiplyConstant(s, m, g0);
        MultiplyRamp(s + m, s + m, d - m + 1, g0 + step * skipped, step);
        if (!IsUnity(g1) && d + 1 < m_length)
            MultiplyConstant(s + d + 1, m_length - d - 1, g1);
    }
}

// Applies an exponential decay over the inclusive range first to last; samples after last are not
// touched. A reversed range throws, while one wholly outside the buffer does nothing.
void ZeSampleBuffer::FadeOut(int32_t first, int32_t last, float depth)
{
    if (first > last)
        throw ZeException("", "Begin cannot follow the end in fade-out processing.");
    if (depth <= 1e-10f || m_length <= 0 || last < 0 || first >= m_length || first >= last || !HasStorage())
        return;
    static const double kLn60dB = std::log(0.001);
    const double n = static_cast<double>(last) - first + 1;
    // k is the per-sample factor whose n-th power is 0.001, or -60 dB. For first = 0 and last =
    // 99, n is 100 and k is about 0.933.
    const double k = std::exp(kLn60dB / n);
    // Full depth gives h = k; a smaller depth moves h towards 1, so the decay is slower.
    const double h = (1.0 - depth) + depth * k;
    const double start = first >= 0 ? h : std::pow(h, -static_cast<double>(first));
    const int32_t from = std::max(first, 0);
    const int32_t to = std::min(last, m_length - 1);
    for (int32_t c = 0; c < m_channels; ++c)
        MultiplyExponential(m_samples[c] + from, m_samples[c] + from, to - from + 1, start, h);
}

void ZeSampleBuffer::Pan(float gain, float pan)
{
    if (!HasStorage())
        return;
    // Panning needs exactly two channels. There the gain is applied inside StereoPan; with any
    // other channel count pan is ignored and only the gain below takes effect.
    if (std::fabs(pan) >= 1e-10f && m_channels == 2)
    {
        StereoPan(m_samples[0], m_samples[1], m_samples[0], m_samples[1], m_length, gain, pan, 1.0f, false);
        return;
    }
    if (!IsUnity(gain))
        for (int32_t c = 0; c < m_channels; ++c)
            MultiplyConstant(m_samples[c], m_length, gain);
}

void ZeSampleBuffer::SetFrom(const ZeSampleBuffer& other, float gain)
{
    // Overwrites only when both length and channel count match; otherwise this buffer stays
    // unchanged and the caller gets no signal.
    if (other.m_length != m_length || other.m_channels != m_channels || !HasStorage() || !other.HasStorage())
        return;
    for (int32_t c = 0; c < m_channels; ++c)
        MultiplyTo(m_samples[c], other.m_samples[c], m_length, gain);
}

void ZeSampleBuffer::AddFrom(const ZeSampleBuffer& other, float gain)
{
    if (std::fabs(gain) < 1e-10f || !HasStorage() || !other.HasStorage() || other.m_channels <= 0)
        return;
    // Only the overlapping length is mixed; this buffer never grows to fit a longer source.
    const int32_t n = std::min(m_length, other.m_length);
    for (int32_t c = 0; c < m_channels; ++c)
    {
        // The source channels repeat when there are too few: a mono source feeds every channel,
        // and with two source channels a third one here receives channel 0 again.
        const float* src = other.m_samples[c % other.m_channels];
        if (IsUnity(gain))
            Add(m_samples[c], src, n);
        else
            MultiplyAdd(m_samples[c], src, n, gain);
    }
}

void ZeSampleBuffer::CopyChannelToAll(int32_t channel)
{
    // Skipping the source channel matters because memcpy must not be given overlapping memory.
    for (int32_t c = 0; c < m_samples.Count(); ++c)
        if (c != channel)
            std::memcpy(m_samples[c], m_samples[channel], static_cast<size_t>(m_length) * 4);
}

void ZeSampleBuffer::InsertSilence(int32_t count)
{
    if (count <= 0)
        return;
    const int32_t old = m_length;
    // Grows first to make room, relying on SetLength to keep the old samples at the front; they
    // are then moved up by count.
    SetLength(old + count, false, false);
    for (int32_t c = 0; c < m_channels; ++c)
    {
        // Old and new positions overlap whenever old exceeds count, so this must be memmove, and
        // it must run before the front is zeroed.
        std::memmove(m_samples[c] + count, m_samples[c], static_cast<size_t>(old) * 4);
        std::memset(m_samples[c], 0, static_cast<size_t>(count) * 4);
    }
}

void ZeSampleBuffer::AppendSilence(int32_t count)
{
    if (count <= 0)
        return;
    const int32_t old = m_length;
    SetLength(old + count, false, false);
    for (int32_t c = 0; c < m_channels; ++c)
        std::memset(m_samples[c] + old, 0, static_cast<size_t>(count) * 4);
}

void ZeSampleBuffer::Append(const ZeSampleBuffer& other)
{
    AppendRange(other, 0, other.m_length);
}

void ZeSampleBuffer::AppendArrays(float** arrays, int32_t count, int32_t arrayCount, bool wrap)
{
    if (count <= 0 || arrayCount <= 0)
        return;
    const int32_t old = m_length;
    SetLength(old + count, false, wrap);
    // If the buffer is wrapped and came out shorter than requested, the new data goes to index 0
    // instead of after the old samples. The copy is cut to the room left from that position.
    const int32_t at = m_wrapped && m_length < old + count ? 0 : old;
    for (int32_t c = 0; c < m_channels; ++c)
        std::memcpy(m_samples[c] + at, arrays[c % arrayCount], static_cast<size_t>(std::min(count, m_length - at)) * 4);
}

void ZeSampleBuffer::AppendRange(const ZeSampleBuffer& other, int32_t start, int32_t count)
{
    // A count of 0 means everything from start onwards, and a count running past the end is cut:
    // 20 samples from 90 in a buffer of 100 become 10. The sum is taken in 64 bits so it cannot
    // overflow.
    if (count == 0 || start + static_cast<int64_t>(count) > other.m_length)
        count = other.m_length - start;
    if (count <= 0 || other.m_channels <= 0)
        return;
    const int32_t old = m_length;
    SetLength(old + count, false, false);
    for (int32_t c = 0; c < m_channels; ++c)
        std::memcpy(m_samples[c] + old, other.m_samples[c % other.m_channels] + start, static_cast<size_t>(count) * 4);
}

void ZeSampleBuffer::RemoveFromStart(int32_t count)
{
    if (count <= 0)
        return;
    if (count >= m_length)
    {
        Clear();
        return;
    }
    // The kept samples move down while m_length still has the old value; shrinking comes last.
    for (int32_t c = 0; c < m_channels; ++c)
        std::memmove(m_samples[c], m_samples[c] + count, static_cast<size_t>(m_length - count) * 4);
    SetLength(m_length - count, false, false);
}

void ZeSampleBuffer::RemoveFromEnd(int32_t count)
{
    if (count <= 0)
        return;
    if (count >= m_length)
    {
        Clear();
        return;
    }
    SetLength(m_length - count, false, false);
}

// Fills the whole destination from the front of this buffer and removes those samples here.
// Returns 0 on success or when the destination is empty, and 1 with both buffers unchanged when
// too few samples are available.
int32_t ZeSampleBuffer::TakeFromStart(ZeSampleBuffer& destination)
{
    const int32_t n = destination.m_length;
    if (n == 0)
        return 0;
    if (m_length < n)
        return 1;
    CopySamples(*this, 0, n, destination, 0);
    RemoveFromStart(n);
    return 0;
}

// Here start is a position in the destination; samples still come from the front of this buffer.
// The count is cut to the room after start, and the return values are those of TakeFromStart.
int32_t ZeSampleBuffer::TakeRange(ZeSampleBuffer& destination, int32_t start, int32_t count)
{
    count = std::min(count, destination.m_length - start);
    if (count <= 0)
        return 0;
    if (m_length < count)
        return 1;
    CopySamples(*this, 0, count, destination, start);
    RemoveFromStart(count);
    return 0;
}

namespace
{
// Returns length when no sample reaches the threshold, which callers use to recognise a silent
// channel.
int32_t FirstReaching(const float* s, int32_t length, float threshold) noexcept
{
    for (int32_t i = 0; i < length; ++i)
        if (std::fabs(s[i]) >= threshold)
            return i;
    return length;
}

// Scans backwards and stops before index 0, so a result of 0 covers both "only the first sample"
// and "none".
int32_t LastReaching(const float* s, int32_t length, float threshold) noexcept
{
    for (int32_t i = length - 1; i > 0; --i)
        if (std::fabs(s[i]) >= threshold)
            return i;
    return 0;
}
} // namespace

void ZeSampleBuffer::TrimStart(float threshold)
{
    if (!HasStorage() || m_length <= 0)
        return;
    int32_t first = m_length;
    // The earliest hit over all channels decides the cut, so the channels stay aligned and none
    // loses a sample that reaches the threshold.
    for (int32_t c = 0; c < m_channels; ++c)
        first = std::min(first, FirstReaching(m_samples[c], m_length, threshold));
    if (first == m_length)
        Clear();
    else if (first > 0)
        RemoveFromStart(first);
}

void ZeSampleBuffer::TrimEnd(float threshold)
{
    if (!HasStorage() || m_length <= 0)
        return;
    int32_t last = 0;
    for (int32_t c = 0; c < m_channels; ++c)
        last = std::max(last, LastReaching(m_samples[c], m_length, threshold));
    // Keeps one sample past the last hit, if there is one: last = 5 in a buffer of 10 leaves 7
    // samples, indices 0 to 6.
    SetLength(std::min(last + 2, m_length), false, false);
}

void ZeSampleBuffer::Trim(float threshold)
{
    if (!HasStorage() || m_length <= 0)
        return;
    int32_t first = m_length;
    int32_t last = 0;
    for (int32_t c = 0; c < m_channels; ++c)
    {
        first = std::min(first, FirstReaching(m_samples[c], m_length, threshold));
        last = std::max(last, LastReaching(m_samples[c], m_length, threshold));
    }
    // With no hit in a buffer of two or more samples, first is still m_length and last is 0, so
    // this clears it.
    if (last + 1 < first)
    {
        Clear();
        return;
    }
    // One sample past the last one that reaches the threshold, but never past the end: growing
    // without zero fill would expose samples that were never written.
    const int32_t kept = std::min(last - first + 2, m_length - first);
    // RemoveFromStart shortens m_length, which is why kept is worked out beforehand. With length
    // 10, first = 3 and last = 6, kept is 5, covering old indices 3 to 7.
    if (first > 0)
        RemoveFromStart(first);
    SetLength(kept, false, false);
}

void ZeSampleBuffer::ZeroRange(int32_t first, int32_t last) noexcept
{
    if (last < first || last < 0 || first >= m_length || !HasStorage())
        return;
    first = ClampTo(first, 0, m_length - 1);
    last = ClampTo(last, 0, m_length - 1);
    for (int32_t c = 0; c < m_channels; ++c)
        std::memset(m_samples[c] + first, 0, static_cast<size_t>(last - first + 1) * 4);
}

void ZeSampleBuffer::ZeroSamples(int32_t start, int32_t count) noexcept
{
    if (start < 0)
    {
        // The part before the buffer is dropped from the count: start = -3 with count = 5 zeroes
        // samples 0 and 1.
        count += start;
        start = 0;
    }
    count = std::min(count, m_length - start);
    if (count <= 0 || !HasStorage())
        return;
    for (int32_t c = 0; c < m_channels; ++c)
        std::memset(m_samples[c] + start, 0, static_cast<size_t>(count) * 4);
}

void ZeSampleBuffer::Shift(int32_t offset) noexcept
{
    for (int32_t c = 0; c < m_samples.Count(); ++c)
        ShiftChannel(c, offset);
}

// Moves samples later for a positive offset and earlier for a negative one. The length stays the
// same, samples pushed over an edge are lost and the vacated places become zero.
void ZeSampleBuffer::ShiftChannel(int32_t channel, int32_t offset) noexcept
{
    if (offset == 0 || m_length <= 0 || !HasStorage())
        return;
    float* s = m_samples[channel];
    // Widening before taking the absolute value matters because the lowest int32_t has no positive
    // counterpart in 32 bits.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(offset));
    if (magnitude >= m_length)
    {
        std::memset(s, 0, static_cast<size_t>(m_length) * 4);
        return;
    }
    const size_t kept = static_cast<size_t>(m_length - magnitude) * 4;
    if (offset > 0)
    {
        std::memmove(s + offset, s, kept);
        std::memset(s, 0, static_cast<size_t>(offset) * 4);
    }
    else
    {
        std::memmove(s, s + magnitude, kept);
        std::memset(s + m_length - magnitude, 0, static_cast<size_t>(magnitude) * 4);
    }
}

// Keeps the length unchanged. Without zeroTail the last count samples retain their old values, and
// a count of at least the whole length then changes nothing.
void ZeSampleBuffer::ShiftLeft(int32_t count, bool zeroTail) noexcept
{
    if (!HasStorage() || count < 0)
        return;
    if (count >= m_length)
    {
        if (zeroTail)
            Zero();
        return;
    }
    for (int32_t c = 0; c < m_channels; ++c)
    {
        std::memmove(m_samples[c], m_samples[c] + count, static_cast<size_t>(m_length - count) * 4);
        if (zeroTail)
            std::memset(m_samples[c] + m_length - count, 0, static_cast<size_t>(count) * 4);
    }
}

void ZeSampleBuffer::Rotate(int32_t count)
{
    for (int32_t c = 0; c < m_samples.Count(); ++c)
        RotateChannel(c, count);
}

void ZeSampleBuffer::RotateChannel(int32_t channel, int32_t count)
{
    if (m_length <= 0 || !HasStorage())
        return;
    // Whole turns drop out, so 7 on a length of 5 acts as 2. A negative count leaves a remainder
    // of zero or below and does nothing.
    count %= m_length;
    if (count <= 0)
        return;
    float* s = m_samples[channel];
    // The last count samples are saved because the move below overwrites them, then placed in
    // front: 1 2 3 4 5 rotated by 2 gives 4 5 1 2 3.
    std::unique_ptr<float[]> tail(new float[static_cast<size_t>(count)]);
    std::memcpy(tail.get(), s + m_length - count, static_cast<size_t>(count) * 4);
    std::memmove(s + count, s, static_cast<size_t>(m_length - count) * 4);
    std::memcpy(s, tail.get(), static_cast<size_t>(count) * 4);
}

void ZeSampleBuffer::Reverse() noexcept
{
    for (int32_t c = 0; c < m_samples.Count(); ++c)
        ReverseInPlace(m_samples[c], m_length);
}

void ZeSampleBuffer::CopyRangeTo(int32_t start, int32_t count, ZeSampleBuffer& destination,
                                 int32_t destStart) const noexcept
{
    // Cuts the count to what both buffers can hold from their start positions, so an oversized
    // request copies less instead of failing.
    count = std::min({count, destination.m_length - destStart, m_length - start});
    if (count <= 0 || start < 0 || destStart < 0 || m_channels <= 0)
        return;
    for (int32_t c = 0; c < destination.m_samples.Count(); ++c)
        std::memcpy(destination.m_samples[c] + destStart, m_samples[c % m_channels] + start,
                    static_cast<size_t>(count) * 4);
}

// Does no range checks beyond a positive count, unlike CopyRangeTo: the caller must make sure both
// ranges fit, as TakeFromStart does by comparing lengths first.
void ZeSampleBuffer::CopySamples(const ZeSampleBuffer& source, int32_t sourceStart, int32_t count,
                                 ZeSampleBuffer& destination, int32_t destStart) noexcept
{
    if (count <= 0 || source.m_channels <= 0)
        return;
    for (int32_t c = 0; c < destination.m_samples.Count(); ++c)
        std::memcpy(destination.m_samples[c] + destStart, source.m_samples[c % source.m_channels] + sourceStart,
                    static_cast<size_t>(count) * 4);
}
