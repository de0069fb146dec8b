// The node base of the modulation and reverb networks, their settings and per-channel context.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeAlgorithmNode;

/// The settings a network driver fills before preparing a network and generating its context.
/// A plain record; the generation fields are read only by ZeAlgorithmContext::Generate.
struct ZeAlgorithmNetworkSettings
{
    bool regenerate = false;
    bool seedByArgument = false;
    /// Delay times given in seconds are converted at 48000 Hz instead of the sample rate.
    bool fixedRate = false;
    /// The unit count of the reverbs and the default line count of the random-matrix networks.
    int32_t size = 1;
    double reverbTime = 1.0;
    double sampleRate = 48000.0;
    int32_t channels = 1;

    // Value generation.
    double delayScale = 0.475;
    int32_t seed = 0;
    double delayExponent = 0.0;
    double coefficientExponent = 0.0;
    double gainExponent = 0.0;
    double delaySmoothing = 1.0;
    double coefficientSmoothing = 1.0;
    double gainSmoothing = 1.0;
    /// Shortest and longest delay as fractions of the table of the primes below 10000.
    double shortestDelay = 0.1;
    double longestDelay = 0.5;
    int32_t delayMode = 0;
    int32_t coefficientMode = 0;
    int32_t gainMode = 0;

    bool lowShelf = false;
    bool highShelf = false;
    double lowShelfFrequency = 200.0;
    double highShelfFrequency = 6000.0;
    double lowShelfQ = 0.7071067811865476;
    double highShelfQ = 0.7071067811865476;
    double lowShelfGain = 0.0;
    double highShelfGain = 0.0;
    /// A reverb's shelving filter runs on every line whose number is a multiple of the interval.
    int32_t lowShelfInterval = 1;
    int32_t highShelfInterval = 1;

    double defaultPitchShift = 0.0;

    /// When set, Prepare adds here the samples of one channel's lines whose length the text gives
    /// (the network's memory budget counts them with the generated ones). Owned by the caller.
    int64_t* givenDelaySamples = nullptr;
    /// When set, Prepare adds here the samples of one channel's processing buffers whose size a node's
    /// parameters and the rate set (spectral blocks, detector windows, noise responses, modulated
    /// lines), so that the budget refuses them before they are made. Owned by the caller.
    int64_t* bufferSamples = nullptr;
};

/// The generated values a network takes in Initialize, one channel at a time: delay lengths,
/// coefficients and gains consumed in order through their read indexes, the decay coefficient
/// and the 48-bit random state. Filled by Generate; a value of one thread.
class ZeAlgorithmContext
{
public:
    ZeAlgorithmContext() = default;
    ZeAlgorithmContext(const ZeAlgorithmContext&) = delete;
    ZeAlgorithmContext& operator=(const ZeAlgorithmContext&) = delete;

    /// Fills this context for settings and the network below root (Prepare is called on root when
    /// there is no previous context). argument is mixed into the seeds of the three lists. With a
    /// previous context its counts are reused and its lists morphed. False, with only the read
    /// indexes and the random state renewed, when nothing relevant changed. previous may be this.
    bool Generate(const ZeAlgorithmNetworkSettings& settings, ZeAlgorithmNode* root, int32_t argument,
                  const ZeAlgorithmContext* previous);

    /// The next value of each list; a list read past its end gives its last value (or a neutral one).
    int32_t NextDelay() noexcept;
    float NextCoefficient() noexcept;
    float NextGain() noexcept;
    /// The delay length at read index + offset without advancing (0 past the end).
    int32_t PeekDelay(int32_t offset) const noexcept;

    /// One step of the 48-bit generator; returns the new state.
    uint64_t Step() noexcept;
    /// Bit 16 of the new state: the sign draw of the combs.
    bool RandomSign() noexcept { return ((Step() >> 16) & 1u) != 0; }
    /// A value in [0, 1): (state >> 16) / 4294967295 with 4294967295 read as 0.
    double RandomUniform() noexcept;
    /// A value in [-1, 1) whose magnitude is raised to exponent, sign kept.
    double RandomBipolar(double exponent) noexcept;

    ZeAlgorithmNetworkSettings settings;
    ZeAlignedArray<int32_t> delays;
    ZeAlignedArray<float> coefficients;
    ZeAlignedArray<float> gains;
    int32_t delayIndex = 0;
    int32_t coefficientIndex = 0;
    int32_t gainIndex = 0;
    /// ln(0.001) / max(1, sample rate x reverb time): exp(n x decay) decays by 60 dB over the reverb
    /// time when applied once every n samples.
    double decay = -6.907755278982137 / 48000.0;
    uint64_t randomState = 0;
    /// Coefficient values, gain values, delay lengths, as Prepare counted them.
    int32_t counts[3] = {0, 0, 0};
    /// Set once Generate has filled the lists.
    bool generated = false;
};

