// ZeOversampler: integer-factor up- and downsampling around a processing block, with a linear-phase
// FFT filter or a Butterworth cascade, and the smaller rate-change helpers of the same family.
#pragma once

#include "dsp/filters/ZeBiquadCascade.h"
#include "dsp/spectral/ZeFFTFilter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

/// The running state of one channel through a ZeOversampler: the FIR states of both directions,
/// the cascade states of both directions, the upsampled block and the block processed at the high
/// rate (both count x factor samples). Owned by the caller; one thread at a time.
struct ZeOversamplerState
{
    ZeFFTFilterState upFilter;
    ZeFFTFilterState downFilter;
    /// The polyphase form of the linear-phase filter (power-of-two factors): host-rate input and
    /// high-rate output of the up direction, high-rate input and host-rate output of the down
    /// direction, with their overlaps.
    struct Polyphase
    {
        ZeSampleFifo<float> input;
        ZeSampleFifo<float> output;
        std::vector<float> overlap;
        bool reset = true;

        void Reset() noexcept
        {
            input.Clear();
            output.Clear();
            std::fill(overlap.begin(), overlap.end(), 0.0f);
            reset = true;
        }
    };
    Polyphase up;
    Polyphase down;
    /// The work block of the polyphase form (nothing kept in it between calls).
    std::vector<float> scratch;
    /// The Butterworth bank in polyphase form, per direction: the FIR's inputs and the host-rate
    /// all-pole outputs, each array keeping the previous block's last values at its front (on the way
    /// up the all-pole outputs are the FIR's inputs, in work alone).
    struct Recursive
    {
        std::vector<double> work;
        std::vector<double> poles;

        void Reset() noexcept
        {
            std::fill(poles.begin(), poles.end(), 0.0);
            std::fill(work.begin(), work.end(), 0.0);
        }
    };
    Recursive upRecursive;
    Recursive downRecursive;
    ZeBiquadState upBank;
    ZeBiquadState downBank;
    std::vector<float> upsampled;
    std::vector<float> processing;
};

/// Changes the rate of a channel by an integer factor (1 to 8 in use; 1 is off): Upsample inserts
/// factor - 1 zeros after every sample and removes the images with a low-pass, the owner processes
/// GetProcessing() at the high rate, and Downsample low-passes and keeps every factor-th sample.
/// Linear phase uses a windowed-sinc FFT filter (GetLatency() host samples late); otherwise a 20th-order
/// Butterworth low-pass of ten sections (reported latency 0), run in polyphase form for factors 2 to 8
/// and as five fourth-order pairs at the high rate above that or once the bank is changed by hand.
///
/// One set-up serves any number of channel states. Set-up on the owner's thread, processing on one
/// audio thread per state; set-up may throw std::bad_alloc, processing grows the state's buffers.
class ZeOversampler
{
public:
    static constexpr uint8_t kLowPassBeforeDecimating = 0x01;
    static constexpr uint8_t kLinearPhase = 0x02;

    ZeFFTFilter fir;
    ZeBiquadCascade bank;
    double sampleRate = 0.0;
    int32_t factor = 1;
    uint8_t flags = kLowPassBeforeDecimating | kLinearPhase;

    ZeOversampler();

    /// Stores the host rate, the factor and the filter kind and designs the filter; false (and
    /// nothing done) when all three are unchanged.
    bool SetRate(double rate, int32_t newFactor, bool linearPhase);
    /// Designs the filter of the current settings; nothing for a factor below 2.
    void Design();
    /// Clears a channel's filter memories (nothing while the factor is 1).
    void ResetState(ZeOversamplerState& state) const noexcept;
    /// At set-up, after SetRate: makes a channel's buffers, queues and work arrays as large as host
    /// blocks of up to longestBlock samples need, so that Upsample and Downsample allocate nothing
    /// for them (a longer block grows them on its way).
    void PrepareState(ZeOversamplerState& state, int32_t longestBlock) const;
    /// At set-up: makes a work block of the caller's (the Upsample and Downsample that take one)
    /// as large as the polyphase form needs.
    void PrepareWork(std::vector<float>& work) const;
    /// The delay of an up and down round trip in host samples (0 unless linear phase and factor > 1).
    int32_t GetLatency() const noexcept;
    /// How long the filters ring on in host samples.
    int32_t GetTail() const noexcept;

    /// Sizes both buffers to n x factor, fills the upsampled one from source (zeros for null;
    /// filtered only when a source was given) and zeroes the processing buffer.
    void Upsample(ZeOversamplerState& state, const float* source, int32_t n)
    {
        Upsample(state, source, n, state.scratch);
    }
    /// The same with a work block of the caller's instead of the state's own: it holds nothing from
    /// one call to the next, so the channels one thread takes through the oversampler one after
    /// another can share one, and a block touches one work block instead of one per channel.
    void Upsample(ZeOversamplerState& state, const float* source, int32_t n, std::vector<float>& work);
    /// Sizes the processing buffer to n x factor and zeroes it (outputs without an input).
    void PrepareBuffer(ZeOversamplerState& state, int32_t n);
    /// Filters the processing buffer in place and writes (or adds) every factor-th sample, the
    /// first one first, into destination[0 .. n).
    void Downsample(ZeOversamplerState& state, float* destination, int32_t n, bool add)
    {
        Downsample(state, destination, n, add, state.scratch);
    }
    /// The same with a work block of the caller's (as for Upsample).
    void Downsample(ZeOversamplerState& state, float* destination, int32_t n, bool add, std::vector<float>& work);

