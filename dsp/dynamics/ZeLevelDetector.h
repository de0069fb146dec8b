// ZeLevelDetector: the envelope follower of modulators and dynamics processors, with its settings
// record, its per-channel state, the attack/release steps and the release-time laws.
#pragma once

#include "core/containers/ZeArray.h"
#include "dsp/delays/ZeDelayLine.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"

#include <cstdint>
#include <vector>

class ZeLock;
class ZeLevelDetector;
struct ZeSideChainSections;
struct ZeSideChainSectionsState;
struct ZeStoreContext;

/// The settings of a level detector: times in seconds, levels linear. The owner fills the sample
/// rate and edits the rest; richer settings records begin with it. A plain value.
struct ZeLevelDetectorSettings
{
    double sampleRate = 0;
    double attack = 0.001;
    /// Lower bound of the envelope, active above 1e-5; not stored.
    double minimumLevel = 0;
    /// The release time, and the longest release of the release-time modes.
    double release = 0.01;
    double releaseMin = 0;
    double autoReleaseSpeed = 0.1;
    double threshold = 0.3;
    /// Length of the power averaging; 0 = none.
    double rmsLength = 0;
    /// Hold time; 0 = none.
    double peakHold = 0;
    bool trueRMS = true;
    bool trueHold = true;
    bool limitLevel = false;
    int32_t releaseTimeMode = 0;
    int32_t attackMode = 3;
    int32_t releaseMode = 3;

    /// Every field but the sample rate back to the values above.
    void SetDefaults() noexcept;
    /// Loads or saves on the context's element: values only when they differ from their defaults,
    /// modes as their texts; a missing attribute loads its default ("TrueHold" loads false).
    void Store(ZeStoreContext& context);
};

/// The level detector's hold: the exact sliding maximum over the last `length` values (a value ring and a ring of
/// candidate indexes whose values fall from front to back). A value of one processing thread.
struct ZeHoldMaximum
{
    int32_t length = 0;
    int32_t position = 0;
    std::vector<float> values;
    float lastValue = -3.4e38f;
    int32_t candidateCount = 0;
    int32_t candidateHead = 0;
    std::vector<int32_t> candidates;

    /// length = max(1, length); nothing when unchanged and not forced; else the ring is zeroed and
    /// holds one candidate (index 0).
    void Reset(int32_t newLength, bool force);
    /// Empties the window: values zero, one candidate at index 0, last value -3.4e38.
    void Clear() noexcept;
    /// Writes v and returns the maximum of the window.
    float Push(float v) noexcept;
};

/// The state of one audio channel of a level detector; zero-initialised by its owner.
struct ZeLevelDetectorChannel
{
    double power = 0;
    double level = 0;
    /// Used only by the settling test; -1 after a clear.
    double lastLevel = 0;
    double blockPeak = 0;
    double attackCoefficient = 0;
    double releaseCoefficient = 0;
    /// The automatic release time in samples.
    double autoReleaseTime = 0;
    ZeDelayLine rmsWindow;
    ZeHoldMaximum holdWindow;
    /// Counts the calls of the release-time law; the 16th call recomputes.
    int8_t updateCounter = 0;
    /// The detector whose shapes the custom steps evaluate (set by ResetChannel; not owned).
    ZeLevelDetector* owner = nullptr;
    /// Set by an owner that hands one long block over in pieces, for every piece after the first:
    /// the running logarithm of the smoothing goes on from the piece before and the block's peak
    /// takes that piece's in, so that the pieces give exactly what the whole block would.
    bool continuesBlock = false;
    /// The running logarithm at the end of the last block (read only when continuing).
    double runningLog = 0;

    /// Silences the channel: levels, coefficients and counters 0, last level -1, both windows empty.
    void Clear() noexcept;
    /// True unless the level is falling (below last level - 1e-8) at 1e-5 or more; a falling level
    /// becomes the last level.
    bool IsSettled() noexcept;
};