/// The first 10000 primes (2 … 104729), built once; index 1228 holds 9973 and 1229 holds 10007.
const int32_t* ZeAlgorithmPrimes() noexcept;

/// Abstract base of every node of a modulation or reverb network.
///
/// A tree lives through construction, SetParameters, attachment (AddProcessor), Prepare on the root,
/// context generation, Initialize per channel in ascending order, processing and destruction. A
/// container owns its children; the caller of the parser owns the root. A tree is used by one
/// thread at a time and locks nothing. Set-up never throws (it clamps); processing never allocates
/// except on the first growth of a per-channel buffer.
class ZeAlgorithmNode
{
public:
    ZeAlgorithmNode() = default;
    ZeAlgorithmNode(const ZeAlgorithmNode&) = delete;
    ZeAlgorithmNode& operator=(const ZeAlgorithmNode&) = delete;
    virtual ~ZeAlgorithmNode();

    /// Takes child into the node's list and returns true (the node then owns it); a leaf returns false
    /// and leaves the child to the caller.
    virtual bool AddProcessor(ZeAlgorithmNode* child);
    /// Reads the node's parameter text; never throws.
    virtual void SetParameters(ZeString text);
    /// Adds to counts the coefficient values (0), gain values (1) and delay lengths (2) that one
    /// channel's Initialize will take; sets the channel-mixing flags.
    virtual void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]);
    /// Drops the audio history; the next Initialize rebuilds it.
    virtual void Release();
    /// The power gain used by parallel containers to normalise; 1 for every kind.
    virtual double GetPower();
    /// The delay in samples this node puts on a channel (valid once the channel is initialised).
    virtual int32_t GetDelay(int32_t channel);
    /// Sets the node up for one channel, taking its values from the context.
    virtual void Initialize(int32_t channel, ZeAlgorithmContext& context);
    /// Runs one channel's block; in and out may be the same buffer.
    virtual void Process(int32_t channel, const float* in, float* out, int32_t samples) = 0;
    /// Runs all channels' blocks; in[i] and out[i] may be the same buffer. The result only tells that
    /// the per-channel path was taken.
    virtual bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) = 0;

    /// Calls Process for every channel in turn; true.
    bool ProcessChannels(float** in, float** out, int32_t samples, int32_t channels);
    /// ProcessChannels when the channel-mixing flag is clear (true); else nothing and false.
    bool ProcessEachChannel(float** in, float** out, int32_t samples, int32_t channels);

    bool MixesChannels() const noexcept { return m_mixesChannels; }

protected:
    /// True when this node or a node below it combines samples of different channels.
    bool m_mixesChannels = false;
};

/// The largest chunk the nodes process with one set of stack buffers.
inline constexpr int32_t kAlgorithmChunk = 1024;

namespace ze::detail
{
/// Copies samples from in to out when the buffers differ and the count is positive.
void AlgorithmCopy(const float* in, float* out, int32_t samples) noexcept;
/// The delay length for a time in seconds: rounded to the nearest integer, ties to even, at 48000 Hz
/// when the context's fixed-rate flag is set, else at its sample rate.
int32_t AlgorithmDelayLength(float seconds, const ZeAlgorithmContext& context) noexcept;
/// min(1, exp(length x decay)) in double, the minimum taken in float.
float AlgorithmDecayGain(int32_t length, double decay) noexcept;

/// Reads the parameter values of a node text: values separated by ';', ',' as decimal point.
class AlgorithmParameters
{
public:
    explicit AlgorithmParameters(ZeString text)
        : m_text(std::move(text))
    {
    }
    /// The leading number of the current value, 0 when it does not begin with one.
    double Real() const noexcept;
    /// An optional '-' and decimal digits; 0 without digits.
    int32_t Integer() const noexcept;
    /// The current value's text, up to the next ';'.
    ZeString Text() const;
    /// Moves to the next value: false when there is no further ';' or nothing follows it.
    bool Next();
    /// The "c" marker of the weighted containers: true (and consumed with its ';') when the text is
    /// exactly "c" or starts with "c;". Sets empty when nothing follows.
    bool TakeMarker(bool& empty);
    const ZeString& Rest() const noexcept { return m_text; }

private:
    ZeString m_text;
};
} // namespace ze::detail
