// ZeAudioPluginBase host values: values kept while a lock is busy, one value from the host's thread,
// the block's values through the lean lanes (a copy per kernel tier) and the general way.
// [SECTION] values kept for the next block and one value from the host
// [SECTION] the general way and the host lanes
// [SECTION] the block road: the lean loop and its copies
#include "plugin/core/base/ZeAudioPluginBase.h"

#include "bindings/ZeValueBindingSpecial.h"
#include "core/ZeException.h"
#include "core/system/ZeKernelTier.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/base/ZeAudioPluginBase_Internal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <immintrin.h>
#include <optional>
#include <typeinfo>

// [SECTION] values kept for the next block and one value from the host ---------------------------------

namespace
{
/// The bits of 1.0: a double whose bits, read as an unsigned number, are at most these is a
/// position from +0 to 1 (a sign bit, any larger number and every NaN lie above).
constexpr uint64_t kOneBits = 0x3FF0000000000000;

/// A host value as the parameters take it: a position of 0..1, where a value beyond an end counts
/// as that end (and -0 as 0), so that no parameter keeps or applies a position outside its range.
/// False for a value that is not a number, which names no position and is dropped. Told apart by
/// its bits, as the lean way tells them: the blocks run with denormals read as zero, under which a
/// comparison would take the smallest positions for 0.
[[gnu::always_inline]] inline bool TakeHostPosition(double& value) noexcept
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (bits <= kOneBits)
        return true;
    if (value != value)
        return false;
    value = bits >> 63 != 0 ? 0.0 : 1.0;
    return true;
}
} // namespace

void ZeAudioPluginBase::KeepPendingHostValue(int32_t index, double value) noexcept
{
    // Kept as it will be taken: a value that is not a number would only push out the one before it.
    if (!TakeHostPosition(value))
        return;
    // Same index: the latest value wins. Else the first free slot; when every slot is taken, the last one.
    int32_t slot = -1;
    for (int32_t i = 0; i < kPendingHostSlots; ++i)
    {
        if (m_pendingHost[i].index.load(std::memory_order_acquire) == index)
        {
            slot = i;
            break;
        }
    }
    if (slot < 0)
    {
        for (int32_t i = 0; i < kPendingHostSlots && slot < 0; ++i)
        {
            int32_t expected = -1;
            if (m_pendingHost[i].index.compare_exchange_strong(expected, index))
                slot = i;
        }
    }
    if (slot < 0)
    {
        slot = kPendingHostSlots - 1;
        m_pendingHost[slot].index.store(index);
    }
    m_pendingHost[slot].value.store(value, std::memory_order_release);
    m_hostValuesPending.store(true, std::memory_order_release);
}

void ZeAudioPluginBase::TakePendingHostValues()
{
    if (!m_hostValuesPending.exchange(false))
        return;
    for (int32_t i = 0; i < kPendingHostSlots; ++i)
    {
        const int32_t index = m_pendingHost[i].index.load(std::memory_order_acquire);
        if (index < 0)
            continue;
        const double value = m_pendingHost[i].value.load(std::memory_order_acquire);
        m_pendingHost[i].index.store(-1, std::memory_order_release);
        SetParameterFromHost(0, index, value);
    }
}

void ZeAudioPluginBase::ForgetPendingHostValuesOf(const ZeHostParameterValue* values, int32_t count) noexcept
{
    for (int32_t i = 0; i < kPendingHostSlots; ++i)
    {
        const int32_t index = m_pendingHost[i].index.load(std::memory_order_acquire);
        if (index < 0)
            continue;
        for (int32_t k = 0; k < count; ++k)
            if (values[k].index == index)
            {
                // Only a slot that still holds this parameter: another thread may have taken it anew.
                int32_t expected = index;
                m_pendingHost[i].index.compare_exchange_strong(expected, -1, std::memory_order_acq_rel);
                break;
            }
    }
}

void ZeAudioPluginBase::SetParameterFromHost(int32_t position, int32_t index, double value)
{
    if (!TakeHostPosition(value))
        return;
    // On a thread that runs blocks (the host's audio thread setting values before its block) the
    // value takes the ways of the block's own: no change post there takes the global event lock.
    std::optional<ZeAudioThreadScope> audioThread;
    if (ze::detail::t_runsPluginBlocks)
        audioThread.emplace();
    // A value that the lean way takes goes in as the block's own values do: the host-parameter
    // lock looked at, not taken (everything that changes the host-parameter list, the lanes with
    // it, holds the plug-in lock besides it), and the plug-in and process locks taken together,
    // one atomic operation each way; the lane is looked at only under them. Locks held by another
    // thread, or by this one already, send the value the usual way below, as does a value that
    // the lean way leaves.
    if (!m_hostParameterLock.IsHeldByAnotherThread() && m_lockPair->TryLockBoth())
    {
        bool taken = false;
        try
        {
            taken = IsLeanHostValueLikely(position, index) && SetLeanValueBothLocked(position, index, value);
        }
        catch (...)
        {
            m_lockPair->UnlockBoth();
            throw;
        }
        m_lockPair->UnlockBoth();
        if (taken)
            return;
    }
    // Both locks are only tried, each with its inline try and release (the same locks as their
    // virtual Lock and Unlock, without the calls).
    if (!m_hostParameterLock.TryLockInline())
    {
        KeepPendingHostValue(index, value);
        return;
    }
    if (!m_pluginLock->TryLockInline())
    {
        m_hostParameterLock.UnlockInline();
        KeepPendingHostValue(index, value);
        return;
    }
    // The ways below wait for the process lock. A thread that runs blocks never waits: it tries the
    // lock here (after the plug-in lock, as everywhere), and a refused try keeps the value for the
    // next block as the block's own values are kept; held, the waits below only enter it again.
    const bool processTried = ZeAudioThreadScope::IsActive();
    if (processTried && !m_processLock->TryLockInline())
    {
        m_pluginLock->UnlockInline();
        m_hostParameterLock.UnlockInline();
        KeepPendingHostValue(index, value);
        return;
    }
    const auto unlock = [this, processTried]() noexcept
    {
        if (processTried)
            m_processLock->UnlockInline();
        m_pluginLock->UnlockInline();
        m_hostParameterLock.UnlockInline();
    };
    try
    {
        if (!SetLeanValueFromHost(position, index, value))
        {
            const ZeHostParameterValue one{position, index, value};
            SetParameterFromHost_Locked(&one, 1, ProcessLock::Take);
        }
    }
    catch (...)
    {
        unlock();
        throw;
    }
    unlock();
}

