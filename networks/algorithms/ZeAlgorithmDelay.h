// The delay, comb and allpass leaves of the networks, and the nested loops that hold sub-networks.
#pragma once

#include "dsp/delays/ZeSampleDelay.h"
#include "networks/algorithms/ZeAlgorithmNode.h"

/// A plain delay line per channel; also the delay part of the comb and allpass kinds. The length is
/// the given time, or the next delay length of the context.
class ZeAlgorithmDelay : public ZeAlgorithmNode
{
public:
    ZeAlgorithmDelay();
    ~ZeAlgorithmDelay() override;

    void SetParameters(ZeString text) override;
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Release() override;
    int32_t GetDelay(int32_t channel) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    bool IsDelayGiven() const noexcept { return m_delayGiven; }
    float GetDelayTime() const noexcept { return m_delayTime; }
    bool IsFeedbackScaling() const noexcept { return m_feedbackScaling; }
    bool IsCoefficientGiven() const noexcept { return m_coefficientGiven; }
    float GetCoefficient() const noexcept { return m_coefficient; }
    /// The comb kinds' feedback, or the allpass coefficient, of a channel.
    float GetFeedback(int32_t channel) const noexcept { return m_feedback[static_cast<size_t>(channel)]; }
    float GetOutputGain(int32_t channel) const noexcept { return m_outputGain[static_cast<size_t>(channel)]; }
    int32_t GetChannelCount() const noexcept { return static_cast<int32_t>(m_lines.size()); }

protected:
    /// The delay part of Initialize: grows the lines and sets channel's length.
    void InitializeLine(int32_t channel, ZeAlgorithmContext& context);
    /// Reads "coefficient;delay ms" (comb and allpass kinds).
    void ReadCoefficientAndDelay(ZeString text);
    /// Grows a per-channel float array to channel + 1 entries.
    static void GrowTo(std::vector<float>& array, int32_t channel);

    std::vector<std::unique_ptr<ZeSampleDelay>> m_lines;
    bool m_delayGiven = false;
    float m_delayTime = -1.0f;
    bool m_feedbackScaling = false;
    bool m_coefficientGiven = false;
    float m_coefficient = 0.0f;
    std::vector<float> m_feedback;
    std::vector<float> m_outputGain;
};

/// Feedback comb, output from the delayed sample, square-root gain law: w = x + fb d, y = g d.
class ZeAlgorithmComb : public ZeAlgorithmDelay
{
public:
    void SetParameters(ZeString text) override;
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

protected:
    enum class GainLaw
    {
        SquareRoot,
        Linear
    };
    enum class Tap
    {
        Delayed,
        LineInput
    };
    ZeAlgorithmComb(GainLaw law, Tap tap)
        : m_law(law)
        , m_tap(tap)
    {
    }

public:
    ZeAlgorithmComb()
        : ZeAlgorithmComb(GainLaw::SquareRoot, Tap::Delayed)
    {
    }

private:
    GainLaw m_law;
    Tap m_tap;
};

/// Comb whose output is the line input: w = x + fb d, y = g w; square-root law.
class ZeAlgorithmCombB : public ZeAlgorithmComb
{
public:
    ZeAlgorithmCombB()
        : ZeAlgorithmComb(GainLaw::SquareRoot, Tap::LineInput)
    {
    }
};

/// Comb with the linear gain law g = 1 - |fb|.
class ZeAlgorithmXCombA : public ZeAlgorithmComb
{
public:
    ZeAlgorithmXCombA()
        : ZeAlgorithmComb(GainLaw::Linear, Tap::Delayed)
    {
    }
};

/// The line-input comb with the linear gain law.
class ZeAlgorithmXCombB : public ZeAlgorithmComb
{
public:
    ZeAlgorithmXCombB()
        : ZeAlgorithmComb(GainLaw::Linear, Tap::LineInput)
    {
    }
};

/// Schroeder allpass: w = x - a d, y = d + a w.
class ZeAlgorithmAllpass : public ZeAlgorithmDelay
{
public:
    void SetParameters(ZeString text) override;
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    int32_t GetDelay(int32_t channel) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;
};

