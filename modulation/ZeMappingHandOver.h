// ZeMappingHandOver: a compact copy of what a block walk reads from large objects (links,
// controllers), written on the GUI thread and handed to the audio thread without a lock; and
// ZeLinkMapping, the copy of one parameter link's mapping.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ZeParameterLink;

/// Three slots of records: the GUI thread fills its own and hands it over with one atomic exchange,
/// the audio side takes the newest with another. Neither side ever waits for the other, and a slot
/// is never written while the other side reads it. One writer thread; the readers take turns under
/// a lock of their own (the owner's link lock).
template <class Record> class ZeMappingHandOver
{
public:
    /// GUI thread: hands records over when they differ from the last ones handed over; true when it
    /// did. May allocate (only here).
    bool Publish(const std::vector<Record>& records)
    {
        if (m_published && records == m_latest)
            return false;
        m_latest = records;
        m_slots[m_back] = records;
        m_back = m_middle.exchange(m_back | kFresh, std::memory_order_acq_rel) & kIndex;
        m_published = true;
        return true;
    }
    /// Audio side: the newest records handed over (empty before the first). Never allocates.
    const std::vector<Record>& Acquire() noexcept
    {
        if ((m_middle.load(std::memory_order_relaxed) & kFresh) != 0)
            m_front = m_middle.exchange(m_front, std::memory_order_acq_rel) & kIndex;
        return m_slots[m_front];
    }

private:
    static constexpr uint32_t kIndex = 3;
    static constexpr uint32_t kFresh = 4;

    std::vector<Record> m_slots[3];
    std::vector<Record> m_latest;
    std::atomic<uint32_t> m_middle{1};
    uint32_t m_front = 0;
    uint32_t m_back = 2;
    bool m_published = false;
};

/// What a block walk needs of one link: the link itself (its identity, and its shape and
/// expression when it uses them), the target, the range it maps through (the first link's when
/// the link uses the first range) and its switches.
struct ZeLinkMapping
{
    ZeParameterLink* link = nullptr;
    int32_t targetIndex = 0;
    int32_t rangeMode = 0;
    double base = 0.0;
    double end = 0.0;
    double range = 0.0;
    bool enabled = false;
    bool invert = false;
    /// The link's shape or expression is on: the walk reads the link for them.
    bool shaped = false;
    bool expression = false;
    bool postProcess = false;

    bool operator==(const ZeLinkMapping&) const = default;

    /// The mapping of link i of links as it stands.
    static ZeLinkMapping From(const std::vector<std::unique_ptr<ZeParameterLink>>& links, size_t i) noexcept;
    /// The target's normalised value for a control position c in 0..1: shape, expression (before
    /// or after the range, as the link says) and range mode, clamped to 0..1.
    double Map(double c) const noexcept;
};

/// The mappings of every link of links, in order, into records (resized).
void ZeBuildLinkMappings(const std::vector<std::unique_ptr<ZeParameterLink>>& links,
                         std::vector<ZeLinkMapping>& records);
/// Whether records are the mappings of exactly these link objects, in order (the values may be
/// older: the GUI thread refreshes them).
bool ZeLinkMappingsMatch(const std::vector<ZeLinkMapping>& records,
                         const std::vector<std::unique_ptr<ZeParameterLink>>& links) noexcept;