// [SECTION] the general way and the host lanes -----------------------------------------------------------

namespace
{
/// The parameter classes whose set, apply and applied value are those of the plain floating
/// parameter (they override none of them).
bool TakesValuesPlainly(const ZeParameter& parameter)
{
    const std::type_info& type = typeid(parameter);
    return type == typeid(ZeDoubleParameter) || type == typeid(ZeDecibelParameter) || type == typeid(ZeVolumeParameter);
}

/// The binding through which the record's parameter takes a host value without virtual calls, or
/// null when it must take the general way. The classes are looked up once per record and binding.
[[gnu::always_inline]] inline ZeValueBindingDouble* PlainHostBinding(ZeAudioPluginBase::Parameter& record)
{
    using Record = ZeAudioPluginBase::Parameter;
    if (record.hostLaw == Record::kLawUnknown)
        record.hostLaw = TakesValuesPlainly(*record.parameter) ? Record::kLawPlain : Record::kLawOther;
    if (record.hostLaw != Record::kLawPlain)
        return nullptr;
    // The binding is asked each time: one set later may take the former one's address. Whether its
    // class has the plain law the parameter worked out when it took it.
    auto* parameter = static_cast<ZeDoubleParameter*>(record.parameter);
    return parameter->HasPlainLaw() ? &parameter->GetDoubleBinding() : nullptr;
}

/// SetParameterValue's steps for a parameter of the plain floating law, in the copy of the
/// processor's tier (defined with the tiers below).
void SetPlainValueNow(ZeParameter& parameter, ZeValueBindingDouble& plain, double value);

} // namespace

void ZeAudioPluginBase::SetParameterValue(int32_t index, double value)
{
    // The value, its applied position and the handlers it runs are what the blocks read and write:
    // a thread that runs no blocks (an editor, a morph) sets it under the change locks, which it may
    // wait for (a waiter gets them at the next block's release). The blocks' thread, in a block or
    // between blocks, and a holder of the process lock go straight on.
    if (!ze::detail::t_runsPluginBlocks && !ZeAudioThreadScope::IsActive() && !m_processLock->IsHeldByThisThread())
    {
        const ChangeLocks locks(*this);
        SetParameterValueLocked(index, value);
        return;
    }
    SetParameterValueLocked(index, value);
}

void ZeAudioPluginBase::SetParameterValueLocked(int32_t index, double value)
{
    Parameter* record = GetRecord(index);
    if (record == nullptr)
        return;
    ZeParameter* parameter = record->parameter;
    // The common floating kinds take the steps of their SetNormalizedValue and ApplyNormalizedValue
    // called directly: the MIDI controllers write hundreds of values a block on the audio thread.
    if (ZeValueBindingDouble* plain = PlainHostBinding(*record))
    {
        SetPlainValueNow(*parameter, *plain, value);
        return;
    }
    if (parameter->SetNormalizedValue(value))
        parameter->ApplyNormalizedValue(parameter->GetNormalisedValue());
}

namespace
{
/// The generation that host lanes are made of (HostLane::plan): the counts only move on, so their
/// sum moves on with any of them.
inline uint64_t HostPlanGeneration() noexcept
{
    return ZeEventBase::GetHandlerGeneration() + ZeParameter::GetSetupGeneration() + ZeValueBinding::GetLawGeneration();
}

/// Whether maximum - minimum, as a double, is the exact difference of two finite ends in order:
/// then fma(u, span, minimum) of a u in 0..1 lies within the ends, each rounded from an exact
/// value between them.
bool IsExactSpan(double minimum, double maximum, double span) noexcept
{
    if (!(std::isfinite(minimum) && std::isfinite(maximum) && std::isfinite(span) && minimum <= maximum))
        return false;
    // The rounding error of the subtraction (two-sum): zero exactly when nothing was rounded.
    const double back = span - maximum;
    const double error = (maximum - (span - back)) + (-minimum - back);
    return error == 0.0;
}
} // namespace

void ZeAudioPluginBase::MakeHostLane(size_t index, const Parameter& record, ZeValueBindingDouble* plain,
                                     uint64_t generation) noexcept
{
    if (index >= m_hostLanes.size())
        return;
    HostLane& lane = m_hostLanes[index];
    lane.plan = 0;
    ZeParameter& parameter = *record.parameter;
    // A plug-in that links host values keeps them all on the general way, which links them.
    if (plain == nullptr || parameter.HasFlag(ZeParameterFlag::Immediate) || m_linkHostValues)
        return;
    lane.parameter = static_cast<ZeDoubleParameter*>(&parameter);
    if (parameter.OnChange.HasHandlers())
    {
        lane.plan = (generation << 2) + kLanePlainOnly;
        return;
    }
    ZeAudioPluginBase* markOwner = parameter.GetOwner();
    lane.target = plain->GetTarget();
    lane.minimum = plain->GetMinimum();
    lane.maximum = plain->GetMaximum();
    lane.span = lane.maximum - lane.minimum;
    lane.mark = parameter.HasFlag(ZeParameterFlag::MarksOwner) && markOwner != nullptr ? &markOwner->m_parametersChanged
                                                                                       : nullptr;
    lane.appliedHandlers = parameter.OnValueApplied.HasHandlers();
    const bool fast = !lane.appliedHandlers && lane.mark == &m_parametersChanged && plain->IsAssigned() &&
                      IsExactSpan(lane.minimum, lane.maximum, lane.span);
    lane.plan = (generation << 2) + (fast ? kLaneFast : kLaneLean);
}

