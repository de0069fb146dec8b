// ZeAudioPluginBase timed events: parameter changes at sample positions, ramped between breakpoints
// over a block's sub-blocks, and the MIDI queue.
#include "plugin/core/base/ZeAudioPluginBase.h"

#include "core/ZeException.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/base/ZeAudioPluginBase_Internal.h"

#include <algorithm>
#include <cmath>

namespace
{
/// The position of a breakpoint at the block's end, and the next event position when there is none.
constexpr int32_t kEndOfBlock = 2147483647;
} // namespace

double ZeParameterEventNode::ValueNow() const noexcept
{
    const Breakpoint& a = breakpoints[0];
    const Breakpoint& b = breakpoints[1];
    if (a.position > 0)
        return a.value;
    const double span = static_cast<double>(b.position) - a.position;
    if (span <= 0.0)
        return b.value;
    double v = a.value + std::min(span, -static_cast<double>(a.position)) * (b.value - a.value) / span;
    if (v > 1.0)
        v = 1.0;
    if (v < 0.0)
        v = 0.0;
    return v;
}

void ZeAudioPluginBase::ApplyValueNow(int32_t index, double value)
{
    if (Parameter* record = GetRecord(index))
        record->parameter->ApplyNormalizedValue(value);
}

ZeAudioPluginBase::ChangeLocks::ChangeLocks(ZeAudioPluginBase& plugin, ChangeWait wait)
    : m_plugin(plugin.m_processLock->IsHeldByThisThread() ? nullptr : plugin.m_pluginLock, wait == ChangeWait::Wait, 1)
    , m_process(*plugin.m_processLock, wait == ChangeWait::Wait, 1)
{
}

bool ZeAudioPluginBase::ChangeLock::Lock(bool wait, int32_t, bool)
{
    ZeCriticalSectionPair::Section& process = *m_plugin.m_processLock;
    // Taking the plug-in lock after the process lock would turn set-up's order round.
    if (process.IsHeldByThisThread())
        return process.Lock(wait, 1, false);
    ZeCriticalSectionPair::Section& plugin = *m_plugin.m_pluginLock;
    if (!plugin.Lock(wait, 1, false))
        return false;
    if (!process.Lock(wait, 1, false))
    {
        plugin.UnlockInline();
        return false;
    }
    return true;
}

void ZeAudioPluginBase::ChangeLock::Unlock(int32_t)
{
    ZeCriticalSectionPair::Section& process = *m_plugin.m_processLock;
    process.UnlockInline();
    // A Lock that found the process lock free of this thread took the plug-in lock before it: the
    // level that gives the process lock up is that Lock's (locks are given back in reverse order).
    if (!process.IsHeldByThisThread())
        m_plugin.m_pluginLock->UnlockInline();
}

void ZeAudioPluginBase::ReserveParameterEvents(int32_t nodes)
{
    ChangeLocks guard(*this);
    const size_t lists = std::max(m_parameters.size(), m_nodeStore.size() + static_cast<size_t>(std::max(nodes, 0)));
    m_nodeStore.reserve(lists);
    m_activeNodes.reserve(lists);
    m_freeNodes.reserve(lists);
    while (m_nodeStore.size() < static_cast<size_t>(std::max(nodes, 0)))
    {
        m_nodeStore.push_back(std::make_unique<ZeParameterEventNode>());
        m_freeNodes.push_back(m_nodeStore.back().get());
    }
}

void ZeAudioPluginBase::RetireNode(size_t i)
{
    ZeParameterEventNode* node = m_activeNodes[i];
    m_activeNodes.erase(m_activeNodes.begin() + static_cast<std::ptrdiff_t>(i));
    m_freeNodes.insert(m_freeNodes.begin(), node);
}

void ZeAudioPluginBase::SetParameterEdited(int32_t position, int32_t index, double value)
{
    SetParameterEdited(position, index, value, ProcessLock::Take);
}

void ZeAudioPluginBase::SetParameterEdited(int32_t position, int32_t index, double value, ProcessLock lock, double from)
{
    try
    {
        if (lock == ProcessLock::Held)
        {
            SetParameterEdited_Locked(position, index, value, from);
            return;
        }
        ChangeLocks guard(*this);
        SetParameterEdited_Locked(position, index, value, from);
    }
    catch (...)
    {
        KeepFailedEdit(index, value);
    }
}

void ZeAudioPluginBase::KeepFailedEdit(int32_t index, double value) noexcept
{
    try
    {
        throw;
    }
    catch (const ZeException&)
    {
        // A change that cannot be timed now is not lost: it becomes the value of the next block.
        KeepPendingHostValue(index, value);
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginBase::SetParameterEdited");
    }
}

