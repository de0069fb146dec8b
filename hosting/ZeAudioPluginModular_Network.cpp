// The modular processing network: the plan built from the grid (need analysis, validation, lane
// routing, latency compensation by row, output routing) and the block processing that follows it.
//
// [SECTION] helpers
// [SECTION] the plan's steps and lanes
// [SECTION] building the plan
// [SECTION] block processing
// [SECTION] voices
#include "hosting/ZeAudioPluginModular.h"

#include "core/ZeException.h"
#include "hosting/ZeHosting_Internal.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// [SECTION] helpers

namespace
{
/// Pointer slots of one step's inputs or outputs on the stack.
constexpr int32_t kMaxStepPointers = 256;

// The set has 64 bits and kMaxLanes is 64, so lane must lie in 0..63; a shift by 64 or more is
// undefined. With set 0b101, lanes 0 and 2 give true and lane 1 gives false.
bool Has(uint64_t set, int32_t lane) noexcept
{
    return (set >> lane & 1u) != 0;
}

// The 1 is made 64 bits wide before the shift; a plain int would overflow from lane 31 on.
uint64_t Bit(int32_t lane) noexcept
{
    return uint64_t{1} << lane;
}

void Clear(float* buffer, int32_t n) noexcept
{
    // A null slot is accepted, because pointer arrays hold null where the network or the caller
    // supplies no channel.
    if (buffer != nullptr)
        std::memset(buffer, 0, sizeof(float) * static_cast<size_t>(n));
}

/// Adds each lane that ends at an output bus into that bus (c channels of stride s).
void AddOutputSums(const std::vector<ZeAudioPluginModular::OutputSum>& sums, ZeLaneBufferGrid& lanes, float** outputs,
                   int32_t outBuses, int32_t c, int32_t s, int32_t n) noexcept
{
    for (const ZeAudioPluginModular::OutputSum& sum : sums)
    {
        // A lane number may exceed the last bus, so it wraps: with 4 buses, lane 5 adds into bus
        // 1.
        const int32_t bus = sum.bus % outBuses;
        for (int32_t k = 0; k < c; ++k)
        {
            // The parity picks the one of the lane's two buffers that held its signal when the
            // plan ended. The channel slots of lane L start at L * s, so with s = 2 lane 3 uses
            // slots 6 and 7.
            const float* from = lanes.GetArray(sum.lane * s + k, sum.parity);
            float* to = outputs[bus * s + k];
            if (from != nullptr && to != nullptr)
                addToFloat(to, from, n);
        }
    }
}
} // namespace

// [SECTION] the plan's steps and lanes

/// What a block hands the steps.
struct ZeModularBlock
{
    // Indexed by bus * stride + channel. May be null, so every reader tests it first.
    float** inputs;
    float** outputs;
    int32_t n;
    // Channels that carry signal in this block. A value of 1 with a stride of 2 or more is the
    // mono case, which the steps treat apart.
    int32_t channels;
    // Pointer slots per bus, whether used or not; it is at least 1.
    int32_t stride;
};

struct ZeAudioPluginModular::LaneDelay
{
    struct Lane
    {
        // Samples by which the lane lags behind the slowest module of its row; 0 leaves the lane
        // untouched.
        int32_t delay = 0;
        // Pointers into the plug-in's own lane buffers, taken when the plan is built, so new
        // buffer sizes need a new plan.
        float* current[8] = {};
        // The bus to copy from when no buffer held the lane before this row, or -1 when its buffer
        // already carries the signal.
        int32_t inputBus = -1;
        int32_t baseSlot = 0;
        int32_t parity = 0;
        // One ring per channel, exactly delay samples long, with its own position in the list
        // below. Both last from block to block, so the delay does not depend on the block size.
        std::vector<std::vector<float>> rings;
        std::vector<int32_t> positions;
    };
    std::vector<Lane> lanes;

    void Process(const ZeModularBlock& block)
    {
        // At least two channels run, so that the second channel of a mono block has its ring
        // advanced too; eight is the size of the pointer array.
        const int32_t channels = std::min(block.channels < 2 ? 2 : block.channels, 8);
        for (Lane& lane : lanes)
        {
            // An untouched input lane is never skipped here by its delay: its own latency is 0, so
            // it waits for the full row latency, which is at least 1.
            if (lane.delay <= 0 || lane.current[0] == nullptr)
                continue;
            for (int32_t k = 0; k < channels && k < static_cast<int32_t>(lane.rings.size()); ++k)
            {
                float* samples = lane.current[k];
                if (samples == nullptr)
                    continue;
                if (lane.inputBus >= 0)
                {
                    // The lane still carried the untouched input: it is copied here to be delayed.
                    const float* in = block.inputs != nullptr
                                          ? block.inputs[lane.inputBus * block.stride + std::min(k, block.channels - 1)]
                                          : nullptr;
                    // The copy goes to the lane buffer and not back to the block's input, which
                    // other readers still need undelayed. Without an input the lane is silent.
                    if (in != nullptr)
                        std::memcpy(samples, in, sizeof(float) * static_cast<size_t>(block.n));
                    else
                        Clear(samples, block.n);
                }
                std::vector<float>& ring = lane.rings[static_cast<size_t>(k)];
                int32_t p = lane.positions[static_cast<size_t>(k)];
                const int32_t length = static_cast<int32_t>(ring.size());
                for (int32_t i = 0; i < block.n; ++i)
                {
                    const float x = samples[i];
                    // The old sample is taken out before the new one goes into the same place, so
                    // each sample returns after exactly length steps. With a delay of 3, the input
                    // 1, 2, 3, 4 comes out as 0, 0, 0, 1.
                    samples[i] = ring[static_cast<size_t>(p)];
                    ring[static_cast<size_t>(p)] = x;
                    if (++p >= length)
                        p = 0;
                }
                lane.positions[static_cast<size_t>(k)] = p;
            }
        }
    }
};

