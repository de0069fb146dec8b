// The container nodes: children in series, in parallel, as taps, weighted, bypassed or multiplied.
#include "networks/algorithms/ZeAlgorithmSerial.h"

#include "kernels/ZeGainKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "networks/algorithms/ZeAlgorithmScratch_Internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using ze::detail::AlgorithmCopy;

using ScratchLevel = ze::detail::AlgorithmScratch;

// [SECTION] Scratch

namespace ze::detail
{

// A level's two arrays grow and are never shrunk, so a level that has once served the largest
// request serves later ones without allocating.
struct AlgorithmScratch::Level
{
    std::vector<float> data;
    std::vector<float*> pointers;
};

namespace
{
// Thread-local, so nodes on different threads never share a level and need no lock; the levels
// last until their thread ends.
thread_local std::vector<std::unique_ptr<AlgorithmScratch::Level>> t_levels;
// The number of AlgorithmScratch objects alive on this thread, counted across arena and thread
// levels alike.
thread_local size_t t_depth = 0;
// The arena of the network whose blocks this thread runs, and the depth its first level stands at.
thread_local AlgorithmScratchArena* t_arena = nullptr;
// Meaningful only while t_arena is set; the constructor below subtracts it from the depth to find
// the arena level.
thread_local size_t t_arenaBase = 0;
} // namespace

// Picks the level for the current depth. With an arena of two levels entered at depth 2, nodes at
// depths 2 and 3 take arena levels 0 and 1, while one at depth 4 takes t_levels[4].
AlgorithmScratch::AlgorithmScratch()
{
    const size_t depth = t_depth;
    if (t_arena != nullptr && depth >= t_arenaBase && depth - t_arenaBase < t_arena->m_levels.size())
        m_level = t_arena->m_levels[depth - t_arenaBase].get();
    else
    {
        // The thread's own levels are indexed by the whole nesting depth, so a level taken inside a
        // network never meets one that an outer caller holds.
        while (t_levels.size() <= depth)
            t_levels.push_back(std::make_unique<Level>());
        // Each level has its own address, so deeper levels may be added while this one is in use.
        m_level = t_levels[depth].get();
    }
    // Raised last: if making a level throws, the destructor does not run and the depth must still
    // be unchanged.
    ++t_depth;
}

// The counter is per thread and has no record of which level it belongs to, so scratch objects
// must end on the thread that made them and in reverse order, as plain locals do.
AlgorithmScratch::~AlgorithmScratch()
{
    --t_depth;
}

AlgorithmScratchArena::AlgorithmScratchArena() = default;

AlgorithmScratchArena::~AlgorithmScratchArena() = default;

// Negative arguments count as zero. Two channels and a count of 4 give eight chunk buffers and ten
// pointers per level, the same sum that Get makes for chunk-long buffers. Resizing can move the
// data, so no node may hold scratch from this arena during the call.
void AlgorithmScratchArena::Reserve(int32_t depth, int32_t channels, int32_t count)
{
    const size_t buffers = static_cast<size_t>(std::max(channels, 0)) * static_cast<size_t>(std::max(count, 0));
    while (m_levels.size() < static_cast<size_t>(std::max(depth, 0)))
        m_levels.push_back(std::make_unique<AlgorithmScratch::Level>());
    // Goes over the old levels as well as the new ones, so a later call with more channels widens
    // them all.
    for (auto& level : m_levels)
    {
        level->data.resize(std::max(level->data.size(), buffers * kAlgorithmChunk));
        level->pointers.resize(std::max(level->pointers.size(), buffers + static_cast<size_t>(std::max(channels, 0))));
    }
}

// Remembers the arena and base that were active before, so a network run inside another one can
// switch to its own arena and hand back the outer one. The current depth becomes the base, which
// makes the next scratch object take level 0 of this arena. The arena must outlive this object.
AlgorithmScratchArena::Use::Use(AlgorithmScratchArena& arena) noexcept
    : m_previous(t_arena)
    , m_previousBase(t_arenaBase)
{
    t_arena = &arena;
    t_arenaBase = t_depth;
}

AlgorithmScratchArena::Use::~Use()
{
    t_arena = m_previous;
    t_arenaBase = m_previousBase;
}

// The pointers stay good until the next Get on the same level, which rewrites the table and may
// move both arrays. Samples are not cleared between uses, so callers must write a buffer before
// they read it.
float** AlgorithmScratch::Get(int32_t channels, int32_t count, int32_t length)
{
    const size_t buffers = static_cast<size_t>(channels) * static_cast<size_t>(count);
    const size_t need = buffers * static_cast<size_t>(length);
    if (m_level->data.size() < need)
        m_level->data.resize(need);
    if (m_level->pointers.size() < buffers + static_cast<size_t>(channels))
        m_level->pointers.resize(buffers + static_cast<size_t>(channels));
    // Rebuilt on every call, because data may have moved, the length may differ and callers may
    // have overwritten table entries. The trailing slots, one per channel, keep whatever they
    // held.
    for (size_t i = 0; i < buffers; ++i)
        m_level->pointers[i] = m_level->data.data() + i * static_cast<size_t>(length);
    return m_level->pointers.data();
}

} // namespace ze::detail