void ZeAudioPluginBase::SetParameterEdited_Locked(int32_t position, int32_t index, double value, double from)
{
    Parameter* record = GetRecord(index);
    if (record == nullptr)
        return;
    ZeParameter* parameter = record->parameter;
    if (position < 1 || !m_sampleAccurateEvents || m_asleep)
    {
        ApplyEditNow(*parameter, value);
        return;
    }
    try
    {
        ScheduleAutomationEvent(*parameter, position, index, value, from);
    }
    catch (const ZeException&)
    {
        throw;
    }
    catch (...)
    {
        // The timing of a change reports its failures under its own name; the system's own
        // errors go on to the caller, which keeps the value for the next block.
        ZeLogSystemException("ScheduleAutomationEvent");
    }
}

void ZeAudioPluginBase::ScheduleAutomationEvent(ZeParameter& target, int32_t position, int32_t index, double value,
                                                double from)
{
    ZeParameter* parameter = &target;
    if (position == kEndOfBlock)
        m_endOfBlockPending = true;
    else
        position = position * m_positionScale + m_positionOffset;
    double current = parameter->GetAppliedValue();
    for (ZeParameterEventNode* node : m_activeNodes)
    {
        if (node->parameterIndex != index)
            continue;
        int32_t k;
        if (position == kEndOfBlock)
            k = 1;
        else if (node->count >= 64)
            k = 63;
        else
        {
            k = node->count;
            for (int32_t j = 0; j < node->count; ++j)
                if (node->breakpoints[j].position >= position)
                {
                    k = j;
                    break;
                }
            if (k + 1 < node->count && node->breakpoints[k].position == position)
                ++k;
            node->count = static_cast<int8_t>(k + 1);
        }
        node->breakpoints[k] = {position, value};
        return;
    }
    if (!parameter->HasAppliedPosition())
    {
        // Nothing was applied to the parameter yet: the applied value answers the position the
        // change has just written. The ramp starts from the position the caller saw before it;
        // without one there is nothing to ramp from, and the change is applied at once.
        if (!(from >= 0.0))
        {
            if (IsAppliedChange(-1.0, value))
                parameter->ApplyNormalizedValue(value);
            return;
        }
        current = from;
    }
    if (std::fabs(current - value) < 1e-8)
        return;
    ZeParameterEventNode* node;
    if (!m_freeNodes.empty())
    {
        node = m_freeNodes.front();
        m_freeNodes.erase(m_freeNodes.begin());
    }
    else
    {
        m_nodeStore.push_back(std::make_unique<ZeParameterEventNode>());
        node = m_nodeStore.back().get();
    }
    m_activeNodes.push_back(node);
    node->parameterIndex = index;
    node->count = 2;
    node->fine = parameter->HasFlag(ZeParameterFlag::FineAutomation);
    node->breakpoints[0] = {0, current};
    node->breakpoints[1] = {position, value};
}

void ZeAudioPluginBase::CancelParameterEvents(int32_t index)
{
    ChangeLocks guard(*this);
    for (size_t i = 0; i < m_activeNodes.size(); ++i)
        if (m_activeNodes[i]->parameterIndex == index)
        {
            RetireNode(i);
            return;
        }
}

void ZeAudioPluginBase::ClearParameterEvents()
{
    ChangeLocks guard(*this);
    for (ZeParameterEventNode* node : m_activeNodes)
        m_freeNodes.push_back(node);
    m_activeNodes.clear();
    m_remainingBlock = 0;
    m_endOfBlockPending = false;
}

int32_t ZeAudioPluginBase::InterpolationPrepareNodes(int32_t blockLength, int32_t& updateInterval, int32_t fineInterval)
{
    try
    {
        int32_t first = std::min(blockLength, updateInterval);
        if (m_activeNodes.empty())
        {
            // Nothing timed: the usual block, with no lock to take.
            if (m_applyEventsAtOnce.load(std::memory_order_relaxed))
                m_applyEventsAtOnce.store(false);
            m_remainingBlock = 0;
            m_endOfBlockPending = false;
            return first;
        }
        if (m_applyEventsAtOnce.load())
        {
            m_applyEventsAtOnce.store(false);
            for (ZeParameterEventNode* node : m_activeNodes)
                ApplyValueNow(node->parameterIndex, node->breakpoints[node->count - 1].value);
            ClearParameterEvents();
            return first;
        }
        const bool pending = m_endOfBlockPending;
        m_endOfBlockPending = false;
        bool fine = false;
        for (ZeParameterEventNode* node : m_activeNodes)
        {
            if (pending && node->breakpoints[1].position == kEndOfBlock)
                node->breakpoints[1].position = blockLength;
            first = std::min(first, node->NextPosition());
            fine = fine || node->fine;
        }
        if (fine)
        {
            updateInterval = fineInterval;
            first = std::min(first, fineInterval);
        }
        for (ZeParameterEventNode* node : m_activeNodes)
            ApplyValueNow(node->parameterIndex, node->ValueNow());
        m_remainingBlock = first < blockLength ? blockLength : 0;
        return first;
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginBase::InterpolationPrepare");
    }
    m_remainingBlock = 0;
    return kEndOfBlock;
}