// Each slot has two possible origins: a fixed pointer into the lane buffers, or an index into the
// block's own inputs or outputs. The index wins when it is 0 or more, which saves a copy for
// signals that come straight from the input or go straight to the output. Both lists are filled by
// BuildPlan and only read while processing.
struct ZeAudioPluginModular::Processor
{
    ZeAudioPluginModular* owner = nullptr;
    Module* module = nullptr;
    int32_t inputsUsed = 0;
    int32_t outputsUsed = 0;
    // One pointer per input and channel (input * stride + channel); null where inputSource names a
    // block slot instead.
    std::vector<float*> inputs;
    std::vector<float*> outputs;
    // The first buffer slot of the lane each input reads. With inputParity it lets a voice find
    // the same place in its own lane buffers, where the plan's pointers are of no use.
    std::vector<int32_t> inputLaneBase;
    std::vector<int32_t> inputParity;
    std::vector<int32_t> outputLaneBase;
    std::vector<int32_t> outputParity;
    // Slot in the block's inputs, or -1 for a lane buffer.
    std::vector<int32_t> inputSource;
    // Slot in the block's outputs, or -1 for a lane buffer. It is set only at the end of the
    // build, when it is known that no later step reads the lane.
    std::vector<int32_t> outputTarget;
    // Set only on the last step of a row whose latency is at least 1 sample.
    std::unique_ptr<LaneDelay> laneDelay;

    /// The slots of the step's pointer arrays that the network fills (inSlots, outSlots), and the
    /// ones beyond them that the hosted plug-in reads or writes, set to null.
    void ClearUnusedSlots(ZeAudioPlugin& plugin, int32_t s, float** in, float** out, int32_t& inSlots,
                          int32_t& outSlots) const noexcept
    {
        // With one input used, a stride of 2 and a plug-in of three input buses, the network fills
        // slots 0 and 1 and slots 2 to 5 become null. A plug-in with fewer buses than the network
        // fills has nothing to null, since the clamp starts at the filled count.
        inSlots = std::min(inputsUsed * s, kMaxStepPointers);
        outSlots = std::min(outputsUsed * s, kMaxStepPointers);
        const int32_t readSlots = std::clamp(plugin.GetInputBusCount() * s, inSlots, kMaxStepPointers);
        const int32_t writeSlots = std::clamp(plugin.GetOutputBusCount() * s, outSlots, kMaxStepPointers);
        for (int32_t i = inSlots; i < readSlots; ++i)
            in[i] = nullptr;
        for (int32_t i = outSlots; i < writeSlots; ++i)
            out[i] = nullptr;
    }

    void Process(const ZeModularBlock& block)
    {
        ZeAudioPlugin& plugin = module->GetPlugin();
        const bool bypassed = plugin.IsBypassed();
        if (module->DWB && bypassed)
            return;
        const int32_t s = block.stride;
        // Only the slots the hosted plug-in reads are written (no clearing of the whole arrays at
        // every step: that alone cost more than a small module's processing).
        float* in[kMaxStepPointers];
        float* out[kMaxStepPointers];
        int32_t inSlots = 0;
        int32_t outSlots = 0;
        ClearUnusedSlots(plugin, s, in, out, inSlots, outSlots);
        // Block pointers can change with every block, so direct inputs are looked up here each
        // time and are not stored in the plan.
        for (int32_t i = 0; i < inSlots; ++i)
            in[i] = inputSource[static_cast<size_t>(i)] >= 0
                        ? block.inputs != nullptr ? block.inputs[inputSource[static_cast<size_t>(i)]] : nullptr
                        : inputs[static_cast<size_t>(i)];
        for (int32_t i = 0; i < outSlots; ++i)
            out[i] = outputTarget[static_cast<size_t>(i)] >= 0 ? block.outputs[outputTarget[static_cast<size_t>(i)]]
                                                               : outputs[static_cast<size_t>(i)];
        if (block.channels == 1 && s >= 2)
        {
            // A mono block: the second channel reads the first; a direct second output goes to scratch.
            for (int32_t i = 0; i < inputsUsed; ++i)
                in[i * s + 1] = in[i * s];
            for (int32_t o = 0; o < outputsUsed; ++o)
                out[o * s + 1] =
                    outputTarget[static_cast<size_t>(o * s)] >= 0 ? owner->m_monoScratch.Items() : out[o * s];
        }
        const int32_t channels = std::min(plugin.GetActiveChannelCount(), s);
        // A bypassed plug-in still runs ProcessBlock below, but neither its input nor its output
        // is metered.
        if (!bypassed && inputsUsed > 0)
            module->MeterInput(in, block.n, channels);
        // A module without inputs passes null and not the array, whose slots the network did not
        // fill.
        plugin.ProcessBlock(inputsUsed > 0 ? in : nullptr, out, block.n, owner->GetTimeInfo());
        // Muting clears the result after the plug-in has run, so its inner state keeps moving with
        // the song. It comes before the meter and the feedback send, so both see silence.
        if (module->Mute)
            for (int32_t i = 0; i < outSlots; ++i)
                Clear(out[i], block.n);
        if (!bypassed)
            module->MeterOutput(out, block.n, channels);
        // A channel outside 0..15 means no send; -1 is the default.
        const int32_t f = module->FeedbackChannel;
        if (f >= 0 && f < kFeedbackChannels)
        {
            FeedbackRecord& record = owner->m_feedback[f];
            const float gain = static_cast<float>(module->FeedbackGain);
            const int32_t c = std::min(block.channels, 2);
            // Capped at the record's own buffer, so a longer block cannot write past its end.
            const int32_t n = std::min(block.n, record.samples[0].Count());
            const bool add = record.length > block.n && record.channels == block.channels;
            if (!add)
            {
                record.length = n;
                record.channels = block.channels;
            }
            for (int32_t k = 0; k < c; ++k)
            {
                float* to = record.samples[k].Items();
                const float* from = out[k];
                if (to == nullptr || from == nullptr)
                    continue;
                for (int32_t i = 0; i < n; ++i)
                    to[i] = add ? to[i] + from[i] * gain : from[i] * gain;
            }
        }
        // This must come last: by now every module of the row has written its lanes, and the next
        // row's first step has not read them yet.
        if (laneDelay != nullptr)
            laneDelay->Process(block);
    }

