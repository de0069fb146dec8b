// Receivers, the event base and event queues.
//
// [SECTION] the receivers' pointer index
// [SECTION] receivers
// [SECTION] the event base
// [SECTION] event queues
// [SECTION] deferred posts
#include "core/ZeEvent.h"

#include "core/ZeException.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <utility>

// [SECTION] the receivers' pointer index ---------------------------------------------------------------------

namespace ze::detail
{
int32_t EventPointerIndex::Home(const void* key) const noexcept
{
    // Fibonacci hashing: the multiplication spreads the aligned (low-zero) address bits into the
    // high bits, which pick the slot.
    const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    return static_cast<int32_t>(mixed >> (64 - std::countr_zero(static_cast<uint32_t>(m_capacity))));
}

int32_t EventPointerIndex::Slot(const void* key) const noexcept
{
    if (!IsHashed())
    {
        for (int32_t i = 0; i < m_count; ++i)
            if (m_entries[i].key == key)
                return i;
        return -1;
    }
    const int32_t mask = m_capacity - 1;
    for (int32_t i = Home(key);; i = (i + 1) & mask)
    {
        if (m_entries[i].key == key)
            return i;
        if (m_entries[i].key == nullptr)
            return -1;
    }
}

int32_t* EventPointerIndex::Find(const void* key) noexcept
{
    const int32_t slot = m_entries != nullptr ? Slot(key) : -1;
    return slot >= 0 ? &m_entries[slot].value : nullptr;
}

bool EventPointerIndex::Rehash(int32_t capacity) noexcept
{
    auto* entries = static_cast<Entry*>(std::calloc(static_cast<size_t>(capacity), sizeof(Entry)));
    if (entries == nullptr)
        return false;
    Entry* const old = m_entries;
    const int32_t oldCapacity = m_capacity;
    const bool wasHashed = IsHashed();
    const int32_t oldCount = m_count;
    m_entries = entries;
    m_capacity = capacity;
    m_count = 0;
    for (int32_t i = 0; i < (wasHashed ? oldCapacity : oldCount); ++i)
    {
        if (old[i].key == nullptr)
            continue;
        if (IsHashed())
        {
            const int32_t mask = m_capacity - 1;
            int32_t j = Home(old[i].key);
            while (m_entries[j].key != nullptr)
                j = (j + 1) & mask;
            m_entries[j] = old[i];
        }
        else
            m_entries[m_count] = old[i];
        ++m_count;
    }
    std::free(old);
    return true;
}

bool EventPointerIndex::Set(const void* key, int32_t value) noexcept
{
    ZE_ASSERT(key != nullptr && "the index takes no null key");
    if (int32_t* listed = Find(key))
    {
        *listed = value;
        return true;
    }
    // Linear up to 8 entries (1, 2, 4, 8), then a table at most half full.
    if (!IsHashed() ? m_count == m_capacity : (m_count + 1) * 2 > m_capacity)
    {
        const int32_t grown = m_capacity == 0 ? 1 : m_capacity < kLinearCapacity ? m_capacity * 2 : m_capacity * 4;
        if (!Rehash(grown))
            return false;
    }
    if (!IsHashed())
    {
        m_entries[m_count++] = Entry{key, value};
        return true;
    }
    const int32_t mask = m_capacity - 1;
    int32_t i = Home(key);
    while (m_entries[i].key != nullptr)
        i = (i + 1) & mask;
    m_entries[i] = Entry{key, value};
    ++m_count;
    return true;
}

bool EventPointerIndex::Erase(const void* key) noexcept
{
    int32_t hole = m_entries != nullptr ? Slot(key) : -1;
    if (hole < 0)
        return false;
    --m_count;
    if (!IsHashed())
    {
        m_entries[hole] = m_entries[m_count];
        m_entries[m_count].key = nullptr;
        return true;
    }
    // Backward-shift deletion: every later entry of the probe run whose home does not lie
    // cyclically after the hole moves into it, so that lookups never need tombstones.
    const int32_t mask = m_capacity - 1;
    for (int32_t j = (hole + 1) & mask; m_entries[j].key != nullptr; j = (j + 1) & mask)
    {
        const int32_t home = Home(m_entries[j].key);
        const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (stays)
            continue;
        m_entries[hole] = m_entries[j];
        hole = j;
    }
    m_entries[hole].key = nullptr;
    return true;
}

void EventPointerIndex::MoveTo(EventPointerIndex& other) noexcept
{
    ZE_ASSERT(other.m_entries == nullptr && "the target index must be empty");
    other.m_entries = std::exchange(m_entries, nullptr);
    other.m_count = std::exchange(m_count, 0);
    other.m_capacity = std::exchange(m_capacity, 0);
}

void EventPointerIndex::Free() noexcept
{
    std::free(m_entries);
    m_entries = nullptr;
    m_count = 0;
    m_capacity = 0;
}
} // namespace ze::detail

