/*
 * Filters sample streams with an FIR kernel by overlap-add FFT convolution, and designs the float
 * low-pass kernels for it. Prepare turns the taps into a spectrum; ProcessSharing queues input,
 * multiplies each half-length block's spectrum by the kernel's, and queues the finished samples
 * for output. Changes to the taps reach the audio only once the spectrum is rebuilt, so design
 * first, then Prepare. The kernel and spectrum belong to the filter, while queues, overlap and
 * block count live in the caller's state, which lets one filter serve several streams.
 */
#include "dsp/spectral/ZeFFTFilter.h"

#include "kernels/ZeBlendKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The callback write(to, from, k) fills k contiguous slots at to with the new samples starting at
// offset from, and is called once or twice. With 8 slots, m_start 5 and 2 held, appending 4 puts
// one sample in slot 7 and three in slots 0 to 2, and the ring is then wrapped.
template <class Sample> template <class Write> void ZeSampleFifo<Sample>::Append(int32_t n, Write write)
{
    if (n <= 0)
        return;
    const int32_t length = static_cast<int32_t>(m_data.size());
    if (m_wrapped)
    {
        // In a wrapped ring the free slots are the single gap from end up to m_start. A full ring
        // has end equal to m_start, a gap of 0, and so goes on to Compact.
        const int32_t end = (m_start + m_count) % length;
        if (m_start - end >= n)
        {
            write(m_data.data() + end, 0, n);
            m_count += n;
            return;
        }
        Compact();
    }
    int32_t done = 0;
    const int32_t tail = static_cast<int32_t>(m_data.size()) - (m_start + m_count);
    if (tail > 0)
    {
        done = std::min(tail, n);
        write(m_data.data() + m_start + m_count, 0, done);
        // Counted at once, because the steps below find the end of the held samples from m_count.
        m_count += done;
    }
    const int32_t rest = n - done;
    if (rest == 0)
        return;
    if (m_start >= rest)
    {
        write(m_data.data(), done, rest);
        m_wrapped = true;
    }
    else if (static_cast<int32_t>(m_data.size()) >= m_count + rest)
    {
        // The storage holds them all once the held samples move to its start.
        Compact();
        write(m_data.data() + m_count, done, rest);
    }
    else
    {
        int32_t size = 1;
        // Growing appends slots behind the held samples, so they must be unwrapped here, which the
        // Compact above ensures. With 8 slots, m_start 2, 6 held and 4 to add, the size becomes 16
        // and the new samples take slots 8 to 11.
        while (size < m_start + m_count + rest)
            size *= 2;
        m_data.resize(size);
        write(m_data.data() + m_start + m_count, done, rest);
    }
    m_count += rest;
}

template <class Sample> void ZeSampleFifo<Sample>::Push(const Sample* source, int32_t n)
{
    Append(n, [source](Sample* to, int32_t from, int32_t k) { std::memcpy(to, source + from, sizeof(Sample) * k); });
}

template <class Sample> void ZeSampleFifo<Sample>::PushValue(Sample value, int32_t n)
{
    Append(n, [value](Sample* to, int32_t, int32_t k) { std::fill(to, to + k, value); });
}

template <class Sample> int32_t ZeSampleFifo<Sample>::Read(Sample* destination, int32_t n) noexcept
{
    n = std::clamp(n, 0, m_count);
    int32_t done = 0;
    while (done < n)
    {
        const int32_t length = static_cast<int32_t>(m_data.size());
        // One pass copies up to the end of the storage at most, so a wrapped ring takes a second
        // pass from slot 0.
        const int32_t k = std::min(n - done, length - m_start);
        std::memcpy(destination + done, m_data.data() + m_start, sizeof(Sample) * k);
        done += k;
        m_start += k;
        m_count -= k;
        // Going back to slot 0 keeps m_start inside the storage, and an emptied queue regains its
        // whole length as one run.
        if (m_count == 0 || m_start >= length)
        {
            m_start = 0;
            m_wrapped = false;
        }
    }
    return n;
}

template <class Sample> void ZeSampleFifo<Sample>::Compact()
{
    if (m_start == 0 && !m_wrapped)
        return;
    // In place: the held samples run from the start to the end of the storage and on from its
    // beginning, so turning the storage round by the start puts them in order.
    std::rotate(m_data.begin(), m_data.begin() + m_start, m_data.end());
    m_start = 0;
    m_wrapped = false;
}

