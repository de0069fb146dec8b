// The node interface of the filter and shaper networks, their states and the routing nodes.
#pragma once

#include "core/ZeObject.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "networks/filters/ZeFilterValue.h"

#include <cstdint>
#include <memory>
#include <vector>

/// The run-time state of a node (the empty state of the kinds that keep nothing). Owned by whoever
/// called CreateState; deleting it deletes the whole state tree.
class ZeFilterState : public ZeObject
{
public:
    ~ZeFilterState() override;
};

/// The state of a container: one child state per child, in child order.
class ZeFilterSerialState : public ZeFilterState
{
public:
    ~ZeFilterSerialState() override;
    std::vector<std::unique_ptr<ZeFilterState>> children;
};

/// A second-order section whose next block runs as it is, without clamping, saturation, feedback,
/// children or parameter changes: its coefficients and the histories of one channel.
struct ZeFilterPlainSection
{
    double b0, b1, b2, c1, c2;
    double* y1;
    double* x1;
    double* y2;
    double* x2;
};

/// Runs count samples through the section (in may equal out), clamping its output to +-100000
/// from the first sample that needs it; the result of ZeFilterBiquad's per-sample path.
void ZeRunPlainSection(const ZeFilterPlainSection& section, const float* in, float* out, int32_t count) noexcept;
/// first then second, the samples passing between them as floats, in one loop (their recursions
/// overlap); the same bits as running them one after the other.
void ZeRunPlainSectionPair(const ZeFilterPlainSection& first, const ZeFilterPlainSection& second, const float* in,
                           float* out, int32_t count) noexcept;

/// A node of a filter and shaper network: a description (kind, parameter values, children) that
/// never changes after parsing, so one tree drives any number of independent states made by
/// CreateState. Reset sizes and clears a state for the context's channel count and sample rate,
/// within a memory budget; processing then runs one channel of one state and allocates nothing. Nodes own their
/// children and their value objects. A tree may be shared by threads; a state belongs to one thread.
class ZeFilterProcessor
{
public:
    virtual ~ZeFilterProcessor();

    /// Appends and owns node; false (node not taken) for kinds without children.
    virtual bool AddChild(ZeFilterProcessor* node);
    /// Binds the parameter values from their texts; only the expression kind throws.
    virtual void SetParameters(const ZeArray<ZeString>& parameters);
    virtual ZeFilterState* CreateState(const ZeFilterContext& context);
    /// Sizes and clears the state for the context (allocates). When the tree's state would pass
    /// kMaxStateSamples, throws the language's ZeException before allocating; the state is then
    /// as it was.
    virtual void Reset(const ZeFilterContext& context, ZeFilterState* state);
    virtual float ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                const ZeFilterChannelContext& channel, int32_t index, float in) = 0;
    /// One block of one channel; in may equal out. The base runs ProcessSample per sample.
    virtual void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                              const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count);
    /// For containers that run neighbouring sections in one loop: when the node's next block of
    /// count samples of the channel is a plain section (see ZeFilterPlainSection), sets it up and
    /// describes it, and
    /// the caller then runs the block with ZeRunPlainSection or ZeRunPlainSectionPair instead of
    /// ProcessBlock. False (the base) otherwise.
    virtual bool PreparePlainSection(const ZeFilterContext& context, ZeFilterState* state,
                                     const ZeFilterChannelContext& channel, int32_t count,
                                     ZeFilterPlainSection& section);

    /// True when index is a multiple of the context's control interval.
    static bool IsControlPoint(const ZeFilterContext& context, int32_t index) noexcept
    {
        return (index & (context.controlInterval - 1)) == 0;
    }

    /// The most memory one tree's state may hold, in samples of four bytes (128 MB).
    static constexpr int64_t kMaxStateSamples = int64_t(1) << 25;
    /// The memory a state of this node and its children holds once Reset for the context, in
    /// samples of four bytes: delay lines by their ring sizes, state objects and per-channel
    /// records by their sizes. A Reset whose tree would pass kMaxStateSamples throws before it
    /// allocates anything. At most kMaxStateSamples + 1 for any one node, so sums cannot overflow.
    virtual int64_t GetStateSamples(const ZeFilterContext& context) const;

protected:
    /// The samples that count a heap block of count items of size bytes (the allocator's own
    /// bookkeeping included); saturates at kMaxStateSamples + 1.
    static int64_t BlockSamples(int64_t count, int64_t size) noexcept;
    /// A sum of counts, each at most kMaxStateSamples + 1, kept at most kMaxStateSamples + 1.
    static int64_t Saturated(int64_t samples) noexcept
    {
        return samples <= kMaxStateSamples ? samples : kMaxStateSamples + 1;
    }
    /// A state object with one record per channel in one heap block.
    template <class State, class Record> static int64_t StateWithRecords(const ZeFilterContext& context) noexcept
    {
        return Saturated(BlockSamples(1, sizeof(State)) + BlockSamples(ChannelsOf(context), sizeof(Record)));
    }
    /// The context's channel count as Reset takes it (never negative).
    static int64_t ChannelsOf(const ZeFilterContext& context) noexcept
    {
        return context.channels > 0 ? context.channels : 0;
    }

    /// Put first in every Reset: the outermost Reset on a thread (the tree's root, or whichever
    /// node the caller resets) first counts its tree with GetStateSamples and throws the
    /// language's ZeException when it passes the budget, so a refused tree allocates nothing and
    /// its state stays as it was. Nested Resets of the children only count the depth.
    class ResetScope
    {
    public:
        ResetScope(const ZeFilterProcessor& node, const ZeFilterContext& context);
        ~ResetScope();
        ResetScope(const ResetScope&) = delete;
        ResetScope& operator=(const ResetScope&) = delete;
    };

    /// Replaces value by a new object bound to parameters[index].
    static void Bind(std::unique_ptr<ZeFilterValue>& value, const ZeArray<ZeString>& parameters, int32_t index,
                     ZeFilterValue::Fallback fallback);
};

