// ZeFFTFilter: fast convolution with a fixed kernel (float and double), its per-stream state and the
// sample queue it streams through.
#pragma once

#include "dsp/spectral/ZeFFT.h"
#include "dsp/spectral/ZeFFTDouble.h"
#include "dsp/spectral/ZeSignalWindow.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

/// A growable ring queue of samples: Push appends, Read takes the oldest. Storage grows to a power of
/// two (only when the held samples no longer fit) and is kept. One thread at a time; growth throws std::bad_alloc.
template <class Sample> class ZeSampleFifo
{
public:
    /// Appends n samples (nothing for n <= 0).
    void Push(const Sample* source, int32_t n);
    /// Appends n copies of value.
    void PushValue(Sample value, int32_t n);
    /// Takes min(n, Count()) of the oldest samples into destination; returns how many.
    int32_t Read(Sample* destination, int32_t n) noexcept;
    /// Moves the held samples to the start of the storage, in order (unwrapping the ring), in place.
    void Compact();
    /// Makes the storage hold at least n samples, so that pushes up to n held samples allocate
    /// nothing.
    void Reserve(int32_t n);
    void Clear() noexcept
    {
        m_count = 0;
        m_start = 0;
        m_wrapped = false;
    }
    int32_t Count() const noexcept { return m_count; }

private:
    template <class Write> void Append(int32_t n, Write write);

    std::vector<Sample> m_data;
    int32_t m_count = 0;
    int32_t m_start = 0;
    bool m_wrapped = false;
};

/// The running state of one stream (channel) through an FFT filter: the input and output queues,
/// the overlap carried to the next block and the scratch block. A new or reset state starts with
/// as many zeros of output as the filter's latency. Owned by the caller; used by one thread.
template <class Sample> struct ZeFFTFilterStateOf
{
    ZeSampleFifo<Sample> input;
    ZeSampleFifo<Sample> output;
    std::vector<Sample> overlap;
    std::vector<Sample> scratch;
    /// With ProcessSharing: the last block's input and its spectrum, and how many blocks ran.
    std::vector<Sample> lastBlock;
    std::vector<Sample> lastSpectrum;
    int64_t blocks = 0;
    bool reset = true;

    /// Forgets the queued samples and the overlap; the next block starts from silence.
    void Reset() noexcept
    {
        input.Clear();
        output.Clear();
        std::fill(overlap.begin(), overlap.end(), Sample(0));
        blocks = 0;
        lastBlock.clear();
        lastSpectrum.clear();
        reset = true;
    }
};
using ZeFFTFilterState = ZeFFTFilterStateOf<float>;
using ZeFFTFilterState64 = ZeFFTFilterStateOf<double>;

namespace ze::detail
{
/// The kernel, its spectrum and the block processing shared by the float and double filters.
template <class Sample, class FFT> class FFTFilterCore
{
public:
    /// The kernel taps; write them (resizing freely) before Prepare.
    std::vector<Sample>& Kernel() noexcept { return m_kernel; }
    const std::vector<Sample>& Kernel() const noexcept { return m_kernel; }
    /// The FFT length: the power of two at or above 2n - 2 (n taps; n <= 2 kept), set by Prepare.
    int32_t GetFFTLength() const noexcept { return m_length; }
    /// The delay of Process in samples: half the FFT length.
    int32_t GetLatency() const noexcept { return m_length / 2; }
    /// The kernel spectrum Prepare made (Perm order, GetFFTLength() values).
    const std::vector<Sample>& Spectrum() const noexcept { return m_spectrum; }

    /// Computes the kernel spectrum for the current taps.
    void Prepare();
    /// Makes the state's queues, overlap and scratch (and, with keep, the shared block's records)
    /// as large as blocks of up to longestBlock samples need, so that Process and ProcessSharing
    /// allocate nothing for them; a longer block grows the queues on its way. Call after Prepare,
    /// at set-up. Reset keeps what was made.
    void PrepareState(ZeFFTFilterStateOf<Sample>& state, int32_t longestBlock, bool keep = false) const;
    /// Filters count samples of one stream (input may be output): the linear convolution of the
    /// stream with the kernel, delayed by GetLatency() samples. Nothing before Prepare.
    void Process(ZeFFTFilterStateOf<Sample>& state, const Sample* input, Sample* output, int32_t count);
    /// As Process, for filters of the same FFT length on the same stream (the bands of a
    /// crossover): with keep the state keeps each block's input and spectrum; a block whose input
    /// equals the one donor ran as the same block takes donor's spectrum instead of transforming
    /// again (the same bits). donor may be null.
    void ProcessSharing(ZeFFTFilterStateOf<Sample>& state, const Sample* input, Sample* output, int32_t count,
                        bool keep, const ZeFFTFilterStateOf<Sample>* donor);

protected:
    std::vector<Sample> m_kernel;
    std::vector<Sample> m_spectrum;
    int32_t m_length = 0;
    FFT m_fft;
};
extern template class FFTFilterCore<float, ZeFFT>;
extern template class FFTFilterCore<double, ZeFFTDouble>;
} // namespace ze::detail

