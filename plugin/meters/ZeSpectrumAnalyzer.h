// ZeSpectrumAnalyzer: the spectrum analyzer engine of a plug-in: signal choice, FFT frames at five
// resolution levels, peak detection, the five spectrum averagers and the 1024-point display spectrum.
#pragma once

#include "core/threads/ZeLock.h"
#include "dsp/filters/ZeBiquadCascade.h"
#include "dsp/spectral/ZeFFT.h"
#include "plugin/meters/ZeSourceListener.h"

#include <cstdint>
#include <memory>
#include <vector>

/// One accumulation of spectra (natural logarithms of magnitudes, or magnitudes). Sized on the GUI
/// thread under the channel lock; Accumulate runs on the audio thread without allocation.
class ZeSpectrumAverager
{
public:
    static constexpr float kSilence = -23.025850296020508f; // ln 1e-10
    virtual ~ZeSpectrumAverager() = default;
    /// A new averager of the kind: 1 infinite, 2 decay, 3 maximum, 4 the window's maximum, any
    /// other the window (kind 0). Null when the memory for it cannot be had.
    static std::unique_ptr<ZeSpectrumAverager> Create(int32_t kind);
    /// n frames of `bins` bins at f frames per second.
    virtual void SetSize(int32_t frames, int32_t bins, double framesPerSecond) = 0;
    virtual void Accumulate(const float* spectrum, int32_t bins) noexcept = 0;
    virtual void GetResult(float* out, int32_t bins) const noexcept = 0;
};

/// Kind 0: the moving average of the last n spectra.
class ZeSpectrumAverager_Window : public ZeSpectrumAverager
{
public:
    void SetSize(int32_t frames, int32_t bins, double framesPerSecond) override;
    void Accumulate(const float* spectrum, int32_t bins) noexcept override;
    void GetResult(float* out, int32_t bins) const noexcept override;

protected:
    std::vector<float> m_ring;
    std::vector<double> m_sum;
    int32_t m_frames = 0;
    int32_t m_bins = 0;
    int32_t m_index = 0;
    int32_t m_filled = 0;
};

/// Kind 1: the average since reset of the frames whose largest bin reaches ln 1e-4.
class ZeSpectrumAverager_Infinite : public ZeSpectrumAverager
{
public:
    void SetSize(int32_t frames, int32_t bins, double framesPerSecond) override;
    void Accumulate(const float* spectrum, int32_t bins) noexcept override;
    void GetResult(float* out, int32_t bins) const noexcept override;

private:
    std::vector<double> m_sum;
    int64_t m_count = 0;
};

/// Kind 2: a peak hold that falls by one unit per second (-1 / f per frame).
class ZeSpectrumAverager_Decay : public ZeSpectrumAverager
{
public:
    void SetSize(int32_t frames, int32_t bins, double framesPerSecond) override;
    void Accumulate(const float* spectrum, int32_t bins) noexcept override;
    void GetResult(float* out, int32_t bins) const noexcept override;

    float decayStep = 0.0f;

private:
    std::vector<float> m_held;
};

/// Kind 3: the peak hold since reset.
class ZeSpectrumAverager_Max : public ZeSpectrumAverager
{
public:
    void SetSize(int32_t frames, int32_t bins, double framesPerSecond) override;
    void Accumulate(const float* spectrum, int32_t bins) noexcept override;
    void GetResult(float* out, int32_t bins) const noexcept override;

private:
    std::vector<float> m_held;
};

/// Kind 4: the peak hold of the moving average.
class ZeSpectrumAverager_WindowMax : public ZeSpectrumAverager_Window
{
public:
    void SetSize(int32_t frames, int32_t bins, double framesPerSecond) override;
    void Accumulate(const float* spectrum, int32_t bins) noexcept override;
    void GetResult(float* out, int32_t bins) const noexcept override;

private:
    std::vector<float> m_held;
};

/// The settings a view hands to ShapeDisplayCurve; each step runs only when its setting is given.
struct ZeDisplayShaping
{
    const double* slope = nullptr;
    const double* gain = nullptr;
    /// Half-width h of the weighted maximum filter (maximised smoothing; at most 128 is used): each
    /// point becomes the largest of its 2h + 1 neighbours weighted by a bell that is 1 at its
    /// centre and falls to e^-2 at the ends, so that a peak keeps its height and a narrow one
    /// widens. 1 or less copies.
    int32_t smoothingHalfWidth = 0;
    int32_t bandCount = 0;
    const int32_t* viewType = nullptr;
};

