// Mel-frequency cepstral analysis of a range of a sample buffer, frame by frame.
#pragma once

#include "dsp/spectral/ZeFFT.h"
#include "dsp/spectral/ZeFFTDouble.h"

#include <cstdint>
#include <vector>

class ZeSampleBuffer;

/// Describes a stretch of audio frame by frame for comparison with another recording: per frame
/// and channel up to 63 mel-frequency cepstral coefficients (64 mel bands from 20 Hz to half the
/// sample rate, DCT-II, coefficient 0 dropped) and a level (window-weighted RMS), the levels of
/// each channel scaled so that their 75th percentile is 1. Views the analysed range of the source
/// buffer, which must outlive the analysis and stay unchanged while it is used. One thread at a
/// time; throws std::bad_alloc only.
class ZeMFCCAnalysis
{
public:
    ZeMFCCAnalysis();

    /// Views count samples of source from first (clamped into it) and sizes the analysis; a range
    /// shorter than one frame leaves it empty (frame count -1).
    void Setup(const ZeSampleBuffer& source, int32_t first, int32_t count, int32_t frameSize, int32_t hop,
               int32_t coefficientCount);
    /// Every frame of every channel, then the level normalisation; true when every frame succeeded.
    bool Analyze();
    bool AnalyzeFrame(int32_t frame, int32_t channel);

    const float* GetCoefficients(int32_t frame, int32_t channel) const noexcept;
    int32_t GetCoefficientIndex(int32_t frame, int32_t channel) const noexcept;
    /// 0 for a frame out of range.
    float GetLevel(int32_t frame, int32_t channel) const noexcept;
    const float* GetFrameSamples(int32_t frame, int32_t channel) const noexcept;
    /// (length - frame size) / hop + 1, or 0 when not even one frame fits.
    int32_t GetFrameCount() const noexcept;

    void Clear();
    void ComputeMelEdges();
    void ComputeTwiddles();
    void BuildWindow();
    void NormalizeLevels();

    int32_t GetChannelCount() const noexcept { return m_channels; }
    int32_t GetLength() const noexcept { return m_length; }
    double GetSampleRate() const noexcept { return m_sampleRate; }

    int32_t m_frameSize = 0;
    int32_t m_hop = 0;
    int32_t m_coefficientCount = 1;
    int32_t m_frames = -1;
    std::vector<float> m_coefficients;
    std::vector<float> m_levels;
    std::vector<float> m_window;
    std::vector<float> m_work;
    int32_t m_bandEdges[66] = {};
    double m_transform[128] = {};
    double m_twiddles[64][2] = {};

private:
    const ZeSampleBuffer* m_source = nullptr;
    int32_t m_first = 0;
    int32_t m_channels = 0;
    int32_t m_length = 0;
    double m_sampleRate = 0.0;
    ZeFFT m_frameFFT;
    ZeFFTDouble m_cosineFFT;
};