/// Turns an audio signal (given as power) into an envelope per channel: averaging, hold, attack and
/// release shaped by steps chosen at set-up, release times adapted by a release-time law.
///
/// Settings and coefficients live here, the running state in ZeLevelDetectorChannel, so one set-up
/// serves several streams. Setup runs on the owner's thread between blocks (the owner serialises
/// it with processing); processing allocates nothing for blocks up to 1024 values. The lock is the
/// owner's (not owned) and guards the shapes against editors. Setup may throw what
/// ZeEnvelopeFunction::Build throws.
class ZeLevelDetector
{
public:
    /// A smoothing step: (channel, current level a, target b, coefficient c, ln(b + 1e-15), running
    /// logarithm) -> new level.
    using StepFunction = double (*)(ZeLevelDetectorChannel& channel, double a, double b, double c, double d,
                                    double* s) noexcept;
    /// A release-time law: (parameters, channel, release coefficient, new level) -> release coefficient.
    using ReleaseLaw = double (*)(const double* parameters, ZeLevelDetectorChannel& channel, double r,
                                  double level) noexcept;

    /// Indexes of the six release-time parameters.
    enum ReleaseParameter : int32_t
    {
        RateDown,
        RateUp,
        Shortest,
        Longest,
        Threshold,
        SampleRate,
    };

    ZeLevelDetector();
    ZeLevelDetector(const ZeLevelDetector&) = delete;
    ZeLevelDetector& operator=(const ZeLevelDetector&) = delete;
    virtual ~ZeLevelDetector();

    /// Both shapes back to a flat line at 1.0 over a y range of 0 to 4.
    void ResetShapes();
    /// Derives every coefficient from the settings.
    void Setup(const ZeLevelDetectorSettings& settings);
    /// Prepares one channel for the current set-up.
    void ResetChannel(ZeLevelDetectorChannel& channel);
    /// Silences a channel (ResetChannel is needed before it attacks again).
    void ClearChannel(ZeLevelDetectorChannel& channel) noexcept { channel.Clear(); }
    /// The settling test over the channels in order.
    static bool IsSettled(int32_t count, ZeLevelDetectorChannel* const* channels) noexcept;

