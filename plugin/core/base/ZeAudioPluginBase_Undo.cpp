// The undo history of ZeAudioPluginBase: parameter steps merged by time, settings snapshots, undo,
// redo and the application of an entry.
#include "plugin/core/base/ZeAudioPluginBase.h"

#include "core/ZeException.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/base/ZeUndoHistory.h"

#include <cmath>

std::atomic<int32_t> ZeAudioPluginBase::s_globalUndoSuspension{0};

namespace
{
constexpr int32_t kMaximumEntries = 32;
/// Changes closer than this form one step whatever parameter they touch.
constexpr uint64_t kMergeAnyMs = 200;
/// A parameter that keeps changing stays in its step while its pauses are shorter than this.
constexpr uint64_t kMergeSameMs = 2000;

/// Raises a count for the life of the scope (atomically) and lowers it again on every path.
class CountScope
{
public:
    explicit CountScope(std::atomic<int32_t>& count) noexcept
        : m_count(count)
    {
        m_count.fetch_add(1);
    }
    ~CountScope() { m_count.fetch_sub(1); }
    CountScope(const CountScope&) = delete;
    CountScope& operator=(const CountScope&) = delete;

private:
    std::atomic<int32_t>& m_count;
};
} // namespace

bool ZeAudioPluginBase::CanUndo() const noexcept
{
    const ZeUndoHistory& h = *m_undoHistory;
    return h.position > 1 || (h.position == 1 && h.GetCount() == 1);
}

bool ZeAudioPluginBase::CanRedo() const noexcept
{
    return m_undoHistory->position < m_undoHistory->GetCount();
}

void ZeAudioPluginBase::ClearUndoHistory() noexcept
{
    m_undoHistory->Clear();
    m_openStep = nullptr;
    m_openStepTime = 0;
}

void ZeAudioPluginBase::UndoStore(int32_t index, double oldValue)
{
    try
    {
        if (m_undoSuspension.load() > 0 || s_globalUndoSuspension.load() > 0)
            return;
        const uint64_t now = Milliseconds();
        if (m_openStep != nullptr && now < m_openStepTime + kMergeSameMs)
        {
            const bool holds = m_openStep->HoldsIndex(index);
            if (now < m_openStepTime + kMergeAnyMs || holds)
            {
                if (!holds)
                    m_openStep->values.push_back({index, oldValue});
                m_openStepTime = now;
                ActualiseUndoButtons();
                return;
            }
        }
        auto step = std::make_unique<ZeUndoSnapshot>(ZeUndoSnapshot::kParameters);
        ZeUndoHistory& history = *m_undoHistory;
        const ZeUndoSnapshot* previous = (history.position > 1 || (history.position == 1 && history.GetCount() == 1))
                                             ? history.GetEntry(history.position - 1)
                                             : nullptr;
        bool done = false;
        if (previous != nullptr && previous->kind == ZeUndoSnapshot::kParameters)
        {
            // Carry the previous step over, so that undoing this one also returns the parameters
            // it holds to the values they had when this step was made.
            for (const ZeUndoSnapshot::Value& v : previous->values)
            {
                if (v.index == index)
                {
                    step->values.push_back({index, oldValue});
                    done = true;
                }
                else if (const Parameter* record = GetRecord(v.index))
                {
                    const double current = record->parameter->GetNormalisedValue();
                    if (std::fabs(v.value - current) >= 1e-6)
                        step->values.push_back({v.index, current});
                }
            }
        }
        if (!done)
            step->values.push_back({index, oldValue});
        ZeUndoSnapshot* created = step.get();
        history.Push(std::move(step), false, kMaximumEntries);
        m_openStep = created;
        m_openStepTime = now;
        ActualiseUndoButtons();
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginBase::UndoStore");
    }
}