/// The analyzer: the plug-in's block processing feeds it (AnalyzeBlock, audio thread; it only tries
/// the analyzer's lock and drops a block that meets it busy), views read display spectra under a
/// channel's lock (GUI thread). Two main channels take the chosen signals; listed channels, which
/// an owner attaches, analyse what a main channel gathers with averaging kinds of their own. Setup
/// allocates every buffer for a rate (GUI thread, under the analyzer's lock), and so does listing
/// a channel, so frames and spectra never allocate. The analyzer owns its channels.
class ZeSpectrumAnalyzer
{
public:
    static constexpr int32_t kPoints = 1024;
    static constexpr int32_t kLevels = 5;
    static constexpr int32_t kKinds = 5;
    /// Display points where the resolution bands begin and end (band i from kBandStart[i] to kBandEnd[i]).
    static constexpr int32_t kBandStart[kLevels] = {613, 408, 203, 0, 0};
    static constexpr int32_t kBandEnd[kLevels] = {1023, 818, 613, 408, 203};

    ZeSpectrumAnalyzer();
    ~ZeSpectrumAnalyzer();
    ZeSpectrumAnalyzer(const ZeSpectrumAnalyzer&) = delete;
    ZeSpectrumAnalyzer& operator=(const ZeSpectrumAnalyzer&) = delete;

    /// What ConfigureChannel applies to a channel: the seconds of its moving averages, the
    /// overlapped part of its frames, whether all five resolution bands are analysed, whether its
    /// averages hold natural logarithms that the display spectrum turns back into magnitudes, and
    /// which averaging kinds are kept.
    struct ChannelSettings
    {
        double averagingTime = 1.0;
        double overlap = 0.5;
        bool superResolution = true;
        bool exponentialOutput = true;
        bool kinds[kKinds] = {true, true, true, true, true};
    };

    // ---- listed channels ----
    /// Besides its two main channels the analyzer keeps up to this many listed channels: further
    /// analyses that an owner attaches to it (index 2 and up). Each analyses what one main channel
    /// gathers, with the analyzer's settings, but keeps the averaging kinds of its own mask.
    static constexpr int32_t kMaxListedChannels = 8;
    static constexpr int32_t kMainChannels = 2;
    /// The averaging kinds a listed channel's mask names: a negative mask names all five; else its
    /// hexadecimal digits, read from the lowest, at most four and only while the rest of the mask is
    /// above 0: a digit d from 1 to 5 names kind d - 1 (0x21: kinds 0 and 1). A digit 0 or above 5
    /// names nothing and the reading goes on with the next digit.
    static void KindsOfMask(int32_t mask, bool (&kinds)[kKinds]) noexcept;
    /// Lists a channel that analyses what main channel `follows` (0 or 1, others read as 0) gathers
    /// and averages the kinds of `kindMask`; after a set-up it is configured at once. Returns its
    /// channel index, or -1 when kMaxListedChannels are listed. GUI thread; waits for the analyzer's
    /// lock ("Could not acquire lock." when it cannot be taken).
    int32_t ListChannel(int32_t kindMask, int32_t follows = 0);
    /// Gives a listed channel another mask and configures it again (its averages start afresh).
    /// Nothing for another channel. GUI thread, as ListChannel.
    void SetChannelKindMask(int32_t channel, int32_t kindMask);
    /// Takes a listed channel out; its index is free for the next ListChannel. GUI thread, as
    /// ListChannel.
    void UnlistChannel(int32_t channel);
    bool IsListedChannel(int32_t channel) const noexcept;
    /// The mask of a listed channel; 0 for another channel.
    int32_t GetChannelKindMask(int32_t channel) const noexcept;
    /// The main channel a listed channel follows; -1 for another channel.
    int32_t GetChannelFollows(int32_t channel) const noexcept;
    int32_t GetListedChannelCount() const noexcept;
    /// Whether a channel's first resolution band has an averager of the kind (what its display
    /// spectra of that kind read).
    bool AveragesKind(int32_t channel, int32_t kind) const noexcept;

