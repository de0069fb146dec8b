// Block processors that cut a float stream into overlapping windowed blocks and transform them.
#pragma once

#include "core/ZeObject.h"
#include "core/containers/ZeArray.h"
#include "dsp/spectral/ZeFFT.h"
#include "dsp/spectral/ZeSignalWindow.h"

#include <cstdint>

/// Block size and overlap of a block processor. The hop (new samples per block) is block size -
/// overlap samples, at least 1.
struct ZeBlockOverlap
{
    int32_t m_blockSize = 0;
    double m_overlapRatio = 0.875;
    double m_actualOverlap = 0.0;
    double m_hopFraction = 0.0;
    int32_t m_overlapSamples = 0;

    /// overlap samples = trunc(size × ratio) clamped to 0 .. size - 1; returns true when it changed.
    bool Update() noexcept;
    int32_t Hop() const noexcept { return m_blockSize - m_overlapSamples; }
};

/// Analysis only: each full block goes to OnBlock, is windowed (Hann) for OnWindowedBlock and
/// transformed (Perm order) for OnSpectrum. The owner sets the block size (a power of two, at least
/// 2) and ratio, then calls UpdateBlockSize. One thread at a time; throws std::bad_alloc only.
class ZeFFTBlockProcessor : public ZeObject
{
public:
    ZeFFTBlockProcessor();
    virtual void UpdateBlockSize();
    virtual void Reset();
    void Process(const float* samples, int32_t count);
    void ProcessSilence(int32_t count);

    ZeBlockOverlap m_overlap;

protected:
    virtual void OnBlock(int32_t, const float*) {}
    virtual void OnWindowedBlock(int32_t, const float*) {}
    virtual void OnSpectrum(int32_t, const float*) {}

    ZeAlignedArray<float> m_input;
    ZeAlignedArray<float> m_output;
    int32_t m_fill = 0;
    ZeSignalWindow m_window;
    ZeFFT m_fft;

private:
    void Run(const float* samples, int32_t count);
};

/// Analysis, a spectrum hook that may change the spectrum, inverse transform and overlap-add. The
/// output of ProcessPush goes to OnOutput, lagging the input by block size - hop; Process writes
/// count samples for count samples in, lagging by exactly the block size. One thread at a time.
class ZeSpectralProcessor : public ZeObject
{
public:
    ZeSpectralProcessor();
    virtual void UpdateBlockSize();
    virtual void Reset();
    void Rewind();
    int32_t GetBlockSize() const noexcept { return m_overlap.m_blockSize; }
    void ApplyWindow(const float* source, float* target) const;
    void ProcessPush(const float* samples, int32_t count);
    void Process(const float* input, float* output, int32_t count);

    ZeBlockOverlap m_overlap;
    /// Multiply the resynthesised block by the window again (normalised by the sum of squares).
    bool m_synthesisWindow = false;

protected:
    virtual void OnBlock(int32_t, const float*) {}
    virtual void OnWindowedBlock(int32_t, float*) {}
    virtual void OnSpectrum(int32_t, float*) {}
    virtual void OnOutput(const float*, int32_t) {}

    int32_t m_outputPosition = 0;
    int32_t m_fill = 0;
    ZeFFT m_fft;
    ZeSignalWindow m_window;
    ZeAlignedArray<float> m_input;
    ZeAlignedArray<float> m_accumulator;
    ZeAlignedArray<float> m_work;

private:
    void Start();
    void TransformBlock();
};

namespace ze::detail
{
/// The start of every resynthesis run: the inverse transform stops dividing by N and scales by
/// hop fraction / D instead, where D is the window's sum of squares (synthesis window) or its sum;
/// then the transform is sized to the block.
void PrepareResynthesis(ZeFFT& fft, const ZeSignalWindow& window, const ZeBlockOverlap& overlap, bool synthesisWindow);
/// Inverse transform of a spectrum of size floats in place, its scale, and the synthesis window.
void Resynthesise(ZeFFT& fft, const ZeSignalWindow& window, float* work, int32_t size, bool synthesisWindow);
} // namespace ze::detail