    /// One step for a voice: 1 when the module is skipped (bypassed with "DWB"), 3 when the module's
    /// voice no longer matches, else 0. lanes: the voice's own lane buffers, or null for the fixed
    /// lane arrays of the plan.
    int32_t ProcessVoice(const ZeVoiceNote& voice, ZeVoiceState& stepState, const ZeModularBlock& block,
                         ZeLaneBufferGrid* lanes)
    {
        // Follows Process, but may run for several voices at once on different threads. The
        // meters, feedback records and delay rings exist once for the whole plug-in, so a voice
        // step does not touch them.
        ZeAudioPlugin& plugin = module->GetPlugin();
        const bool bypassed = plugin.IsBypassed();
        if (module->DWB && bypassed)
            return 1;
        const int32_t s = block.stride;
        float* in[kMaxStepPointers];
        float* out[kMaxStepPointers];
        int32_t inSlots = 0;
        int32_t outSlots = 0;
        ClearUnusedSlots(plugin, s, in, out, inSlots, outSlots);
        for (int32_t i = 0; i < inSlots; ++i)
        {
            const int32_t source = inputSource[static_cast<size_t>(i)];
            // Splits the slot number back into input and channel: with a stride of 2, slot 3 is
            // channel 1 of input 1. The lane base is kept per input, so the channel is added to
            // it.
            const auto input = static_cast<size_t>(i / s);
            if (source >= 0)
                in[i] = block.inputs != nullptr ? block.inputs[source] : nullptr;
            else if (lanes != nullptr)
                in[i] = lanes->GetArray(inputLaneBase[input] + i % s, inputParity[input]);
            else
                in[i] = inputs[static_cast<size_t>(i)];
        }
        for (int32_t i = 0; i < outSlots; ++i)
        {
            const int32_t target = outputTarget[static_cast<size_t>(i)];
            const auto output = static_cast<size_t>(i / s);
            if (target >= 0)
                out[i] = block.outputs[target];
            else if (lanes != nullptr)
                out[i] = lanes->GetArray(outputLaneBase[output] + i % s, outputParity[output]);
            else
                out[i] = outputs[static_cast<size_t>(i)];
        }
        if (block.channels == 1 && s >= 2)
        {
            // A mono voice: the second channel is the first, for every input and output.
            for (int32_t i = 0; i < inputsUsed; ++i)
                in[i * s + 1] = in[i * s];
            for (int32_t o = 0; o < outputsUsed; ++o)
                out[o * s + 1] = out[o * s];
        }
        int32_t result = 0;
        bool processed = false;
        // Both tests must hold before the plug-in renders; in every other case processed stays
        // false and the module lets its input through below.
        if (stepState.IsSubVoiceActive())
        {
            // The hosted plug-in took over the network's timing in the voice block (OnVoiceBlock),
            // before any voice rendered: voices on other threads may be reading it now.
            if (stepState.IsSubVoiceReleased() && !bypassed)
            {
                // The last argument tells the plug-in whether this voice brings its own lane
                // buffers, so that nested networks choose theirs in the same way.
                result = plugin.ProcessVoiceLocked(voice, &stepState, inputsUsed > 0 ? in : nullptr, out, block.n,
                                                   lanes != nullptr);
                processed = true;
            }
        }
        const int32_t channels = std::min(std::max(block.channels, 1), s);
        if (!processed)
        {
            // The module does not play this voice: its inputs pass (or, without inputs, silence).
            for (int32_t o = 0; o < outputsUsed; ++o)
                for (int32_t k = 0; k < channels; ++k)
                {
                    float* to = out[o * s + k];
                    // Input o passes to output o. A module with one input and two outputs copies
                    // the first and leaves the second silent, and a muted module passes nothing.
                    const float* from = !module->Mute && o < inputsUsed ? in[o * s + k] : nullptr;
                    if (to == nullptr)
                        continue;
                    if (from == nullptr)
                        Clear(to, block.n);
                    else if (from != to)
                        std::memcpy(to, from, sizeof(float) * static_cast<size_t>(block.n));
                }
        }
        if (module->Mute)
            for (int32_t i = 0; i < outSlots; ++i)
                Clear(out[i], block.n);
        // A 3 from the hosted plug-in travels up unchanged, and the caller then ends the voice.
        return result;
    }
};

void ZeAudioPluginModular::ProcessorDelete::operator()(Processor* processor) const noexcept
{
    delete processor;
}

/// The forward pass's view of one lane.
struct ZeAudioPluginModular::LaneState
{
    // The lane number through which the network input reaches this lane; -1 until one is assigned.
    int32_t inputLane = -1;
    // Which of the lane's two buffers holds its present signal. Modules read this one and write
    // the other.
    int32_t parity = 0;
    // The last step that wrote the lane, with the output it used. The plan owns the step on the
    // heap, so the pointer outlasts the growth of the plan.
    Processor* writer = nullptr;
    int32_t writerOutput = 0;
    // Tells whether another step needs the buffer. If so, the writer cannot be sent straight to
    // the output bus, since the reader would find nothing in the lane.
    bool readSinceWritten = false;
    bool writtenByModule = false;
    // True once the lane buffer carries the signal, put there by a module or by a row's delay.
    // Until then readers take the block's input.
    bool held = false;
    double position = 0.5;
    // Where the present signal comes from in the drawing; row -1 stands for the network input.
    int32_t drawLane = -1;
    int32_t drawRow = -1;
    // Latency of the module that wrote the lane in the present row; it is reset for every row, as
    // earlier rows are already evened out.
    int32_t latency = 0;
};

// [SECTION] building the plan

void ZeAudioPluginModular::DeletePlan() noexcept
{
    // The steps die with the plan; the block is kept for the next build of the same size.
    m_plan.Clear(false, false);
    // The sums name lanes and parities of the plan just cleared, so they must not outlive it.
    m_outputSums.clear();
    m_connections.clear();
    // A waiting take of a critical section never fails.
    m_paintedConnectionsLock.Lock(true, 1, false);
    m_paintedConnections.clear();
    m_paintedConnectionsLock.Unlock(1);
}

