// The circular comb and allpass rings and the serial tap feedback loop.
#pragma once

#include "networks/algorithms/ZeAlgorithmDelay.h"
#include "networks/algorithms/ZeAlgorithmSerial.h"

class ZeSampleDelay;

/// A ring of n = children / 2 delay lines: what leaves line i, after the comb step and child i, is
/// carried by child n + i into line i + 1, and the last line feeds line 0. Every line also takes
/// the input and gives a weighted share to the output. Three context values per line and channel;
/// the parameter text is ignored. Owns its children and lines.
class ZeAlgorithmCircularComb : public ZeAlgorithmSerial
{
public:
    ZeAlgorithmCircularComb();
    ~ZeAlgorithmCircularComb() override;

    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Release() override;
    int32_t GetDelay(int32_t channel) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    /// The ring's line count: children / 2.
    int32_t GetLineCount() const noexcept { return GetChildCount() / 2; }
    float GetInputGain(int32_t channel, int32_t line) const noexcept
    {
        return m_inputGains[Index(channel)][Index(line)];
    }
    float GetOutputGain(int32_t channel, int32_t line) const noexcept
    {
        return m_outputGains[Index(channel)][Index(line)];
    }
    float GetDecayGain(int32_t channel, int32_t line) const noexcept
    {
        return m_decayGains[Index(channel)][Index(line)];
    }
    int32_t GetLineLength(int32_t channel, int32_t line) const noexcept;

protected:
    enum class Step
    {
        Comb,
        Allpass
    };
    enum class GainLaw
    {
        SquareRoot,
        Linear,
        None
    };
    ZeAlgorithmCircularComb(Step step, GainLaw law);

private:
    static size_t Index(int32_t i) noexcept { return static_cast<size_t>(i); }
    /// One line's step on a chunk of one channel, before its carrying child: d is the delayed signal
    /// in, the line's signal out; o collects the output shares.
    void LineStep(int32_t channel, int32_t i, const float* x, float* d, float* o, int32_t n) const;

    Step m_step;
    GainLaw m_law;
    std::vector<std::vector<float>> m_inputGains;
    std::vector<std::vector<float>> m_outputGains;
    std::vector<std::vector<float>> m_decayGains;
    std::vector<std::vector<std::unique_ptr<ZeSampleDelay>>> m_lines;
    std::vector<int32_t> m_chunk;
    int32_t m_blockChunk = 0;
    std::vector<float> m_blockBuffers;
    std::vector<float*> m_blockPointers;
};

/// The circular comb with the linear output gain law.
class ZeAlgorithmXCircularComb : public ZeAlgorithmCircularComb
{
public:
    ZeAlgorithmXCircularComb()
        : ZeAlgorithmCircularComb(Step::Comb, GainLaw::Linear)
    {
    }
};

/// The ring of allpass lines: w = b x - g d into the line, share c (g w + d).
class ZeAlgorithmCircularAllpass : public ZeAlgorithmCircularComb
{
public:
    ZeAlgorithmCircularAllpass()
        : ZeAlgorithmCircularComb(Step::Allpass, GainLaw::None)
    {
    }
};

/// A comb loop around a chain of its children with an output tap after each of the first c - 1
/// links (the only child, when there is one): the last child shapes the feedback path only. Tap
/// gains are explicit (the parameter text's values), from the context's coefficient list ("c"
/// marker) or drawn at random. Owns its loop children.
class ZeAlgorithmSerialTapFB : public ZeAlgorithmCombN
{
public:
    void SetParameters(ZeString text) override;
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    bool AreTapsFromContext() const noexcept { return m_tapsFromContext; }
    const std::vector<float>& GetTapList() const noexcept { return m_tapList; }
    float GetTapGain(int32_t channel, int32_t child) const noexcept
    {
        return m_tapGains[static_cast<size_t>(channel)][static_cast<size_t>(child)];
    }
    float GetTapNormalisation(int32_t channel) const noexcept
    {
        return m_tapNormalisation[static_cast<size_t>(channel)];
    }

private:
    /// Children 0 .. taps - 1 on d with their taps summed into w.
    void RunTaps(int32_t channel, float* d, float* w, int32_t n);

    bool m_tapsFromContext = false;
    std::vector<float> m_tapList;
    std::vector<float> m_tapNormalisation;
    std::vector<std::vector<float>> m_tapGains;
    std::vector<float> m_blockBuffers;
    std::vector<float*> m_blockPointers;
};
