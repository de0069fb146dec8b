// ZeStereoFeatureExtractor: spectral frames, level series and nineteen numbers that describe how the
// two channels of a stereo recording differ (the spectrogram picture is drawn by the graphs' analysis
// views, ZeRenderStereoSpectrogram).
#pragma once

#include "dsp/ZeGaussianSmoother.h"
#include "dsp/spectral/ZeFFT.h"
#include "dsp/spectral/ZeSignalWindow.h"
#include "dsp/spectral/ZeSpectrumMapper.h"

#include <cstdint>
#include <memory>
#include <vector>

/// How a ZeStereoFeatureExtractor analyses: samples per window (a power of two), seconds between
/// windows, the spectral smoothing as a fraction of the bins, seconds of each window used for the
/// level statistics, and windows summed into one frame. A plain value.
struct ZeStereoFeatureSettings
{
    int32_t fftSize = 2048;
    double hopTime = 0.01;
    double smoothing = 0.02;
    double statsTime = 0.01;
    int32_t averageCount = 4;
};

/// One analysis frame of one signal: 512 display points on a logarithmic frequency scale.
struct ZeStereoFeatureFrame
{
    static constexpr int32_t kPoints = 512;
    float peak = 0;
    float energyRoot = 0;
    float maxMagnitude = 0;
    float points[kPoints] = {};
    float smoothed[kPoints] = {};
    double transientDensity = 0;
    double crestDensity = 0;
};

/// What ZeStereoFeatureExtractor::Extract finds: per signal (left, right, mid, side) its frames,
/// mean spectra and level series, then the active frame count and the nineteen features.
struct ZeStereoFeatures
{
    static constexpr int32_t kPoints = ZeStereoFeatureFrame::kPoints;

    struct Channel
    {
        std::vector<std::unique_ptr<ZeStereoFeatureFrame>> frames;
        float meanSpectrum[kPoints] = {};
        float meanSmoothed[kPoints] = {};
        float spectralDetail[kPoints] = {};
        float normalizedSpectrum[kPoints] = {};
        float normalizedSmoothed[kPoints] = {};
        float normalizedDetail[kPoints] = {};
        std::vector<float> levelSeries;
        std::vector<float> levelTrend;
        std::vector<float> levelResidual;
        std::vector<float> trendResidual;
    };

    /// Left, right, mid and side, in this order.
    Channel channels[4];
    /// Frames up to the last one whose peak reaches 0.0001, over every signal since Clear.
    int32_t activeFrames = 0;

    double spectralDetailRms = 0;
    double trendResidualRms = 0;
    double meanSpectralDistance = 0;
    double maxSpectralDistance = 0;
    double rmsLevelDifference = 0;
    double peakLevelDifference = 0;
    double transientSparsity = 0;
    double attackPosition = 0;
    double densityFluctuation = 0;
    double densityDifference = 0;
    double peakCountDifference = 0;
    double peakOffsetSum = 0;
    double maxMeanAngle = 0;
    double maxAngleSpread = 0;
    double maxSideRatio = 0;
    double peakTimeComplement = 0;
    double peakTimeDifference = 0;
    double duration = 0;
    double tailDifference = 0;

    /// Deletes the frames, zeroes the active frame count and the features (the spectra and series
    /// stay until Extract rewrites them).
    void Clear() noexcept;
};

/// Analyses stereo recordings into ZeStereoFeatures. The FFT, mapper, smoother and peak lists are
/// shared by all calls: one caller at a time. Initialize before use; std::bad_alloc only.
class ZeStereoFeatureExtractor
{
public:
    void Initialize(double sampleRate, const ZeStereoFeatureSettings& settings);
    /// Clears features and fills it from two channels of length samples.
    void Extract(const float* left, const float* right, int32_t length, ZeStereoFeatures& features);
    /// Appends the frames of one signal to block channel (0..3); returns the largest summed
    /// magnitude of its frames (0 when the signal is shorter than one window).
    float AnalyzeChannel(const float* signal, int32_t length, ZeStereoFeatures& features, int32_t channel);
    /// Appends to positions i + 1 for every sample i that is a local extreme beyond +-threshold.
    static void FindPeaks(const float* signal, int32_t count, float threshold, std::vector<int32_t>& positions);

    int32_t GetHopSize() const noexcept { return m_hopSize; }
    int32_t GetStatsLength() const noexcept { return m_statsLength; }

private:
    double m_sampleRate = 0;
    int32_t m_fftSize = 0;
    int32_t m_hopSize = 1;
    int32_t m_averageCount = 1;
    int32_t m_statsLength = 1;
    ZeFFT m_fft;
    ZeSpectrumMapper m_mapper;
    ZeSignalWindow m_window;
    ZeGaussianSmoother m_smoother;
    std::vector<int32_t> m_peaksLeft;
    std::vector<int32_t> m_peaksRight;
};