// [SECTION] receivers ---------------------------------------------------------------------

ZeEventReceiver::~ZeEventReceiver()
{
    UnsubscribeAll();
    m_subscriptions.Free();
}

void ZeEventReceiver::AddSubscription(ZeEventBase* event)
{
    ZeGlobalEventLock lock;
    if (m_subscriptions.Find(event) == nullptr && !m_subscriptions.Set(event, 0))
        throw std::bad_alloc();
}

void ZeEventReceiver::RemoveSubscription(ZeEventBase* event) noexcept
{
    ZeGlobalEventLock lock;
    m_subscriptions.Erase(event);
}

void ZeEventReceiver::UnsubscribeAll() noexcept
{
    // Seen as 0, no event has a handler of this receiver, and none still works on its list.
    if (m_handlerCount.load(std::memory_order_acquire) == 0)
        return;
    ZeGlobalEventLock lock;
    while (!m_subscriptions.IsEmpty())
    {
        // The events take themselves off the list as they drop this receiver's handlers; the list
        // is taken out first, so that those removals find nothing and the walk sees every entry.
        ze::detail::EventPointerIndex listed;
        m_subscriptions.MoveTo(listed);
        listed.ForEachKey([this](const void* event)
                          { static_cast<ZeEventBase*>(const_cast<void*>(event))->RemoveHandlersOf(this); });
    }
}

int32_t ZeEventReceiver::GetSubscriptionCount() const noexcept
{
    ZeGlobalEventLock lock;
    return m_subscriptions.Count();
}

bool ZeEventReceiver::IsSubscribedTo(const ZeEventBase* event) const noexcept
{
    ZeGlobalEventLock lock;
    return const_cast<ze::detail::EventPointerIndex&>(m_subscriptions).Find(event) != nullptr;
}

// [SECTION] the event base ---------------------------------------------------------------------

namespace
{
// From this capacity on, a handler list keeps an index of its receivers: finding a receiver's
// records (to remove them, or to see whether a handler is there already) then costs constant time
// instead of a walk over every record. Shorter lists are walked.
constexpr int32_t kIndexedCapacity = 16;

// A removed record keeps its place with a null receiver, which blocks read without the lock.
ZeEventReceiver* LoadReceiver(ZeEventHandler& record) noexcept
{
    return std::atomic_ref<ZeEventReceiver*>(record.receiver).load(std::memory_order_acquire);
}
} // namespace

struct ZeEventBase::HandlerList
{
    /// The records in use, removed ones included; published to blocks.
    std::atomic<int32_t> count{0};
    int32_t capacity = 0;
    /// The records whose receiver is not null.
    int32_t live = 0;
    bool indexed = false;
    /// Once indexed: each receiver's newest record; Chain()[i] is the receiver's record before i
    /// (-1 for none).
    ze::detail::EventPointerIndex receivers;