void ZeAudioPluginBase::SetParameterFromHost_Locked(const ZeHostParameterValue* values, int32_t count, ProcessLock lock)
{
    // What the values of one call leave as it is: the list's bounds and how untimed values go in.
    const int32_t limit = m_hostInterface != nullptr ? GetParameterCount() : GetRecordCount();
    const bool awaitingFirstBlock = m_awaitingFirstBlock.load(std::memory_order_relaxed);
    const bool untimed = lock == ProcessLock::Held && (!m_sampleAccurateEvents || m_asleep);
    const uint64_t generation = HostPlanGeneration();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t position = values[i].position;
        const int32_t index = values[i].index;
        double value = values[i].value;
        // The record count is read again: a handler run by an apply may have emptied the list.
        if (index < 0 || index >= limit || static_cast<size_t>(index) >= m_records.size() || !TakeHostPosition(value))
            continue;
        if (m_linkHostValues && !m_linkingHostValue)
        {
            LinkHostValue({position, index, value}, lock);
            if (static_cast<size_t>(index) >= m_records.size())
                continue;
        }
        Parameter& record = *m_records[static_cast<size_t>(index)];
        ZeParameter* parameter = record.parameter;
        ZeAudioPluginBase* hostOwner = parameter->GetHostOwner();
        if (hostOwner != nullptr && hostOwner != this)
        {
            MakeHostLane(static_cast<size_t>(index), record, nullptr, generation);
            hostOwner->SetParameterFromHost(position, parameter->GetHostIndex(), value);
            continue;
        }
        // Nothing applied to the parameter yet: the processing has had the position it holds
        // before the value goes in, which a timed change ramps from (negative: something was applied).
        const double held = parameter->HasAppliedPosition() ? -1.0 : parameter->GetNormalisedValue();
        // The common floating kinds take the value through the same steps, called directly.
        ZeValueBindingDouble* plain = PlainHostBinding(record);
        if (plain != nullptr)
        {
            const bool changed = plain->SetNormalizedPlain(value);
            MakeHostLane(static_cast<size_t>(index), record, plain, generation);
            parameter->PostChangeEvent();
            if (!changed)
                continue;
        }
        else
        {
            MakeHostLane(static_cast<size_t>(index), record, nullptr, generation);
            if (!parameter->SetNormalizedValue(value))
                continue;
        }
        if (parameter->HasFlag(ZeParameterFlag::Immediate) || awaitingFirstBlock)
        {
            parameter->ApplyNormalizedValue(parameter->GetNormalisedValue());
            parameter->PostChangeEvent();
        }
        else if (untimed || (lock == ProcessLock::Held && position < 1))
        {
            // The block's own untimed values: applied at once, without the way through the timed events.
            try
            {
                if (plain != nullptr)
                    ApplyPlainEditNow(*parameter, value);
                else
                    ApplyEditNow(*parameter, value, true);
            }
            catch (...)
            {
                KeepFailedEdit(index, value);
            }
        }
        else if (position < 1)
        {
            // An untimed value from the host's thread: applied at once under the process lock, the
            // step of SetParameterEdited for it taken directly.
            try
            {
                const double taken = plain != nullptr ? plain->GetValue() : 0.0;
                ZeLockGuard guard(*m_processLock, true, 1);
                if (plain != nullptr)
                    ApplyPlainEditAgain(*parameter, *plain, value, taken);
                else
                    ApplyEditNow(*parameter, value);
            }
            catch (...)
            {
                KeepFailedEdit(index, value);
            }
        }
        else
        {
            SetParameterEdited(position, index, value, lock, held);
        }
    }
}

void ZeAudioPluginBase::LinkHostValue(const ZeHostParameterValue& source, ProcessLock lock)
{
    int32_t linked[kMaxLinkedHostValues];
    const int32_t count =
        std::min(GetLinkedHostParameters(source.index, linked, kMaxLinkedHostValues), kMaxLinkedHostValues);
    if (count <= 0)
        return;
    m_linkingHostValue = true;
    try
    {
        for (int32_t k = 0; k < count; ++k)
        {
            if (linked[k] == source.index)
                continue;
            const ZeHostParameterValue value{source.position, linked[k], source.value};
            SetParameterFromHost_Locked(&value, 1, lock);
        }
    }
    catch (...)
    {
        m_linkingHostValue = false;
        throw;
    }
    m_linkingHostValue = false;
}

// [SECTION] the block road: the lean loop and its copies -----------------------------------------------

namespace
{
/// Whether the host values take the copies built for AVX2 and FMA (the AVX2 tier and above) or
/// the plain ones, asked once per block or value. Both give the same bits: a fused multiply-add
/// rounds once, in either copy (the plain one calls std::fma).
inline bool WideTier() noexcept
{
    return ze::detail::ActiveKernelTier() >= KernelTier::AVX2;
}

/// SetNormalizedValue and ApplyNormalizedValue of a plain floating parameter, called directly.
[[gnu::always_inline]] inline void SetPlainValueSteps(ZeParameter& parameter, ZeValueBindingDouble& plain, double value)
{
    const bool changed = plain.SetNormalizedPlain(value);
    parameter.PostChangeEvent();
    if (!changed)
        return;
    // ApplyNormalizedValue of the value's position: the value written again from the position
    // (a round trip that may move it by a rounding step) and validated, then the base's apply.
    const double position = plain.GetNormalizedPlain();
    plain.SetValuePlain(plain.ZeValueBindingNumeric<double>::NormalizedToValue(position));
    parameter.ApplyBaseNormalizedValue(position);
}

// The MIDI controllers write hundreds of values a block: the fused multiply-adds of the steps
// inline at the AVX2 tier instead of calls to std::fma (the same bits either way).
[[gnu::target("fma"), gnu::noinline]] void SetPlainValueFused(ZeParameter& parameter, ZeValueBindingDouble& plain,
                                                              double value)
{
    SetPlainValueSteps(parameter, plain, value);
}

[[gnu::noinline]] void SetPlainValueBase(ZeParameter& parameter, ZeValueBindingDouble& plain, double value)
{
    SetPlainValueSteps(parameter, plain, value);
}

void SetPlainValueNow(ZeParameter& parameter, ZeValueBindingDouble& plain, double value)
{
    if (WideTier())
        SetPlainValueFused(parameter, plain, value);
    else
        SetPlainValueBase(parameter, plain, value);
}

/// What a value that the lean lane's own steps took asks of the loop.
enum class LaneStep : uint8_t
{
    Next,
    Stop,
    StopAfter,
    ApplyLeft
};
} // namespace

