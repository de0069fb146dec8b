// The biquad filter leaves of the networks, the modulated allpass and the crossover containers.
#pragma once

#include "networks/algorithms/ZeAlgorithmSerial.h"

#include <algorithm>
#include <array>

struct ZeBiquad;
struct ZeCrossoverState;
class ZeCrossoverFilter;
class ZeLinearPhaseCrossover;
template <class T> struct ZeFFTFilterStateOf;

/// Shared layout of the biquad leaves: one section and one four-double state per channel, an
/// enabled flag and two values whose meaning depends on the kind. Owns its sections.
class ZeAlgorithmFilterBase : public ZeAlgorithmNode
{
public:
    ZeAlgorithmFilterBase();
    ~ZeAlgorithmFilterBase() override;

    void Release() override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    bool IsEnabled() const noexcept { return m_enabled; }
    double GetValueA() const noexcept { return m_valueA; }
    double GetValueB() const noexcept { return m_valueB; }
    const ZeBiquad& GetSection(int32_t channel) const noexcept { return *m_sections[static_cast<size_t>(channel)]; }

protected:
    /// Grows sections and states to channel + 1 entries (new ones zero).
    void Grow(int32_t channel);

    bool m_enabled = false;
    std::vector<std::unique_ptr<ZeBiquad>> m_sections;
    std::vector<std::array<double, 4>> m_states;
    double m_valueA = 0.0;
    double m_valueB = 0.0;
};

/// A biquad section of a named type: "frequency;type;Q;gain".
class ZeAlgorithmFilter : public ZeAlgorithmFilterBase
{
public:
    ZeAlgorithmFilter();
    void SetParameters(ZeString text) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;

    int32_t GetType() const noexcept { return m_type; }
    double GetGain() const noexcept { return m_gain; }
    /// The section type for a name ("Peak" 0 … "Notch" 9, any case); 0 for any other text.
    static int32_t TypeFromName(const ZeString& name);

private:
    double m_gain = -6.0;
    int32_t m_type = 6;
};

/// The network's low shelf (filterl) or high shelf (filterh) with a random spread of frequency and
/// Q in octaves; enabled by the settings' shelf switch.
class ZeAlgorithmFilterL : public ZeAlgorithmFilterBase
{
public:
    void SetParameters(ZeString text) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;

protected:
    enum class Shelf
    {
        Low,
        High
    };
    explicit ZeAlgorithmFilterL(Shelf shelf)
        : m_shelf(shelf)
    {
    }

public:
    ZeAlgorithmFilterL()
        : ZeAlgorithmFilterL(Shelf::Low)
    {
    }

private:
    Shelf m_shelf;
};

class ZeAlgorithmFilterH : public ZeAlgorithmFilterL
{
public:
    ZeAlgorithmFilterH()
        : ZeAlgorithmFilterL(Shelf::High)
    {
    }
};

/// A second-order allpass at a given or random frequency with a random Q up to the given largest.
class ZeAlgorithmFilterA : public ZeAlgorithmFilterBase
{
public:
    ZeAlgorithmFilterA();
    void SetParameters(ZeString text) override;
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
};

/// A second-order allpass whose frequency and Q follow a sine per channel; coefficients are
/// recomputed every 32 samples.
class ZeAlgorithmFilterAMod : public ZeAlgorithmFilterBase
{
public:
    void SetParameters(ZeString text) override;
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Release() override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;

    double GetBaseFrequency(int32_t channel) const noexcept { return m_channelFrequency[static_cast<size_t>(channel)]; }
    double GetBaseQ(int32_t channel) const noexcept { return m_channelQ[static_cast<size_t>(channel)]; }

private:
    double m_baseFrequency = 0.0;
    double m_maximumQ = 1.0;
    bool m_rateGiven = false;
    double m_rate = 0.2;
    double m_frequencyDepth = 1.0;
    double m_qDepth = 0.0;
    double m_sampleRate = 48000.0;
    std::vector<double> m_channelFrequency;
    std::vector<double> m_channelQ;
    std::vector<double> m_phase;
    std::vector<double> m_increment;
    std::vector<int32_t> m_left; // samples still to run with the current coefficients
};

/// Splits the input into one band per child (at most 32) at given or evenly spaced (in log
/// frequency) crossover points; the output is the sum of the children's outputs of their bands.
/// crossoverlp uses linear-phase band filters. Owns its children and filter states.
class ZeAlgorithmCrossover : public ZeAlgorithmSerial
{
public:
    ZeAlgorithmCrossover();
    ~ZeAlgorithmCrossover() override;

    void SetParameters(ZeString text) override;
    void Release() override;
    int32_t GetDelay(int32_t channel) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    int32_t GetSlope() const noexcept { return m_slope; }
    int32_t GetMode() const noexcept;
    double GetFrequency(int32_t index) const noexcept { return m_frequencies[static_cast<size_t>(index)]; }
    int32_t GetBandCount() const noexcept { return std::min(GetChildCount(), 32); }

protected:
    enum class Phase
    {
        Minimum,
        Linear
    };
    explicit ZeAlgorithmCrossover(Phase phase);

private:
    /// Band j of a chunk of channel c's input into band (float), through double precision.
    void ExtractBand(int32_t channel, int32_t band, const float* in, float* out, int32_t n);

    Phase m_phase;
    int32_t m_slope = 24;
    int32_t m_firLength = 512;
    std::array<double, 32> m_frequencies;
    std::unique_ptr<ZeCrossoverFilter> m_bank;
    std::vector<std::unique_ptr<ZeCrossoverState>> m_states;
    std::unique_ptr<ZeLinearPhaseCrossover> m_linear;
    std::vector<std::unique_ptr<std::vector<ZeFFTFilterStateOf<double>>>> m_linearStates;
    std::vector<float> m_blockBuffers;
    std::vector<float*> m_blockPointers;
};

class ZeAlgorithmCrossoverLP : public ZeAlgorithmCrossover
{
public:
    ZeAlgorithmCrossoverLP()
        : ZeAlgorithmCrossover(Phase::Linear)
    {
    }
};
