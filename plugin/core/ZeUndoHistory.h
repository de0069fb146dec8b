// The undo history of a plug-in: parameter steps and settings snapshots, at most 32 entries.
#pragma once

#include "io/ZeXMLElement.h"

#include <cstdint>
#include <memory>
#include <vector>

/// One undo entry: a settings snapshot (kind 0: the whole stored state in an element "Undo") or a
/// parameter step (kind 1: host-parameter record indexes with their normalised values).
struct ZeUndoSnapshot
{
    struct Value
    {
        int32_t index;
        double value;
    };

    static constexpr int32_t kSettings = 0;
    static constexpr int32_t kParameters = 1;

    explicit ZeUndoSnapshot(int32_t entryKind);

    /// True only for two settings snapshots whose trees compare equal.
    bool Equals(const ZeUndoSnapshot& other) const noexcept;
    bool HoldsIndex(int32_t index) const noexcept;

    int32_t kind;
    ZeXMLElement state;
    std::vector<Value> values;
};

/// The list of undo entries (owned) with the position between the past (0..position-1) and the
/// entries that can be redone (position..). Not locked: the plug-in's suspension counts and the
/// callers' locks keep it consistent.
class ZeUndoHistory
{
public:
    /// Drops the redo entries and the entry the last undo or redo applied, appends the entry
    /// (or drops it when deduplicate is set and it equals the last one: false) and trims the
    /// history to maximum entries from the front.
    bool Push(std::unique_ptr<ZeUndoSnapshot> entry, bool deduplicate, int32_t maximum);
    void Clear() noexcept;

    int32_t GetCount() const noexcept { return static_cast<int32_t>(m_entries.size()); }
    ZeUndoSnapshot* GetEntry(int32_t index) const noexcept
    {
        return index >= 0 && index < GetCount() ? m_entries[static_cast<size_t>(index)].get() : nullptr;
    }
    ZeUndoSnapshot* GetLast() const noexcept { return GetEntry(GetCount() - 1); }

    int32_t position = 0;
    bool lastWasRedo = false;

private:
    std::vector<std::unique_ptr<ZeUndoSnapshot>> m_entries;
};
