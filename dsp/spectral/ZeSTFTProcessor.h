// ZeSTFTProcessor: a multi-channel short-time Fourier processor that windows and transforms blocks of
// input groups, lets a derived class write output spectra and overlap-adds them into output groups.
#pragma once

#include "dsp/spectral/ZeFFT.h"

#include <cstdint>
#include <vector>

/// Cuts inputGroups x channels streams into blocks of N samples every hop = N - overlap samples,
/// applies a periodic Hann window and a real FFT (Perm order), calls ProcessSpectrum with one
/// spectrum per input channel and one per output channel (outputGroups groups, channelStride apart),
/// and overlap-adds the inverse transforms, scaled by hop / (sum of the window), into the outputs.
/// An unchanged spectrum comes back as the input delayed by N samples whenever the hop divides N
/// into windows that add up evenly (an overlap of 0.5 or 0.75, for example).
///
/// One thread at a time; Prepare allocates (std::bad_alloc), Process allocates nothing.
class ZeSTFTProcessor
{
public:
    virtual ~ZeSTFTProcessor() = default;

    /// (Re)builds the buffers for the block size (a power of two), overlap fraction and channel
    /// counts, all zeroed.
    void Prepare(int32_t blockSize, double overlap, int32_t inputGroups, int32_t outputGroups, int32_t channels,
                 int32_t channelStride);
    /// Zeroes the sample buffers; the next block starts from silence.
    void ResetBuffers() noexcept;
    /// Runs count samples of the input channels (inputGroups x channels pointers) into the output
    /// channels (outputGroups x channelStride pointers; the ones beyond channels in a group get zeros).
    void Process(const float* const* input, float* const* output, int32_t count);

    int32_t GetBlockSize() const noexcept { return m_size; }
    int32_t GetHop() const noexcept { return m_hop; }

protected:
    /// Writes the output spectra from the input spectra (both in Perm order, N floats each).
    virtual void ProcessSpectrum(float* const* inputSpectra, float* const* outputSpectra, int32_t n) = 0;

private:
    void RunFrame();

    ZeFFT m_fft;
    int32_t m_size = 0;
    int32_t m_hop = 1;
    int32_t m_inputs = 0;
    int32_t m_outputs = 0;
    int32_t m_fill = 0;
    float m_scale = 1.0f;
    std::vector<float> m_window;
    std::vector<std::vector<float>> m_in;
    std::vector<std::vector<float>> m_accumulators;
    std::vector<std::vector<float>> m_ready;
    std::vector<std::vector<float>> m_inSpectra;
    std::vector<std::vector<float>> m_outSpectra;
    std::vector<float*> m_inPointers;
    std::vector<float*> m_outPointers;
};