template <class Sample> void ZeSampleFifo<Sample>::Reserve(int32_t n)
{
    if (static_cast<int32_t>(m_data.size()) >= n)
        return;
    // Unwrapped first, since resize adds slots at the end and would otherwise open a hole in the
    // middle of a wrapped ring. n is the total capacity, not room beyond the samples already held.
    Compact();
    int32_t size = 1;
    while (size < n)
        size *= 2;
    m_data.resize(size);
}

// The member templates are defined in this file, so other files can link only the sample types
// instantiated here.
template class ZeSampleFifo<float>;
template class ZeSampleFifo<double>;

namespace ze::detail
{
template <class Sample, class FFT> void FFTFilterCore<Sample, FFT>::Prepare()
{
    const int32_t n = static_cast<int32_t>(m_kernel.size());
    int32_t length = n;
    if (n > 2)
    {
        length = 1;
        // A block of length / 2 samples convolved with n taps gives length / 2 + n - 1 values,
        // which must fit in length or the end would wrap onto the start. Five taps give length 8:
        // 4 + 5 - 1 = 8. Six taps need 10 and get 16.
        while (length < 2 * n - 2)
            length *= 2;
    }
    m_length = length;
    m_spectrum.assign(std::max(length, 1), Sample(0));
    std::copy(m_kernel.begin(), m_kernel.end(), m_spectrum.begin());
    m_fft.SetSize(length);
    if (length > 0)
        m_fft.ForwardInPlace(m_spectrum.data());
}

template <class Sample, class FFT>
void FFTFilterCore<Sample, FFT>::PrepareState(ZeFFTFilterStateOf<Sample>& state, int32_t longestBlock, bool keep) const
{
    const int32_t n = m_length;
    if (n < 2)
        return;
    const int32_t half = n / 2;
    const int32_t longest = std::max(longestBlock, 1);
    if (static_cast<int32_t>(state.overlap.size()) < half)
        state.overlap.resize(half, Sample(0));
    if (static_cast<int32_t>(state.scratch.size()) < n)
        state.scratch.resize(n);
    // Less than half a block waits between calls; the output holds the latency and the new block.
    state.input.Reserve(half + longest);
    state.output.Reserve(half + longest);
    if (keep)
    {
        // Reserved, not resized: the size of lastSpectrum tells ProcessSharing whether a record
        // exists.
        state.lastBlock.reserve(half);
        state.lastSpectrum.reserve(n);
    }
}

template <class Sample, class FFT>
void FFTFilterCore<Sample, FFT>::Process(ZeFFTFilterStateOf<Sample>& state, const Sample* input, Sample* output,
                                         int32_t count)
{
    ProcessSharing(state, input, output, count, false, nullptr);
}

template <class Sample, class FFT>
void FFTFilterCore<Sample, FFT>::ProcessSharing(ZeFFTFilterStateOf<Sample>& state, const Sample* input, Sample* output,
                                                int32_t count, bool keep, const ZeFFTFilterStateOf<Sample>* donor)
{
    const int32_t n = m_length;
    if (n < 2 || count <= 0)
        return;
    const int32_t half = n / 2;
    if (static_cast<int32_t>(state.overlap.size()) < half)
        state.overlap.resize(half, Sample(0));
    if (state.reset)
    {
        state.reset = false;
        // These zeros are the latency. From here on the two queues together hold half samples
        // between calls, so the final Read can deliver count samples whatever the block sizes.
        // With half = 4 and calls of 3, the output keeps 1 and the input 3, then 2 and 2.
        state.output.PushValue(Sample(0), half);
    }
    // The whole input is copied before any output is written, which is what allows input and
    // output to be the same array.
    state.input.Push(input, count);
    m_fft.SetSize(n);
    if (static_cast<int32_t>(state.scratch.size()) < n)
        state.scratch.resize(n);
    Sample* scratch = state.scratch.data();
    const Sample* k = m_spectrum.data();
    const double scale = m_fft.GetInverseScale();
    while (state.input.Count() >= half)
    {
        state.input.Read(scratch, half);
        // The donor must already have run this block and be exactly one ahead. If a call covers
        // two blocks, the donor is two ahead at the first, which is transformed here, and one
        // ahead at the second, which can be shared. The size test comes before the comparison
        // because it also shows that lastBlock holds half samples.
        const bool shared = donor != nullptr && donor->blocks == state.blocks + 1 &&
                            static_cast<int32_t>(donor->lastSpectrum.size()) == n &&
                            std::equal(scratch, scratch + half, donor->lastBlock.begin());
        if (keep)
            state.lastBlock.assign(scratch, scratch + half);
        if (shared)
        {
            std::copy(donor->lastSpectrum.begin(), donor->lastSpectrum.end(), scratch);
        }
        else
        {
            std::fill(scratch + half, scratch + n, Sample(0));
            m_fft.ForwardInPlace(scratch);
        }
        // Saved before the multiplication below, which overwrites scratch with this filter's own
        // product; other filters need the plain input spectrum.
        if (keep)
            state.lastSpectrum.assign(scratch, scratch + n);
        ++state.blocks;
        // In the packed order the first two values are the purely real bins 0 and n / 2, so they
        // multiply separately; the complex product starts at index 2.
        scratch[0] *= k[0];
        scratch[1] *= k[1];
        for (int32_t i = 2; i < n; i += 2)
        {
            const Sample re = scratch[i] * k[i] - scratch[i + 1] * k[i + 1];
            const Sample im = scratch[i] * k[i + 1] + scratch[i + 1] * k[i];
            scratch[i] = re;
            scratch[i + 1] = im;
        }
        m_fft.InverseInPlace(scratch);
        if (std::fabs(scale - 1.0) >= 1e-10)
            for (int32_t i = 0; i < n; ++i)
                scratch[i] = static_cast<Sample>(scratch[i] * scale);
        // The first half is complete once the previous block's tail is added. The second half
        // still lacks the next block's share and becomes the new overlap.
        for (int32_t i = 0; i < half; ++i)
            scratch[i] += state.overlap[i];
        state.output.Push(scratch, half);
        std::copy(scratch + half, scratch + n, state.overlap.begin());
    }
    state.output.Read(output, count);
}

template class FFTFilterCore<float, ZeFFT>;
template class FFTFilterCore<double, ZeFFTDouble>;
} // namespace ze::detail