/// The delay base of the nested loops: one two-position line per channel and the loop children.
/// Run by itself it is a plain delay. Owns its loop children.
class ZeAlgorithmNestedDelay : public ZeAlgorithmDelay
{
public:
    ~ZeAlgorithmNestedDelay() override;

    bool AddProcessor(ZeAlgorithmNode* child) override;
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Release() override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    int32_t GetChildCount() const noexcept { return static_cast<int32_t>(m_children.size()); }

protected:
    /// The delay part with a two-position resize.
    void InitializeNestedLine(int32_t channel, ZeAlgorithmContext& context);
    /// Prepare of the loop children; sets the channel-mixing flag from theirs.
    void PrepareChildren(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]);
    /// The children in series on one channel (no children: a copy).
    void RunChildren(int32_t channel, const float* in, float* out, int32_t n);
    void RunChildrenBlock(float** in, float** out, int32_t n, int32_t channels);

    std::vector<std::unique_ptr<ZeAlgorithmNode>> m_children;
};

/// Base of the nested combs and the serial tap feedback: loop children; by itself runs them in series.
class ZeAlgorithmCombNBase : public ZeAlgorithmNestedDelay
{
public:
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    int32_t GetDelay(int32_t channel) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;
};

/// The nested comb kinds: a comb loop whose delayed signal passes through the children.
class ZeAlgorithmCombNCore : public ZeAlgorithmCombNBase
{
public:
    void SetParameters(ZeString text) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

protected:
    /// Where the children sit: feedback path only (combn), shared by feedback and output (combnb),
    /// first child shared and the rest in the feedback path (combni).
    enum class Arrangement
    {
        Feedback,
        Shared,
        FirstShared
    };
    enum class GainLaw
    {
        SquareRoot,
        Linear
    };
    ZeAlgorithmCombNCore(Arrangement arrangement, GainLaw law)
        : m_arrangement(arrangement)
        , m_law(law)
    {
    }

private:
    Arrangement m_arrangement;
    GainLaw m_law;
};

class ZeAlgorithmCombN : public ZeAlgorithmCombNCore
{
public:
    ZeAlgorithmCombN()
        : ZeAlgorithmCombNCore(Arrangement::Feedback, GainLaw::SquareRoot)
    {
    }
};
class ZeAlgorithmCombNB : public ZeAlgorithmCombNCore
{
public:
    ZeAlgorithmCombNB()
        : ZeAlgorithmCombNCore(Arrangement::Shared, GainLaw::SquareRoot)
    {
    }
};
class ZeAlgorithmCombNI : public ZeAlgorithmCombNCore
{
public:
    ZeAlgorithmCombNI()
        : ZeAlgorithmCombNCore(Arrangement::FirstShared, GainLaw::SquareRoot)
    {
    }
};

/// The nested combs with the linear gain law.
class ZeAlgorithmXCombNCore : public ZeAlgorithmCombNCore
{
protected:
    explicit ZeAlgorithmXCombNCore(Arrangement arrangement)
        : ZeAlgorithmCombNCore(arrangement, GainLaw::Linear)
    {
    }
};
class ZeAlgorithmXCombN : public ZeAlgorithmXCombNCore
{
public:
    ZeAlgorithmXCombN()
        : ZeAlgorithmXCombNCore(Arrangement::Feedback)
    {
    }
};
class ZeAlgorithmXCombNB : public ZeAlgorithmXCombNCore
{
public:
    ZeAlgorithmXCombNB()
        : ZeAlgorithmXCombNCore(Arrangement::Shared)
    {
    }
};
class ZeAlgorithmXCombNI : public ZeAlgorithmXCombNCore
{
public:
    ZeAlgorithmXCombNI()
        : ZeAlgorithmXCombNCore(Arrangement::FirstShared)
    {
    }
};

/// Base of the nested allpass: loop children run in series when built bare.
class ZeAlgorithmAllpassNBase : public ZeAlgorithmNestedDelay
{
public:
    int32_t GetDelay(int32_t channel) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;
};

/// Allpass whose delayed signal passes through the children inside the loop.
class ZeAlgorithmAllpassN : public ZeAlgorithmAllpassNBase
{
public:
    void SetParameters(ZeString text) override;
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;
};
