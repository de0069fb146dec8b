// ZeDynamicsProcessor: a level detector whose envelope becomes a gain through a drawn transfer curve,
// with dry/wet mixing, channel linking, look-ahead and a side-chain filter; its settings record, its
// channel state and the builder of threshold/ratio transfer curves.
#pragma once

#include "core/containers/ZeArray.h"
#include "dsp/dynamics/ZeBlockDelay.h"
#include "dsp/dynamics/ZeLevelDetector.h"
#include "dsp/dynamics/ZeSideChainFilter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

/// The settings of a dynamics processor: the detector's settings, the mix and gains, and the shape
/// (output level over input level, linear) with an optional second shape.
struct ZeDynamicsShaperSettings : ZeLevelDetectorSettings
{
    double dryWet = 1.0;
    double gainIn = 1.0;
    double gainOut = 1.0;
    /// Further linear factor of the processed part; not stored here.
    double outputFactor = 1.0;
    /// 0..1: how far the shape's value at 1.0 is compensated to 1.0; not stored here.
    double normalisation = 0.0;
    /// The processed part phase-inverted; not stored here.
    bool invert = false;
    /// 0 "Linear", 1 "Squared", 2 "Logarithmic".
    int32_t shapeMode = 1;
    bool secondShapeEnabled = false;
    ZeEnvelope shape;
    ZeEnvelope secondShape;

    ZeDynamicsShaperSettings() = default;
    ZeDynamicsShaperSettings(const ZeDynamicsShaperSettings& other);
    ZeDynamicsShaperSettings& operator=(const ZeDynamicsShaperSettings& other);

    /// The detector's settings, then "DryWet", "GainIn", "GainOut", "ShapeMode" and "EnableShowMode"
    /// (always written; left unchanged when missing).
    void Store(ZeStoreContext& context);

    static int32_t ParseShapeMode(const ZeString& text);
    static const char* GetShapeModeName(int32_t mode) noexcept;
};

/// The state of one channel of a dynamics processor; the owner keeps one per channel.
struct ZeDynamicsChannel : ZeLevelDetectorChannel
{
    ZeAlignedArray<float> envelope;
    ZeAlignedArray<float> gain;
    ZeSideChainChannel sideChain;
    ZeAlignedArray<float> scratch;
    /// The detector block the gain is computed in.
    ZeAlignedArray<float> work;
    ZeBlockDelay lookAhead;
};

/// One stage of a transfer curve: above its threshold a compression stage divides the slope by its
/// ratio over `range` dB; below it an expansion stage multiplies it.
struct ZeDynamicsStage
{
    double threshold = 1.0; ///< linear
    double ratio = 1.0;     ///< 20 (within 1e-10) is infinite
    double smoothing = 0.0;
    double range = 96.0; ///< dB; 96 for an expansion stage reaches the -140 dB floor
    uint8_t compression = 1;
};

/// Dynamics processor (compressor, expander, gate): see the file comment. Set-up on the owner's
/// thread (Setup is handed a working copy of the settings, whose shape points it converts); the
/// processing runs on the audio thread and allocates nothing: ResetChannel gives the channel arrays
/// the length of the maximal block (SetSampleRate), and a longer block is processed in pieces of that
/// length, with the result of the whole block. Set-up may throw what
/// ZeEnvelopeFunction::Build throws.
class ZeDynamicsProcessor : public ZeLevelDetector
{
public:
    /// g(L): the gain of the shape at level L (ratio of the shape's output to its input).
    using GainFunction = double (*)(ZeEnvelopeFunction& shape, double level) noexcept;

    ZeDynamicsProcessor();

    void Setup(ZeDynamicsShaperSettings& settings);
    void SetupShaper(ZeDynamicsShaperSettings& settings);
    void StoreSideChain(ZeStoreContext& context, bool withBand);
    void InitializeSideChain(void* owner);
    /// The rate and the longest block Process is handed; the channels reset after it.
    void SetSampleRate(double fs, int32_t longestBlock = 1024)
    {
        sideChain.SetSampleRate(fs);
        maximalBlock = std::max(1, longestBlock);
    }

    void ResetChannel(ZeDynamicsChannel& channel);
    void ClearChannel(ZeDynamicsChannel& channel) noexcept;
    void SyncLinkedChannels(int32_t count, ZeDynamicsChannel* const* channels) noexcept;
    void LinkChanged(double otherLink, int32_t count, ZeDynamicsChannel* const* channels) noexcept;
    bool IsSettled(int32_t count, ZeDynamicsChannel* const* channels) const noexcept;
    void ResetChannels(int32_t n, int32_t count, ZeDynamicsChannel* const* channels) noexcept;
    void ResetKeptArrays(ZeDynamicsChannel& channel, int32_t n);

