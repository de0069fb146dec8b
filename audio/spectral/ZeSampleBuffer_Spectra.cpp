// Spectra of sample buffers: the average spectrum, frames and their inverse, and ZeBufferSpectrum.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/spectral/ZeBufferSpectrum.h"
#include "core/numeric/ZeNumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr int32_t kHannWindow = 2;

// Magnitudes of the N/2 bins of a packed real spectrum (bin 0 is the 0 Hz term; the N/2 term goes).
void Magnitudes(const float* spectrum, float* out, int32_t n) noexcept
{
    // Bin k lies in floats 2k and 2k + 1. Bin 0 is the exception: its second float carries the N/2
    // term, so taking a root over the pair would mix two frequencies.
    const int32_t half = n / 2;
    out[0] = std::fabs(spectrum[0]);
    for (int32_t k = 1; k < half; ++k)
        out[k] = std::sqrt(spectrum[2 * k] * spectrum[2 * k] + spectrum[2 * k + 1] * spectrum[2 * k + 1]);
}

void ApplyWindow(float* block, const float* window, int32_t n) noexcept
{
    for (int32_t i = 0; i < n; ++i)
        block[i] *= window[i];
}

void SetCount(ZeAlignedArray<float>& array, int32_t n)
{
    // Growing appends zeros and keeps the existing values, so a reused array is not cleared by
    // this.
    if (array.Count() < n)
    {
        array.Reserve(n);
        array.AddCopies(n - array.Count(), 0.0f);
    }
    else if (array.Count() > n)
    {
        array.Truncate(n, true);
    }
}

int32_t FrameCount(int32_t length, int32_t n) noexcept
{
    // Frames start every N/2 samples until one reaches the end.
    if (length <= 0)
        return 0;
    // For length 10 and n = 4 the frames start at 0, 2, 4 and 6, which makes 4; the last one ends
    // exactly at the end. This has to agree with the stepping in SplitIntoFrames, because
    // JoinFrames relies on it. n must be at least 2, or the start would not advance.
    const int32_t half = n / 2;
    int32_t count = 1;
    for (int64_t start = 0; start + n < length; start += half)
        ++count;
    return count;
}

} // namespace

// [ZeSampleBuffer]

void ZeSampleBuffer::AverageSpectrum(int32_t channel, int32_t fftSize, int32_t hop, float* out) const
{
    const int32_t half = fftSize / 2;
    // out holds fftSize / 2 values and is cleared before the early return, so an empty buffer
    // yields a zero spectrum.
    std::fill(out, out + half, 0.0f);
    if (m_length <= 0 || fftSize < 2)
        return;
    ZeFFT fft;
    fft.SetSize(fftSize);
    ZeSignalWindow window;
    window.Set(fftSize, kHannWindow, false);
    std::vector<float> block(static_cast<size_t>(fftSize)), magnitudes(static_cast<size_t>(half));
    const float* samples = GetChannel(channel);
    int32_t segments = 0;
    // A hop below 1 would keep the loop at the same position.
    hop = std::max(hop, 1);
    for (int64_t t = 0; t < m_length; t += hop)
    {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(m_length - t, fftSize));
        std::memcpy(block.data(), samples + t, static_cast<size_t>(n) * sizeof(float));
        // The block still holds the previous transform, so the part past the end of the sound has
        // to be zeroed. With 1000 samples, a size of 512 and a hop of 256, the fourth segment has
        // 232 samples and 280 zeros, yet it counts as much as the others in the mean.
        std::fill(block.begin() + n, block.end(), 0.0f);
        ApplyWindow(block.data(), window.GetTable(), fftSize);
        fft.ForwardInPlace(block.data());
        Magnitudes(block.data(), magnitudes.data(), fftSize);
        for (int32_t k = 0; k < half; ++k)
            out[k] += magnitudes[static_cast<size_t>(k)];
        ++segments;
    }
    const float scale = 1.0f / static_cast<float>(segments);
    for (int32_t k = 0; k < half; ++k)
        out[k] *= scale;
}

int32_t ZeSampleBuffer::SplitIntoFrames(int32_t channel, float** frames, int32_t fftSize) const
{
    const int32_t half = fftSize / 2;
    // With a null pointer the array is allocated here and passes to the caller. The count is an
    // upper bound: length 10 and size 4 reserve 5 frames and use 4. An array supplied by the
    // caller must have room for the frames that will be written. fftSize must be at least 2.
    if (*frames == nullptr)
    {
        const int64_t count = (static_cast<int64_t>(m_length) + half - 1) / half;
        *frames = static_cast<float*>(
            ze::detail::AlignedAllocate(static_cast<size_t>(std::max<int64_t>(count, 1) * fftSize) * sizeof(float)));
    }
    ZeFFT fft;
    fft.SetSize(fftSize);
    const float* samples = GetChannel(channel);
    int32_t count = 0;
    int64_t position = 0;
    while (position < m_length)
    {
        float* frame = *frames + static_cast<int64_t>(count) * fftSize;
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(m_length - position, fftSize));
        std::memcpy(frame, samples + position, static_cast<size_t>(n) * sizeof(float));
        // The frame that reaches the end is the last one, even if it is exactly full; it is padded
        // with zeros where short. No window is applied, which is what lets JoinFrames rebuild the
        // sound by plain cross-fades.
        if (n == fftSize && position + n < m_length)
        {
            position += half;
        }
        else
        {
            std::fill(frame + n, frame + fftSize, 0.0f);
            position = m_length;
        }
        fft.ForwardInPlace(frame);
        ++count;
    }
    return count;
}

