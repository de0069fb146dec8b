// Receivers, the event base and event queues.
#include "core/ZeEvent.h"

#include "core/ZeException.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

// ---------------------------------------------------------------------------------------------
// ZeEventReceiver

ZeEventReceiver::~ZeEventReceiver()
{
    UnsubscribeAll();
    m_subscriptions.Free();
}

void ZeEventReceiver::AddSubscription(ZeEventBase* event)
{
    ZeGlobalEventLock lock;
    for (ZeEventBase* listed : m_subscriptions)
        if (listed == event)
            return;
    m_subscriptions.Add(event);
}

void ZeEventReceiver::RemoveSubscription(ZeEventBase* event) noexcept
{
    ZeGlobalEventLock lock;
    for (int32_t i = 0; i < m_subscriptions.Count(); ++i)
    {
        if (m_subscriptions[i] == event)
        {
            m_subscriptions.RemoveAt(i, true, true);
            return;
        }
    }
}

void ZeEventReceiver::UnsubscribeAll() noexcept
{
    // Seen as 0, no event has a handler of this receiver, and none still works on its list.
    if (m_handlerCount.load(std::memory_order_acquire) == 0)
        return;
    ZeGlobalEventLock lock;
    while (!m_subscriptions.IsEmpty())
    {
        const int32_t before = m_subscriptions.Count();
        ZeEventBase* const event = m_subscriptions[0];
        event->RemoveHandlersOf(this);
        // The event takes itself off this list when it removed a handler; should the two lists
        // ever disagree, drop the entry anyway so that the loop ends.
        if (m_subscriptions.Count() == before && m_subscriptions[0] == event)
            m_subscriptions.RemoveAt(0, true, true);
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
    for (const ZeEventBase* listed : m_subscriptions)
        if (listed == event)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// ZeEventBase

struct ZeEventBase::HandlerList
{
    std::atomic<int32_t> count{0};
    int32_t capacity = 0;

    ZeEventHandler* Items() noexcept { return reinterpret_cast<ZeEventHandler*>(this + 1); }

    /// An empty list with room for capacity records; null when memory is short.
    static HandlerList* Make(int32_t capacity) noexcept
    {
        static_assert(sizeof(HandlerList) % alignof(ZeEventHandler) == 0, "the records follow the header aligned");
        void* block = std::malloc(sizeof(HandlerList) + sizeof(ZeEventHandler) * static_cast<size_t>(capacity));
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
    return list != nullptr ? list->count.load(std::memory_order_relaxed) : 0;
}

void ZeEventBase::ReplaceList(HandlerList* list) noexcept
{
    HandlerList* old = m_list.exchange(list, std::memory_order_seq_cst);
    if (old == nullptr)
        return;
    WaitForBlockReaders();
    HandlerList::Free(old);
}

void ZeEventBase::AddHandlerRecord(const ZeEventHandler& handler)
{
    ZE_ASSERT(handler.receiver != nullptr && "an event handler needs a receiver");
    ZeGlobalEventLock lock;
    HandlerList* list = m_list.load(std::memory_order_relaxed);
    const int32_t count = CountHandlerRecords();
    if (list == nullptr || count == list->capacity)
    {
        HandlerList* grown = HandlerList::Make(HandlerCapacity(count + 1));
        if (grown == nullptr)
            throw std::bad_alloc();
        for (int32_t i = 0; i < count; ++i)
            ::new (static_cast<void*>(grown->Items() + i)) ZeEventHandler(list->Items()[i]);
        grown->count.store(count, std::memory_order_relaxed);
        ReplaceList(grown);
        list = grown;
    }
    // Subscribed before the record is published: when the receiver's list cannot grow, the event
    // is left as it was.
    handler.receiver->AddSubscription(this);
    ::new (static_cast<void*>(list->Items() + count)) ZeEventHandler(handler);
    list->count.store(count + 1, std::memory_order_release);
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
    if (HandlerList* list = m_list.load(std::memory_order_relaxed))
        for (int32_t i = 0, n = CountHandlerRecords(); i < n; ++i)
        {
            const ZeEventHandler& existing = list->Items()[i];
            if (existing.receiver == handler.receiver && existing.thunk == handler.thunk &&
                std::memcmp(existing.bound, handler.bound, compared) == 0)
                return false;
        }
    AddHandlerRecord(handler);
    return true;
}

void ZeEventBase::RemoveHandlersOf(ZeEventReceiver* receiver) noexcept
{
    ZeGlobalEventLock lock;
    HandlerList* list = m_list.load(std::memory_order_relaxed);
    if (list == nullptr)
        return;
    const int32_t count = CountHandlerRecords();
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        kept += list->Items()[i].receiver != receiver ? 1 : 0;
    const int32_t removed = count - kept;
    if (removed == 0)
        return;
    // The kept records go to a new list, so that a block reading this one meanwhile still finds
    // every record where it was.
    HandlerList* smaller = kept > 0 ? HandlerList::Make(HandlerCapacity(kept)) : nullptr;
    if (kept == 0 || smaller != nullptr)
    {
        for (int32_t i = 0, j = 0; i < count; ++i)
            if (list->Items()[i].receiver != receiver)
                ::new (static_cast<void*>(smaller->Items() + j++)) ZeEventHandler(list->Items()[i]);
        if (smaller != nullptr)
            smaller->count.store(kept, std::memory_order_relaxed);
        ReplaceList(smaller);
    }
    else
    {
        // Short of memory: the list is compacted where it is, while blocks see no handler at all.
        m_list.store(nullptr, std::memory_order_seq_cst);
        WaitForBlockReaders();
        for (int32_t i = 0, j = 0; i < count; ++i)
            if (list->Items()[i].receiver != receiver)
                list->Items()[j++] = list->Items()[i];
        list->count.store(kept, std::memory_order_relaxed);
        m_list.store(list, std::memory_order_release);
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
    int32_t count = 0;
    {
        ZeGlobalEventLock lock;
        count = CountHandlerRecords();
        if (count == 0)
            return false;
        LinkFrame(frame);
    }
    bool anyReturned = false;
    for (int32_t i = 0; i < count; ++i)
    {
        // Each handler is read under the lock, and only while it is part of the live list: a
        // handler may unsubscribe others (or destroy the event) while this loop runs.
        ZeEventHandler handler;
        {
            ZeGlobalEventLock lock;
            if (frame.eventDestroyed)
                return anyReturned;
            if (i >= CountHandlerRecords())
                break;
            handler = m_list.load(std::memory_order_relaxed)->Items()[i];
        }
        anyReturned |= CallHandler(handler, record, where, postedTo);
    }
    ZeGlobalEventLock lock;
    if (!frame.eventDestroyed)
        UnlinkFrame(frame);
    return anyReturned;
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
            handler = list->Items()[i];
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
    for (int32_t i = 0; i < count; ++i)
    {
        list->Items()[i].receiver->RemoveSubscription(this);
        list->Items()[i].receiver->CountHandlers(-1);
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

// ---------------------------------------------------------------------------------------------
// ZeEventQueue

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

// ---------------------------------------------------------------------------------------------
// ZeDeferredPost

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