    ZeEventHandler* Items() noexcept { return reinterpret_cast<ZeEventHandler*>(this + 1); }
    int32_t* Chain() noexcept { return reinterpret_cast<int32_t*>(Items() + capacity); }

    /// An empty list with room for capacity records; null when memory is short.
    static HandlerList* Make(int32_t capacity) noexcept
    {
        static_assert(sizeof(HandlerList) % alignof(ZeEventHandler) == 0, "the records follow the header aligned");
        void* block = std::malloc(sizeof(HandlerList) +
                                  (sizeof(ZeEventHandler) + sizeof(int32_t)) * static_cast<size_t>(capacity));
        if (block == nullptr)
            return nullptr;
        auto* list = ::new (block) HandlerList();
        list->capacity = capacity;
        return list;
    }

    static void Free(HandlerList* list) noexcept
    {
        if (list == nullptr)
            return;
        list->~HandlerList();
        std::free(list);
    }

    /// Chains record i to its receiver's records. False (and the index dropped: the list is walked
    /// from now on) when memory is short.
    bool Link(int32_t i) noexcept
    {
        if (!indexed)
            return false;
        const ZeEventReceiver* receiver = Items()[i].receiver;
        const int32_t* newest = receivers.Find(receiver);
        Chain()[i] = newest != nullptr ? *newest : -1;
        if (receivers.Set(receiver, i))
            return true;
        DropIndex();
        return false;
    }

    /// Indexes every live record when the list is long enough to be worth it.
    void BuildIndex() noexcept
    {
        if (capacity < kIndexedCapacity)
            return;
        indexed = true;
        for (int32_t i = 0, n = count.load(std::memory_order_relaxed); i < n && indexed; ++i)
            if (Items()[i].receiver != nullptr)
                Link(i);
    }

    void DropIndex() noexcept
    {
        indexed = false;
        receivers.Free();
    }

    /// Calls f(i) for every live record of the receiver (in no particular order); f may remove it.
    template <class F> void ForEachRecordOf(const ZeEventReceiver* receiver, F&& f) noexcept
    {
        if (indexed)
        {
            const int32_t* newest = receivers.Find(receiver);
            for (int32_t i = newest != nullptr ? *newest : -1; i >= 0;)
            {
                const int32_t before = Chain()[i];
                f(i);
                i = before;
            }
            return;
        }
        for (int32_t i = 0, n = count.load(std::memory_order_relaxed); i < n; ++i)
            if (Items()[i].receiver == receiver)
                f(i);
    }
};