    /// Processes a block: outputs receive the processed audio, or with analysisOnly the gain
    /// curves. sideChainInputs (may be null) feed the detector when the secondary channel is used.
    /// An output may be its input.
    void Process(float* const* inputs, float* const* outputs, float* const* sideChainInputs, int32_t n,
                 int32_t channels, ZeDynamicsChannel* const* states, bool analysisOnly);
    /// Turns the detector inputs into gains and applies them to the outputs (or writes them).
    void ApplyGain(float* const* detectorInputs, float* const* outputs, int32_t n, int32_t channels,
                   ZeDynamicsChannel* const* states, double link, bool analysisOnly);
    /// The block holds the detector input and becomes the gain G = dry + wet x g(L + 1e-15).
    void ComputeGain(ZeDynamicsChannel& channel, float* x, int32_t n);
    /// One detector step on a power value; returns dry + depth x wet x g(L + 1e-15).
    double ProcessSample(ZeDynamicsChannel& channel, double power, double depth) noexcept;
    /// Lets the envelope decay through n samples of silence.
    void ProcessSilence(ZeDynamicsChannel& channel, int32_t n);
    void ProcessSilenceChannels(int32_t n, int32_t count, ZeDynamicsChannel* const* channels, double link);

    /// Appends the transfer curve of the stages to the envelope's points (the caller empties it
    /// first); extra, when given, is a gate (threshold, smoothing, fall width in dB, floor level).
    /// Up to three stages and no gate, into an envelope with room reserved for eight points
    /// (ZeEnvelope::ReservePoints), it allocates nothing, so an owner may rebuild its curve on the
    /// audio thread.
    static void BuildCurve(const ZeDynamicsStage* stages, int32_t count, const double* extra, ZeEnvelope& target,
                           double topLevelDb, bool extend);

    /// Moves the shape's points into the domain of a shape mode: (sqrt x, sqrt y) for 1 "Squared",
    /// (ln x, ln y) with both values at least 1e-30 and axis ranges of -690 to 690 for 2
    /// "Logarithmic"; the change counter advances.
    static void ConvertShapePoints(ZeEnvelope& shape, int32_t mode) noexcept;

    static double GainLinear(ZeEnvelopeFunction& f, double level) noexcept;
    static double GainSquared(ZeEnvelopeFunction& f, double level) noexcept;
    static double GainLogarithmic(ZeEnvelopeFunction& f, double level) noexcept;

    // ---- Fields ---------------------------------------------------------------------------------
    double dryWet = 1.0;
    double dryPart = 0.0;
    double gainIn = 1.0;
    double effectiveGainOut = 1.0;
    double wetFactor = 1.0;
    double inverseProcessedFactor = 1.0;
    int32_t gainChannelCount = 1;
    int32_t shapeMode = 1;
    ZeEnvelopeFunction shapeFunction;
    ZeEnvelopeFunction secondShapeFunction;
    GainFunction gainFunction = &GainSquared;
    GainFunction secondGainFunction = &GainSquared;
    bool keepEnvelope = false;
    bool keepGain = false;
    bool detectorOn = true;
    bool peakLinking = false;
    bool bypass = false;
    double linkChannels = 1.0;
    int32_t lookAheadDelay = 0;
    /// The longest block the channel arrays are grown for on the set-up side.
    int32_t maximalBlock = 1024;
    /// Overrides the detector's "TrueRMS" at set-up ("TrueRMS" of the side-chain settings).
    bool sideChainTrueRMS = true;
    /// The envelope never falls below the threshold ("SuperFastAttack").
    bool superFastAttack = false;
    ZeSideChainFilter sideChain;
    bool sideChainPlay = false;
    bool sideChainSecondaryChannel = false;
    bool sideChainInitialized = false;
    bool useSecondaryChannel = false;
    bool lookAheadActive = false;

private:
    /// Process for a block longer than the maximal block: in pieces of that length, with the same result.
    void ProcessInPieces(float* const* inputs, float* const* outputs, float* const* sideChainInputs, int32_t n,
                         int32_t channels, ZeDynamicsChannel* const* states, bool analysisOnly);
    void ClearLinkedFollowers(int32_t count, ZeDynamicsChannel* const* channels, bool fullyLinked) noexcept;
};