    /// Prepares for a rate (nothing below 1 Hz): decimation, FFT size, window, then both channels
    /// through ConfigureChannel with the analyzer's settings.
    void Setup(double sampleRate);

    /// Setup with the FFT size n (a power of two from 64 to 65536; others are rounded down to one
    /// and clamped) in place of the one fftOrder gives; fftOrder then holds n's order.
    void SetupWithFFTSize(double sampleRate, int32_t n);
    /// Shortens the analysis window for a quicker response: t = 0 windows the whole frame, t = 1 only
    /// its newest 20 ms (at most the frame); between, the length is c + int((1 - t)^2 (N - c)) for
    /// frame size N and c the 20 ms. The window keeps its type and covers the newest samples of the
    /// frame, the older ones are left out. Takes the analyzer's lock ("Could not acquire lock." when
    /// it cannot); nothing before a set-up. GUI thread.
    void SetTimeResolution(double t);
    /// The samples of a frame the window covers (the frame size unless the time resolution shortens
    /// it); 0 before a set-up.
    int32_t GetWindowLength() const noexcept { return m_windowLength; }
    /// The internal source code for the "Source" setting and the plug-in's available signals.
    static int32_t SourceCode(int32_t source, bool inputAvailable, bool sideChainAvailable) noexcept;
    /// Whether channel 1 is analysed beside channel 0: the source is a pair of stages, or one stage
    /// in "Left and right" (channel mode 3). The views then show a second curve of every graph.
    bool UsesExtraGraphs() const noexcept
    {
        return SourceCode(source, inputAvailable, sideChainAvailable) >= 3 || channelMode == 3;
    }
    /// 1 up to 100 kHz; above, floor(rate) / 50000 raised to a power of two and halved while the
    /// decimated rate would fall below 50 kHz (2 at 192 kHz, 4 at 384 kHz).
    static int32_t DecimationFactor(double sampleRate) noexcept;
    /// The frequency of display point i: 20 Hz to 20 kHz, logarithmically.
    static double PointFrequency(double point) noexcept;

    // ---- audio thread ----
    /// Feeds the signals the settings choose to the main channels (and through them to the listed
    /// channels that follow them); tries the analyzer's lock and drops a block that meets it busy.
    void AnalyzeBlock(const float* const* input, const float* const* sideChain, const float* const* output, int32_t n,
                      int32_t channels) noexcept;
    void FeedAnalyzer(const float* const* channels, int32_t n, int32_t channelCount, int32_t index) noexcept;
    /// Decimates the samples of a main channel and gathers them into its frames and those of the
    /// listed channels that follow it. Under the analyzer's lock (AnalyzeBlock holds it).
    void GatherSamples(int32_t channel, const float* samples, int32_t count) noexcept;