namespace
{
// How many threads inside a block are reading a handler list at this moment. A list taken out of
// use is freed only after this count was seen at 0: a block reads for a few loads at a time, and
// only the side that changes lists (under the global event lock) ever waits.
std::atomic<int32_t> s_blockReaders{0};

class BlockReadSection
{
public:
    BlockReadSection() noexcept { s_blockReaders.fetch_add(1, std::memory_order_seq_cst); }
    ~BlockReadSection() { s_blockReaders.fetch_sub(1, std::memory_order_release); }
    BlockReadSection(const BlockReadSection&) = delete;
    BlockReadSection& operator=(const BlockReadSection&) = delete;
};

void WaitForBlockReaders() noexcept
{
    for (int32_t spins = 0; s_blockReaders.load(std::memory_order_seq_cst) != 0; ++spins)
        if (spins >= 64)
            std::this_thread::yield();
}

// The dispatch loops that threads inside a block run, one slot each: the event's address, with
// bit 0 set once the event is destroyed (by one of its handlers or by another thread), so that the
// loop stops before it touches the event again. Blocks cannot link frames into the event itself:
// that list is changed under the global event lock.
constexpr int32_t kBlockFrames = 64;
std::atomic<uintptr_t> s_blockFrames[kBlockFrames];
std::atomic<int32_t> s_blockFramesInUse{0};
std::atomic<int32_t> s_blockFrameStart{0};

std::atomic<uintptr_t>* ClaimBlockFrame(const ZeEventBase* event) noexcept
{
    // Each thread starts its search elsewhere, so that blocks on several threads rarely meet.
    thread_local const int32_t t_start = s_blockFrameStart.fetch_add(13, std::memory_order_relaxed) % kBlockFrames;
    s_blockFramesInUse.fetch_add(1, std::memory_order_seq_cst);
    const auto word = reinterpret_cast<uintptr_t>(event);
    for (int32_t i = 0; i < kBlockFrames; ++i)
    {
        std::atomic<uintptr_t>& frame = s_blockFrames[(t_start + i) % kBlockFrames];
        uintptr_t expected = 0;
        if (frame.load(std::memory_order_relaxed) == 0 &&
            frame.compare_exchange_strong(expected, word, std::memory_order_seq_cst))
            return &frame;
    }
    s_blockFramesInUse.fetch_sub(1, std::memory_order_release);
    return nullptr;
}

void ReleaseBlockFrame(std::atomic<uintptr_t>* frame) noexcept
{
    frame->store(0, std::memory_order_release);
    s_blockFramesInUse.fetch_sub(1, std::memory_order_release);
}

/// Marks every block loop running over the event; true when there was one. Under the global event
/// lock, before the event's list goes.
bool MarkBlockFramesDestroyed(const ZeEventBase* event) noexcept
{
    if (s_blockFramesInUse.load(std::memory_order_seq_cst) == 0)
        return false;
    const auto word = reinterpret_cast<uintptr_t>(event);
    bool marked = false;
    for (std::atomic<uintptr_t>& frame : s_blockFrames)
    {
        uintptr_t expected = word;
        marked |= frame.compare_exchange_strong(expected, word | 1, std::memory_order_seq_cst);
    }
    return marked;
}

/// Room for n records: n while n is at most 2, else the next power of two at or above n.
int32_t HandlerCapacity(int32_t n) noexcept
{
    return n <= 2 ? n : static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(n)));
}
} // namespace

std::atomic<uint64_t> ZeEventBase::s_handlerGeneration{0};

ZeEventBase::~ZeEventBase()
{
    // The derived event has detached: nothing refers to this event any more, so the list is freed
    // without the lock.
    ZE_ASSERT(m_list.load(std::memory_order_relaxed) == nullptr && m_queue == nullptr && m_frames == nullptr &&
              "an event was not detached");
    HandlerList::Free(m_list.exchange(nullptr, std::memory_order_relaxed));
}

void ZeEventBase::SyncHandlerHint() noexcept
{
    m_handlerHint.store(CountHandlerRecords(), std::memory_order_release);
    s_handlerGeneration.fetch_add(1, std::memory_order_acq_rel);
}

int32_t ZeEventBase::CountHandlerRecords() const noexcept
{
    const HandlerList* list = m_list.load(std::memory_order_relaxed);
    return list != nullptr ? list->live : 0;
}

void ZeEventBase::ReplaceList(HandlerList* list) noexcept
{
    HandlerList* old = m_list.exchange(list, std::memory_order_seq_cst);
    if (old == nullptr)
        return;
    WaitForBlockReaders();
    HandlerList::Free(old);
}

ZeEventBase::HandlerList* ZeEventBase::CompactedCopy(int32_t minimum) const noexcept
{
    HandlerList* list = m_list.load(std::memory_order_relaxed);
    const int32_t live = CountHandlerRecords();
    HandlerList* copy = HandlerList::Make(HandlerCapacity(std::max(minimum, live)));
    if (copy == nullptr)
        return nullptr;
    int32_t j = 0;
    for (int32_t i = 0, n = list != nullptr ? list->count.load(std::memory_order_relaxed) : 0; i < n; ++i)
        if (list->Items()[i].receiver != nullptr)
            ::new (static_cast<void*>(copy->Items() + j++)) ZeEventHandler(list->Items()[i]);
    copy->count.store(j, std::memory_order_relaxed);
    copy->live = j;
    copy->BuildIndex();
    return copy;
}