int32_t ZeAudioPluginBase::InterpolationProcessNodes(int32_t processed, int32_t limit)
{
    try
    {
        for (size_t i = 0; i < m_activeNodes.size();)
        {
            ZeParameterEventNode* node = m_activeNodes[i];
            for (int32_t j = 0; j < node->count; ++j)
                node->breakpoints[j].position -= processed;
            const double v = node->ValueNow();
            ApplyValueNow(node->parameterIndex, v);
            bool retired = false;
            while (node->breakpoints[1].position <= 0)
            {
                if (node->count > 2)
                {
                    std::memmove(&node->breakpoints[0], &node->breakpoints[1],
                                 sizeof(ZeParameterEventNode::Breakpoint) * static_cast<size_t>(node->count - 1));
                    --node->count;
                    continue;
                }
                ApplyValueNow(node->parameterIndex, v);
                RetireNode(i);
                retired = true;
                break;
            }
            if (retired)
                continue;
            limit = std::min(limit, node->NextPosition());
            ++i;
        }
        m_remainingBlock -= processed;
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginBase::InterpolationProcess");
    }
    return limit;
}

void ZeAudioPluginBase::InterpolationFinishNodes()
{
    try
    {
        for (size_t i = 0; i < m_activeNodes.size();)
        {
            ZeParameterEventNode* node = m_activeNodes[i];
            ApplyValueNow(node->parameterIndex, node->ValueNow());
            if (node->count <= 2 && node->breakpoints[1].position <= 0)
                RetireNode(i);
            else
                ++i;
        }
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginBase::InterpolationFinish");
    }
    m_remainingBlock = 0;
}

int32_t ZeAudioPluginBase::GetNextEventPosition() const noexcept
{
    int32_t next = kEndOfBlock;
    for (const ZeParameterEventNode* node : m_activeNodes)
        next = std::min(next, node->NextPosition());
    return next;
}

void ZeAudioPluginBase::ScheduleMIDIEvent(int32_t position, const uint8_t message[4])
{
    // The queue, the thru switch and the position scale are the blocks' and a set-up's: touched
    // under the plug-in lock. The blocks' thread (a host's events before its block) only tries it.
    ZeCriticalSectionPair::Section& lock = *m_pluginLock;
    if (ze::detail::t_runsPluginBlocks || ZeAudioThreadScope::IsActive())
    {
        if (!lock.TryLockInline())
        {
            // A full ring drops the event, as a full queue does.
            m_keptMIDI.Push(position, message);
            return;
        }
        // Events kept before this one go in first, in their order.
        TakeKeptMIDIEvents();
    }
    else if (!lock.Lock(true, 1, false))
    {
        return;
    }
    QueueMIDIEventLocked(position, message);
    lock.UnlockInline();
    NotifyEventQueued();
}

void ZeAudioPluginBase::TakeKeptMIDIEventsNow() noexcept
{
    // Only the events kept so far: one another thread keeps meanwhile waits for the next take.
    int32_t position = 0;
    uint8_t bytes[4] = {};
    for (uint32_t i = 0; i < ZeKeptMIDIEvents::kCapacity && m_keptMIDI.Pop(position, bytes); ++i)
        QueueMIDIEventLocked(position, bytes);
}

void ZeAudioPluginBase::QueueMIDIEventLocked(int32_t position, const uint8_t message[4])
{
    try
    {
        if (m_midiQueueBlocked > 0)
            return;
        if (m_midiThru)
            ForwardMIDIToTarget(position, message);
        ZeMIDIQueueEntry entry;
        entry.position = position * m_positionScale + m_positionOffset;
        std::memcpy(entry.bytes, message, 4);
        if (m_midiQueue.size() > ze::detail::kMIDIQueueLimit)
            m_midiQueue.clear();
        m_midiQueue.push_back(entry);
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ScheduleMIDIEvent");
    }
}