void ZeFFTFilter::DesignLowpass(double cutoff, double rate, int32_t length, double transitionWidth, bool applyWindow)
{
    const int32_t n = std::max(length, 0) | 1;
    m_kernel.assign(n, 0.0f);
    int32_t taps = n;
    if (transitionWidth > 0.0)
    {
        // Compared before it becomes an integer: a very narrow transition asks for more taps than
        // an int holds, and then simply for all of them.
        const double wanted = std::trunc(12.537369696516919 / (transitionWidth / rate));
        // n is odd, so a smaller wanted value made odd still cannot exceed n. A width of 100 at a
        // rate of 48000 gives 6017 taps if the kernel is longer than that.
        if (wanted < static_cast<double>(n))
            taps = static_cast<int32_t>(wanted) | 1;
    }
    m_tapsInUse = taps;
    const int32_t centre = n / 2;
    // The limit of sin(k * wc) / (pi * k) as k goes to 0, set apart because the loop's formula
    // would divide by zero.
    m_kernel[centre] = static_cast<float>(2.0 * cutoff / rate);
    const double kPi = 3.14159265358979323846;
    const double wc = kPi * 2.0 * cutoff / rate;
    for (int32_t k = 1; k <= taps / 2; ++k)
    {
        const float v = static_cast<float>(std::sin(k * wc) / (kPi * k));
        m_kernel[centre + k] = v;
        m_kernel[centre - k] = v;
    }
    if (applyWindow)
        ApplyWindow(8);
}

void ZeFFTFilter::ApplyWindow(int32_t type)
{
    const int32_t n = static_cast<int32_t>(m_kernel.size());
    // SetLength leaves m_tapsInUse as it was, so it may exceed a shortened kernel. It is 0 before
    // any design, and then nothing is windowed.
    const int32_t taps = std::clamp(m_tapsInUse, 0, n);
    if (taps == 0)
        return;
    m_window.SetKaiserAttenuation(designValue);
    if (m_window.GetSize() != taps || m_window.GetType() != type)
        m_window.Build(taps, type, false);
    const float* w = m_window.GetTable();
    // The first tap in use: with 9 taps of which 5 are used, the window covers indices 2 to 6
    // around centre 4.
    float* h = m_kernel.data() + (n - taps) / 2;
    multiplyScaledFloat(h, h, w, taps, 1.0f);
}