void ZeEventBase::AddHandlerRecord(const ZeEventHandler& handler)
{
    ZE_ASSERT(handler.receiver != nullptr && "an event handler needs a receiver");
    ZeGlobalEventLock lock;
    HandlerList* list = m_list.load(std::memory_order_relaxed);
    if (list == nullptr || list->count.load(std::memory_order_relaxed) == list->capacity)
    {
        // The list grows by doubling, dropping the removed records on the way.
        HandlerList* grown = CompactedCopy(CountHandlerRecords() + 1);
        if (grown == nullptr)
            throw std::bad_alloc();
        if (list != nullptr)
            RemapFrames(*list);
        ReplaceList(grown);
        list = grown;
    }
    // Subscribed before the record is published: when the receiver's list cannot grow, the event
    // is left as it was.
    handler.receiver->AddSubscription(this);
    const int32_t slot = list->count.load(std::memory_order_relaxed);
    ::new (static_cast<void*>(list->Items() + slot)) ZeEventHandler(handler);
    list->Link(slot);
    ++list->live;
    list->count.store(slot + 1, std::memory_order_release);
    handler.receiver->CountHandlers(1);
    SyncHandlerHint();
}

bool ZeEventBase::AddHandlerRecordUnique(const ZeEventHandler& handler)
{
    ZE_ASSERT(handler.receiver != nullptr && "an event handler needs a receiver");
    ZeGlobalEventLock lock;
    // A member-function pointer keeps its function in the first 8 bytes and the receiver
    // adjustment in the next ones; a zero function word (no function) compares on that alone.
    uint64_t headWord = 0;
    std::memcpy(&headWord, handler.bound, sizeof(headWord));
    const size_t compared = headWord != 0 ? 12 : 8;
    bool listed = false;
    if (HandlerList* list = m_list.load(std::memory_order_relaxed))
        list->ForEachRecordOf(handler.receiver,
                              [&](int32_t i)
                              {
                                  const ZeEventHandler& existing = list->Items()[i];
                                  listed |= existing.thunk == handler.thunk &&
                                            std::memcmp(existing.bound, handler.bound, compared) == 0;
                              });
    if (listed)
        return false;
    AddHandlerRecord(handler);
    return true;
}

void ZeEventBase::RemoveHandlersOf(ZeEventReceiver* receiver) noexcept
{
    ZeGlobalEventLock lock;
    HandlerList* list = m_list.load(std::memory_order_relaxed);
    if (list == nullptr)
        return;
    // The records stay where they are with a null receiver, so that a block reading the list
    // meanwhile finds every other record in its place and skips these.
    int32_t removed = 0;
    list->ForEachRecordOf(
        receiver,
        [&](int32_t i)
        {
            std::atomic_ref<ZeEventReceiver*>(list->Items()[i].receiver).store(nullptr, std::memory_order_release);
            ++removed;
        });
    if (removed == 0)
        return;
    if (list->indexed)
        list->receivers.Erase(receiver);
    list->live -= removed;
    const int32_t dead = list->count.load(std::memory_order_relaxed) - list->live;
    if (list->live == 0)
        ReplaceList(nullptr);
    else if (dead > list->live)
    {
        // Removed records outnumber the others: the list is compacted, which the removals since the
        // last compaction pay for.
        RemapFrames(*list);
        if (HandlerList* smaller = CompactedCopy(0))
            ReplaceList(smaller);
        else
        {
            // Short of memory: the list is compacted where it is, while blocks see no handler at all.
            m_list.store(nullptr, std::memory_order_seq_cst);
            WaitForBlockReaders();
            int32_t j = 0;
            for (int32_t i = 0, n = list->count.load(std::memory_order_relaxed); i < n; ++i)
                if (list->Items()[i].receiver != nullptr)
                    list->Items()[j++] = list->Items()[i];
            list->count.store(j, std::memory_order_relaxed);
            list->DropIndex();
            m_list.store(list, std::memory_order_release);
        }
    }
    SyncHandlerHint();
    receiver->RemoveSubscription(this);
    // The receiver's last access here: once its count is 0 it may be destroyed at once.
    receiver->CountHandlers(-removed);
}