void ZeAudioPluginModular::PublishConnections()
{
    // Copied before the lock, so that a paint waits only for the swap.
    std::vector<Connection> copy = m_connections;
    const ZeLockGuard guard(m_paintedConnectionsLock, true, 1);
    // The guard is destroyed before the copy, so the old list is freed after the lock is released.
    m_paintedConnections.swap(copy);
}

std::vector<ZeAudioPluginModular::Connection> ZeAudioPluginModular::CopyPaintedConnections() const
{
    // The returned list is copied while the guard still holds the lock.
    const ZeLockGuard guard(m_paintedConnectionsLock, true, 1);
    return m_paintedConnections;
}

const ZeAudioPluginModular::Module& ZeAudioPluginModular::GetPlanModule(int32_t step) const noexcept
{
    // The step is not checked; it must be below GetPlanStepCount, and the reference holds only
    // until the plan or the module goes.
    return *m_plan[static_cast<size_t>(step)]->module;
}

int32_t ZeAudioPluginModular::InputBusOfLane(int32_t u) const noexcept
{
    // With two buses, lanes 0 to 2 take the first and lanes from 3 on the second, which agrees
    // with the lane where BuildPlan lets the second input enter. With more buses the number wraps:
    // lane 5 of 4 buses gives bus 1. A negative lane, one without an input, gives bus 0.
    const int32_t buses = GetInputBusCount();
    if (buses <= 1)
        return 0;
    if (buses == 2)
        return u > 2 ? 1 : 0;
    return u < 0 ? 0 : u % buses;
}

