// The four-line feedback-delay networks and the reverbs built as rings of them.
#pragma once

#include "dsp/delays/ZeSampleDelay.h"
#include "dsp/filters/ZeBiquad.h"
#include "networks/algorithms/ZeAlgorithmSerial.h"

#include <array>
#include <functional>

/// Per channel four delay lines whose outputs are mixed to the output and fed back through a fixed
/// orthogonal 4 x 4 matrix (sparse, scale 1/sqrt(2)). Lengths and gains come from the context
/// (twelve values per channel); the parameter text is ignored.
class ZeAlgorithmFDN4 : public ZeAlgorithmNode
{
public:
    ZeAlgorithmFDN4();
    ~ZeAlgorithmFDN4() override;

    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Release() override;
    int32_t GetDelay(int32_t channel) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;
    /// Overwrites y0..y3 with the new line inputs: b_i x input + row i of the matrix applied to f_j y_j.
    virtual void Feedback(int32_t channel, const float* input, float* y0, float* y1, float* y2, float* y3,
                          int32_t count);

    /// Reads count samples of each line into y0..y3, writes (or, with accumulate, adds) the output and
    /// computes the new line inputs into y0..y3. count must not exceed the shortest line.
    void ProcessCore(int32_t channel, const float* input, float* output, float* y0, float* y1, float* y2, float* y3,
                     int32_t count, bool accumulate);
    /// Writes n new line values of each of the four lines.
    void WriteLines(int32_t channel, const float* const y[4], int32_t n);

    /// The matrix entry of a row (new line) and a column (delayed line), before the scale.
    virtual float MatrixEntry(int32_t row, int32_t column) const noexcept;
    float GetMatrixScale() const noexcept { return m_scale; }

    std::array<float, 4>& InputGains(int32_t channel) { return m_inputGains[static_cast<size_t>(channel)]; }
    const std::array<float, 4>& OutputGains(int32_t channel) const
    {
        return m_outputGains[static_cast<size_t>(channel)];
    }
    const std::array<float, 4>& FeedbackGains(int32_t channel) const
    {
        return m_feedbackGains[static_cast<size_t>(channel)];
    }
    int32_t GetLineLength(int32_t channel, int32_t line) const noexcept;
    int32_t GetChunk(int32_t channel) const noexcept { return m_chunk[static_cast<size_t>(channel)]; }

protected:
    enum class GainLaw
    {
        SquareRoot,
        Linear
    };
    ZeAlgorithmFDN4(float scale, GainLaw law)
        : m_scale(scale)
        , m_law(law)
    {
    }

private:
    float m_scale = 0.70710677f;
    GainLaw m_law = GainLaw::SquareRoot;
    std::vector<std::array<std::unique_ptr<ZeSampleDelay>, 4>> m_lines;
    std::vector<int32_t> m_chunk;
    std::vector<std::array<float, 4>> m_inputGains;
    std::vector<std::array<float, 4>> m_outputGains;
    std::vector<std::array<float, 4>> m_feedbackGains;
};

/// The four-line network with the dense matrix (scale 0.5).
class ZeAlgorithmFDN4D : public ZeAlgorithmFDN4
{
public:
    ZeAlgorithmFDN4D()
        : ZeAlgorithmFDN4(0.5f, GainLaw::SquareRoot)
    {
    }
    void Feedback(int32_t channel, const float* input, float* y0, float* y1, float* y2, float* y3,
                  int32_t count) override;
    float MatrixEntry(int32_t row, int32_t column) const noexcept override;

protected:
    explicit ZeAlgorithmFDN4D(GainLaw law)
        : ZeAlgorithmFDN4(0.5f, law)
    {
    }
};

/// The sparse four-line network with the linear gain law.
class ZeAlgorithmXFDN4 : public ZeAlgorithmFDN4
{
public:
    ZeAlgorithmXFDN4()
        : ZeAlgorithmFDN4(0.70710677f, GainLaw::Linear)
    {
    }
};

/// The dense four-line network with the linear gain law.
class ZeAlgorithmXFDN4D : public ZeAlgorithmFDN4D
{
public:
    ZeAlgorithmXFDN4D()
        : ZeAlgorithmFDN4D(GainLaw::Linear)
    {
    }
};

/// The block engine of the reverbs: N four-line units run in blocks of B samples (the shortest
/// line); at each block's end the segments computed by unit (i + 1) mod N pass the line processing
/// and are written into the lines of unit i. Owns its units. Shared by the four reverb kinds.
class ZeAlgorithmReverbEngine
{
public:
    enum class Dense
    {
        No,
        Yes
    };
    ZeAlgorithmReverbEngine(ZeAlgorithmNode& owner, Dense dense)
        : m_owner(owner)
        , m_dense(dense)
    {
    }
    ~ZeAlgorithmReverbEngine();