int32_t ZeEventBase::GetHandlerCount() const noexcept
{
    ZeGlobalEventLock lock;
    return CountHandlerRecords();
}

namespace
{
// The queue of the record that the innermost running handler of this thread received.
thread_local ZeEventQueue* t_dispatchQueue = nullptr;

// Sets the dispatch queue for one handler call and restores the outer one afterwards.
class DispatchQueueScope
{
public:
    explicit DispatchQueueScope(ZeEventQueue* queue) noexcept
        : m_outer(t_dispatchQueue)
    {
        t_dispatchQueue = queue;
    }
    DispatchQueueScope(const DispatchQueueScope&) = delete;
    DispatchQueueScope& operator=(const DispatchQueueScope&) = delete;
    ~DispatchQueueScope() { t_dispatchQueue = m_outer; }

private:
    ZeEventQueue* m_outer;
};

// Calls one handler; true when it returned normally.
bool CallHandler(const ZeEventHandler& handler, void* record, const char* where, ZeEventQueue* postedTo) noexcept
{
    try
    {
        const DispatchQueueScope scope(postedTo);
        handler.thunk(handler.receiver, handler.bound, record);
        return true;
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException(where);
    }
    return false;
}
} // namespace

ZeEventQueue* ZeEventBase::DispatchQueue() noexcept
{
    return t_dispatchQueue;
}

bool ZeEventBase::Dispatch(void* record, const char* where, ZeEventQueue* postedTo) noexcept
{
    if (!HasHandlers())
        return false;
    if (ZeAudioThreadScope::IsActive()) [[unlikely]]
        if (std::atomic<uintptr_t>* frame = ClaimBlockFrame(this))
            return DispatchInBlock(record, where, postedTo, *frame);
    DispatchFrame frame;
    {
        ZeGlobalEventLock lock;
        const HandlerList* list = m_list.load(std::memory_order_relaxed);
        if (CountHandlerRecords() == 0)
            return false;
        frame.end = list->count.load(std::memory_order_relaxed);
        LinkFrame(frame);
    }
    bool anyReturned = false;
    for (;;)
    {
        // Each handler is read under the lock, and only while it is part of the live list: a
        // handler may unsubscribe others (or destroy the event) while this loop runs. A compaction
        // of the list moves the frame's place with the records (RemapFrames).
        ZeEventHandler handler;
        {
            ZeGlobalEventLock lock;
            if (frame.eventDestroyed)
                return anyReturned;
            HandlerList* list = m_list.load(std::memory_order_relaxed);
            if (list == nullptr || frame.at >= frame.end || frame.at >= list->count.load(std::memory_order_relaxed))
                break;
            handler = list->Items()[frame.at++];
        }
        if (handler.receiver != nullptr)
            anyReturned |= CallHandler(handler, record, where, postedTo);
    }
    ZeGlobalEventLock lock;
    if (!frame.eventDestroyed)
        UnlinkFrame(frame);
    return anyReturned;
}

void ZeEventBase::RemapFrames(HandlerList& list) noexcept
{
    if (m_frames == nullptr)
        return;
    // A place at slot i moves to the number of live records before i.
    const int32_t n = list.count.load(std::memory_order_relaxed);
    for (DispatchFrame* frame = m_frames; frame != nullptr; frame = frame->next)
    {
        int32_t live = 0;
        int32_t at = -1;
        int32_t end = -1;
        for (int32_t i = 0; i <= n; ++i)
        {
            if (i == frame->at)
                at = live;
            if (i == frame->end)
                end = live;
            if (i < n && list.Items()[i].receiver != nullptr)
                ++live;
        }
        frame->at = at >= 0 ? at : live;
        frame->end = end >= 0 ? end : live;
    }
}

