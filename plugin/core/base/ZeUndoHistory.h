// The undo history of a plug-in: parameter steps and settings snapshots, at most 32 entries.
#pragma once

#include "io/xml/ZeXMLElement.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ZeParameter;

/// The names of a parameter list's values kept beside a snapshot's tree, shared by the snapshots
/// whose lists have the same names in the same order. No name is there twice.
struct ZeStoredNames
{
    std::vector<ZeHashedString> names;
    /// The parameters' keys the names were copied from, and the key generation then
    /// (ZeParameter::GetReferenceKeyGeneration): while it stands, the same keys hold the same names.
    std::vector<const ZeHashedString*> sources;
    uint64_t generation = 0;
    /// The names by their hashes (open addressing, a power of two long, at most half full).
    std::vector<const ZeHashedString*> slots;

    /// True when one of the names matches name as an element matches attribute names.
    bool Has(const ZeHashedString& name) const noexcept;
};

/// One undo entry: a settings snapshot (kind 0: the whole stored state in an element "Undo") or a
/// parameter step (kind 1: host-parameter record indexes with their normalised values).
///
/// A snapshot keeps the attributes of the plug-in's parameter list (the hundreds of values that
/// make up most of a state) as plain lists beside the tree rather than in it: comparing two
/// snapshots then walks two arrays, and only applying one builds the whole tree (MakeTree).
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

    /// True only for two settings snapshots whose whole trees compare equal.
    bool Equals(const ZeUndoSnapshot& other) const noexcept;
    bool HoldsIndex(int32_t index) const noexcept;
    /// The whole stored state: a copy of state with the kept parameter values set on it.
    void MakeTree(ZeXMLElement& tree) const;

    int32_t kind;
    ZeXMLElement state;
    /// The parameter list's attributes kept aside, names[i] with the value i: none that state's root
    /// has as well, so the whole tree holds each of them once. Null names: nothing kept aside.
    std::shared_ptr<ZeStoredNames> storedNames;
    /// Value i is storedNumbers[i] (a double) unless storedOthers holds a value of index i (then
    /// storedNumbers[i] is 0); storedOthers is in the order of its indexes.
    std::vector<double> storedNumbers;
    std::vector<std::pair<int32_t, ZeVariant>> storedOthers;
    std::vector<Value> values;
};

/// Gathers the attributes that a plug-in's parameters save on its parameter-list element into
/// lists instead of the element, for one saving store on this thread (the undo history's
/// snapshots). Only the list stored on the given element is gathered; stores of other elements
/// (sub-elements, hosted plug-ins) write as always. Parameters save through SaveAttribute.
class ZeStoredValueCapture
{
public:
    explicit ZeStoredValueCapture(const ZeXMLElement& listElement) noexcept;
    ~ZeStoredValueCapture();
    ZeStoredValueCapture(const ZeStoredValueCapture&) = delete;
    ZeStoredValueCapture& operator=(const ZeStoredValueCapture&) = delete;

    /// The capture open on this thread for a parameter list stored on listElement, or null.
    static ZeStoredValueCapture* ForList(const ZeXMLElement& listElement) noexcept;
    /// From here on the attributes saved on element (the list's working element) are kept; null
    /// ends that.
    void Route(const ZeXMLElement* element) noexcept { m_routed = element; }

    /// Hands the kept values to the snapshot whose store has ended (its state the list element),
    /// sharing the names of previous when they are the same. False when they cannot stand beside
    /// the tree (a name twice, or one the root has too): the snapshot is then saved again without
    /// a capture.
    bool Finish(ZeUndoSnapshot& snapshot, const ZeUndoSnapshot* previous);

    /// A parameter's saved attribute (under its GetReferenceKey (true)): kept by the capture routed
    /// to the context's element, else set on the element.
    static void SaveParameter(ZeStoreContext& context, const ZeParameter& parameter, ZeVariant&& value);
    /// The same for a double value.
    static void SaveParameter(ZeStoreContext& context, const ZeParameter& parameter, double value);

private:
    /// Appends a kept value, making room when the lists are full.
    void Keep(const ZeHashedString* name, double number);

    const ZeXMLElement& m_listElement;
    const ZeXMLElement* m_routed = nullptr;
    /// The kept names and numbers, m_count of them in room for m_capacity.
    std::unique_ptr<const ZeHashedString*[]> m_names;
    std::unique_ptr<double[]> m_numbers;
    size_t m_count = 0;
    size_t m_capacity = 0;
    std::vector<std::pair<int32_t, ZeVariant>> m_others;
    ZeStoredValueCapture* m_outer;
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
