// Receivers, the event base and event queues.
#include "core/ZeEvent.h"

#include "core/ZeException.h"

#include <cstring>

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

std::atomic<uint64_t> ZeEventBase::s_handlerGeneration{0};

ZeEventBase::~ZeEventBase()
{
    // The derived event has detached: nothing refers to this event any more, so the lists are
    // freed without the lock.
    ZE_ASSERT(m_handlers.IsEmpty() && m_queue == nullptr && m_frames == nullptr && "an event was not detached");
    m_handlers.Free();
}

void ZeEventBase::AddHandlerRecord(const ZeEventHandler& handler)
{
    ZE_ASSERT(handler.receiver != nullptr && "an event handler needs a receiver");
    ZeGlobalEventLock lock;
    m_handlers.Add(handler);
    try
    {
        handler.receiver->AddSubscription(this);
    }
    catch (...)
    {
        m_handlers.RemoveAt(m_handlers.Count() - 1, true, true);
        throw;
    }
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
    for (const ZeEventHandler& existing : m_handlers)
        if (existing.receiver == handler.receiver && existing.thunk == handler.thunk &&
            std::memcmp(existing.bound, handler.bound, compared) == 0)
            return false;
    AddHandlerRecord(handler);
    return true;
}

void ZeEventBase::RemoveHandlersOf(ZeEventReceiver* receiver) noexcept
{
    ZeGlobalEventLock lock;
    int32_t removed = 0;
    for (int32_t i = 0; i < m_handlers.Count();)
    {
        if (m_handlers[i].receiver == receiver)
        {
            m_handlers.RemoveAt(i, true, true);
            ++removed;
        }
        else
        {
            ++i;
        }
    }
    if (removed > 0)
    {
        SyncHandlerHint();
        receiver->RemoveSubscription(this);
        // The receiver's last access here: once its count is 0 it may be destroyed at once.
        receiver->CountHandlers(-removed);
    }
}

int32_t ZeEventBase::GetHandlerCount() const noexcept
{
    ZeGlobalEventLock lock;
    return m_handlers.Count();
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
} // namespace

ZeEventQueue* ZeEventBase::DispatchQueue() noexcept
{
    return t_dispatchQueue;
}

bool ZeEventBase::Dispatch(void* record, const char* where, ZeEventQueue* postedTo) noexcept
{
    DispatchFrame frame;
    int32_t count = 0;
    if (!HasHandlers())
        return false;
    {
        ZeGlobalEventLock lock;
        count = m_handlers.Count();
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
            if (i >= m_handlers.Count())
                break;
            handler = m_handlers[i];
        }
        try
        {
            const DispatchQueueScope scope(postedTo);
            handler.thunk(handler.receiver, handler.bound, record);
            anyReturned = true;
        }
        catch (const ZeException&)
        {
        }
        catch (...)
        {
            ZeLogSystemException(where);
        }
    }
    ZeGlobalEventLock lock;
    if (!frame.eventDestroyed)
        UnlinkFrame(frame);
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
    for (int32_t i = 0; i < m_handlers.Count(); ++i)
    {
        m_handlers[i].receiver->RemoveSubscription(this);
        m_handlers[i].receiver->CountHandlers(-1);
    }
    const bool hadHandlers = !m_handlers.IsEmpty();
    m_handlers.ClearItems();
    if (hadHandlers)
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
