#include "plugin/core/ZeUndoHistory.h"

#include <algorithm>

ZeUndoSnapshot::ZeUndoSnapshot(int32_t entryKind)
    : kind(entryKind)
    , state(ZeString("Undo"))
{
}

bool ZeUndoSnapshot::Equals(const ZeUndoSnapshot& other) const noexcept
{
    return kind == kSettings && other.kind == kSettings && state.Compare(other.state) == 0;
}

bool ZeUndoSnapshot::HoldsIndex(int32_t index) const noexcept
{
    return std::any_of(values.begin(), values.end(), [index](const Value& v) { return v.index == index; });
}

bool ZeUndoHistory::Push(std::unique_ptr<ZeUndoSnapshot> entry, bool deduplicate, int32_t maximum)
{
    const int32_t count = GetCount();
    if (position != count && count >= position - 1)
    {
        // The entry the last undo or redo applied goes too: the new entry takes its place.
        const int32_t keep = std::max(position - 1, 0);
        m_entries.resize(static_cast<size_t>(std::min(keep, count)));
    }
    lastWasRedo = false;
    if (deduplicate && !m_entries.empty() && entry->Equals(*m_entries.back()))
    {
        position = GetCount();
        return false;
    }
    m_entries.push_back(std::move(entry));
    while (GetCount() > maximum)
        m_entries.erase(m_entries.begin());
    position = GetCount();
    return true;
}

void ZeUndoHistory::Clear() noexcept
{
    m_entries.clear();
    position = 0;
    lastWasRedo = false;
}