// Works in four passes: upwards to find which lanes are needed, downwards to drop modules that
// nothing feeds (only without input buses), downwards again to create the steps and the row
// delays, and last over the lanes to route them to the outputs. The step order is row by row and
// left to right, and the block processing relies on it.
void ZeAudioPluginModular::BuildPlan(bool reset)
{
    // The steps point into the lane buffers, so there can be no plan before a set-up has sized
    // them.
    if (m_laneBuffers.IsEmpty())
        return;
    int32_t expected = 0;
    // A second caller leaves and does not wait. The flag is taken before the locks, so that a
    // build met from within this one cannot start over the half-made plan.
    if (!m_rebuildGuard.compare_exchange_strong(expected, 1))
        return;
    struct GuardRelease
    {
        std::atomic<int32_t>& guard;
        // Gives the flag back on every way out, also when an allocation throws.
        ~GuardRelease() { guard.store(0); }
    } release{m_rebuildGuard};
    // A voiced network is played only inside the voices of the plug-in at the top, so its plan is
    // built under that plug-in's locks; then under its own as well, which its voices hold shared (a
    // voiced network that is its own top plug-in takes only these).
    ZeAudioPlugin& root = GetRoot();
    // The order is fixed: the top plug-in's two locks, then this plug-in's two, in each pair the
    // plug-in lock before the process lock. Taking them in another order elsewhere could deadlock.
    ZeAudioPlugin* voicedRoot = m_inactiveInstance && &root != this ? &root : nullptr;
    ZeLockGuard rootFirst(voicedRoot != nullptr ? &voicedRoot->GetPluginLock() : nullptr, true, 1);
    ZeLockGuard rootSecond(voicedRoot != nullptr ? &voicedRoot->GetProcessLock() : nullptr, true, 1);
    ZeLockGuard first(GetPluginLock(), true, 1);
    ZeLockGuard second(GetProcessLock(), true, 1);

    // Only now, with the process lock held, can no block be walking the old steps.
    DeletePlan();
    m_lanePassThrough.assign(static_cast<size_t>(LaneCount), 0);
    const int32_t lanes = LaneCount;
    const int32_t rows = RowCount;
    const int32_t s = std::max(1, GetStride());
    bool anyValid = false;
    for (int32_t i = 0; i < GetModuleCount(); ++i)
    {
        // Starts afresh from the switch at every build, because the pass for unfed modules below
        // may clear the flag.
        GetModule(i).valid = GetModule(i).Enabled.IsOn();
        anyValid = anyValid || GetModule(i).valid;
    }
    m_networkLatency = 0;
    // With every module off, the plug-in acts as a wire: no steps, no latency, and one drawn line
    // from the input (row -1) to the output (row RowCount).
    if (!anyValid)
    {
        if (GetInputBusCount() > 0)
            m_connections.push_back(Connection{0, -1, 0, rows, 0.5, 0.5, 0});
        std::fill(m_lanePassThrough.begin(), m_lanePassThrough.end(), 1);
        m_hasLatency = false;
        m_configurationStamp.fetch_add(1);
        PublishConnections();
        RebuildStaleVoiceStates();
        return;
    }

    // Bit c of m_liveLanes[r] says that the signal entering row r on lane c is needed; the entry
    // after the last row stands for the outputs. The row above is derived from the row below. If
    // lane 0 is needed after a row and its module reads lanes 0 and 1, the entry before the row
    // becomes 0b11.
    auto backward = [&]
    {
        for (int32_t r = rows - 1; r >= 0; --r)
        {
            const uint64_t need = m_liveLanes[r + 1];
            uint64_t in = 0;
            uint64_t steal = 0;
            for (int32_t c = 0; c < lanes; ++c)
            {
                Module* m = GetModuleAt(c, r);
                if (m != nullptr && m->valid)
                {
                    // The masks depend on the column and on the module's settings, so they are
                    // worked out before any test here or in the later passes uses them.
                    m->AssignLanes(c);
                    // A module none of whose outputs is needed asks for nothing, so whole chains
                    // that lead nowhere fall out of the plan.
                    if ((need & m->MaskOut) != 0)
                    {
                        in |= m->MaskIn;
                        steal |= m->MaskInSteal;
                    }
                }
                else if (Has(need, c))
                {
                    in |= Bit(c);
                }
            }
            m_liveLanes[r] = in;
            m_stolenLanes[r] = steal;
        }
    };
    // The need starts at the bottom with the lanes whose output is switched on.
    m_liveLanes[rows] = 0;
    for (int32_t c = 0; c < lanes; ++c)
        if (LaneOutputEnabled[static_cast<size_t>(c)] != 0)
            m_liveLanes[rows] |= Bit(c);
    backward();

    if (GetInputBusCount() == 0)
    {
        // Nothing feeds the network: a module whose inputs no row above serves does not take part.
        uint64_t available = 0;
        // available holds the lanes that carry a signal into row r, and it starts empty. A
        // generator on lane 0 makes it 0b01 for the next row; an effect there that reads lane 1 is
        // then unfed and becomes invalid.
        for (int32_t r = 0; r < rows; ++r)
        {
            uint64_t next = available;
            for (int32_t c = 0; c < lanes; ++c)
            {
                Module* m = GetModuleAt(c, r);
                if (m == nullptr || !m->valid)
                    continue;
                if ((m->MaskIn & ~available) != 0 || (m->MaskIn == 0 && m->GetType().inputCount != 0))
                {
                    m->valid = false;
                    // The lanes of an unfed module are silent from here down, so modules below
                    // that read them drop out in turn.
                    next &= ~m->MaskOut;
                }
                else
                {
                    next |= m->MaskOut;
                }
            }
            m_liveLanes[r + 1] &= next;
            available = next;
        }
        // Modules just made invalid now count as empty cells, so the need must be worked out once
        // more.
        backward();
    }

    std::vector<LaneState> lane(static_cast<size_t>(lanes));
    for (int32_t i = 0; i < static_cast<int32_t>(NetworkInputs.size()); ++i)
    {
        const int32_t buses = GetInputBusCount();
        int32_t l = 0;
        // The second of two inputs enters at lane 3, the first lane that InputBusOfLane maps to
        // bus 1.
        if (buses == 2)
            l = i == 0 ? 0 : 3;
        else if (buses > 2)
            l = i < buses ? i : 0;
        if (l < lanes)
            lane[static_cast<size_t>(l)].inputLane = l;
    }
    // A lane without an input of its own takes the one to its left: with two inputs and six lanes,
    // lanes 0 to 2 carry the first and lanes 3 to 5 the second.
    for (int32_t c = 1; c < lanes; ++c)
        if (lane[static_cast<size_t>(c)].inputLane == -1)
            lane[static_cast<size_t>(c)].inputLane = lane[static_cast<size_t>(c - 1)].inputLane;
    for (LaneState& l : lane)
        l.drawLane = l.inputLane;

    for (int32_t r = 0; r < rows; ++r)
    {
        // Already narrowed by the row above to what really arrives, while the entry for the next
        // row still holds the plain need from the upward pass.
        const uint64_t available = m_liveLanes[r];
        const uint64_t needAfter = m_liveLanes[r + 1];
        m_writtenLanes[r] = 0;
        int32_t rowLatency = 0;
        for (LaneState& l : lane)
            l.latency = 0;
        // What the row's modules write becomes the lanes' signal only after the row: every module
        // of the row reads what came into it (the input straight from the block while no module
        // held the lane yet), and its connections are drawn from where that came from.
        std::vector<int32_t> writtenBy(static_cast<size_t>(lanes), -1);
        std::vector<double> writtenPosition(static_cast<size_t>(lanes), 0.5);
        Processor* last = nullptr;
        for (int32_t c = 0; c < lanes; ++c)
        {
            Module* m = GetModuleAt(c, r);
            if (m == nullptr || !m->valid || (needAfter & m->MaskOut) == 0)
                continue;
            // A module that needs inputs but finds none of its lanes carrying a signal gets no
            // step.
            if ((m->MaskIn & available) == 0 && m->GetType().inputCount != 0)
                continue;
            m_writtenLanes[r] |= m->MaskOut;
            std::unique_ptr<Processor, ProcessorDelete> step(new Processor());
            Processor& p = *step;
            p.owner = this;
            p.module = m;
            // The set-up comes before the latency is read, since it may change what the plug-in
            // reports.
            if (reset)
                m->SetUp(FindSubPlugin(m->GetPluginPointer()));
            ZeAudioPlugin& plugin = m->GetPlugin();
            m->latency = plugin.GetPluginSettings().enableLatencyReporting ? plugin.GetLatency() : 0;
            rowLatency = std::max(rowLatency, m->latency);
            m->inputsUsed = m->GetType().inputCount == 0 ? 0 : m->InputCount;
            p.inputsUsed = m->inputsUsed;
            p.inputs.assign(static_cast<size_t>(p.inputsUsed * s), nullptr);
            p.inputSource.assign(static_cast<size_t>(p.inputsUsed * s), -1);
            p.inputLaneBase.assign(static_cast<size_t>(p.inputsUsed), 0);
            p.inputParity.assign(static_cast<size_t>(p.inputsUsed), 0);
            // A negative index means no choice was made. On a type with two inputs, the second
            // then follows the first: indexes 0 and -1 in column 2 both read lane 0. Otherwise the
            // module's own column is read.
            int32_t previous = c;
            for (int32_t i = 0; i < p.inputsUsed; ++i)
            {
                int32_t from = m->InputIndex[i];
                if (from < 0)
                    from = i > 0 && m->GetType().inputCount == 2 ? previous : c;
                from = std::clamp(from, 0, lanes - 1);
                previous = from;
                LaneState& source = lane[static_cast<size_t>(from)];
                if ((m->MaskIn & available) != 0)
                    m_connections.push_back(Connection{source.drawLane, source.drawRow, c, r,
                                                       (i + 1.0) / (p.inputsUsed + 1.0), source.position,
                                                       static_cast<int8_t>(i)});
                // Nothing has filled the lane's buffer yet, so the step reads the block's input
                // directly.
                if (!source.held)
                {
                    const int32_t bus = InputBusOfLane(source.inputLane);
                    for (int32_t k = 0; k < s; ++k)
                        p.inputSource[static_cast<size_t>(i * s + k)] = bus * s + k;
                }
                else
                {
                    // Noted even if a module of this same row wrote the lane just before. That may
                    // cost an addition at the output, but never loses a signal.
                    source.readSinceWritten = true;
                    for (int32_t k = 0; k < s; ++k)
                        p.inputs[static_cast<size_t>(i * s + k)] = m_laneBuffers.GetArray(from * s + k, source.parity);
                    p.inputLaneBase[static_cast<size_t>(i)] = from * s;
                    p.inputParity[static_cast<size_t>(i)] = source.parity;
                }
            }
            m->outputsUsed = m->OutputCount;
            p.outputsUsed = m->outputsUsed;
            p.outputs.assign(static_cast<size_t>(p.outputsUsed * s), nullptr);
            p.outputTarget.assign(static_cast<size_t>(p.outputsUsed * s), -1);
            p.outputLaneBase.assign(static_cast<size_t>(p.outputsUsed), 0);
            p.outputParity.assign(static_cast<size_t>(p.outputsUsed), 0);
            for (int32_t o = 0; o < p.outputsUsed; ++o)
            {
                int32_t to = m->OutputIndex[o] < 0 ? c : m->OutputIndex[o];
                to = std::clamp(to, 0, lanes - 1);
                LaneState& target = lane[static_cast<size_t>(to)];
                target.latency = m->latency;
                target.writer = &p;
                target.writerOutput = o;
                target.readSinceWritten = false;
                writtenPosition[static_cast<size_t>(to)] = (o + 1.0) / (m->OutputCount + 1.0);
                // The write goes to the buffer that is not being read. With parity 0 the module
                // reads buffer 0 and writes buffer 1, so its neighbours to the right in the same
                // row still find the old signal in buffer 0.
                const int32_t parity = 1 - target.parity;
                for (int32_t k = 0; k < s; ++k)
                    p.outputs[static_cast<size_t>(o * s + k)] = m_laneBuffers.GetArray(to * s + k, parity);
                p.outputLaneBase[static_cast<size_t>(o)] = to * s;
                p.outputParity[static_cast<size_t>(o)] = parity;
            }
            for (int32_t l = 0; l < lanes; ++l)
                if (Has(m->MaskOut, l))
                    writtenBy[static_cast<size_t>(l)] = c;
            last = &p;
            m_plan.Add(std::move(step));
        }
        for (int32_t l = 0; l < lanes; ++l)
        {
            const int32_t writer = writtenBy[static_cast<size_t>(l)];
            if (writer < 0)
                continue;
            LaneState& state = lane[static_cast<size_t>(l)];
            state.drawLane = writer;
            state.drawRow = r;
            state.position = writtenPosition[static_cast<size_t>(l)];
            state.writtenByModule = true;
            state.held = true;
        }
        // Only after the whole row do the buffers change roles. This must come before the delays
        // below, which work on the buffers just written.
        for (int32_t l = 0; l < lanes; ++l)
            if (Has(m_writtenLanes[r], l))
                lane[static_cast<size_t>(l)].parity ^= 1;
        // Lanes can be mixed further down, so all of them must leave the row equally late. With
        // modules of 64 and 0 samples and one empty lane, the delays are 0, 64 and 64, and the
        // network latency grows by 64.
        if (rowLatency >= 1 && last != nullptr)
        {
            auto delay = std::make_unique<LaneDelay>();
            delay->lanes.resize(static_cast<size_t>(lanes));
            for (int32_t l = 0; l < lanes; ++l)
            {
                LaneState& state = lane[static_cast<size_t>(l)];
                LaneDelay::Lane& d = delay->lanes[static_cast<size_t>(l)];
                d.delay = rowLatency - state.latency;
                d.baseSlot = l * s;
                d.parity = state.parity;
                for (int32_t k = 0; k < std::min(s, 8); ++k)
                    d.current[k] = m_laneBuffers.GetArray(l * s + k, state.parity);
                // The delay copies the untouched input into the lane's buffer; marking it held
                // makes later rows read that delayed copy and not the block's early input.
                if (!state.held)
                {
                    d.inputBus = InputBusOfLane(l);
                    state.held = true;
                }
                if (d.delay > 0)
                {
                    // Allocated and zeroed here, since the audio thread must not allocate; the
                    // first delay samples that come out are silence.
                    d.rings.assign(static_cast<size_t>(std::min(s, 8)),
                                   std::vector<float>(static_cast<size_t>(d.delay), 0.0f));
                    d.positions.assign(d.rings.size(), 0);
                }
            }
            last->laneDelay = std::move(delay);
            // Rows run one after another, so their latencies add up: rows of 64 and 32 samples
            // give 96.
            m_networkLatency += rowLatency;
        }
        // After the row a lane carries a signal if it came in and was not taken away, or if a
        // module wrote it. With 0b011 coming in, 0b010 taken and 0b001 written, 0b001 is left, and
        // the and-assignment keeps only what is needed.
        m_liveLanes[r + 1] &= (m_liveLanes[r] & ~m_stolenLanes[r]) | m_writtenLanes[r];
    }

    if (GetOutputBusCount() <= 1)
    {
        bool direct = false;
        for (int32_t l = 0; l < lanes; ++l)
        {
            LaneState& state = lane[static_cast<size_t>(l)];
            // Lane 0 counts even when no module wrote it, which lets the plain input through;
            // other lanes need a module's signal, or the same input would be added once per lane.
            if (!Has(m_liveLanes[rows], l) || (l != 0 && !state.writtenByModule))
                continue;
            m_connections.push_back(Connection{state.drawLane, state.drawRow, l, rows, 0.5, state.position, 0});
            // One lane at most can write straight to the bus, since a second would overwrite it;
            // the later ones are added. A lane that another step reads must stay in its buffer,
            // and so must all lanes once there is latency, because the row delays work on the
            // buffers.
            if (m_networkLatency > 0 || direct || state.readSinceWritten)
            {
                m_outputSums.push_back(OutputSum{l, state.parity, 0});
                continue;
            }
            if (state.writer != nullptr)
            {
                // The writer's output is redirected to the first bus, so no copy is needed after
                // the step.
                for (int32_t k = 0; k < s; ++k)
                    state.writer->outputTarget[static_cast<size_t>(state.writerOutput * s + k)] = k;
            }
            else if (GetInputBusCount() > 0)
            {
                // No step writes this lane, so the block processing copies the first input bus to
                // the output itself.
                m_lanePassThrough[0] = 1;
            }
            direct = true;
        }
    }
    else
    {
        for (int32_t l = 0; l < lanes; ++l)
        {
            LaneState& state = lane[static_cast<size_t>(l)];
            // Here lane 0 has no exception: a lane that no module wrote reaches no output bus.
            if (!Has(m_liveLanes[rows], l) || !state.writtenByModule)
                continue;
            m_connections.push_back(Connection{state.drawLane, state.drawRow, l, rows, 0.5, state.position, 0});
            if (m_networkLatency > 0 || state.readSinceWritten)
                m_outputSums.push_back(OutputSum{l, state.parity, l});
            else if (state.writer != nullptr)
                for (int32_t k = 0; k < s; ++k)
                    state.writer->outputTarget[static_cast<size_t>(state.writerOutput * s + k)] = l * s + k;
        }
    }
    m_hasLatency = m_networkLatency > 0;
    m_configurationStamp.fetch_add(1);
    PublishConnections();
    if (reset)
    {
        // The set-up may size the lane buffers anew, and then builds the plan again over them.
        m_rebuildGuard.store(0);
        // Runs with all the locks of this call still held, and the flag released above lets the
        // inner build pass its test. The lane states kept here may point at deleted steps
        // afterwards, so nothing below may use them.
        Setup();
    }
    RebuildStaleVoiceStates();
}

