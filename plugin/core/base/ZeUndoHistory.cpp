// The undo history of a plug-in and the capture of parameter values for its snapshots.
#include "plugin/core/base/ZeUndoHistory.h"

#include "plugin/core/base/ZeAudioPluginBase_Internal.h"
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

/// The slot of a matching name in an open-addressed table of names, or of the empty slot where it
/// would go.
size_t FindSlot(const std::vector<const ZeHashedString*>& slots, const ZeHashedString& name) noexcept
{
    const size_t mask = slots.size() - 1;
    for (size_t i = ze::detail::NameSlot(name.Hash(), std::countr_zero(slots.size()));; i = (i + 1) & mask)
        if (slots[i] == nullptr || ze::detail::SameNames(name, *slots[i]))
            return i;
}

/// The kept value i of a snapshot, walking its other values with the cursor k (i rising).
ZeVariant ValueAt(const ZeUndoSnapshot& snapshot, size_t i, size_t& k)
{
    if (k < snapshot.storedOthers.size() && static_cast<size_t>(snapshot.storedOthers[k].first) == i)
        return snapshot.storedOthers[k++].second;
    return ZeVariant(snapshot.storedNumbers[i]);
}

bool SameIndexes(const std::vector<std::pair<int32_t, ZeVariant>>& a,
                 const std::vector<std::pair<int32_t, ZeVariant>>& b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].first != b[k].first)
            return false;
    return true;
}
} // namespace

bool ZeStoredNames::Has(const ZeHashedString& name) const noexcept
{
    return slots[FindSlot(slots, name)] != nullptr;
}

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
    const size_t count = storedNumbers.size();
    const size_t otherCount = other.storedNumbers.size();
    if (storedNames == other.storedNames && count == otherCount)
    {
        if (SameIndexes(storedOthers, other.storedOthers))
        {
            // Doubles as the tree comparison compares them: equal within 1e-10 (a NaN difference
            // included); the others in their places.
            const double* a = storedNumbers.data();
            const double* b = other.storedNumbers.data();
            for (size_t i = 0; i < count; ++i)
            {
                const double d = a[i] - b[i];
                if (d < -1e-10 || d > 1e-10)
                    return false;
            }
            for (size_t k = 0; k < storedOthers.size(); ++k)
                if (!SameValue(storedOthers[k].second, other.storedOthers[k].second))
                    return false;
        }
        else
        {
            size_t k = 0;
            size_t otherK = 0;
            for (size_t i = 0; i < count; ++i)
                if (!SameValue(ValueAt(*this, i, k), ValueAt(other, i, otherK)))
                    return false;
        }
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
    size_t k = 0;
    for (size_t i = 0; i < storedNumbers.size(); ++i)
        tree.AppendAttribute(new ZeXMLAttribute(storedNames->names[i], ValueAt(*this, i, k)));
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

void ZeStoredValueCapture::Keep(const ZeHashedString* name, double number)
{
    if (m_count == m_capacity)
    {
        // Room made ahead, left unset: only the first m_count entries are ever read.
        const size_t capacity = std::max<size_t>(512, m_capacity * 2);
        auto names = std::make_unique_for_overwrite<const ZeHashedString*[]>(capacity);
        auto numbers = std::make_unique_for_overwrite<double[]>(capacity);
        std::copy_n(m_names.get(), m_count, names.get());
        std::copy_n(m_numbers.get(), m_count, numbers.get());
        m_names = std::move(names);
        m_numbers = std::move(numbers);
        m_capacity = capacity;
    }
    m_names[m_count] = name;
    m_numbers[m_count] = number;
    ++m_count;
}

void ZeStoredValueCapture::SaveParameter(ZeStoreContext& context, const ZeParameter& parameter, ZeVariant&& value)
{
    ZeStoredValueCapture* capture = t_capture;
    if (capture == nullptr || capture->m_routed != context.element)
    {
        context.element->SetAttribute(parameter.GetReferenceKey(true), value);
        return;
    }
    if (value.GetType() == ZeVariantType::Double)
    {
        capture->Keep(&parameter.GetReferenceKey(true), value.ToDouble());
        return;
    }
    capture->m_others.emplace_back(static_cast<int32_t>(capture->m_count), std::move(value));
    capture->Keep(&parameter.GetReferenceKey(true), 0.0);
}

void ZeStoredValueCapture::SaveParameter(ZeStoreContext& context, const ZeParameter& parameter, double value)
{
    // Hundreds of values per snapshot: the common case, room in the lists, costs a few moves.
    ZeStoredValueCapture* capture = t_capture;
    if (capture != nullptr && capture->m_routed == context.element && capture->m_count < capture->m_capacity) [[likely]]
    {
        const size_t at = capture->m_count++;
        capture->m_names[at] = &parameter.GetReferenceKey(true);
        capture->m_numbers[at] = value;
        return;
    }
    if (capture == nullptr || capture->m_routed != context.element)
        context.element->SetAttribute(parameter.GetReferenceKey(true), ZeVariant(value));
    else
        capture->Keep(&parameter.GetReferenceKey(true), value);
}

bool ZeStoredValueCapture::Finish(ZeUndoSnapshot& snapshot, const ZeUndoSnapshot* previous)
{
    m_routed = nullptr;
    if (m_count == 0)
        return true;
    const ZeHashedString* const* kept = m_names.get();
    const size_t count = m_count;
    // The names of the previous snapshot when they are the same (then no name is there twice):
    // the same keys while no key has been made since, else the same texts.
    ZeStoredNames* shared = previous != nullptr ? previous->storedNames.get() : nullptr;
    const uint64_t generation = ZeParameter::GetReferenceKeyGeneration();
    bool same = shared != nullptr && shared->names.size() == count;
    if (same && !(shared->generation == generation && std::equal(kept, kept + count, shared->sources.begin())))
    {
        for (size_t i = 0; same && i < count; ++i)
            same = ze::detail::SameNames(*kept[i], shared->names[i]);
        if (same)
        {
            // The texts agree: the keys of now stand for the names from here on.
            shared->sources.assign(kept, kept + count);
            shared->generation = generation;
        }
    }
    std::shared_ptr<ZeStoredNames> names;
    if (same)
    {
        names = previous->storedNames;
    }
    else
    {
        names = std::make_shared<ZeStoredNames>();
        names->names.reserve(count);
        for (size_t i = 0; i < count; ++i)
            names->names.push_back(*kept[i]);
        names->slots.assign(std::bit_ceil(std::max<size_t>(count * 2, 16)), nullptr);
        for (const ZeHashedString& name : names->names)
        {
            const size_t at = FindSlot(names->slots, name);
            if (names->slots[at] != nullptr)
                return false; // a name twice
            names->slots[at] = &name;
        }
        names->sources.assign(kept, kept + count);
        names->generation = generation;
    }
    // No kept name may be one that the root has as well (set before, among or after the list).
    for (const ZeXMLAttribute* a = snapshot.state.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        if (names->Has(a->GetName()))
            return false;
    snapshot.storedNames = std::move(names);
    snapshot.storedNumbers.assign(m_numbers.get(), m_numbers.get() + count);
    snapshot.storedOthers = std::move(m_others);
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
