// The undo history of a plug-in and the capture of parameter values for its snapshots.
#include "plugin/core/ZeUndoHistory.h"

#include "plugin/core/ZeAudioPluginBase_Internal.h"
#include "plugin/parameters/ZeParameter.h"

#include <algorithm>
#include <bit>

namespace
{
thread_local ZeStoredValueCapture* t_capture = nullptr;

/// Equal as the tree comparison finds two attribute values equal. Two doubles, the common case,
/// are compared here as ZeVariant::Compare does: equal within 1e-10 (a NaN difference included).
bool SameValue(const ZeVariant& a, const ZeVariant& b) noexcept
{
    if (a.GetType() == ZeVariantType::Double && b.GetType() == ZeVariantType::Double)
    {
        const double d = a.ToDouble() - b.ToDouble();
        return !(d < -1e-10) && !(d > 1e-10);
    }
    return a.Compare(b) == 0;
}

/// A small open-addressed set of names for the checks of a finished capture.
class NameSet
{
public:
    explicit NameSet(size_t count)
        : m_slots(std::bit_ceil(std::max<size_t>(count * 2, 16)), nullptr)
    {
    }
    /// Adds the name; false when a matching name is there already.
    bool Add(const ZeHashedString* name)
    {
        const size_t at = Find(*name);
        if (m_slots[at] != nullptr)
            return false;
        m_slots[at] = name;
        return true;
    }
    bool Has(const ZeHashedString& name) const noexcept { return m_slots[Find(name)] != nullptr; }

private:
    size_t Find(const ZeHashedString& name) const noexcept
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = (name.Hash() * 0x9E3779B1u) & mask;; i = (i + 1) & mask)
            if (m_slots[i] == nullptr || ze::detail::SameNames(name, *m_slots[i]))
                return i;
    }

    std::vector<const ZeHashedString*> m_slots;
};
} // namespace

ZeUndoSnapshot::ZeUndoSnapshot(int32_t entryKind)
    : kind(entryKind)
    , state(ZeString("Undo"))
{
}

bool ZeUndoSnapshot::Equals(const ZeUndoSnapshot& other) const noexcept
{
    if (kind != kSettings || other.kind != kSettings)
        return false;
    // The whole tree is the root's attributes and the kept values, no name twice: with the same
    // kept names (the common case) the values are compared pair by pair and the trees without them.
    const size_t count = storedValues.size();
    const size_t otherCount = other.storedValues.size();
    if (storedNames == other.storedNames)
    {
        for (size_t i = 0; i < count; ++i)
            if (!SameValue(storedValues[i], other.storedValues[i]))
                return false;
        return state.Compare(other.state) == 0;
    }
    if (state.GetAttributeCount() + count != other.state.GetAttributeCount() + otherCount)
        return false;
    try
    {
        ZeXMLElement mine;
        ZeXMLElement theirs;
        MakeTree(mine);
        other.MakeTree(theirs);
        return mine.Compare(theirs) == 0;
    }
    catch (...)
    {
        return false;
    }
}

bool ZeUndoSnapshot::HoldsIndex(int32_t index) const noexcept
{
    return std::any_of(values.begin(), values.end(), [index](const Value& v) { return v.index == index; });
}

void ZeUndoSnapshot::MakeTree(ZeXMLElement& tree) const
{
    tree.Assign(state);
    tree.SetFlags(state.GetFlags());
    if (storedNames == nullptr)
        return;
    for (size_t i = 0; i < storedValues.size(); ++i)
        tree.AppendAttribute(new ZeXMLAttribute(storedNames->names[i], storedValues[i]));
}

// ---- ZeStoredValueCapture -------------------------------------------------------------------------

ZeStoredValueCapture::ZeStoredValueCapture(const ZeXMLElement& listElement) noexcept
    : m_listElement(listElement)
    , m_outer(t_capture)
{
    t_capture = this;
}

ZeStoredValueCapture::~ZeStoredValueCapture()
{
    t_capture = m_outer;
}

ZeStoredValueCapture* ZeStoredValueCapture::ForList(const ZeXMLElement& listElement) noexcept
{
    return t_capture != nullptr && &t_capture->m_listElement == &listElement ? t_capture : nullptr;
}

void ZeStoredValueCapture::SaveParameter(ZeStoreContext& context, const ZeParameter& parameter, ZeVariant&& value)
{
    const ZeHashedString& name = parameter.GetReferenceKey(true);
    ZeStoredValueCapture* capture = t_capture;
    if (capture != nullptr && capture->m_routed == context.element)
    {
        if (capture->m_names.empty())
        {
            capture->m_names.reserve(512);
            capture->m_values.reserve(512);
        }
        capture->m_names.push_back(&name);
        capture->m_values.push_back(std::move(value));
        return;
    }
    context.element->SetAttribute(name, value);
}

bool ZeStoredValueCapture::Finish(ZeUndoSnapshot& snapshot, const ZeUndoSnapshot* previous)
{
    m_routed = nullptr;
    if (m_names.empty())
        return true;
    // No kept name may be one that the root has as well (set before, among or after the list).
    const ZeXMLElement& root = snapshot.state;
    NameSet rootNames(static_cast<size_t>(root.GetAttributeCount()));
    for (const ZeXMLAttribute* a = root.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        rootNames.Add(&a->GetName());
    for (const ZeHashedString* name : m_names)
        if (rootNames.Has(*name))
            return false;
    // The names of the previous snapshot when they are the same (then no name is there twice):
    // the same keys while no key has been made since, else the same texts.
    ZeStoredNames* shared = previous != nullptr ? previous->storedNames.get() : nullptr;
    const uint64_t generation = ZeParameter::GetReferenceKeyGeneration();
    bool same = shared != nullptr && shared->names.size() == m_names.size();
    if (same && !(shared->generation == generation && shared->sources == m_names))
    {
        for (size_t i = 0; same && i < m_names.size(); ++i)
            same = ze::detail::SameNames(*m_names[i], shared->names[i]);
        if (same)
        {
            // The texts agree: the keys of now stand for the names from here on.
            shared->sources = m_names;
            shared->generation = generation;
        }
    }
    if (same)
    {
        snapshot.storedNames = previous->storedNames;
    }
    else
    {
        NameSet kept(m_names.size());
        for (const ZeHashedString* name : m_names)
            if (!kept.Add(name))
                return false;
        auto names = std::make_shared<ZeStoredNames>();
        names->names.reserve(m_names.size());
        for (const ZeHashedString* name : m_names)
            names->names.push_back(*name);
        names->sources = m_names;
        names->generation = generation;
        snapshot.storedNames = std::move(names);
    }
    snapshot.storedValues = std::move(m_values);
    return true;
}

// ---- ZeUndoHistory --------------------------------------------------------------------------------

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
