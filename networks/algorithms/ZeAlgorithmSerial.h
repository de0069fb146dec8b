// The container nodes of the networks: serial, parallel, tapped, weighted, bypass and mul groups.
#pragma once

#include "networks/algorithms/ZeAlgorithmNode.h"

/// Children one after another: child 0 reads the input, every later child works on the output in
/// place. Owns its children (deleted in list order). Also the unnamed "[...]" group.
class ZeAlgorithmSerial : public ZeAlgorithmNode
{
public:
    ~ZeAlgorithmSerial() override;

    bool AddProcessor(ZeAlgorithmNode* child) override;
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Release() override;
    int32_t GetDelay(int32_t channel) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    int32_t GetChildCount() const noexcept { return static_cast<int32_t>(m_children.size()); }
    ZeAlgorithmNode* GetChild(int32_t index) const noexcept { return m_children[static_cast<size_t>(index)].get(); }

protected:
    /// The serial container's own Prepare: every child, then the channel-mixing flag from theirs.
    void PrepareChildren(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]);
    /// The children in series over all channels at once (no per-channel check).
    void ProcessChainBlock(float** in, float** out, int32_t samples, int32_t channels);

    std::vector<std::unique_ptr<ZeAlgorithmNode>> m_children;
};

/// The one layout of the parallel, serial-tap and their weighted forms: the controlled-weights flag,
/// explicit weights, per-channel gains and (weighted kinds) per-channel weight rows.
class ZeAlgorithmParallel : public ZeAlgorithmSerial
{
public:
    void SetParameters(ZeString text) override;
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    int32_t GetDelay(int32_t channel) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    bool IsControlled() const noexcept { return m_controlled; }
    const std::vector<float>& GetExplicitWeights() const noexcept { return m_explicitWeights; }
    float GetChannelGain(int32_t channel) const noexcept { return m_gains[static_cast<size_t>(channel)]; }
    float GetWeight(int32_t channel, int32_t child) const noexcept
    {
        return m_weights[static_cast<size_t>(channel)][static_cast<size_t>(child)];
    }

protected:
    enum class Shape
    {
        Parallel,
        Tap
    };
    enum class Weighting
    {
        Plain,
        Weighted
    };
    ZeAlgorithmParallel(Shape shape, Weighting weighting)
        : m_shape(shape)
        , m_weighting(weighting)
    {
    }

public:
    ZeAlgorithmParallel()
        : ZeAlgorithmParallel(Shape::Parallel, Weighting::Plain)
    {
    }

private:
    void RunChunk(int32_t channel, const float* in, float* out, int32_t n);

    Shape m_shape;
    Weighting m_weighting;
    bool m_controlled = false;
    std::vector<float> m_explicitWeights;
    std::vector<float> m_gains;
    std::vector<std::vector<float>> m_weights;
};

/// Parallel with per-channel child weights (explicit, from the context, or drawn at random).
class ZeAlgorithmParallelW : public ZeAlgorithmParallel
{
public:
    ZeAlgorithmParallelW()
        : ZeAlgorithmParallel(Shape::Parallel, Weighting::Weighted)
    {
    }
};

/// A chain whose every child output is a tap of the sum.
class ZeAlgorithmSerialTap : public ZeAlgorithmParallel
{
public:
    ZeAlgorithmSerialTap()
        : ZeAlgorithmParallel(Shape::Tap, Weighting::Plain)
    {
    }
};

/// The tapped chain with per-channel tap weights.
class ZeAlgorithmSerialTapW : public ZeAlgorithmParallel
{
public:
    ZeAlgorithmSerialTapW()
        : ZeAlgorithmParallel(Shape::Tap, Weighting::Weighted)
    {
    }
};

/// A serial group switched off at random (decided when channel 0 is initialised) with a probability.
class ZeAlgorithmBypass : public ZeAlgorithmSerial
{
public:
    void SetParameters(ZeString text) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    bool IsBypassed() const noexcept { return m_bypassed; }
    float GetProbability() const noexcept { return m_probability; }

private:
    bool m_bypassed = false;
    float m_probability = 0.5f;
};

/// The input multiplied by the output of its chain, with a mix: out = x (m y + 1 - m).
class ZeAlgorithmMul : public ZeAlgorithmSerial
{
public:
    void SetParameters(ZeString text) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    float GetMix() const noexcept { return m_mix; }

private:
    float m_mix = 1.0f;
};
