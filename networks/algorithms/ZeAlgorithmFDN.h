// The feedback-delay networks of any size with a random orthogonal matrix, and the walk behind it.
#pragma once

#include "networks/algorithms/ZeAlgorithmSerial.h"

class ZeSampleDelay;

/// A walk through 0 .. size - 1 that visits every index once per cycle: value = (value + step) mod
/// modulus, skipping values of size and above; the modulus is the smallest tabled prime not below
/// size and the step a tabled prime drawn from the context.
struct ZeRandomPermutationWalk
{
    int32_t start = 0;
    int32_t step = 0;
    int32_t modulus = 1;
    int32_t size = 0;
    int32_t value = 0;

    /// Draws the start and the step (two draws) unless size is 1 or less.
    ZeRandomPermutationWalk(int32_t size, ZeAlgorithmContext& context) noexcept;
    int32_t Next() noexcept;
};

/// Per channel d delay lines (1 to 256, or the settings' size value) whose outputs are mixed to the
/// output and fed back through one d x d random orthogonal matrix, drawn when channel 0 is
/// initialised and shared by all channels. Child j processes what enters line j. Lengths, input and
/// output gains come from the context (3d values per channel). Owns its children and its lines.
class ZeAlgorithmFDN : public ZeAlgorithmSerial
{
public:
    ZeAlgorithmFDN();
    ~ZeAlgorithmFDN() override;

    void SetParameters(ZeString text) override;
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Release() override;
    int32_t GetDelay(int32_t channel) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    /// Fills the d x d matrix (row by row) with a Givens-pair matrix or a Householder reflection,
    /// chosen by one draw of the context.
    static void RandomOrthogonal(float* matrix, int32_t d, ZeAlgorithmContext& context);

    int32_t GetLineCount() const noexcept { return m_lineCount; }
    bool IsLineCountGiven() const noexcept { return m_lineCountGiven; }
    const std::vector<float>& GetMatrix() const noexcept { return m_matrix; }
    int32_t GetLineLength(int32_t channel, int32_t line) const noexcept;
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

protected:
    enum class GainLaw
    {
        SquareRoot,
        Linear
    };
    explicit ZeAlgorithmFDN(GainLaw law);

private:
    static size_t Index(int32_t i) noexcept { return static_cast<size_t>(i); }
    /// Reads a chunk of every line into rows, writes the output and applies the decay gains.
    void ReadAndMix(int32_t channel, float* rows, float* y, int32_t n);
    /// The new input of line j into w: b_j x + sum over k of M[j][k] row k.
    void LineInput(int32_t channel, int32_t j, const float* rows, const float* x, float* w, int32_t n) const;

    GainLaw m_law;
    std::vector<std::vector<std::unique_ptr<ZeSampleDelay>>> m_lines;
    std::vector<int32_t> m_chunk;
    int32_t m_blockChunk = 0;
    std::vector<std::vector<float>> m_inputGains;
    std::vector<std::vector<float>> m_outputGains;
    std::vector<std::vector<float>> m_decayGains;
    std::vector<std::vector<float>> m_scratch;
    std::vector<float> m_matrix;
    std::vector<float> m_blockBuffers;
    std::vector<float*> m_blockPointers;
    int32_t m_lineCount = 4;
    bool m_lineCountGiven = false;
};

/// The network of any size with the linear output gain law c - c |g|.
class ZeAlgorithmXFDN : public ZeAlgorithmFDN
{
public:
    ZeAlgorithmXFDN()
        : ZeAlgorithmFDN(GainLaw::Linear)
    {
    }
};