/// The block road of the host values: the lean loop over the lanes (see
/// ZeAudioPluginBase::HostLane) and the general way from the first value it leaves on, each
/// built twice: with the target attributes of the AVX2 tier (AVX2 and FMA), and plain for the
/// Base tier. They stay in this source rather than in a tier source of their own because they
/// call into the parameters, bindings and locks, whose inline functions a whole source built
/// for AVX2 would compile (and might share with the plain copies); an attribute builds only
/// the functions it marks.
struct ZeHostValueBlocks
{
    using Lane = ZeAudioPluginBase::HostLane;

    /// The bound of the indexes the lean way takes: those the host may send (the automatable
    /// records with a host, else every record) that have a lane.
    static uint32_t Limit(ZeAudioPluginBase& plugin) noexcept
    {
        const int32_t listed =
            plugin.GetHostInterface() != nullptr ? plugin.GetParameterCount() : plugin.GetRecordCount();
        return std::min(static_cast<uint32_t>(listed), static_cast<uint32_t>(plugin.m_hostLanes.size()));
    }

    /// A value on the lean way that the fast steps do not take (a lane of the other kind, or a
    /// position outside 0..1): the binding's own plain steps, the lane's mark and, when the lane
    /// says there are any, the applied-value handlers, in the order of the general way. A lane of
    /// another generation or kind stops the loop.
    [[gnu::always_inline]] static inline LaneStep LaneValue(const Lane& lane, double position,
                                                            uint64_t fastPlan) noexcept
    {
        const uint64_t kind = lane.plan & 3;
        if ((lane.plan >> 2) != (fastPlan >> 2) ||
            (kind != ZeAudioPluginBase::kLaneFast && kind != ZeAudioPluginBase::kLaneLean))
            return LaneStep::Stop;
        // Only a position outside 0..1 (or not a number) comes here from a fast lane.
        if (!TakeHostPosition(position))
            return LaneStep::Next;
        ZeDoubleParameter& parameter = *lane.parameter;
        if (!parameter.GetDoubleBinding().SetNormalizedPlain(position))
            return LaneStep::Next;
        const double applied = parameter.GetAppliedPosition();
        if (applied < 0.0)
            return LaneStep::ApplyLeft;
        // |applied - value| < 1e-8 (or not a number): nothing to apply.
        if (!(std::fabs(applied - position) >= 1e-8))
            return LaneStep::Next;
        parameter.WriteBaseAppliedValue(position);
        if (lane.mark != nullptr)
            lane.mark->store(true, std::memory_order_relaxed);
        if (!lane.appliedHandlers)
            return LaneStep::Next;
        parameter.RunValueAppliedHandlers();
        return LaneStep::StopAfter;
    }

    /// What the fast step left of a value (FastLaneValue).
    enum class FastStep : uint8_t
    {
        Unchanged,      ///< the variable held the value already
        Kept,           ///< changed, within 1e-8 of the applied position: nothing applied
        Applied,        ///< changed and applied: the plug-in's mark is due
        NothingApplied, ///< changed, but the parameter has nothing applied yet: the caller applies it
    };

    /// The fast step of a position of 0..1 on a fast lane of this generation: the binding's
    /// SetNormalizedPlain, the clamp left out (the span is exact, so the law's value of such a
    /// position lies within the range already), the compare, and by the 1e-8 rule the applied
    /// position. The mark is left to the caller.
    [[gnu::always_inline]] static inline FastStep FastLaneValue(const Lane& lane, double position) noexcept
    {
        // The value goes in whole (relaxed): the GUI side and a save read it while blocks run.
        const double before = *lane.target;
        const double value = std::fma(position, lane.span, lane.minimum);
        std::atomic_ref<double>(*lane.target).store(value, std::memory_order_relaxed);
        if (value == before)
            return FastStep::Unchanged;
        const double applied = lane.parameter->GetAppliedPosition();
        if (applied < 0.0)
            return FastStep::NothingApplied;
        if (!(std::fabs(applied - position) >= 1e-8)) [[unlikely]]
            return FastStep::Kept;
        lane.parameter->WriteBaseAppliedValue(position);
        return FastStep::Applied;
    }