bool ZeEventBase::DispatchInBlock(void* record, const char* where, ZeEventQueue* postedTo,
                                  std::atomic<uintptr_t>& frame) noexcept
{
    // The same loop as under the lock: the count taken at entry, each handler read afresh from the
    // live list, the loop stopped once the event is destroyed.
    int32_t count = 0;
    {
        const BlockReadSection section;
        if (const HandlerList* list = m_list.load(std::memory_order_seq_cst))
            count = list->count.load(std::memory_order_acquire);
    }
    bool anyReturned = false;
    for (int32_t i = 0; i < count; ++i)
    {
        ZeEventHandler handler;
        {
            const BlockReadSection section;
            if ((frame.load(std::memory_order_seq_cst) & 1) != 0)
                break;
            HandlerList* list = m_list.load(std::memory_order_seq_cst);
            if (list == nullptr || i >= list->count.load(std::memory_order_acquire))
                break;
            // The receiver is the one field a removal writes while the list is published.
            ZeEventHandler& published = list->Items()[i];
            handler.receiver = LoadReceiver(published);
            if (handler.receiver == nullptr)
                continue;
            std::memcpy(handler.bound, published.bound, sizeof(handler.bound));
            handler.thunk = published.thunk;
        }
        anyReturned |= CallHandler(handler, record, where, postedTo);
    }
    ReleaseBlockFrame(&frame);
    return anyReturned;
}

void ZeEventBase::ListOn(ZeEventQueue& queue)
{
    m_queue = &queue;
    queue.Post(this);
}

void ZeEventBase::Detach() noexcept
{
    ZeGlobalEventLock lock;
    if (m_queue != nullptr)
    {
        m_queue->Remove(this);
        m_queue = nullptr;
    }
    // Each record's receiver is touched for the last time when its count drops: another handler of
    // the same receiver keeps it counted until that handler's turn.
    HandlerList* list = m_list.load(std::memory_order_relaxed);
    const int32_t count = CountHandlerRecords();
    for (int32_t i = 0, n = list != nullptr ? list->count.load(std::memory_order_relaxed) : 0; i < n; ++i)
        if (ZeEventReceiver* receiver = list->Items()[i].receiver)
        {
            receiver->RemoveSubscription(this);
            receiver->CountHandlers(-1);
        }
    // Block loops running over this event stop; the event's memory stays valid until none of them
    // is reading it.
    const bool blockLoops = MarkBlockFramesDestroyed(this);
    ReplaceList(nullptr);
    if (blockLoops && list == nullptr)
        WaitForBlockReaders();
    if (count > 0)
        SyncHandlerHint();
    // Loops still running on other frames of the stack (a handler destroyed this event) stop
    // before they touch the event again.
    for (DispatchFrame* frame = m_frames; frame != nullptr; frame = frame->next)
        frame->eventDestroyed = true;
    m_frames = nullptr;
}

void ZeEventBase::LinkFrame(DispatchFrame& frame) noexcept
{
    frame.prev = nullptr;
    frame.next = m_frames;
    if (m_frames != nullptr)
        m_frames->prev = &frame;
    m_frames = &frame;
}

void ZeEventBase::UnlinkFrame(DispatchFrame& frame) noexcept
{
    if (frame.prev != nullptr)
        frame.prev->next = frame.next;
    else
        m_frames = frame.next;
    if (frame.next != nullptr)
        frame.next->prev = frame.prev;
}

// [SECTION] event queues ---------------------------------------------------------------------

void ZeEventQueue::Post(ZeEventBase* event)
{
    ZeGlobalEventLock lock;
    m_events.Add(event);
}