// [SECTION] Serial

ZeAlgorithmSerial::~ZeAlgorithmSerial() = default;

// Children run in the order in which they are added.
bool ZeAlgorithmSerial::AddProcessor(ZeAlgorithmNode* child)
{
    m_children.emplace_back(child);
    return true;
}

// All children add to the same three counters, so on return these hold the needs of the whole
// subtree.
void ZeAlgorithmSerial::PrepareChildren(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3])
{
    for (auto& child : m_children)
    {
        child->Prepare(settings, counts);
        // Asked after the child's Prepare, since a nested container sets its own m_mixesChannels
        // there. The flag is only raised here, so one mixing child is enough.
        if (child->MixesChannels())
            m_mixesChannels = true;
    }
}

void ZeAlgorithmSerial::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3])
{
    PrepareChildren(settings, counts);
}

void ZeAlgorithmSerial::Release()
{
    for (auto& child : m_children)
        child->Release();
}

// Delays add up along a chain: children of 100 and 50 samples give 150, and no children give 0.
int32_t ZeAlgorithmSerial::GetDelay(int32_t channel)
{
    int32_t sum = 0;
    for (auto& child : m_children)
        sum += child->GetDelay(channel);
    return sum;
}

void ZeAlgorithmSerial::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    for (auto& child : m_children)
        child->Initialize(channel, context);
}

// The first child reads the input; the later ones work in place on out, so a child must accept the
// same buffer for both. Without children the signal passes unchanged.
void ZeAlgorithmSerial::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    if (m_children.empty())
    {
        AlgorithmCopy(in, out, samples);
        return;
    }
    m_children[0]->Process(channel, in, out, samples);
    for (size_t i = 1; i < m_children.size(); ++i)
        m_children[i]->Process(channel, out, out, samples);
}

void ZeAlgorithmSerial::ProcessChainBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    if (m_children.empty())
    {
        for (int32_t c = 0; c < channels; ++c)
            AlgorithmCopy(in[c], out[c], samples);
        return;
    }
    m_children[0]->ProcessBlock(in, out, samples, channels);
    for (size_t i = 1; i < m_children.size(); ++i)
        m_children[i]->ProcessBlock(out, out, samples, channels);
}

// Returns true when ProcessEachChannel has already done the work, and false when the children ran
// here on all channels together.
bool ZeAlgorithmSerial::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    if (ProcessEachChannel(in, out, samples, channels))
        return true;
    ProcessChainBlock(in, out, samples, channels);
    return false;
}

// [SECTION] Parallel, serial tap and their weighted forms

void ZeAlgorithmParallel::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    bool empty = false;
    m_controlled = p.TakeMarker(empty);
    // Plain weighting has no weight list to read, and with an empty text the list stays empty.
    if (empty || m_weighting == Weighting::Plain)
        return;
    if (p.Rest().IsEmpty())
        return;
    // Every listed value is limited to the range from -100 to 100, so -250 is stored as -100.
    do
        m_explicitWeights.push_back(static_cast<float>(std::clamp(p.Real(), -100.0, 100.0)));
    while (p.Next());
}

void ZeAlgorithmParallel::Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3])
{
    PrepareChildren(settings, counts);
    if (m_controlled)
        counts[0] += GetChildCount();
}

