// Spectral processing of several multichannel signals at once, over streams or whole sample buffers.
#pragma once

#include "core/ZeObject.h"
#include "core/containers/ZeArray.h"
#include "dsp/spectral/ZeFFT.h"
#include "dsp/spectral/ZeFFTBlockProcessor.h"
#include "dsp/spectral/ZeSignalWindow.h"

#include <cstdint>
#include <vector>

class ZeSampleBuffer;

/// Runs any number of input and output signals, each with the same number of channels, through
/// windowed blocks: every full block of every input channel is transformed (Perm order), OnSpectra
/// sees all input spectra and fills all output spectra, and the outputs are transformed back and
/// overlap-added. Signal s, channel c is entry s × stride + c of every pointer table; the spectra
/// handed to OnSpectra and the processor's blocks are owned by the processor.
///
/// The owner sets the block size (a power of two, at least 2), ratio, channels, stride and the signal
/// counts, then calls UpdateBlockSize. The output of Process lags its input by exactly the block size.
/// One thread at a time; throws std::bad_alloc, and ProcessBuffers "Out of memory." for sections that
/// cannot be held.
class ZeMultiSpectralProcessor : public ZeObject
{
public:
    ZeMultiSpectralProcessor();

    /// Sizes the windows, tables and storage for the current block size, channels and signal counts.
    virtual void UpdateBlockSize();
    virtual void Reset();
    /// count samples from every input channel; count samples to every output channel unless outputs
    /// is null (the blocks are then analysed and handed to OnSpectra only).
    void Process(float* const* inputs, float* const* outputs, int32_t count);
    /// Processes frames first[i] … last[i] of every input (clamped to the buffer) into the outputs,
    /// which get the largest channel count, the first input's rate and the longest section's length.
    /// Inputs after the first are converted to the first one's rate in place. blockSize is the block
    /// size at 48 kHz, scaled to the rate.
    void ProcessBuffers(ZeSampleBuffer* const* inputs, int32_t inputCount, const int32_t* first, const int32_t* last,
                        ZeSampleBuffer* const* outputs, int32_t outputCount, int32_t blockSize);

    ZeBlockOverlap m_overlap;
    /// Multiply the resynthesised blocks by the window again (normalised by the sum of squares).
    bool m_synthesisWindow = false;
    int32_t m_channels = 1;
    int32_t m_stride = 1;
    int32_t m_inputCount = 1;
    int32_t m_outputCount = 1;

protected:
    /// inputs and outputs are tables of Perm spectra of size floats, indexed signal × stride + channel.
    virtual void OnSpectra(float* const*, float* const*, int32_t) {}

    int32_t m_outputPosition = 0;
    int32_t m_fill = 0;
    ZeFFT m_fft;
    ZeSignalWindow m_window;

private:
    void Start();

    ZeAlignedArray<float> m_inputStorage;
    ZeAlignedArray<float> m_accumulatorStorage;
    std::vector<float*> m_inputs;
    std::vector<float*> m_accumulators;
    ZeAlignedArray<float> m_inputSpectrumStorage;
    ZeAlignedArray<float> m_outputSpectrumStorage;
    std::vector<float*> m_inputSpectra;
    std::vector<float*> m_outputSpectra;
    bool m_buffersPrepared = false;
};

/// Splits the spectrum of the first input signal by comparing it with the second: per bin the gain
/// g = max(|a| − |b|, floor) / max(|a|, floor) sends g of the first input to the second output and
/// 1 − g to the first. Two input and two output signals.
class ZeSpectralSplitter : public ZeMultiSpectralProcessor
{
public:
    /// Magnitudes below the floor are raised to it.
    double m_floor = 1e-9;

protected:
    void OnSpectra(float* const* inputs, float* const* outputs, int32_t size) override;
};