void ZeEventQueue::Run()
{
    // The posts that blocks handed over come first, so that the records they post run now too.
    if (this == &ZeGlobalEventQueue())
        ZeDeferredPost::RunListed();
    int32_t n = 0;
    {
        ZeGlobalEventLock lock;
        n = m_events.Count();
    }
    for (int32_t i = 0; i < n; ++i)
    {
        ZeEventBase* event = nullptr;
        {
            ZeGlobalEventLock lock;
            if (m_events.IsEmpty())
                return;
            event = m_events[0];
            m_events.RemoveAt(0, true, false);
        }
        event->ExecutePendingEvent();
    }
}

void ZeEventQueue::Remove(ZeEventBase* event) noexcept
{
    ZeGlobalEventLock lock;
    // From the back, so that each removal moves only entries already checked; the capacity stays.
    for (int32_t i = m_events.Count() - 1; i >= 0; --i)
        if (m_events[i] == event)
            m_events.RemoveAt(i, true, false);
}

int32_t ZeEventQueue::Count(const ZeEventBase* event) const noexcept
{
    ZeGlobalEventLock lock;
    int32_t n = 0;
    for (const ZeEventBase* listed : m_events)
        if (listed == event)
            ++n;
    return n;
}

int32_t ZeEventQueue::Count() const noexcept
{
    ZeGlobalEventLock lock;
    return m_events.Count();
}

ZeEventQueue& ZeGlobalEventQueue() noexcept
{
    static ZeEventQueue s_queue;
    return s_queue;
}

// [SECTION] deferred posts ---------------------------------------------------------------------

std::atomic<ZeDeferredPost*> ZeDeferredPost::s_incoming{nullptr};
ZeDeferredPost* ZeDeferredPost::s_readyHead = nullptr;
ZeDeferredPost* ZeDeferredPost::s_readyTail = nullptr;

ZeDeferredPost::~ZeDeferredPost()
{
    // Most posts are never listed: their destruction takes no lock.
    if (!IsListed())
        return;
    ZeGlobalEventLock lock;
    CollectIncoming();
    ZeDeferredPost* previous = nullptr;
    for (ZeDeferredPost* p = s_readyHead; p != nullptr; previous = p, p = p->m_next)
    {
        if (p != this)
            continue;
        (previous != nullptr ? previous->m_next : s_readyHead) = m_next;
        if (s_readyTail == this)
            s_readyTail = previous;
        break;
    }
    m_listed.store(false, std::memory_order_release);
}

void ZeDeferredPost::CollectIncoming() noexcept
{
    ZeDeferredPost* p = s_incoming.exchange(nullptr, std::memory_order_acquire);
    // Newest first as pushed: reversed, they go onto the tail oldest first.
    ZeDeferredPost* oldest = nullptr;
    ZeDeferredPost* newest = p;
    while (p != nullptr)
    {
        ZeDeferredPost* next = p->m_next;
        p->m_next = oldest;
        oldest = p;
        p = next;
    }
    if (oldest == nullptr)
        return;
    if (s_readyTail != nullptr)
        s_readyTail->m_next = oldest;
    else
        s_readyHead = oldest;
    s_readyTail = newest;
}

void ZeDeferredPost::RunListed() noexcept
{
    ZeGlobalEventLock lock;
    CollectIncoming();
    // Posts that other threads defer meanwhile wait for the next run.
    while (s_readyHead != nullptr)
    {
        ZeDeferredPost* post = s_readyHead;
        s_readyHead = post->m_next;
        if (s_readyHead == nullptr)
            s_readyTail = nullptr;
        post->m_next = nullptr;
        // Cleared before the call: a change deferred from now on is posted again by a later run.
        post->m_listed.store(false, std::memory_order_release);
        post->m_call(post->m_context);
    }
}

int32_t ZeDeferredPost::CountListed() noexcept
{
    ZeGlobalEventLock lock;
    CollectIncoming();
    int32_t n = 0;
    for (const ZeDeferredPost* p = s_readyHead; p != nullptr; p = p->m_next)
        ++n;
    return n;
}
