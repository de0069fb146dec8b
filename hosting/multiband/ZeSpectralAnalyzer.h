// ZeSpectralAnalyzer: the user settings of the spectrum analyzer (what it analyses, how it
// smooths, averages and shows), the look of its graphs and their two-way store.
#pragma once

#include "core/text/ZeString.h"
#include "dsp/envelopes/ZeEnvelope.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ZeFilterBandAnalyzer;
class ZeLock;
class ZeSpectrumAnalyzer;
struct ZeStoreContext;

/// The look of one analyzer graph.
struct ZeAnalyzerGraphStyle
{
    float Fill = 1.0f;
    float Line = 1.0f;
    int32_t LineWidth = 1;
    bool Peaks = false;
    bool ShowColorValues = false;
    bool ShowColorValuesFill = false;
    uint32_t Color0 = 0;
    uint32_t Color1 = 0;
    uint32_t DefaultColor0 = 0;
    uint32_t DefaultColor1 = 0;

    /// Saves or loads the style as attributes of the context's element.
    void Store(ZeStoreContext& context);
};

/// Saves or loads five colours as "Color0" to "Color4" (a load replaces only those present).
void StoreColorMap(uint32_t (&colors)[5], ZeStoreContext& context);

/// The band equalizer that the analyzer views make on demand for their listening filter: while
/// the user holds the middle button on a view, the owner's output plays only the band under the
/// pointer (a band-pass at 20 Hz x 1000^x, its width the pointer's height y, both normalised over
/// the plot). Listen and Stop run on the GUI thread; Process on the audio thread, where it
/// allocates nothing and only tries the equalizer's lock. A copy starts without an equalizer.
class ZeAnalyzerListening
{
public:
    ZeAnalyzerListening();
    ZeAnalyzerListening(const ZeAnalyzerListening& other);
    ZeAnalyzerListening& operator=(const ZeAnalyzerListening& other) noexcept;
    ~ZeAnalyzerListening();

    /// The equalizer, or null before the first Listen.
    ZeFilterBandAnalyzer* GetEqualizer() const noexcept { return m_published.load(std::memory_order_acquire); }
    /// Makes the equalizer on the first call (prepared for the rate and 1 or 2 channels, again
    /// when they change) and puts its listening filter at x, y (each clamped to 0..1).
    /// Nothing happens below a rate of 1 Hz.
    void Listen(double x, double y, double rate, int32_t channels);
    /// Switches the listening filter off.
    void Stop();
    bool IsListening() const noexcept { return m_listening.load(std::memory_order_acquire); }
    /// Filters the first two channels in place while listening; otherwise leaves them.
    void Process(float* const* channels, int32_t channelCount, int32_t frames) noexcept;

private:
    std::unique_ptr<ZeLock> m_lock;
    std::unique_ptr<ZeFilterBandAnalyzer> m_equalizer;
    std::atomic<ZeFilterBandAnalyzer*> m_published{nullptr};
    std::atomic<bool> m_listening{false};
};

/// The analyzer's settings. Colours are 0xAARRGGBB. The owner sets CapabilityFlags and
/// DefaultAlpha right after construction. The store takes any value of a well-formed state but
/// clamps the numbers that size or index the analysis (FFT size, overlap, window, view, channel
/// mode, source, level range, smoothing, averaging), so that a damaged state cannot ask for an
/// analysis the views cannot show. Lock (not owned, may be null) guards the analysis; the store
/// itself runs on the caller's thread.
class ZeSpectralAnalyzer
{
public:
    ZeSpectralAnalyzer();

    /// Saves (flag bit 0) or loads every setting into or from the context's element.
    void Store(ZeStoreContext& context);
    /// The number of sources offered by CapabilityFlags (bits 1 and 2); 0 when neither.
    int32_t GetOfferedSourceCount() const noexcept;

    // ---- analysis curves (ZeSpectralAnalyzer_Curves.cpp) ----
    /// Saves a 1024-point curve as the element's raw bytes (4096), or loads one: 4096 bytes as
    /// they are, another length as its whole floats stretched or shrunk to 1024 points by linear
    /// interpolation; fewer than 4 bytes leave the curve as it was.
    static void StoreSpectrumCurve(float* curve, ZeStoreContext& context);
    /// The 1024 lines of an analysis export: the frequency of each point (20 Hz to 20 kHz), ",",
    /// the level in dB relative to the curve's largest point (floor -200 dB), both with four
    /// decimals and "." whatever the locale, each line ended by CR LF.
    static ZeString AnalysisCSVText(const float* curve);
    /// Writes AnalysisCSVText to the file through a temporary file renamed over it, so that a
    /// failed write leaves an existing file as it was. Failures throw the stream's ZeException.
    static void WriteAnalysisCSV(const ZeString& path, const float* curve);
    /// Smooths a 1024-point curve in place as the analyzer's views smooth their spectra: Gaussian
    /// widths from SmoothingMinWidth to SmoothingWidth, their strength along SmoothnessEnvelope
    /// (nothing changes without widths), by direct sums. The caller holds Lock. GUI thread.
    void SmoothCurve(float* curve) const;