// In a tap the whole chain's delay counts. In parallel it is the integer mean of the children's
// delays: 100, 200 and 301 give 601 / 3 = 200.
int32_t ZeAlgorithmParallel::GetDelay(int32_t channel)
{
    if (m_shape == Shape::Tap)
        return ZeAlgorithmSerial::GetDelay(channel);
    if (m_children.empty())
        return 0;
    return ZeAlgorithmSerial::GetDelay(channel) / GetChildCount();
}

// Sets the channel's weights and the gain that evens out the summed power. It must run for every
// channel before blocks do, because processing indexes m_gains and m_weights unchecked.
void ZeAlgorithmParallel::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    // The children go first: they draw from the same context, so moving this call would change
    // which coefficients and random values they and the weights below receive.
    ZeAlgorithmSerial::Initialize(channel, context);
    const size_t c = static_cast<size_t>(channel);
    if (m_gains.size() <= c)
        m_gains.resize(c + 1, 1.0f);
    double sum = 0.0;
    if (m_weighting == Weighting::Plain)
    {
        for (auto& child : m_children)
            sum += child->GetPower();
    }
    else
    {
        if (m_weights.size() <= c)
            m_weights.resize(c + 1);
        std::vector<float>& row = m_weights[c];
        row.assign(m_children.size(), 0.0f);
        for (size_t i = 0; i < m_children.size(); ++i)
        {
            float w;
            // Coefficients from the context win over listed weights, and children beyond the end
            // of the list get a random one. Two listed weights for three children leave the third
            // random.
            if (m_controlled)
                w = context.NextCoefficient();
            else if (i < m_explicitWeights.size())
                w = m_explicitWeights[i];
            else
                w = static_cast<float>(context.RandomBipolar(0.3));
            row[i] = w;
            sum += static_cast<double>(w) * w * m_children[i]->GetPower();
        }
    }
    // Powers add with the squares of the weights: weights 3 and 4 on children of power 1 sum to
    // 25, so the gain is 0.2. The floor avoids a division by zero when there is nothing to sum and
    // caps the gain at 10000.
    m_gains[c] = static_cast<float>(1.0 / std::max(0.0001, std::sqrt(sum)));
}

// n must not exceed kAlgorithmChunk, the size of the stack arrays. The result reaches out only
// after the last child has run, so in and out may be the same buffer although several children
// read in.
void ZeAlgorithmParallel::RunChunk(int32_t channel, const float* in, float* out, int32_t n)
{
    float tmp[kAlgorithmChunk];
    float sum[kAlgorithmChunk];
    std::fill(sum, sum + n, 0.0f);
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        // In the tap shape tmp still holds the previous child's output. With children A and B the
        // parallel sum is A(x) + B(x), the tap sum A(x) + B(A(x)), before weights and gain.
        if (m_shape == Shape::Parallel || i == 0)
            m_children[i]->Process(channel, in, tmp, n);
        else
            m_children[i]->Process(channel, tmp, tmp, n);
        if (m_weighting == Weighting::Plain)
            addToFloat(sum, tmp, n);
        else
        {
            addScaledFloat(sum, tmp, n, m_weights[static_cast<size_t>(channel)][i]);
        }
    }
    scaleConvertFloatToFloat(out, sum, n, m_gains[static_cast<size_t>(channel)]);
}

void ZeAlgorithmParallel::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    if (m_children.empty())
    {
        AlgorithmCopy(in, out, samples);
        return;
    }
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = std::min(kAlgorithmChunk, samples - done);
        RunChunk(channel, in + done, out + done, n);
        done += n;
    }
}