    bool IsLinearPhase() const noexcept { return (flags & kLinearPhase) != 0; }

private:
    // With a power-of-two factor k the linear-phase filter runs in polyphase form: the spectrum of a
    // zero-stuffed block is the host block's spectrum repeated k times, and the decimated output of
    // a block is the inverse of its spectrum folded k times, so each direction needs one transform of
    // the filter's length and one k times shorter. The result is the FFT filter's, to rounding.
    bool UsesPolyphase() const noexcept;
    void PolyphaseUp(ZeOversamplerState& state, const float* source, float* destination, int32_t n,
                     std::vector<float>& work);
    void PolyphaseDown(ZeOversamplerState& state, const float* source, float* destination, int32_t n,
                       std::vector<float>& work);

    // With a factor of 2 to 8 the Butterworth bank N(z) / D(z) runs in polyphase form: the poles
    // raised to the factor-th power give D'(z^k), whose recurrence runs at the host rate (after the
    // decimation, before the interpolation), and the polynomial F = N D'(z^k) / D is evaluated only
    // where its outputs are needed: at the kept samples on the way down, and over the inserted zeros'
    // nonzero inputs only on the way up. The same filter, to rounding, for far fewer products.
    struct RecursiveForm
    {
        int32_t factor = 0;
        int32_t sections = 0;
        /// The bank's coefficients the form was derived from (b0, c1, b1, c2, b2 per section).
        double from[5 * ZeBiquadCascade::kMaxSections] = {};
        /// The all-pole recurrence of D'(z) (its order a multiple of 4).
        int32_t order = 0;
        std::vector<double> poles;
        int32_t firLength = 0;
        int32_t upTypes = 0;
        int32_t upTaps = 0;
        std::vector<double> upRows;
        int32_t downRows = 0;
        std::vector<double> downTable;
    };
    void DesignRecursiveForm();
    bool UsesRecursiveForm() const noexcept;
    void RecursiveUp(ZeOversamplerState& state, const float* source, float* destination, int32_t n);
    void RecursiveDown(ZeOversamplerState& state, const float* source, float* destination, int32_t n, bool add);

    ZeFFT m_longFFT;
    ZeFFT m_shortFFT;
    /// The kernel's spectrum, conjugated, times the factor (up) and divided by it (down).
    std::vector<float> m_kernelSpectrum;
    std::vector<float> m_downSpectrum;
    RecursiveForm m_recursive;
};

/// Sets destination[0 .. n x k) to zero, then destination[i x k] = k x source[i] (zeros only for a
/// null source).
void UpsampleZeroStuff(const float* source, int32_t n, float* destination, int32_t k) noexcept;

/// Upsamples by linear interpolation, carrying the last input sample from block to block.
struct ZeLinearUpsampler
{
    int32_t factor = 1;
    float last = 0.0f;

    void SetFactor(int32_t newFactor) noexcept { factor = newFactor; }
    /// Writes n x factor samples (a copy for factor <= 1; nothing for n <= 0): the first factor - 1
    /// ramp from the last sample of the previous block to source[0], the rest resample the block
    /// linearly end to end.
    void Process(const float* source, float* destination, int32_t n) noexcept;
};

/// Low-passes an oversampled block and keeps the last sample of every group of factor samples.
struct ZeIIRDecimator
{
    int32_t factor = 1;
    ZeBiquadCascade bank;
    double rate = 0.0;

    /// A 20 kHz low-pass of the given order at factor x rate; false for a factor of 1 or less.
    bool Setup(double newRate, int32_t newFactor, int32_t order);
    /// Filters oversampled[0 .. n x factor) in place and writes n samples to destination (a copy of
    /// n samples when the factor is 1 or less).
    void Process(ZeBiquadState& state, float* oversampled, float* destination, int32_t n) noexcept;
};

/// The per-stream state of a ZeIIRRateConverter: the cascade states and the phase carried between
/// blocks in each direction.
struct ZeIIRRateConverterState
{
    ZeBiquadState downBank;
    ZeBiquadState upBank;
    int32_t downPhase = 0;
    int32_t upPhase = 0;
};

/// Changes the rate by an integer factor through ten-section Butterworth low-passes at 20 kHz, with
/// a fractional position carried between blocks of any length.
struct ZeIIRRateConverter
{
    double rate = 0.0;
    int32_t factor = 1;
    ZeBiquadCascade downBank;
    ZeBiquadCascade upBank;

    /// False when the rate (within 1e-10) and the factor are unchanged, or the factor is 1 or less.
    bool SetRate(double newRate, int32_t newFactor);
    /// Filters source into destination and keeps every factor-th sample from the state's phase;
    /// returns the count kept, (factor + n - phase - 1) / factor (n copied when the factor is 1).
    int32_t Decimate(ZeIIRRateConverterState& state, const float* source, float* destination, int32_t n) noexcept;
    /// Spreads m input samples of buffer to positions phase + i x factor, zeroes the rest of the
    /// length samples, filters them and advances the phase. length must be at least
    /// phase + factor x (m - 1) + 1.
    void Upsample(ZeIIRRateConverterState& state, float* buffer, int32_t length, int32_t m) noexcept;
};