void ZeFFTFilter::SetBlockSize(int32_t blockLength, bool powerOfTwo)
{
    const int32_t taps = static_cast<int32_t>(m_kernel.size());
    const int32_t half = std::max(taps - 1, 0) / 2;
    int32_t length = std::max(blockLength, 1) + 2 * half;
    if (powerOfTwo)
    {
        // Process runs overlap-add in blocks of half the FFT length, which needs 2n - 2 at least.
        int32_t rounded = 1;
        // The second condition matters for short blocks. Seven taps with blockLength 1 give length
        // 7, which would round to 8, but half-blocks of 4 produce 4 + 7 - 1 = 10 values, so 16 is
        // chosen.
        while (rounded < length || (taps > 2 && rounded < 2 * taps - 2))
            rounded *= 2;
        length = rounded;
    }
    if (static_cast<int32_t>(m_work.size()) < length)
        m_work.resize(length);
    // Without powerOfTwo only the work array is affected; the FFT length and the spectrum stay as
    // they were.
    if (!powerOfTwo || length == m_length)
        return;
    m_length = length;
    m_spectrum.assign(length, 0.0f);
    std::copy(m_kernel.begin(), m_kernel.end(), m_spectrum.begin());
    m_fft.SetSize(length);
    m_fft.ForwardInPlace(m_spectrum.data());
}

int32_t ZeFFTFilter::GetTapsInUse() const noexcept
{
    const int32_t n = static_cast<int32_t>(m_kernel.size());
    return m_tapsInUse > 0 ? std::min(m_tapsInUse, n) : n;
}

void ZeFFTFilter::SetLength(int32_t n)
{
    n = std::max(n, 0);
    m_kernel.resize(static_cast<size_t>(n), 0.0f);
    m_kernel.shrink_to_fit();
}

float ZeFFTFilter::Complement()
{
    const int32_t length = static_cast<int32_t>(m_kernel.size());
    if (length == 0)
        return 0.0f;
    const int32_t taps = GetTapsInUse();
    // Taps outside this range are zero after a design and need no sign change. A centre tap of
    // 0.25 ends as 0.75.
    for (int32_t i = (length - taps) / 2; i < (length + taps) / 2; ++i)
        m_kernel[static_cast<size_t>(i)] = -m_kernel[static_cast<size_t>(i)];
    m_kernel[static_cast<size_t>(length / 2)] += 1.0f;
    return m_kernel[static_cast<size_t>(length / 2)];
}

// Cascades the two filters in the spectrum alone: m_kernel is unchanged, so a later Prepare
// discards the product, and each further call multiplies again. Only the taps of lower are read,
// so it needs no Prepare of its own.
void ZeFFTFilter::MultiplyByComplementOf(const ZeFFTFilter& lower)
{
    const int32_t n = m_length;
    if (n < 2)
        return;
    std::vector<float> other(static_cast<size_t>(n), 0.0f);
    const int32_t count = std::min(static_cast<int32_t>(lower.m_kernel.size()), n);
    for (int32_t i = 0; i < count; ++i)
        other[static_cast<size_t>(i)] = -lower.m_kernel[static_cast<size_t>(i)];
    if (lower.m_kernel.size() / 2 < static_cast<size_t>(n))
        other[lower.m_kernel.size() / 2] += 1.0f;
    m_fft.SetSize(n);
    m_fft.ForwardInPlace(other.data());
    float* s = m_spectrum.data();
    s[0] *= other[0];
    s[1] *= other[1];
    for (int32_t k = 1; k < n / 2; ++k)
    {
        const float re = s[2 * k] * other[2 * k] - s[2 * k + 1] * other[2 * k + 1];
        const float im = s[2 * k] * other[2 * k + 1] + s[2 * k + 1] * other[2 * k];
        s[2 * k] = re;
        s[2 * k + 1] = im;
    }
}

// Filters are held by pointer, so references to them survive growth of the list. Without shrink a
// smaller count changes nothing, and Count() may then exceed the count asked for.
void ZeFFTFilterList::Resize(int32_t count, bool shrink)
{
    count = std::max(count, 0);
    if (count >= Count())
    {
        while (Count() < count)
            m_filters.push_back(std::make_unique<ZeFFTFilter>());
    }
    else if (shrink)
        m_filters.resize(static_cast<size_t>(count));
}