void ZeAudioPluginModular::RebuildStaleVoiceStates()
{
    // Every build gives the plan a new stamp, and a voice state of an older one only ends: without
    // states built again, a voiced network would refuse every later note. The set-up of a build with
    // reset builds the plan again, so only the last build asks.
    const int32_t stamp = m_configurationStamp.load();
    if (!m_inactiveInstance || stamp == m_voiceStatesStamp)
        return;
    // Stored before the call, so that a further request for the same plan, such as the one of the
    // outer build after its set-up, returns above.
    m_voiceStatesStamp = stamp;
    RebuildVoiceStates();
}

// [SECTION] block processing

void ZeAudioPluginModular::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    const int32_t c = GetActiveChannelCount();
    const int32_t s = std::max(1, GetStride());
    const int32_t outBuses = std::max(1, GetOutputBusCount());
    const int32_t inBuses = inputs != nullptr ? GetInputBusCount() : 0;
    auto clearOutputs = [&]
    {
        for (int32_t b = 0; b < outBuses; ++b)
            for (int32_t k = 0; k < c; ++k)
                Clear(outputs[b * s + k], n);
    };
    // Without modules each input bus goes to the output bus of the same number, and output buses
    // beyond the inputs are silent.
    if (GetModuleCount() == 0)
    {
        for (int32_t b = 0; b < outBuses; ++b)
            if (b < inBuses)
                CopyChannels(inputs + b * s, c, outputs + b * s, c, n);
            else
                for (int32_t k = 0; k < c; ++k)
                    Clear(outputs[b * s + k], n);
        return;
    }
    const bool passThrough = !m_lanePassThrough.empty() && m_lanePassThrough[0] != 0;
    // A step writes n samples into each lane buffer, so n must not exceed their length. Each piece
    // fits, so the inner call does not split again; rings and plug-ins carry on from piece to
    // piece.
    if (n > m_laneBuffers.GetLength() && m_laneBuffers.GetLength() > 0)
    {
        // Longer than the lane buffers: pieces of their length, each through the whole plan.
        ze::detail::ProcessInPieces(inputs, inBuses * s, outputs, outBuses * s, n, m_laneBuffers.GetLength(),
                                    [this](float** in, float** out, int32_t length)
                                    { ProcessBasicPlugin(in, out, length); });
        return;
    }
    // The sums at the end add to what is there, and some buses may get no signal at all, so every
    // bus starts silent.
    clearOutputs();
    if (m_plan.empty() && !passThrough)
        return;
    // Longer blocks were split above, so this is met only when the lane buffers have no length;
    // the outputs stay silent.
    if (n > m_laneBuffers.GetLength())
        return;
    if (passThrough && inBuses > 0)
        CopyChannels(inputs, c, outputs, c, n);
    const ZeModularBlock block{inputs, outputs, n, c, s};
    for (auto& step : m_plan)
        step->Process(block);
    // With latency no step was given a direct output, so the first bus is filled by the sums alone
    // and starts again from silence.
    if (m_hasLatency)
        for (int32_t k = 0; k < c; ++k)
            Clear(outputs[k], n);
    // Only after the last step do all lane buffers hold their final signal.
    AddOutputSums(m_outputSums, m_laneBuffers, outputs, outBuses, c, s, n);
}

