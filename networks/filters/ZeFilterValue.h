// The processing contexts of the filter and shaper networks and their parameter value objects.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"

#include <atomic>
#include <cstdint>
#include <memory>

class ZeExpressionNode;
class ZeExpressionProgram;
class ZeExpressionVariables;

/// What a filter network is processing for (filled by the caller, read-only for the nodes):
/// slowly varying parameters are re-read at sample indexes that are multiples of controlInterval
/// (a power of two).
struct ZeFilterContext
{
    int32_t channels = 1;
    double sampleRate = 48000.0;
    /// Seconds of sample 0 of the block, and seconds per sample.
    double time = 0.0;
    double timeStep = 1.0 / 48000.0;
    int32_t controlInterval = 32;
};

/// The modulation values of one channel for a block. The value of array a at sample i is
/// a[i >> aShift]: shift 0 gives one value per sample, a large shift element 0 for the whole
/// block. The arrays are owned by the caller and must hold a value for every index read.
struct ZeFilterChannelContext
{
    int32_t channel = 0;
    const float* f = nullptr;
    const float* q = nullptr;
    const float* c = nullptr;
    /// Carried for callers; no node reads it.
    const float* g = nullptr;
    const float* d = nullptr;
    const float* fb = nullptr;
    int32_t fShift = 31;
    int32_t qShift = 31;
    int32_t cShift = 31;
    int32_t gShift = 31;
    int32_t dShift = 31;
    int32_t fbShift = 31;
    double p1 = 0.0;
    double p2 = 0.0;
    double p3 = 0.0;
    double p4 = 0.0;

    static double Read(const float* values, int32_t shift, int32_t index) noexcept
    {
        return values ? static_cast<double>(values[index >> shift]) : 0.0;
    }
};

/// A parameter of a filter network node: a number, a variable of the channel context, a formula
/// or a fixed fallback. Owned by the node that created it. GetValue never throws except for the
/// formula kind's lock failure ("Could not acquire lock.").
class ZeFilterValue
{
public:
    /// The value used when a parameter text is missing or empty.
    enum class Fallback
    {
        Hundredth,  // 0.01
        Minus40,    // -40
        Minus1000,  // -1000
        Zero,       // 0
        Six,        // 6
        One,        // 1
        TwentyOne,  // 21
        Tenth,      // 0.1
        Two,        // 2
        MaxInt1000, // 2147483.647
        Four,       // 4
        TwentyC,    // 20 times the channel value c
        C,          // the channel values
        D,
        F,
        FB,
        Q,
    };

    virtual ~ZeFilterValue();
    virtual double GetValue(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index) = 0;
    /// True for numbers and fixed fallbacks: the value may be read once per block.
    virtual bool IsConstant() const noexcept { return false; }
    /// True when the value is the same at every index below count of the channel's block (the
    /// channel variables whose arrays hold one value for those indexes, and the constants).
    virtual bool IsConstantOver(const ZeFilterChannelContext& /*channel*/, int32_t /*count*/) const noexcept
    {
        return IsConstant();
    }

    /// A new value object (owned by the caller) for texts[index]: the fallback when there is no
    /// such text or it is empty, a channel variable for "f", "q", "c", "d", "fb", "p1" to "p4"
    /// (any case), a number for a text of digits, ",", "-" and ".", else a formula. Throws the
    /// expression language's ZeException for a formula that does not compile.
    static ZeFilterValue* Create(const ZeArray<ZeString>& texts, int32_t index, Fallback fallback);

    /// Writes the values at the indexes first to first + count - 1 into out as floats, limited to
    /// lower .. upper by the clamp kernel (a NaN becomes upper): the per-sample mix of a block path.
    void FillClamped(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t first,
                     int32_t count, float* out, float lower, float upper);
};

/// A formula over the variables "sr", "f", "q", "c", "d", "fb", "p1" to "p4", "channel",
/// "channels", "time" and "samplerate", evaluated per call under the processor's own lock (the
/// variable cells are shared by every caller). Inside an audio block (ZeAudioThreadScope) the lock
/// is only tried: while another thread holds it the call gives the value of the processor's last
/// evaluation instead of waiting.
class ZeExpressionProcessor final : public ZeFilterValue
{
public:
    /// Compiles text; throws the parser's ZeException (then nothing is made).
    explicit ZeExpressionProcessor(const ZeString& text);
    ~ZeExpressionProcessor() override;

    double GetValue(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index) override;

    /// The lock that guards the variable cells and the evaluation.
    ZeCriticalSectionLock& GetLock() noexcept { return m_lock; }

private:
    double Evaluate(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index) noexcept;

    std::unique_ptr<ZeExpressionVariables> m_variables;
    std::unique_ptr<ZeExpressionNode> m_root;
    std::unique_ptr<ZeExpressionProgram> m_program; // the tree flattened: the same values, faster
    double* m_cells[14] = {};
    ZeCriticalSectionLock m_lock;
    /// The result of the last evaluation (the formula at the initial variable values at first).
    std::atomic<double> m_last{0.0};
};