void ZeSampleBuffer::JoinFrames(int32_t channel, const float* frames, int32_t fftSize)
{
    const int32_t half = fftSize / 2;
    // The number of frames is derived from this buffer's length, so the buffer must be as long as
    // the one that was split, with the same fftSize.
    const int32_t count = FrameCount(m_length, fftSize);
    if (count == 0)
        return;
    ZeFFT fft;
    fft.SetSize(fftSize);
    std::vector<float> current(static_cast<size_t>(fftSize)), next(static_cast<size_t>(fftSize));
    fft.Inverse(frames, current.data());
    float* out = GetChannel(channel);
    // The first half is the first frame's, unchanged: with unchanged frames the whole channel
    // comes back.
    const int32_t first = std::min(half, m_length);
    std::memcpy(out, current.data(), static_cast<size_t>(first) * sizeof(float));
    int64_t o = first;
    const float step = 1.0f / static_cast<float>(half);
    for (int32_t j = 1; o < m_length; ++j)
    {
        const int64_t remaining = m_length - o;
        // No frame follows to fade into, so the second half of the last frame is copied as it is.
        // With length 10 and size 4, samples 0 and 1 come from frame 0, 2 to 7 from three
        // cross-fades, and 8 and 9 from here.
        if (remaining <= half || j >= count)
        {
            const int32_t n = static_cast<int32_t>(std::min<int64_t>(remaining, half));
            std::memcpy(out + o, current.data() + half, static_cast<size_t>(n) * sizeof(float));
            return;
        }
        fft.Inverse(frames + static_cast<int64_t>(j) * fftSize, next.data());
        for (int32_t i = 0; i < half; ++i)
        {
            // The second half of one frame and the first half of the next cover the same samples.
            // The weights add up to 1, so edits that differ between frames blend without a step at
            // the joins.
            const float t = static_cast<float>(i) * step;
            out[o + i] = (1.0f - t) * current[static_cast<size_t>(half + i)] + t * next[static_cast<size_t>(i)];
        }
        o += half;
        current.swap(next);
    }
}

// [ZeBufferSpectrum]

ZeBufferSpectrum::ZeBufferSpectrum()
{
    smoother.SetWidth(1.0, 0.0);
}

// Must run before ComputeAt and PostProcess, which take their size from the transform set up here.
// The smoothing width is a fraction of the bin count, so it scales with the block size.
int32_t ZeBufferSpectrum::Prepare(const ZeSampleBuffer& buffer)
{
    const double rate = buffer.GetSampleRate();
    const int32_t n = std::max(ScaleBlockSizeToSampleRate(fftSizeAt48k, rate), 4);
    const int32_t half = n / 2;
    mapper.SetRange(n, half, rate, 20.0, 20000.0);
    window.Set(n, kHannWindow, false);
    smoother.SetWidth(half * smoothingWidth, 0.0);
    fft.SetSize(n);
    SetCount(m_spectrum, half);
    SetCount(m_work, n);
    SetCount(m_work2, n);
    return n;
}

void ZeBufferSpectrum::ComputeAt(const ZeSampleBuffer& buffer, int32_t position, float* out, float* work, float* work2)
{
    const int32_t n = fft.GetSize();
    const int32_t half = n / 2;
    // The block spans position - half + 1 to position + half: for n = 8 and position 10, samples 7
    // to 14. At position 0 it starts at -3, so the sound is copied to offset 3 of the work block
    // and the zeros before it keep the window aligned.
    const int64_t start = static_cast<int64_t>(position) - half + 1;
    const int64_t from = std::max<int64_t>(start, 0);
    const int64_t to = std::min<int64_t>(start + n, buffer.GetLength());
    if (from >= to)
    {
        std::fill(out, out + half, 0.0f);
        return;
    }
    const int32_t channels = buffer.GetChannelCount();
    for (int32_t c = 0; c < channels; ++c)
    {
        std::fill(work, work + n, 0.0f);
        std::memcpy(work + (from - start), buffer.GetChannel(c) + from, static_cast<size_t>(to - from) * sizeof(float));
        ApplyWindow(work, window.GetTable(), n);
        fft.ForwardInPlace(work);
        if (c == 0)
        {
            Magnitudes(work, out, n);
        }
        else
        {
            Magnitudes(work, work2, n);
            // Magnitudes are averaged over the channels instead of transforming a mix, so channels
            // of opposite polarity do not cancel.
            for (int32_t k = 0; k < half; ++k)
                out[k] += work2[k];
        }
    }
    if (channels >= 2)
    {
        const float scale = 1.0f / static_cast<float>(channels);
        for (int32_t k = 0; k < half; ++k)
            out[k] *= scale;
    }
}