bool ZeAlgorithmParallel::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    if (ProcessEachChannel(in, out, samples, channels))
        return true;
    if (m_children.empty())
    {
        for (int32_t c = 0; c < channels; ++c)
            AlgorithmCopy(in[c], out[c], samples);
        return false;
    }
    // Held while the children run, so that a container among them opens the next level instead of
    // overwriting these buffers.
    ScratchLevel level;
    float** buffers = level.Get(channels, 4);
    float** tmp = buffers;
    float** sum = buffers + channels;
    // The table's last two groups serve as plain pointer slots: the loop overwrites them with
    // positions in the caller's buffers, and only tmp and sum use scratch samples.
    float** inAt = buffers + 2 * channels;
    float** outAt = buffers + 3 * channels;
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = std::min(kAlgorithmChunk, samples - done);
        for (int32_t c = 0; c < channels; ++c)
        {
            inAt[c] = in[c] + done;
            outAt[c] = out[c] + done;
            std::fill(sum[c], sum[c] + n, 0.0f);
        }
        for (size_t i = 0; i < m_children.size(); ++i)
        {
            if (m_shape == Shape::Parallel || i == 0)
                m_children[i]->ProcessBlock(inAt, tmp, n, channels);
            else
                m_children[i]->ProcessBlock(tmp, tmp, n, channels);
            for (int32_t c = 0; c < channels; ++c)
            {
                if (m_weighting == Weighting::Plain)
                    addToFloat(sum[c], tmp[c], n);
                else
                {
                    addScaledFloat(sum[c], tmp[c], n, m_weights[static_cast<size_t>(c)][i]);
                }
            }
        }
        for (int32_t c = 0; c < channels; ++c)
            scaleConvertFloatToFloat(outAt[c], sum[c], n, m_gains[static_cast<size_t>(c)]);
        done += n;
    }
    return false;
}

// [SECTION] Bypass

void ZeAlgorithmBypass::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    m_probability = static_cast<float>(std::clamp(p.Real(), 0.0, 1.0));
}

void ZeAlgorithmBypass::Initialize(int32_t channel, ZeAlgorithmContext& context)
{
    ZeAlgorithmSerial::Initialize(channel, context);
    if (channel != 0)
        return;
    const double u = context.RandomUniform();
    m_bypassed = m_probability >= u;
    if (m_bypassed)
        for (auto& child : m_children)
            child->Release();
}

void ZeAlgorithmBypass::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    if (m_bypassed)
        AlgorithmCopy(in, out, samples);
    else
        ZeAlgorithmSerial::Process(channel, in, out, samples);
}

bool ZeAlgorithmBypass::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    if (!m_bypassed)
        return ZeAlgorithmSerial::ProcessBlock(in, out, samples, channels);
    for (int32_t c = 0; c < channels; ++c)
        AlgorithmCopy(in[c], out[c], samples);
    return false;
}

// [SECTION] Mul

void ZeAlgorithmMul::SetParameters(ZeString text)
{
    ze::detail::AlgorithmParameters p(std::move(text));
    m_mix = static_cast<float>(std::clamp(p.Real(), 0.0, 1.0));
}

// Multiplies the input by the children's output and blends that with the dry input. With a mix of
// 0.25, x = 0.5 and y = 0.8 the result is 0.25 * 0.4 + 0.75 * 0.5 = 0.475.
void ZeAlgorithmMul::Process(int32_t channel, const float* in, float* out, int32_t samples)
{
    float y[kAlgorithmChunk];
    float x[kAlgorithmChunk];
    const float m = m_mix;
    const float rest = 1.0f - m;
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = std::min(kAlgorithmChunk, samples - done);
        // The input is needed again after the children have run, and out may be the same buffer as
        // in, so both they and the blend work from a copy.
        std::memcpy(x, in + done, static_cast<size_t>(n) * sizeof(float));
        ZeAlgorithmSerial::Process(channel, x, y, n);
        for (int32_t k = 0; k < n; ++k)
            out[done + k] = std::fma(m, x[k] * y[k], rest * x[k]);
        done += n;
    }
}

bool ZeAlgorithmMul::ProcessBlock(float** in, float** out, int32_t samples, int32_t channels)
{
    if (ProcessEachChannel(in, out, samples, channels))
        return true;
    ScratchLevel level;
    float** buffers = level.Get(channels, 3);
    float** x = buffers;
    float** y = buffers + channels;
    const float m = m_mix;
    const float rest = 1.0f - m;
    for (int32_t done = 0; done < samples;)
    {
        const int32_t n = std::min(kAlgorithmChunk, samples - done);
        for (int32_t c = 0; c < channels; ++c)
            std::memcpy(x[c], in[c] + done, static_cast<size_t>(n) * sizeof(float));
        // Runs the chain directly, as ProcessEachChannel has already declined this block above.
        ProcessChainBlock(x, y, n, channels);
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t k = 0; k < n; ++k)
                out[c][done + k] = std::fma(m, x[c][k] * y[c][k], rest * x[c][k]);
        done += n;
    }
    return false;
}