    /// The lean loop from the value at i: per value the lane, its plan (a fast lane of this
    /// generation: the plain law, not immediate, nobody listening, this plug-in's mark), the law
    /// from the lane (a position of 0..1 needs no clamp there) and the compare, then the applied
    /// value and the mark. The mark is left once, before anything else may look at it (the other
    /// lanes' steps, the handlers, the caller). Returns the position of the first value it leaves
    /// (applyLeft: see ZeAudioPluginBase::ApplyLeanHostValues).
    template <bool kUntimed>
    [[gnu::always_inline]] static inline int32_t LeanValues(Lane* lanes, const ZeHostParameterValue* values, int32_t i,
                                                            int32_t count, uint32_t limit, uint64_t fastPlan,
                                                            std::atomic<bool>& ownMark, bool& applyLeft) noexcept
    {
        bool marked = false;
        const ZeHostParameterValue* v = values + i;
        const ZeHostParameterValue* const end = values + count;
        for (; v != end; ++v)
        {
            // The empty statements keep each test a branch of its own: taken almost never, they
            // cost less than the tests merged into one.
            if (!kUntimed && v->position > 0) [[unlikely]]
                break;
            asm volatile("");
            const uint32_t index = static_cast<uint32_t>(v->index);
            if (index >= limit)
                break;
            // Read before the stores below, which may not be seen to leave the host's values as
            // they are.
            const double position = v->value;
            uint64_t bits;
            std::memcpy(&bits, &position, sizeof bits);
            Lane& lane = lanes[index];
            if (lane.plan == fastPlan) [[likely]]
            {
                asm volatile("");
                if (bits <= kOneBits) [[likely]]
                {
                    const FastStep step = FastLaneValue(lane, position);
                    if (step == FastStep::NothingApplied)
                    {
                        // Nothing applied yet: the caller applies it the general way.
                        applyLeft = true;
                        break;
                    }
                    marked |= step == FastStep::Applied;
                    continue;
                }
            }
            if (marked)
                ownMark.store(true, std::memory_order_relaxed);
            marked = false;
            const LaneStep step = LaneValue(lane, position, fastPlan);
            if (step == LaneStep::Next)
                continue;
            applyLeft = step == LaneStep::ApplyLeft;
            if (step == LaneStep::StopAfter)
                ++v;
            break;
        }
        i = static_cast<int32_t>(v - values);
        if (marked)
            ownMark.store(true, std::memory_order_relaxed);
        return i;
    }

    [[gnu::always_inline]] static inline int32_t Lean(ZeAudioPluginBase& plugin, const ZeHostParameterValue* values,
                                                      int32_t i, int32_t count, bool untimed, uint64_t fastPlan,
                                                      bool& applyLeft) noexcept
    {
        const uint32_t limit = Limit(plugin);
        Lane* lanes = plugin.m_hostLanes.data();
        return untimed
                   ? LeanValues<true>(lanes, values, i, count, limit, fastPlan, plugin.m_parametersChanged, applyLeft)
                   : LeanValues<false>(lanes, values, i, count, limit, fastPlan, plugin.m_parametersChanged, applyLeft);
    }

    // The groups below read a lane's first four words as one vector.
    static_assert(offsetof(Lane, plan) == 0 && offsetof(Lane, target) == 8 && offsetof(Lane, minimum) == 16 &&
                  offsetof(Lane, span) == 24 && sizeof(ZeHostParameterValue) == 16);