void ZeAudioPluginBase::UndoStoreSettings(bool force)
{
    try
    {
        if (m_undoSuspension.load() > 0 || s_globalUndoSuspension.load() > 0)
            return;
        auto snapshot = std::make_unique<ZeUndoSnapshot>(ZeUndoSnapshot::kSettings);
        bool kept = false;
        {
            // The parameter list's values are kept beside the tree (see ZeUndoSnapshot).
            ZeStoredValueCapture capture(snapshot->state);
            ZeStoreContext context{ZeStoreContext::kSaving, &snapshot->state};
            Store(context);
            const ZeUndoSnapshot* last = m_undoHistory->GetLast();
            kept =
                capture.Finish(*snapshot, last != nullptr && last->kind == ZeUndoSnapshot::kSettings ? last : nullptr);
        }
        if (!kept)
        {
            snapshot = std::make_unique<ZeUndoSnapshot>(ZeUndoSnapshot::kSettings);
            ZeStoreContext context{ZeStoreContext::kSaving, &snapshot->state};
            Store(context);
        }
        m_undoHistory->Push(std::move(snapshot), !force, kMaximumEntries);
        m_openStep = nullptr;
        m_openStepTime = 0;
        ActualiseUndoButtons();
        // The step before a load: the load's after-load set-up refreshes the last values once it
        // is done (nothing reads them meanwhile, the load holds automation back), so it is owed.
        if (m_deferValueRefresh)
            m_valueRefreshPending = true;
        else
            RefreshParameterValues();
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginBase::UndoStoreSettings");
    }
}

void ZeAudioPluginBase::Undo()
{
    try
    {
        ZeUndoHistory& history = *m_undoHistory;
        if (!CanUndo())
            return;
        if (history.position == history.GetCount())
        {
            // Record the present state first, so that it can be redone.
            const ZeUndoSnapshot& last = *history.GetLast();
            if (last.kind == ZeUndoSnapshot::kSettings)
            {
                UndoStoreSettings(true);
            }
            else
            {
                auto present = std::make_unique<ZeUndoSnapshot>(ZeUndoSnapshot::kParameters);
                for (const ZeUndoSnapshot::Value& v : last.values)
                {
                    const Parameter* record = GetRecord(v.index);
                    present->values.push_back(
                        {v.index, record != nullptr ? record->parameter->GetNormalisedValue() : 0.0});
                }
                history.Push(std::move(present), true, kMaximumEntries);
            }
        }
        if (history.position < 2)
            throw ZeException(ZeString(), ZeString("Undo is not available."));
        history.lastWasRedo = false;
        --history.position;
        m_openStep = nullptr;
        m_openStepTime = 0;
        ApplyUndoSnapshot(*history.GetEntry(history.position - 1));
        ActualiseUndoButtons();
    }
    catch (const ZeException&)
    {
        ActualiseUndoButtons();
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginBase::Undo");
    }
}

void ZeAudioPluginBase::Redo()
{
    try
    {
        ZeUndoHistory& history = *m_undoHistory;
        if (history.position >= history.GetCount())
            return;
        history.lastWasRedo = true;
        const int32_t at = history.position++;
        m_openStep = nullptr;
        m_openStepTime = 0;
        ApplyUndoSnapshot(*history.GetEntry(at));
        ActualiseUndoButtons();
    }
    catch (const ZeException&)
    {
        ActualiseUndoButtons();
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginBase::Redo");
    }
}

void ZeAudioPluginBase::ApplyUndoSnapshot(ZeUndoSnapshot& entry)
{
    if (m_undoSuspension.load() > 0 || s_globalUndoSuspension.load() > 0)
        return;
    CountScope global(s_globalUndoSuspension);
    CountScope own(m_undoSuspension);
    if (entry.kind == ZeUndoSnapshot::kParameters)
    {
        for (const ZeUndoSnapshot::Value& v : entry.values)
        {
            Parameter* record = GetRecord(v.index);
            if (record == nullptr)
                continue;
            record->lastValue = v.value;
            SetParameterValue(v.index, v.value);
            if (m_hostInterface != nullptr)
                m_hostInterface->SendAutomation(v.index, v.value);
        }
        return;
    }
    // A settings snapshot loads as a partial tree: parameters kept out of such trees stay.
    entry.state.SetFlags(static_cast<uint8_t>(entry.state.GetFlags() | ZeXMLElement::kRootFlag));
    ZeXMLElement whole;
    ZeXMLElement* tree = &entry.state;
    if (entry.storedNames != nullptr)
    {
        entry.MakeTree(whole);
        tree = &whole;
    }
    {
        // The load empties and rebuilds the host-parameter list, so its lock comes first.
        ZeLockGuard hostParameters(m_hostParameterLock, true, 1);
        ZeLockGuard plugin(*m_pluginLock, true, 1);
        ZeLockGuard process(*m_processLock, true, 1);
        ZeStoreContext context{0, tree};
        Store(context);
    }
    RefreshAfterLoad();
}