/// Children one after another. The base of every kind that takes children.
class ZeFilterSerial : public ZeFilterProcessor
{
public:
    ~ZeFilterSerial() override;
    bool AddChild(ZeFilterProcessor* node) override;
    ZeFilterState* CreateState(const ZeFilterContext& context) override;
    void Reset(const ZeFilterContext& context, ZeFilterState* state) override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;

    int64_t GetStateSamples(const ZeFilterContext& context) const override;

    int32_t GetChildCount() const noexcept { return static_cast<int32_t>(m_children.size()); }
    ZeFilterProcessor* GetChild(int32_t i) const noexcept { return m_children[static_cast<size_t>(i)].get(); }

protected:
    /// The children's states, as GetStateSamples counts them, and the container state's list.
    int64_t GetChildStateSamples(const ZeFilterContext& context) const;
    /// Fills a container state with the children's states.
    void CreateChildStates(const ZeFilterContext& context, ZeFilterSerialState& state);
    /// The children as a serial chain on one sample / in place on a block.
    float RunChildren(const ZeFilterContext& context, ZeFilterSerialState& state, const ZeFilterChannelContext& channel,
                      int32_t index, float in);
    void RunChildrenInPlace(const ZeFilterContext& context, ZeFilterSerialState& state,
                            const ZeFilterChannelContext& channel, float* samples, int32_t count);
    /// Child i's sample with its own state.
    float RunChild(int32_t i, const ZeFilterContext& context, ZeFilterSerialState& state,
                   const ZeFilterChannelContext& channel, int32_t index, float in)
    {
        return m_children[static_cast<size_t>(i)]->ProcessSample(context, state.children[static_cast<size_t>(i)].get(),
                                                                 channel, index, in);
    }

    std::vector<std::unique_ptr<ZeFilterProcessor>> m_children;
};

/// Children on the same input, their outputs summed and scaled by 1 / count (1 without children,
/// and then the output is silence).
class ZeFilterParallel final : public ZeFilterSerial
{
public:
    ZeFilterState* CreateState(const ZeFilterContext& context) override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;

private:
    float m_scale = 0.0f;
};

/// Runs only child (channel mod child count); passes the input without children.
class ZeFilterChannel final : public ZeFilterSerial
{
public:
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;
};

/// A gain in dB (clamped to -200..200), or as a factor (ZeFilterLevelC, clamped to -100..100).
class ZeFilterLevel : public ZeFilterProcessor
{
public:
    void SetParameters(const ZeArray<ZeString>& parameters) override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;

protected:
    virtual double GainOf(double v) const noexcept;
    std::unique_ptr<ZeFilterValue> m_gain;
};

class ZeFilterLevelC final : public ZeFilterLevel
{
public:
    void SetParameters(const ZeArray<ZeString>& parameters) override;

protected:
    double GainOf(double v) const noexcept override;
};

/// Clamps to -1..1.
class ZeFilterClip final : public ZeFilterProcessor
{
public:
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;
};

/// A loop of one sample through the children: u = in + amount x previous, the previous output
/// kept clamped to -1..1.
class ZeFilterFeedback1 final : public ZeFilterSerial
{
public:
    void SetParameters(const ZeArray<ZeString>& parameters) override;
    ZeFilterState* CreateState(const ZeFilterContext& context) override;
    void Reset(const ZeFilterContext& context, ZeFilterState* state) override;
    int64_t GetStateSamples(const ZeFilterContext& context) const override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;

private:
    std::unique_ptr<ZeFilterValue> m_feedback;
};

/// The crossfade laws 0 to 7 of the ratio node: gainA weighs the upper child, gainB the lower one.
struct ZeCrossfadeLaw
{
    /// x from 0 to 1; types 8 and above write nothing.
    static void GetGains(int32_t type, double x, float& gainA, float& gainB) noexcept;
};

/// A crossfade across the children by a position, with a dry/wet amount.
class ZeFilterRatio final : public ZeFilterSerial
{
public:
    void SetParameters(const ZeArray<ZeString>& parameters) override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;

private:
    struct Weights
    {
        int32_t lower;
        float w0;
        float w1;
    };
    Weights GetWeights(double position, double curve) const noexcept;

    std::unique_ptr<ZeFilterValue> m_amount;
    std::unique_ptr<ZeFilterValue> m_position;
    std::unique_ptr<ZeFilterValue> m_law;
};