    /// Flushes a pending block, makes exactly settings.size units and prepares them.
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]);
    void Release();
    int32_t GetDelay(int32_t channel);
    void Initialize(int32_t channel, ZeAlgorithmContext& context);
    void Process(int32_t channel, const float* in, float* out, int32_t samples);
    void ProcessBlock(float** in, float** out, int32_t samples, int32_t channels);
    void FlushChannel(int32_t channel);
    void FlushAll();

    int32_t GetUnitCount() const noexcept { return static_cast<int32_t>(m_units.size()); }
    ZeAlgorithmFDN4* GetUnit(int32_t index) const noexcept { return m_units[static_cast<size_t>(index)].get(); }
    int32_t GetBlockLength(int32_t channel) const noexcept { return m_blockLength[static_cast<size_t>(channel)]; }

    /// The line processing of one line's block (the owner's ProcessLine / ProcessLineBlock).
    std::function<void(int32_t channel, int32_t line, float* samples, int32_t n)> processLine;
    std::function<void(int32_t line, float** samples, int32_t n, int32_t channels)> processLineBlock;

private:
    void ResizeUnits(int32_t n);
    float* Segment(int32_t channel, int32_t unit, int32_t k, int32_t length);

    ZeAlgorithmNode& m_owner;
    Dense m_dense;
    std::vector<std::unique_ptr<ZeAlgorithmFDN4>> m_units;
    std::vector<ZeAlignedArray<float>> m_segments;
    std::vector<int32_t> m_fill;
    int32_t m_mode = -1;
    int32_t m_channels = 0;
    int32_t m_unitCount = 0;
    std::vector<int32_t> m_blockLength;
};

/// The two shelving filters of the reverbs, run on every line whose number is a multiple of their
/// interval, with one state per line and channel, through the section kernel (outputs limited to
/// +-100000).
class ZeAlgorithmReverbShelves
{
public:
    void Initialize(int32_t channel, const ZeAlgorithmContext& context, int32_t lines);
    void Release();
    void ProcessLine(int32_t channel, int32_t line, float* samples, int32_t n);

    bool lowShelfOn = false;
    bool highShelfOn = false;
    int32_t lowShelfInterval = 1;
    int32_t highShelfInterval = 1;
    ZeBiquad lowShelf;
    ZeBiquad highShelf;

private:
    std::vector<std::vector<ZeBiquadSectionState>> m_lowStates;
    std::vector<std::vector<ZeBiquadSectionState>> m_highStates;
};

/// A reverberator of N sparse four-line units (N = the settings' size value) with shelving filters
/// on the lines. Takes no parameters and no children.
class ZeAlgorithmReverbCore : public ZeAlgorithmNode
{
public:
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Release() override;
    int32_t GetDelay(int32_t channel) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;
    virtual void ProcessLine(int32_t channel, int32_t line, float* samples, int32_t n);
    virtual void ProcessLineBlock(int32_t line, float** samples, int32_t n, int32_t channels);

    ZeAlgorithmReverbEngine& Engine() noexcept { return m_engine; }

protected:
    explicit ZeAlgorithmReverbCore(ZeAlgorithmReverbEngine::Dense dense);
    ZeAlgorithmReverbEngine m_engine;
};

class ZeAlgorithmReverb : public ZeAlgorithmReverbCore
{
public:
    ZeAlgorithmReverb()
        : ZeAlgorithmReverbCore(ZeAlgorithmReverbEngine::Dense::No)
    {
    }
    void Release() override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void ProcessLine(int32_t channel, int32_t line, float* samples, int32_t n) override;
    void ProcessLineBlock(int32_t line, float** samples, int32_t n, int32_t channels) override;

    ZeAlgorithmReverbShelves& Shelves() noexcept { return m_shelves; }

protected:
    explicit ZeAlgorithmReverb(ZeAlgorithmReverbEngine::Dense dense)
        : ZeAlgorithmReverbCore(dense)
    {
    }

private:
    ZeAlgorithmReverbShelves m_shelves;
};

/// The reverb with dense four-line units.
class ZeAlgorithmReverbD : public ZeAlgorithmReverb
{
public:
    ZeAlgorithmReverbD()
        : ZeAlgorithmReverb(ZeAlgorithmReverbEngine::Dense::Yes)
    {
    }
};

/// The reverb with one child per line (child l processes line l after the shelves).
class ZeAlgorithmReverbP : public ZeAlgorithmSerial
{
public:
    ZeAlgorithmReverbP()
        : ZeAlgorithmReverbP(ZeAlgorithmReverbEngine::Dense::No)
    {
    }

    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Release() override;
    int32_t GetDelay(int32_t channel) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;
    virtual void ProcessLine(int32_t channel, int32_t line, float* samples, int32_t n);
    virtual void ProcessLineBlock(int32_t line, float** samples, int32_t n, int32_t channels);

    ZeAlgorithmReverbEngine& Engine() noexcept { return m_engine; }

protected:
    explicit ZeAlgorithmReverbP(ZeAlgorithmReverbEngine::Dense dense);

private:
    ZeAlgorithmReverbEngine m_engine;
    ZeAlgorithmReverbShelves m_shelves;
};

class ZeAlgorithmReverbPD : public ZeAlgorithmReverbP
{
public:
    ZeAlgorithmReverbPD()
        : ZeAlgorithmReverbP(ZeAlgorithmReverbEngine::Dense::Yes)
    {
    }
};