    // ---- GUI thread ----
    /// The display spectrum (linear magnitudes) of an analyzer channel (main or listed) and averaging
    /// kind, under the channel's lock ("Could not acquire lock." when it cannot be taken); false,
    /// and for a channel that does not average the kind every point 0, when there is none.
    bool GetDisplaySpectrum(int32_t channel, float* out, int32_t kind);
    /// The display spectrum of the frame a listener is being told of (from ZeSourceListener::AddFrame
    /// only: the channel's lock is held already, and the analyzer's own scratch is used).
    bool GetFrameDisplaySpectrum(int32_t channel, float* out, int32_t kind) noexcept;
    /// Registers a listener and enters the analyzer in the listener's sources (at most kMaxListeners
    /// here and ZeSourceListener::kMaxSources there; GUI thread, waits for the analyzer's lock). A
    /// listener registered twice is told once.
    void AddFrameListener(ZeSourceListener* listener);
    /// Takes the listener out of the list and the analyzer out of the listener's sources.
    void RemoveFrameListener(ZeSourceListener* listener);
    int32_t GetFrameListenerCount() const noexcept { return m_listenerCount; }
    static constexpr int32_t kMaxListeners = 4;
    /// The weight of resolution band `band` at display point `point` in the multi-resolution
    /// display: 1 inside the band, linear ramps where it overlaps a neighbour (the weights of the
    /// bands at a point add up to 1), 0 outside.
    static double BandWeight(int32_t band, int32_t point) noexcept;
    /// What each further resolution band adds to the logarithm of its points (band i: i times this).
    static constexpr double kBandOffset = 0.3162277638912201;
    /// The spectrum of one forward real FFT of `size` values (packed: DC and Nyquist first, then
    /// size / 2 - 1 complex pairs) into size / 2 bins: the Nyquist term cleared (fft[1] = 0), the
    /// magnitudes times scale, then with peakAmount above 1e-10 every bin that is not a peak (above
    /// the largest bin lowered by peakThreshold dB, above both neighbours, which rise and fall
    /// strictly from their outer neighbours) multiplied by (1e-6)^peakAmount, and with logarithm the
    /// bins floored at 1e-10 and replaced by their natural logarithms. scratch holds size / 2 floats.
    /// Never allocates.
    static void MagnitudeSpectrum(float* bins, float* fft, int32_t size, float scale, double peakAmount,
                                  double peakThreshold, bool logarithm, float* scratch) noexcept;
    /// Slope, gain, maximised smoothing and band maxima of a 1024-point curve.
    static void ShapeDisplayCurve(float* curve, const ZeDisplayShaping& shaping) noexcept;
    /// Frames processed at level 0 by a channel.
    int64_t GetFrameCount(int32_t channel) const noexcept;
    /// The analysed time between two level-0 frames (the hop over the effective rate); 0 before a
    /// set-up.
    double GetFrameSeconds() const noexcept;
    /// Gains (linear, one per display point) that every display spectrum is multiplied by: the
    /// rendered prefiltering curve; null switches them off. Waits for the analyzer's lock ("Could
    /// not acquire lock." when it cannot be taken). GUI thread.
    void SetDisplayWeighting(const float* gains);
    bool HasDisplayWeighting() const noexcept { return m_weighted; }
    /// Removes harmonics from one spectrum of `count` bins (magnitudes, or their natural logarithms
    /// with logDomain): every local peak within 60 dB of the largest bin that is not itself a
    /// harmonic counts as a fundamental, and the bins around each of its multiples (2 bins, and a
    /// further one per 16 harmonics, either side of m times its interpolated position) are
    /// lowered by (1e-6)^amount, 120 dB at amount 1. Nothing at amounts up to 1e-10. Never allocates.
    static void Deharmonize(float* bins, int32_t count, double amount, bool logDomain) noexcept;

    // Settings.
    int32_t source = 1;
    int32_t channelMode = 2;
    bool enableWhenHidden = false;
    bool freeze = false;
    bool spectrumActive = true;
    bool secondActive = false;
    int32_t openViews = 0;
    double peakDetection = 0.0;
    double peakDetectionThreshold = -40.0;
    /// Harmonics removal of the display spectra (Deharmonize), 0 to 1.
    double deharmonize = 0.0;
    bool inputAvailable = true;
    bool sideChainAvailable = false;
    /// All five resolution bands analysed, and averages of logarithms: Setup hands both to every
    /// channel, which keeps them until the next set-up.
    bool superResolution = true;
    bool logAveraging = true;
    /// FFT size 2^fftOrder.
    int32_t fftOrder = 13;
    /// The analysis window: 0 rectangular, 1 Hamming, 2 Hann, 3 Blackman, 4 sine, 5 sinc,
    /// 6 Bartlett, 7 Gaussian, 8 Kaiser (others read as Hann).
    int32_t windowType = 2;
    /// 0 .. 1, see SetTimeResolution; Setup applies it.
    double timeResolution = 0.0;
    /// The overlapped part of consecutive frames, 0 to below 1 (1 - 1 / 2^OverlapPow).
    double overlap = 0.5;
    /// Seconds of the moving averages.
    double averagingTime = 1.0;
    /// Which averaging kinds are kept (0 Window, 1 Infinite, 2 Decay, 3 Max, 4 WindowMax): Setup
    /// makes the averagers of the kinds on and deletes those of the kinds off, whose display
    /// spectra then read nothing. All on unless an owner's settings choose.
    bool kindEnabled[kKinds] = {true, true, true, true, true};
    bool directSpectrum = false;

    double sampleRate = 0.0;
    int32_t decimation = 1;
    double effectiveRate = 0.0;

private:
    struct Level
    {
        std::vector<float> frame;
        std::vector<float> scratch;
        int32_t fill = 0;
        ZeBiquadState halfBand;
        std::unique_ptr<ZeSpectrumAverager> averagers[kKinds];
    };
    struct Channel
    {
        ZeCriticalSectionLock lock;
        /// The channel's index in the analyzer (what listeners listen to).
        int32_t index = 0;
        int32_t keep = 0;
        /// From the last ConfigureChannel: all five bands analysed, and averages of logarithms.
        bool superResolution = true;
        bool exponentialOutput = true;
        Level levels[kLevels];
        int64_t frames = 0;