    double PeakDetection = 0.0;
    double PeakDetectionThreshold = -40.0;
    uint32_t SonogramPalette[5] = {0x00000000u, 0xFF143C78u, 0xFFBE6E00u, 0xFFFFBE00u, 0xFFFFFFFFu};
    ZeLock* Lock = nullptr;
    /// Set by an owner whose processing plays the listening filter (Listening.Process): its
    /// analyzer views then listen to the band under the middle button.
    bool ListeningOffered = false;
    ZeAnalyzerListening Listening;
    uint8_t CapabilityFlags = 0xD9;
    /// What the "Sonogram" button tells the user when the analysis offers no sonogram
    /// (CapabilityFlags bit 0 clear); set by the owner.
    ZeString SonogramNotice;
    /// How a frequency graph over this analysis labels its levels (set by the owner, not stored):
    /// the first value axis reads "{+0.2} dB" texts (LevelAxisTexts); the second value axis is shown
    /// with the analysis' level scale and the same texts (SecondLevelAxis), and beside it the graph
    /// keeps its horizontal grid only with GridWithSecondAxis.
    bool LevelAxisTexts = true;
    bool SecondLevelAxis = true;
    bool GridWithSecondAxis = true;
    bool Enabled = true;
    int32_t Source = 1;
    bool SuperResolution = false;
    int32_t ViewType = 0;
    int32_t ResolutiondB = -60;
    int32_t FFTSizePow = 12;
    int32_t OverlapPow = 2;
    int32_t WindowType = 2;
    double Slope = 3.0;
    double Gain = 0.0;
    double Deharmonize = 0.0;
    double Decay = 0.0;
    double AverageLength = 0.3;
    double Smoothness = 0.05;
    double MinSmoothness = 1.0;
    double TimeResolution = 0.0;
    int32_t AnalyzerChannelMode = 2;
    bool Freeze = false;
    bool Normalize = true;
    bool NormalizeAbove0 = true;
    bool MaximizedSmoothing = false;
    bool LogAveraging = true;
    bool EnableWhenHidden = false;
    bool UsePeakMax = true;
    bool SonogramEnabled = false;
    float SonogramAlpha = 1.0f;
    bool RainbowEnabled = true;
    float RainbowAlpha = 0.6f;
    float Alpha = 0.75f;
    float DefaultAlpha = 0.75f;
    ZeEnvelope PrefilterEnvelope;
    double PrefilterDepth = 1.0;
    bool GraphEnabled[5] = {true, false, false, false, false};
    ZeAnalyzerGraphStyle GraphStyles[6];
    uint32_t AxisColor = 0;
    uint32_t GridColor = 0;
    float ComparisonCurve[1024] = {};
    bool ComparisonEnable = false;
    double ViewMinX = 0.0;
    double ViewMaxX = 1.0;
    double ViewMinY = 0.0;
    double ViewMaxY = 1.0;
    bool ViewLX = false;
    bool ViewLY = false;
    ZeEnvelope SmoothnessEnvelope;
    /// The widest and narrowest smoothing the analysis was last given (after a load).
    double SmoothingWidth = 0.0;
    double SmoothingMinWidth = 0.0;
    /// Set by an owner whose analysis has no smoothing: the settings window then shows no
    /// Smoothness knob.
    bool HideSmoothness = false;

    /// Gives the analysis its smoothing widths from Smoothness, under Lock taken exclusively
    /// ("Could not acquire lock." when it cannot be taken).
    void SetupSmoothing();

    // ---- the analysis engine behind the settings ----
    /// A further analysis attached to the analyzer: it analyses what main channel `Follows` (0 or
    /// 1) of the engine gathers, with every setting of the analyzer but its own averaging kinds,
    /// named by `KindMask` (ZeSpectrumAnalyzer::KindsOfMask: 0x21 kinds 0 and 1, a negative mask
    /// all five), whether or not the analyzer's graphs are shown.
    struct ListedChannel
    {
        int32_t KindMask = -1;
        int32_t Follows = 0;
    };
    /// The listed channels, in the order of their engine channels (2 and up; at most
    /// ZeSpectrumAnalyzer::kMaxListedChannels). An owner that attaches an analysis of its own
    /// (a display, a meter) adds it here; ConfigureEngine hands the list to the engine, whose
    /// set-up then configures each with its kinds. They are run-time state, not stored.
    std::vector<ListedChannel> ListedChannels;
    /// Hands every setting the engine analyses by to it (what is fed, channel mode, FFT size: 2048
    /// with SuperResolution, overlap 1 - 1 / 2^OverlapPow, window, averaging, peak detection,
    /// harmonics removal, the prefiltering gains, the listed channels with their masks: the
    /// engine's listed channels become those of ListedChannels) without setting it up; the caller
    /// runs ZeSpectrumAnalyzer::Setup afterwards. GUI thread; waits for the engine's lock for the
    /// gains and the listing.
    void ConfigureEngine(ZeSpectrumAnalyzer& engine) const;
    /// Hands the engine the settings it reads while it runs, which the settings window changes
    /// without a set-up: peak detection with its threshold and Deharmonize. GUI thread.
    void ApplyLiveSettings(ZeSpectrumAnalyzer& engine) const noexcept;
    /// The prefiltering as one linear gain per display point (20 Hz to 20 kHz): 10^(depth x
    /// curve / 20). False, and the gains untouched, while it changes nothing (depth 0 or a flat
    /// curve at 0 dB).
    bool RenderPrefilter(float (&gains)[1024]) const;

private:
    void Clamp() noexcept;
};