// [SECTION] voices

ZeAudioPluginModular::VoiceState::VoiceState(ZeAudioPluginModular& owner, int32_t stamp)
    : ZeProcessorStateBlock(owner, stamp)
{
    owner.SizeLaneBuffers(lanes);
}

void ZeAudioPluginModular::SizeLaneBuffers(ZeLaneBufferGrid& set) const
{
    // At least two channels and 1024 samples: a largest block of 256 still gives 1024, one of 2048
    // gives 2048. ProcessVoice compares slot count and length with the plug-in's own buffers and
    // refuses a voice when they differ.
    const int32_t channels = std::max(2, GetActiveChannelCount());
    const int32_t length = std::max(1024, GetMaxBlockSize());
    set.Prepare(LaneCount, channels, std::max(1, GetStride()), length);
}

namespace
{
/// The mark a plug-in passes on to the plug-ins it hosts when they are attached, set on those that
/// are attached already.
void MarkInactive(ZeAudioPlugin& plugin, bool inactive) noexcept
{
    plugin.SetInactiveInstance(inactive);
    // Goes down through every plug-in that hosts others, so nested hosts and their modules get the
    // same mark.
    if (auto* host = dynamic_cast<ZeAudioPluginWithFX*>(&plugin))
        for (int32_t i = 0; i < host->GetSubPluginCount(); ++i)
            MarkInactive(host->GetSubPlugin(i).GetPlugin(), inactive);
}
} // namespace