        /// Band `band` starts afresh for frames of `size` samples: its buffers empty, and each
        /// averager it has sized for `frameCount` frames at `framesPerSecond`. Under the lock.
        void ResetBand(int32_t band, int32_t frameCount, int32_t size, double framesPerSecond);
        /// Band `band` is not analysed: its buffers freed and its averagers deleted. Under the lock.
        void FreeBand(int32_t band) noexcept;
    };
    struct ListedChannel
    {
        std::unique_ptr<Channel> channel;
        int32_t mask = 0;
        int32_t follows = 0;
    };
    /// The main or listed channel of an index; null for none.
    Channel* ChannelAt(int32_t index) noexcept;
    const Channel* ChannelAt(int32_t index) const noexcept;
    /// Prepares the analysis for a rate (decimation above 100 kHz with its anti-alias low-pass, the
    /// effective rate), the FFT size, the window's length for the time resolution, the arrays and
    /// the half-band low-pass of the resolution bands, the display running from 20 Hz to
    /// topFrequency. Under the analyzer's lock (Setup).
    void SetupBands(double rate, int32_t size, double topFrequency, double resolution);
    /// The frequency of display point i: 20 Hz to the top frequency of the set-up, logarithmically.
    double DisplayFrequency(double point) const noexcept;
    /// The settings the analyzer's own fields give a channel (all kinds of kindEnabled).
    ChannelSettings MainChannelSettings() const noexcept;
    /// Configures a listed channel with the main settings and the kinds of its mask.
    void ConfigureListedChannel(int32_t slot);
    /// Applies the settings to a channel (main or listed) under its lock ("Could not acquire
    /// lock." when it cannot be taken): its overlap and both flags, the averagers of the kinds on
    /// made (those of the kinds off deleted) in every band analysed, a single-resolution analysis
    /// freeing bands 1 to 4, and each band analysed reset for frames of averagingTime at its rate.
    /// Nothing before a set-up or for no channel. Under the analyzer's lock (Setup, the listing),
    /// which keeps the audio thread out.
    void ConfigureChannel(int32_t channel, const ChannelSettings& settings);
    /// Appends decimated samples to a channel's first-level frame, processing each full frame.
    void GatherFrames(Channel& channel, const float* samples, int32_t count) noexcept;
    void ProcessFrame(Channel& channel, int32_t level) noexcept;
    /// Each level's result of the kind into bins (kLevels x half); under the channel's lock.
    bool CopyResults(const Channel& channel, float* bins, int32_t kind) const noexcept;
    /// The 1024 display points from CopyResults' bins of the channel.
    void MapDisplay(const Channel& channel, const float* bins, float* out) const noexcept;
    /// The value of display point j in one level's bins (the averagers' domain).
    float PointValue(const float* bins, int32_t level, int32_t j) const noexcept;
    void ProcessSpectrum(Channel& channel, float* spectrum, int32_t level) noexcept;

    ZeCriticalSectionLock m_lock;
    ZeFFT m_fft;
    int32_t m_size = 0;
    double m_topFrequency = 20000.0;
    /// Builds the window of the current type over the newest `length` samples of a frame.
    void BuildWindow(int32_t length);

    std::vector<float> m_window;
    int32_t m_windowLength = 0;
    float m_scale = 1.0f;
    std::vector<float> m_fftBuffer;
    std::vector<float> m_scratch;
    std::vector<float> m_bins;
    ZeBiquadCascade m_antiAlias;
    ZeBiquadState m_antiAliasStates[2];
    ZeBiquadCascade m_halfBand;
    Channel m_channels[kMainChannels];
    ListedChannel m_listed[kMaxListedChannels];
    /// The listeners' display spectra are built here (audio thread only).
    std::vector<float> m_frameBins;
    ZeSourceListener* m_listeners[kMaxListeners] = {};
    int32_t m_listenerCount = 0;
    float m_weighting[kPoints] = {};
    bool m_weighted = false;
};