void ZeBufferSpectrum::PostProcess(float* spectrum, float* work, float* out, float* out2, bool accumulate)
{
    // Bit 1 of flags smooths on the mapper's axis instead of over linear bins, and bit 2 leaves
    // the result on that axis. With bit 1 alone the smoothed values are spread back to bins; with
    // bit 2 alone the smoothing comes first and the mapping after it. Both spectrum and work are
    // overwritten.
    const int32_t half = fft.GetSize() / 2;
    if (flags & 1)
    {
        mapper.Process(spectrum, work, true, false);
        smoother.Process(work, work, half, true);
        if (flags & 2)
            std::memcpy(spectrum, work, static_cast<size_t>(half) * sizeof(float));
        else
            mapper.SpreadToBins(work, spectrum, true);
    }
    else
    {
        smoother.Process(spectrum, spectrum, half, true);
        if (flags & 2)
        {
            mapper.Process(spectrum, work, true, false);
            std::memcpy(spectrum, work, static_cast<size_t>(half) * sizeof(float));
        }
    }
    // Either target may be null. Without accumulate the old contents are replaced, so callers need
    // not clear a target before the first block.
    for (float* target : {out, out2})
    {
        if (target == nullptr)
            continue;
        if (accumulate)
            for (int32_t k = 0; k < half; ++k)
                target[k] += spectrum[k];
        else
            std::memcpy(target, spectrum, static_cast<size_t>(half) * sizeof(float));
    }
}

void ZeBufferSpectrum::ComputeAverage(const ZeSampleBuffer& buffer, ZeAlignedArray<float>& out, int32_t from,
                                      int32_t to)
{
    from = std::max(from, 0);
    to = std::min(to, buffer.GetLength() - 1);
    // to is the last frame, inclusive, and a range of a single frame counts as empty. out is then
    // zeroed at its present size, as the resize comes later.
    if (from >= to)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    const int32_t n = Prepare(buffer);
    const int32_t half = n / 2;
    SetCount(out, half);
    const int32_t hop = std::max(n / 16, 1);
    int32_t used = 0;
    // The 64-bit position cannot overflow when to lies near the 32-bit limit. As from is below to,
    // at least one block is used and the division afterwards is defined.
    for (int64_t p = from; p <= to; p += hop)
    {
        ComputeAt(buffer, static_cast<int32_t>(p), m_spectrum.Items(), m_work.Items(), m_work2.Items());
        PostProcess(m_spectrum.Items(), m_work.Items(), out.Items(), nullptr, used > 0);
        ++used;
    }
    const float scale = 1.0f / static_cast<float>(used);
    for (float& v : out)
        v *= scale;
}

void ZeBufferSpectrum::ComputeSeries(const ZeSampleBuffer& buffer, ZeArray<ZeAlignedArray<float>>& outs, int32_t from,
                                     int32_t to)
{
    const int32_t k = outs.Count();
    if (k == 0)
        return;
    from = std::max(from, 0);
    to = std::min(to, buffer.GetLength() - 1);
    if (from >= to)
    {
        for (ZeAlignedArray<float>& out : outs)
            std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    const int32_t n = Prepare(buffer);
    const int32_t half = n / 2;
    const int32_t hop = std::max(n / 16, 1);
    // The centres run evenly from from to to, both included: five outputs over 0 to 1000 sit at 0,
    // 250, 500, 750 and 1000. A single output uses a spacing of 1 to avoid dividing by zero and
    // sits at from.
    const int64_t spacing = k < 2 ? 1 : k - 1;
    const int32_t count = std::max(averageCount, 1);
    for (int32_t i = 0; i < k; ++i)
    {
        ZeAlignedArray<float>& out = outs[i];
        SetCount(out, half);
        std::fill(out.begin(), out.end(), 0.0f);
        const int64_t centre = from + i * static_cast<int64_t>(to - from) / spacing;
        int32_t used = 0;
        for (int32_t a = 0; a < count; ++a)
        {
            // The blocks averaged for one output lie around its centre: offsets -1, 0 and 1 hops
            // for a count of 3, and -2 to 1 for 4. Positions outside the limits are left out of
            // both the sum and the divisor. The centre itself passes the test, so used is at least
            // 1.
            const int64_t p = centre + static_cast<int64_t>(a - count / 2) * hop;
            if (!(p > static_cast<int64_t>(from) - n + 1 && p <= to))
                continue;
            ComputeAt(buffer, static_cast<int32_t>(p), m_spectrum.Items(), m_work.Items(), m_work2.Items());
            PostProcess(m_spectrum.Items(), m_work.Items(), out.Items(), nullptr, used > 0);
            ++used;
        }
        if (used >= 2)
        {
            const float scale = 1.0f / static_cast<float>(used);
            for (float& v : out)
                v *= scale;
        }
    }
}