void ZeAudioPluginModular::SetVoicedMode(bool voiced, ZeAudioPlugin* instrument)
{
    MarkInactive(*this, voiced);
    // Leaving the voiced mode forgets the instrument, so no later rebuild reaches a plug-in that
    // may be gone.
    m_voiceInstrument = voiced ? instrument : nullptr;
}

void ZeAudioPluginModular::RebuildVoiceStates()
{
    // The parent comes first; the instrument is asked only when there is none, and with neither
    // the call does nothing.
    if (GetParent() != nullptr)
        ZeAudioPluginProcessorHost::RebuildVoiceStates();
    else if (m_voiceInstrument != nullptr)
        m_voiceInstrument->RebuildVoiceStates();
}

int32_t ZeAudioPluginModular::GetVoiceTargetCount() const
{
    return static_cast<int32_t>(m_plan.size());
}

ZeAudioPluginWithFX::SubPlugin& ZeAudioPluginModular::GetVoiceTarget(int32_t position) const
{
    return *m_plan[static_cast<size_t>(position)]->module;
}

bool ZeAudioPluginModular::AcceptsVoiceNote(int32_t position, const ZeVoiceNote& voice,
                                            ZeProcessorStateBlock& /*state*/)
{
    if (position < 0 || position >= GetVoiceTargetCount())
        return false;
    const Module& module = *m_plan[static_cast<size_t>(position)]->module;
    // A module's channel counts from 1 and 0 takes all, while the note's channel counts from 0: a
    // module set to 10 accepts channel 9.
    if (module.MIDIChannel != 0 && module.MIDIChannel != voice.channel + 1)
        return false;
    if (voice.note < module.NoteMin || voice.note > module.NoteMax)
        return false;
    if (m_sustainDown ? !module.VoiceSustainOn : !module.VoiceSustainOff)
        return false;
    // Rounded to the nearest step, halves upwards: a velocity of 0.5 is 63.5 and becomes 64, so a
    // module with a maximum of 63 refuses it.
    const auto velocity = static_cast<int32_t>(std::lround(voice.velocity * 127.0));
    if (velocity < module.TVelocityOn || velocity > module.TVelocityMax)
        return false;
    return !module.GetPlugin().IsBypassed();
}

std::unique_ptr<ZeProcessorStateBlock> ZeAudioPluginModular::NewStateBlock(int32_t stamp)
{
    return std::make_unique<VoiceState>(*this, stamp);
}

int32_t ZeAudioPluginModular::ProcessVoice(const ZeVoiceNote& voice, ZeVoiceState* state, float** inputs,
                                           float** outputs, int32_t n, bool ownLanes)
{
    // The steps are matched to the state's members by index, so the counts must agree before any
    // member is touched.
    auto* block = dynamic_cast<VoiceState*>(CurrentBlock(state));
    if (block == nullptr || block->GetMemberCount() != static_cast<int32_t>(m_plan.size()))
        return 3;
    // With the plug-in's own buffers, voices must render one after another, because they all write
    // the same lanes.
    ZeLaneBufferGrid& lanes = ownLanes ? block->lanes : m_laneBuffers;
    // The voice's lanes were sized with its state; a plan built over other sizes has a new stamp, so
    // a difference here means a state made while a set-up ran.
    if (lanes.GetSlotCount() != m_laneBuffers.GetSlotCount() || lanes.GetLength() != m_laneBuffers.GetLength())
        return 3;
    const int32_t length = lanes.GetLength();
    if (length > 0 && n > length)
    {
        // Longer than the lane buffers: pieces of their length, each through the whole plan.
        const int32_t s = std::max(1, GetStride());
        int32_t result = 0;
        ze::detail::ProcessInPieces(inputs, inputs != nullptr ? GetInputBusCount() * s : 0, outputs,
                                    std::max(1, GetOutputBusCount()) * s, n, length,
                                    [&](float** in, float** out, int32_t piece)
                                    {
                                        // After a piece has failed the rest are skipped, and its
                                        // code is what the caller gets.
                                        if (result == 0)
                                            result = ProcessVoice(voice, state, in, out, piece, ownLanes);
                                    });
        return result;
    }
    const int32_t c = GetActiveChannelCount();
    const int32_t s = std::max(1, GetStride());
    const int32_t outBuses = std::max(1, GetOutputBusCount());
    const int32_t inBuses = inputs != nullptr ? GetInputBusCount() : 0;
    // A plan without steps still lets the voice live: it passes the input buses on, clears the
    // others and returns 0.
    if (m_plan.empty())
    {
        for (int32_t b = 0; b < outBuses; ++b)
            if (b < inBuses)
                CopyChannels(inputs + b * s, c, outputs + b * s, c, n);
            else
                for (int32_t k = 0; k < c; ++k)
                    Clear(outputs[b * s + k], n);
        return 0;
    }
    if (inBuses > 0 && !m_lanePassThrough.empty() && m_lanePassThrough[0] != 0)
        CopyChannels(inputs, c, outputs, c, n);
    const ZeModularBlock context{inputs, outputs, n, c, s};
    // Null tells the steps to use the pointers stored in the plan, which lead into the plug-in's
    // own buffers.
    ZeLaneBufferGrid* own = ownLanes ? &block->lanes : nullptr;
    for (size_t i = 0; i < m_plan.size(); ++i)
        if (m_plan[i]->ProcessVoice(voice, block->GetMember(static_cast<int32_t>(i)), context, own) == 3)
            return 3;
    if (m_hasLatency)
        for (int32_t b = 0; b < outBuses; ++b)
            for (int32_t k = 0; k < c; ++k)
                Clear(outputs[b * s + k], n);
    AddOutputSums(m_outputSums, lanes, outputs, outBuses, c, s, n);
    return 0;
}

void ZeAudioPluginModular::NotifySubPlugins(intptr_t value, ZeEventReceiver* /*record*/)
{
    // Each plug-in is told its own module in place of the record passed in, and modules that got
    // no step are not told.
    for (const auto& step : m_plan)
        step->module->GetPlugin().NotifySubPlugins(value, step->module);
}