    /// The lean loop's fast steps for whole groups of four values from v on, each group at once:
    /// it goes on while all four are untimed (or kUntimed), their indexes within the bound, their
    /// lanes fast lanes of this generation with four different variables, their positions 0..1
    /// and none of the changed ones meets a parameter with nothing applied yet. The law, the
    /// compare and the 1e-8 rule are those of the loop, operation for operation (the same fused
    /// multiply-add), so each value ends as the loop leaves it: its variable set, and where it
    /// changed the value by the rule, its applied position. A group that does not qualify is left
    /// as it is, with everything after it, to the loop; marked: some value was applied.
    template <bool kUntimed>
    [[gnu::target("avx2,fma"), gnu::always_inline]] static inline const ZeHostParameterValue*
    FastGroups(const Lane* lanes, const ZeHostParameterValue* v, const ZeHostParameterValue* end, uint32_t limit,
               uint64_t fastPlan, bool& marked) noexcept
    {
        // A position from +0 to 1 has bits of at most kOneBits as an unsigned number; with the
        // sign bit flipped the signed compare says the same.
        const __m256i flip = _mm256_set1_epi64x(INT64_MIN);
        const __m256i oneFlipped = _mm256_set1_epi64x(static_cast<int64_t>(kOneBits ^ 0x8000000000000000));
        const __m256i lastIndex = _mm256_set1_epi64x(static_cast<int64_t>(limit) - 1);
        const __m256i plan = _mm256_set1_epi64x(static_cast<int64_t>(fastPlan));
        const __m256i all = _mm256_set1_epi64x(-1);
        const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
        const __m256d rule = _mm256_set1_pd(1e-8);
        const __m256d zero = _mm256_setzero_pd();
        __m256d applies = zero;
        for (; end - v >= 4; v += 4)
        {
            // The four values as vectors, in the order 0, 2, 1, 3 (which all below keep).
            const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
            const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + 2));
            const __m256i where = _mm256_unpacklo_epi64(first, second);
            const __m256i bits = _mm256_unpackhi_epi64(first, second);
            const __m256i index = _mm256_srli_epi64(where, 32);
            __m256i off = _mm256_or_si256(_mm256_cmpgt_epi64(_mm256_xor_si256(bits, flip), oneFlipped),
                                          _mm256_cmpgt_epi64(index, lastIndex));
            if (!kUntimed)
                off = _mm256_or_si256(off, _mm256_cmpgt_epi64(_mm256_slli_epi64(where, 32), _mm256_setzero_si256()));
            if (!_mm256_testz_si256(off, off))
                break;
            // The lanes found from the indexes read again one by one: four loads take less time
            // than moving the lanes' addresses out of the vector, lane by lane.
            const Lane& l0 = lanes[static_cast<uint32_t>(v[0].index)];
            const Lane& l1 = lanes[static_cast<uint32_t>(v[1].index)];
            const Lane& l2 = lanes[static_cast<uint32_t>(v[2].index)];
            const Lane& l3 = lanes[static_cast<uint32_t>(v[3].index)];
            const __m256i r0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(&l0));
            const __m256i r1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(&l1));
            const __m256i r2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(&l2));
            const __m256i r3 = _mm256_load_si256(reinterpret_cast<const __m256i*>(&l3));
            const __m256i low02 = _mm256_unpacklo_epi64(r0, r2);
            const __m256i low13 = _mm256_unpacklo_epi64(r1, r3);
            const __m256i high02 = _mm256_unpackhi_epi64(r0, r2);
            const __m256i high13 = _mm256_unpackhi_epi64(r1, r3);
            const __m256i plans = _mm256_permute2x128_si256(low02, low13, 0x20);
            const __m256i targets = _mm256_permute2x128_si256(high02, high13, 0x20);
            // Four fast lanes of this generation with four different variables (two values for
            // one index, or two bindings of one variable, take the loop, one after the other).
            const __m256i same = _mm256_or_si256(_mm256_cmpeq_epi64(targets, _mm256_permute4x64_epi64(targets, 0x39)),
                                                 _mm256_cmpeq_epi64(targets, _mm256_permute4x64_epi64(targets, 0x4E)));
            if (!_mm256_testc_si256(_mm256_andnot_si256(same, _mm256_cmpeq_epi64(plans, plan)), all))
                break;
            const __m256d minimum = _mm256_castsi256_pd(_mm256_permute2x128_si256(low02, low13, 0x31));
            const __m256d span = _mm256_castsi256_pd(_mm256_permute2x128_si256(high02, high13, 0x31));
            const __m256d position = _mm256_castsi256_pd(bits);
            // The variables read one by one through the lanes' own addresses: on processors where
            // a gather is split into many steps (AMD's), four loads take far less time.
            const __m256d before = _mm256_setr_pd(*l0.target, *l2.target, *l1.target, *l3.target);
            const __m256d value = _mm256_fmadd_pd(position, span, minimum);
            const __m256d changed = _mm256_cmp_pd(value, before, _CMP_NEQ_UQ);
            const __m256d applied =
                _mm256_setr_pd(l0.parameter->GetAppliedPosition(), l2.parameter->GetAppliedPosition(),
                               l1.parameter->GetAppliedPosition(), l3.parameter->GetAppliedPosition());
            // A changed value of a parameter with nothing applied yet: the loop leaves its apply.
            if (!_mm256_testz_pd(changed, _mm256_cmp_pd(applied, zero, _CMP_LT_OQ)))
                break;
            const __m256d distance = _mm256_and_pd(_mm256_sub_pd(applied, position), magnitude);
            const __m256d apply = _mm256_and_pd(changed, _mm256_cmp_pd(distance, rule, _CMP_GE_OQ));
            // The positions the parameters end with: the value's where it applies, else the one
            // they hold (written back as it is).
            const __m256d after = _mm256_blendv_pd(applied, position, apply);
            const __m128d value02 = _mm256_castpd256_pd128(value);
            const __m128d value13 = _mm256_extractf128_pd(value, 1);
            const __m128d after02 = _mm256_castpd256_pd128(after);
            const __m128d after13 = _mm256_extractf128_pd(after, 1);
            _mm_storel_pd(l0.target, value02);
            _mm_storel_pd(l1.target, value13);
            _mm_storeh_pd(l2.target, value02);
            _mm_storeh_pd(l3.target, value13);
            l0.parameter->WriteBaseAppliedValue(_mm_cvtsd_f64(after02));
            l1.parameter->WriteBaseAppliedValue(_mm_cvtsd_f64(after13));
            l2.parameter->WriteBaseAppliedValue(_mm_cvtsd_f64(_mm_unpackhi_pd(after02, after02)));
            l3.parameter->WriteBaseAppliedValue(_mm_cvtsd_f64(_mm_unpackhi_pd(after13, after13)));
            applies = _mm256_or_pd(applies, apply);
        }
        marked = !_mm256_testz_pd(applies, applies);
        return v;
    }

    /// Lean, whole groups of four values at once first (FastGroups), the loop from the first
    /// value they leave.
    [[gnu::target("avx2,fma"), gnu::always_inline]] static inline int32_t
    LeanGroups(ZeAudioPluginBase& plugin, const ZeHostParameterValue* values, int32_t i, int32_t count, bool untimed,
               uint64_t fastPlan, bool& applyLeft) noexcept
    {
        const uint32_t limit = Limit(plugin);
        const Lane* lanes = plugin.m_hostLanes.data();
        bool marked = false;
        const ZeHostParameterValue* end = values + count;
        const ZeHostParameterValue* v = untimed ? FastGroups<true>(lanes, values + i, end, limit, fastPlan, marked)
                                                : FastGroups<false>(lanes, values + i, end, limit, fastPlan, marked);
        if (marked)
            plugin.m_parametersChanged.store(true, std::memory_order_relaxed);
        i = static_cast<int32_t>(v - values);
        if (i == count)
            return i;
        return Lean(plugin, values, i, count, untimed, fastPlan, applyLeft);
    }

    [[gnu::target("avx2,fma"), gnu::noinline]] static int32_t LeanWide(ZeAudioPluginBase& plugin,
                                                                       const ZeHostParameterValue* values, int32_t i,
                                                                       int32_t count, bool untimed, uint64_t fastPlan,
                                                                       bool& applyLeft) noexcept
    {
        return LeanGroups(plugin, values, i, count, untimed, fastPlan, applyLeft);
    }

    [[gnu::noinline]] static int32_t LeanPlain(ZeAudioPluginBase& plugin, const ZeHostParameterValue* values, int32_t i,
                                               int32_t count, bool untimed, uint64_t fastPlan, bool& applyLeft) noexcept
    {
        return Lean(plugin, values, i, count, untimed, fastPlan, applyLeft);
    }

    /// ApplyHostValues once no first block is awaited: the lean loop from the first value, and the
    /// general way from the first value it leaves on; one frame.
    [[gnu::always_inline]] static inline void Apply(ZeAudioPluginBase& plugin, const ZeHostParameterValue* values,
                                                    int32_t count)
    {
        const bool untimed = !plugin.m_sampleAccurateEvents || plugin.m_asleep;
        const uint64_t fastPlan = (HostPlanGeneration() << 2) + ZeAudioPluginBase::kLaneFast;
        bool applyLeft = false;
        const int32_t stop = Lean(plugin, values, 0, count, untimed, fastPlan, applyLeft);
        if (stop < count)
            plugin.ApplyHostValuesFrom(values, stop, count, untimed, applyLeft);
    }

    /// Apply with whole groups of four values at once first (LeanGroups).
    [[gnu::target("avx2,fma"), gnu::noinline]] static void ApplyWide(ZeAudioPluginBase& plugin,
                                                                     const ZeHostParameterValue* values, int32_t count)
    {
        const bool untimed = !plugin.m_sampleAccurateEvents || plugin.m_asleep;
        const uint64_t fastPlan = (HostPlanGeneration() << 2) + ZeAudioPluginBase::kLaneFast;
        bool applyLeft = false;
        const int32_t stop = LeanGroups(plugin, values, 0, count, untimed, fastPlan, applyLeft);
        if (stop < count)
            plugin.ApplyHostValuesFrom(values, stop, count, untimed, applyLeft);
    }

    [[gnu::noinline]] static void ApplyPlain(ZeAudioPluginBase& plugin, const ZeHostParameterValue* values,
                                             int32_t count)
    {
        Apply(plugin, values, count);
    }

    /// ZeAudioPluginBase::SetLeanValueFromHost (kProcessHeld false) and SetLeanValueBothLocked
    /// (true: the process lock is held already, and only a lane whose change event nobody listens
    /// to takes the value, so that no post waits on the global event lock under it).
    template <bool kProcessHeld>
    [[gnu::always_inline]] static inline bool OneValue(ZeAudioPluginBase& plugin, int32_t position, int32_t index,
                                                       double value)
    {
        if (static_cast<uint32_t>(index) >= Limit(plugin) || position >= 1 ||
            plugin.m_awaitingFirstBlock.load(std::memory_order_relaxed))
            return false;
        // A lane of this generation, of any kind: the parameter is of a plain floating class with
        // its binding of the plain law, listed here, not immediate.
        const Lane& lane = plugin.m_hostLanes[static_cast<size_t>(index)];
        const uint64_t kind = lane.plan & 3;
        if ((lane.plan >> 2) != HostPlanGeneration() || kind == 0)
            return false;
        if (kProcessHeld && kind == ZeAudioPluginBase::kLanePlainOnly)
            return false;
        ZeDoubleParameter& parameter = *lane.parameter;
        if (kProcessHeld && kind == ZeAudioPluginBase::kLaneFast)
        {
            // The lean loop's fast step for one value (a host that sets each value before its
            // block sends them here one by one): the law from the lane, without the parameter's
            // and binding's addresses looked up, and nobody to notify but the plug-in's mark.
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            if (bits <= kOneBits) [[likely]]
            {
                const FastStep step = FastLaneValue(lane, value);
                if (step == FastStep::Applied)
                    plugin.m_parametersChanged.store(true, std::memory_order_relaxed);
                if (step != FastStep::NothingApplied)
                    return true;
                // Nothing applied yet: the apply of the general way, which may throw.
                try
                {
                    ZeAudioPluginBase::ApplyPlainEditNow(parameter, value);
                }
                catch (...)
                {
                    plugin.KeepFailedEdit(index, value);
                }
                return true;
            }
        }
        ZeValueBindingDouble& binding = parameter.GetDoubleBinding();
        const bool changed = binding.SetNormalizedPlain(value);
        parameter.PostChangeEvent();
        if (!changed)
            return true;
        if (kProcessHeld)
        {
            // The variable read just after the set, as the usual way reads it before it takes the lock.
            try
            {
                ZeAudioPluginBase::ApplyPlainEditAgain(parameter, binding, value, binding.GetValue());
            }
            catch (...)
            {
                plugin.KeepFailedEdit(index, value);
            }
            return true;
        }
        try
        {
            const double taken = binding.GetValue();
            // The process lock as ZeLockGuard takes it (waiting when it is busy), without the
            // guard's calls; free or held by this thread already, inline.
            auto& lock = *plugin.m_processLock;
            if (!lock.TryLockInline() && !lock.Lock(true, 1, false))
                throw ZeException("", "Could not acquire lock.", ZeErrorCode::General);
            try
            {
                ZeAudioPluginBase::ApplyPlainEditAgain(parameter, binding, value, taken);
            }
            catch (...)
            {
                lock.UnlockInline();
                throw;
            }
            lock.UnlockInline();
        }
        catch (...)
        {
            plugin.KeepFailedEdit(index, value);
        }
        return true;
    }

    /// OneValue with the fused multiply-add inline, at the AVX2 tier (whose processors all have it).
    template <bool kProcessHeld>
    [[gnu::target("fma"), gnu::noinline]] static bool OneValueFused(ZeAudioPluginBase& plugin, int32_t position,
                                                                    int32_t index, double value)
    {
        return OneValue<kProcessHeld>(plugin, position, index, value);
    }

    template <bool kProcessHeld>
    [[gnu::noinline]] static bool OneValuePlain(ZeAudioPluginBase& plugin, int32_t position, int32_t index,
                                                double value)
    {
        return OneValue<kProcessHeld>(plugin, position, index, value);
    }

    /// ZeAudioPluginBase::IsLeanHostValueLikely.
    static bool LeanLikely(const ZeAudioPluginBase& plugin, int32_t position, int32_t index) noexcept
    {
        if (position >= 1 || static_cast<uint32_t>(index) >= plugin.m_hostLanes.size())
            return false;
        // Read while the audio thread may be writing it: a hint only, asked again under the locks.
        const uint64_t plan = __atomic_load_n(&plugin.m_hostLanes[static_cast<size_t>(index)].plan, __ATOMIC_RELAXED);
        const uint64_t kind = plan & 3;
        return kind == ZeAudioPluginBase::kLaneFast || kind == ZeAudioPluginBase::kLaneLean;
    }
};