/// A FIR filter applied by overlap-add fast convolution in blocks of half the FFT length. One filter
/// (kernel and spectrum) serves any number of streams, each with its own ZeFFTFilterState; set-up
/// on the owner's thread, Process on one thread per state. Throws std::bad_alloc only.
class ZeFFTFilter : public ze::detail::FFTFilterCore<float, ZeFFT>
{
public:
    /// Kaiser attenuation in dB for the window DesignLowpass applies.
    double designValue = 170.0;

    /// An odd-length (length | 1) windowed-sinc low-pass with the given cutoff: a positive
    /// transitionWidth (Hz) limits the taps in use to trunc(12.537369696516919 x rate / width) | 1
    /// around the centre (the others 0); applyWindow multiplies the taps in use by a Kaiser window.
    void DesignLowpass(double cutoff, double rate, int32_t length, double transitionWidth, bool applyWindow);
    /// Multiplies the taps in use, centred in the kernel, by a window of the given type.
    void ApplyWindow(int32_t type);
    /// Prepare for a kernel of 2h + 1 taps filtering blocks of blockLength: the work array grows to
    /// blockLength + 2h; with powerOfTwo that length is rounded up to a power of two (and kept at
    /// least the length Prepare would choose, so Process stays exact) and becomes the FFT length,
    /// the spectrum being rebuilt only when the length changes.
    void SetBlockSize(int32_t blockLength, bool powerOfTwo);
    /// The work array's length after SetBlockSize.
    int32_t GetWorkLength() const noexcept { return static_cast<int32_t>(m_work.size()); }
    /// The taps the last design filled (the whole kernel when none did).
    int32_t GetTapsInUse() const noexcept;
    /// Grows the kernel with zero taps, or cuts it to max(n, 0) taps, keeping the first ones.
    void SetLength(int32_t n);
    /// The complement delta - h of a low-pass in place: the taps in use change sign around the
    /// centre, then 1 is added to the centre tap (index length / 2), whose new value is returned.
    float Complement();
    /// Multiplies the prepared spectrum by the spectrum of the complement of lower (its taps
    /// negated, 1 added at its centre, zero-padded to this FFT length). Call after Prepare.
    void MultiplyByComplementOf(const ZeFFTFilter& lower);

private:
    ZeSignalWindow m_window;
    std::vector<float> m_work;
    int32_t m_tapsInUse = 0;
};

/// An owned list of FFT filters, one per band of a linear-phase crossover.
class ZeFFTFilterList
{
public:
    /// Appends new filters up to count; with shrink, removes the filters above count.
    void Resize(int32_t count, bool shrink);
    int32_t Count() const noexcept { return static_cast<int32_t>(m_filters.size()); }
    ZeFFTFilter& operator[](int32_t index) const noexcept { return *m_filters[static_cast<size_t>(index)]; }

    /// The band count the list was last built for.
    int32_t bandCount = 0;

private:
    std::vector<std::unique_ptr<ZeFFTFilter>> m_filters;
};

/// The double-precision FFT filter (the band filters of the linear-phase crossover).
class ZeFFTFilter64 : public ze::detail::FFTFilterCore<double, ZeFFTDouble>
{
};