    /// Turns a block of powers into envelope levels in place.
    void ProcessBlock(ZeLevelDetectorChannel& channel, float* values, int32_t n) noexcept;
    /// One power value through the same stages; returns the level.
    double ProcessSample(ZeLevelDetectorChannel& channel, double power) noexcept;
    /// The envelopes of C channels with linking (0 alone .. 1 one shared envelope): outputs receive
    /// the envelopes (an output may be its input).
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t n, int32_t channels,
                         ZeLevelDetectorChannel* const* states, double link) noexcept;

    /// Runs one channel's block through a side-chain equalizer: its sections (those that apply to
    /// the channel's parity) in series or in parallel, then its enabled prefilter cascades. The
    /// output always receives the result (a copy when nothing is enabled); input may be output.
    static void ProcessSideChain(ZeSideChainSections& equalizer, int32_t channelIndex, ZeSideChainSectionsState& state,
                                 const float* input, float* output, int32_t n);

    /// The index of a shape text ("Slowest" .. "Custom (logarithmic)"), case-insensitive; 3 otherwise.
    static int32_t ParseShapeMode(const ZeString& text);
    /// The index of a release-time text ("Manual" .. "Opto"), case-insensitive; 0 otherwise.
    static int32_t ParseReleaseTimeMode(const ZeString& text);
    static const char* GetShapeModeName(int32_t mode) noexcept;
    static const char* GetReleaseTimeModeName(int32_t mode) noexcept;

    /// The step of a shape mode for one side; sets *usesLog when the step works on logarithms
    /// (leaves it otherwise); null above 7.
    static StepFunction SelectSmoothingStep(int32_t mode, bool attack, bool* usesLog) noexcept;

    // ---- Smoothing steps ------------------------------------------------------------------------
    static double SmoothLinear(ZeLevelDetectorChannel&, double a, double b, double c, double, double*) noexcept;
    static double SmoothPower(ZeLevelDetectorChannel&, double a, double b, double c, double, double*) noexcept;
    static double SmoothRoot(ZeLevelDetectorChannel&, double a, double b, double c, double, double*) noexcept;
    static double SmoothEnvelopeRise(ZeLevelDetectorChannel& ch, double a, double b, double c, double,
                                     double*) noexcept;
    static double SmoothEnvelopeFall(ZeLevelDetectorChannel& ch, double a, double b, double c, double,
                                     double*) noexcept;
    static double SmoothLog(ZeLevelDetectorChannel&, double a, double b, double c, double d, double* s) noexcept;
    static double SmoothLogRiseAdaptive(ZeLevelDetectorChannel&, double a, double b, double c, double d,
                                        double* s) noexcept;
    static double SmoothLogFallAdaptive(ZeLevelDetectorChannel&, double a, double b, double c, double d,
                                        double* s) noexcept;
    static double SmoothLogRiseFast(ZeLevelDetectorChannel&, double a, double b, double c, double d,
                                    double* s) noexcept;
    static double SmoothLogFallSquared(ZeLevelDetectorChannel&, double a, double b, double c, double d,
                                       double* s) noexcept;
    static double SmoothLogEnvelopeRise(ZeLevelDetectorChannel& ch, double a, double b, double c, double d,
                                        double* s) noexcept;
    static double SmoothLogEnvelopeFall(ZeLevelDetectorChannel& ch, double a, double b, double c, double d,
                                        double* s) noexcept;

    // ---- Release-time laws ----------------------------------------------------------------------
    /// The manual mode: the coefficient stays.
    static double ReleaseManual(const double*, ZeLevelDetectorChannel&, double r, double) noexcept { return r; }
    static double ReleaseAutomatic(const double* p, ZeLevelDetectorChannel& ch, double r, double b) noexcept;
    static double ReleaseAutomaticFast(const double* p, ZeLevelDetectorChannel& ch, double r, double b) noexcept;
    static double ReleaseSquareRoot(const double* p, ZeLevelDetectorChannel& ch, double r, double b) noexcept;
    static double ReleaseLevelDependent(const double* p, ZeLevelDetectorChannel& ch, double r, double b) noexcept;
    static double ReleaseLevelScaled(const double* p, ZeLevelDetectorChannel& ch, double r, double b) noexcept;

    /// The value of a shape function at x; moves its cached segment back first when x went down, so
    /// a level that falls as well as rises is looked up incrementally. A function without segments
    /// reads 1.
    static double EvaluateShape(ZeEnvelopeFunction& function, double x) noexcept;
    /// exp(-1 / t), or 0 when |t| < 1e-10.
    static double Coefficient(double t) noexcept;

    // ---- Fields ---------------------------------------------------------------------------------
    double sampleRate = 0;
    bool trueRMS = true;
    bool rmsBypass = false;
    double rmsLengthSamples = 0;
    double rmsGain = 0;
    double rmsCoefficient = 0;
    bool trueHold = true;
    bool limitLevel = false;
    double peakCoefficient = 0;
    int32_t peakSamples = 0;
    double attackCoefficient = 0;
    double minimumLevel = 0;
    int32_t releaseTimeMode = 0;
    double manualReleaseCoefficient = 0;
    ZeEnvelope attackShape;
    ZeEnvelope releaseShape;
    ZeEnvelopeFunction attackShapeFunction;
    ZeEnvelopeFunction releaseShapeFunction;
    double releaseParameters[6] = {};
    ReleaseLaw releaseLaw = &ReleaseManual;
    StepFunction attackStep = &SmoothLinear;
    StepFunction releaseStep = &SmoothLog;
    bool attackUsesLog = false;
    bool releaseUsesLog = true;
    /// The owner's lock over the shapes (not owned).
    ZeLock* lock = nullptr;
};