void ZeAudioPluginBase::ApplyBlockHostValues(const ZeHostParameterValue* values, int32_t count)
{
    if (WideTier())
        ZeHostValueBlocks::ApplyWide(*this, values, count);
    else
        ZeHostValueBlocks::ApplyPlain(*this, values, count);
}

inline int32_t ZeAudioPluginBase::ApplyLeanHostValues(const ZeHostParameterValue* values, int32_t first, int32_t count,
                                                      bool untimed, uint64_t plan, bool& applyLeft) noexcept
{
    if (WideTier())
        return ZeHostValueBlocks::LeanWide(*this, values, first, count, untimed, plan, applyLeft);
    return ZeHostValueBlocks::LeanPlain(*this, values, first, count, untimed, plan, applyLeft);
}

bool ZeAudioPluginBase::SetLeanValueFromHost(int32_t position, int32_t index, double value)
{
    return WideTier() ? ZeHostValueBlocks::OneValueFused<false>(*this, position, index, value)
                      : ZeHostValueBlocks::OneValuePlain<false>(*this, position, index, value);
}

bool ZeAudioPluginBase::SetLeanValueBothLocked(int32_t position, int32_t index, double value)
{
    return WideTier() ? ZeHostValueBlocks::OneValueFused<true>(*this, position, index, value)
                      : ZeHostValueBlocks::OneValuePlain<true>(*this, position, index, value);
}

bool ZeAudioPluginBase::IsLeanHostValueLikely(int32_t position, int32_t index) const noexcept
{
    return ZeHostValueBlocks::LeanLikely(*this, position, index);
}

void ZeAudioPluginBase::ApplyHostValuesFrom(const ZeHostParameterValue* values, int32_t i, int32_t count, bool untimed,
                                            bool applyLeft)
{
    while (i < count)
    {
        // The bounds and the generation are read again after each value of the general way and
        // each run of handlers: a handler may have emptied the list or changed handlers.
        const uint64_t generation = HostPlanGeneration();
        ZeHostParameterValue v = values[i];
        ++i;
        const uint32_t index = static_cast<uint32_t>(v.index);
        if (!TakeHostPosition(v.value))
        {
            // Not a number: dropped (the lean way leaves no apply of such a value).
        }
        else if (applyLeft)
        {
            // The lean way set this one already and left its apply.
            try
            {
                ApplyPlainEditNow(*m_records[index]->parameter, v.value);
            }
            catch (...)
            {
                KeepFailedEdit(v.index, v.value);
            }
        }
        else if (index < static_cast<uint32_t>(m_hostInterface != nullptr ? GetParameterCount() : GetRecordCount()) &&
                 index < m_records.size() && (untimed || v.position < 1))
        {
            Parameter& record = *m_records[index];
            ZeParameter& parameter = *record.parameter;
            const ZeAudioPluginBase* hostOwner = parameter.GetHostOwner();
            ZeValueBindingDouble* plain =
                hostOwner == nullptr || hostOwner == this ? PlainHostBinding(record) : nullptr;
            if (plain != nullptr && !parameter.HasFlag(ZeParameterFlag::Immediate))
            {
                const bool changed = plain->SetNormalizedPlain(v.value);
                MakeHostLane(index, record, plain, generation);
                parameter.PostChangeEvent();
                if (changed)
                {
                    try
                    {
                        ApplyPlainEditNow(parameter, v.value);
                    }
                    catch (...)
                    {
                        KeepFailedEdit(v.index, v.value);
                    }
                }
            }
            else
            {
                SetParameterFromHost_Locked(&v, 1, ProcessLock::Held);
            }
        }
        else
        {
            SetParameterFromHost_Locked(&v, 1, ProcessLock::Held);
        }
        applyLeft = false;
        const uint64_t plan = (HostPlanGeneration() << 2) + kLaneFast;
        i = ApplyLeanHostValues(values, i, count, untimed, plan, applyLeft);
    }
}

void ZeAudioPluginBase::KeepHostValues(const ZeHostParameterValue* values, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        KeepPendingHostValue(values[i].index, values[i].value);
}

void ZeAudioPluginBase::SetParameterSmoothly(int32_t index, double value)
{
    const uint64_t now = Milliseconds();
    const uint64_t last = m_lastProcessTime.load();
    const uint64_t difference = now > last ? now - last : last - now;
    if (difference < 1025)
    {
        SetParameterEdited(m_editRampLength, index, value);
        return;
    }
    CancelParameterEvents(index);
    if (Parameter* record = GetRecord(index))
        record->parameter->ApplyNormalizedValue(value);
}

void ZeAudioPluginBase::SetParameterInterpolated(int32_t index, double value)
{
    SetParameterInterpolated(index, value, ProcessLock::Take);
}

void ZeAudioPluginBase::SetParameterInterpolatedInBlock(int32_t index, double value)
{
    SetParameterInterpolated(index, value, ProcessLock::Held);
}

void ZeAudioPluginBase::SetParameterInterpolated(int32_t index, double value, ProcessLock lock)
{
    Parameter* record = GetRecord(index);
    if (record == nullptr)
        return;
    ZeParameter* parameter = record->parameter;
    const uint64_t now = Milliseconds();
    const uint64_t last = m_lastProcessTime.load();
    const uint64_t difference = now > last ? now - last : last - now;
    if (difference >= 1025)
    {
        // No audio: no block would carry a ramp, so the value goes in at once.
        if (lock == ProcessLock::Held)
        {
            for (size_t i = 0; i < m_activeNodes.size(); ++i)
                if (m_activeNodes[i]->parameterIndex == index)
                {
                    RetireNode(i);
                    break;
                }
        }
        else
        {
            CancelParameterEvents(index);
        }
        SetParameterValue(index, value);
        return;
    }
    // The position the processing had before the change, which the ramp starts from while nothing
    // was applied yet.
    const double held = parameter->HasAppliedPosition() ? -1.0 : parameter->GetNormalisedValue();
    if (!parameter->SetNormalizedValue(value))
        return;
    const double target = parameter->GetNormalisedValue();
    if (lock == ProcessLock::Held && m_freeNodes.empty() && !HasEventNodeFor(index))
    {
        // A new node would be made on the audio thread: the change goes in at once instead.
        parameter->ApplyNormalizedValue(target);
        return;
    }
    SetParameterEdited(m_editRampLength, index, target, lock, held);
}

bool ZeAudioPluginBase::HasEventNodeFor(int32_t index) const noexcept
{
    for (const ZeParameterEventNode* node : m_activeNodes)
        if (node->parameterIndex == index)
            return true;
    return false;
}
