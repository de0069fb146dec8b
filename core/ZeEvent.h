// Multicast events (ZeEvent), the receivers that subscribe to them and the queues of posted events.
#pragma once

#include "core/ZeObject.h"
#include "core/containers/ZeArray.h"
#include "core/threads/ZeLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

class ZeEventBase;
class ZeEventQueue;

namespace ze::detail
{
/// A map from non-null pointers to int32 values for the event lists: up to 8 entries kept in a plain
/// array, more in an open-addressing hash table, so that finding, adding and removing an entry cost
/// constant time however many there are. Order is not kept. Not thread-safe (the event lists use
/// it under the global event lock); not copyable.
class EventPointerIndex
{
public:
    EventPointerIndex() noexcept = default;
    EventPointerIndex(const EventPointerIndex&) = delete;
    EventPointerIndex& operator=(const EventPointerIndex&) = delete;
    ~EventPointerIndex() { Free(); }

    /// The value of the key, null when it is not listed.
    int32_t* Find(const void* key) noexcept;
    /// Lists the key with the value (or gives a listed key the value). False when memory is short;
    /// the index is then as it was.
    bool Set(const void* key, int32_t value) noexcept;
    /// Forgets the key; false when it was not listed.
    bool Erase(const void* key) noexcept;
    int32_t Count() const noexcept { return m_count; }
    bool IsEmpty() const noexcept { return m_count == 0; }
    /// Moves every entry to other (which must be empty), leaving this index empty.
    void MoveTo(EventPointerIndex& other) noexcept;
    /// Calls f(key) for every listed key.
    template <class F> void ForEachKey(F&& f) const
    {
        for (int32_t i = 0; i < m_capacity; ++i)
            if (m_entries[i].key != nullptr)
                f(m_entries[i].key);
    }
    void Free() noexcept;

private:
    struct Entry
    {
        const void* key;
        int32_t value;
    };
    static constexpr int32_t kLinearCapacity = 8;

    bool IsHashed() const noexcept { return m_capacity > kLinearCapacity; }
    int32_t Home(const void* key) const noexcept;
    int32_t Slot(const void* key) const noexcept;
    bool Rehash(int32_t capacity) noexcept;

    // Below kLinearCapacity the first m_count entries are used; above it, a null key marks a free
    // slot and the table is at most half full.
    Entry* m_entries = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};
} // namespace ze::detail

/// Base of every object that subscribes handlers to events. It remembers each event in which it
/// has at least one handler (each event once), so that its destruction removes all its handlers and
/// no event ever calls a destroyed receiver. The list takes heap memory only once the receiver
/// subscribes: every control and every event is a receiver, and most never subscribe anything.
/// Adding and removing a subscription cost constant time however many the receiver has.
/// The subscription list is changed under the global event lock only; any thread.
class ZeEventReceiver : public ZeObject
{
public:
    ZeEventReceiver() noexcept = default;
    ZeEventReceiver(const ZeEventReceiver&) = delete;
    ZeEventReceiver& operator=(const ZeEventReceiver&) = delete;
    /// Removes this receiver's handlers from every event it subscribed to.
    ~ZeEventReceiver() override;

    /// Records that this receiver has a handler on the event; nothing when it is already listed.
    void AddSubscription(ZeEventBase* event);
    /// Forgets the event; nothing when it is not listed.
    void RemoveSubscription(ZeEventBase* event) noexcept;
    /// Removes every handler of this receiver from every listed event.
    void UnsubscribeAll() noexcept;

    /// Number of events listed (read under the global event lock).
    int32_t GetSubscriptionCount() const noexcept;
    /// True when the event is listed (read under the global event lock).
    bool IsSubscribedTo(const ZeEventBase* event) const noexcept;

private:
    friend class ZeEventBase;

    /// Adds to the number of handler records that name this receiver (under the global event
    /// lock). An event calls it after its last access to the receiver for those records, so that
    /// a reader who sees 0 knows that no event will touch the receiver again.
    void CountHandlers(int32_t delta) noexcept { m_handlerCount.fetch_add(delta, std::memory_order_acq_rel); }

    /// The events subscribed to (the values are unused).
    ze::detail::EventPointerIndex m_subscriptions;
    /// The number of handler records in all events that name this receiver, readable without the
    /// lock: a receiver that has none (most controls and events) is destroyed without taking the
    /// global event lock.
    std::atomic<int32_t> m_handlerCount{0};
};

/// The call that one handler makes: the receiver it was subscribed with, the bound callable's bytes
/// and the argument record.
using ZeEventThunk = void (*)(ZeEventReceiver* receiver, const void* bound, void* record);

/// One subscription of an event: the receiver (owner) it belongs to, up to 16 bytes of bound
/// callable (a member-function pointer or a small trivially copyable lambda) and the thunk that
/// calls it. A plain value; the event copies it freely.
struct ZeEventHandler
{
    static constexpr size_t kBoundSize = 16;

    ZeEventReceiver* receiver = nullptr;
    alignas(8) unsigned char bound[kBoundSize] = {};
    ZeEventThunk thunk = nullptr;
};

/// The part of every event that does not depend on its argument record: the handler list, the
/// queue it was last posted to and the dispatch loop. Queues and receivers refer to events through
/// this class; see ZeEvent for the operations.
/// Every change of the handler list happens under the global event lock, and handlers are always
/// called outside it, so a handler may post, subscribe, unsubscribe and take other locks.
/// A thread inside a plug-in block (ZeAudioThreadScope) executes events without that lock: the
/// entries a list has published never change, a change that moves or drops entries publishes a new
/// list, and the old one is freed only once no block is reading it. A block therefore never waits
/// for the GUI side, which subscribes and posts under the lock all the time.
class ZeEventBase : public ZeEventReceiver
{
public:
    ~ZeEventBase() override;

    /// Runs the handlers once with the oldest posted record, which is taken off the event first.
    /// Nothing when no record is pending.
    virtual void ExecutePendingEvent() noexcept = 0;
    /// Drops every pending record and removes the event's entries from its queue.
    virtual void ClearPending() noexcept = 0;
    /// Number of records posted and not yet executed (read under the global event lock).
    virtual int32_t GetPendingCount() const noexcept = 0;

    /// Removes every handler subscribed with the receiver; when any went, the receiver's
    /// subscription to this event ends as well.
    void RemoveHandlersOf(ZeEventReceiver* receiver) noexcept;

    /// Number of handlers (read under the global event lock).
    int32_t GetHandlerCount() const noexcept;
    /// Whether any handler is subscribed; read without the lock (a handler being subscribed by
    /// another thread at this moment may or may not be seen).
    bool HasHandlers() const noexcept { return m_handlerHint.load(std::memory_order_acquire) > 0; }
    /// The queue this event was last posted to, null when never posted.
    ZeEventQueue* GetQueue() const noexcept { return m_queue; }
    /// Counts the changes of the handler lists of all events in the process: it moves on after each
    /// handler added, each removal that took a handler away and each event detached with handlers,
    /// once the new HasHandlers answer can be read. Firing and posting leave it as it is. Code that
    /// keeps what it found out about handlers reads the count before looking at them; while the
    /// count stands still, no event gained or lost a handler since (any thread, without the lock).
    static uint64_t GetHandlerGeneration() noexcept { return s_handlerGeneration.load(std::memory_order_acquire); }

protected:
    ZeEventBase() noexcept = default;

    /// Appends a handler record and records the subscription with its receiver.
    void AddHandlerRecord(const ZeEventHandler& handler);
    /// As AddHandlerRecord, unless a handler of the same receiver and thunk is already there whose
    /// bound bytes begin with the same 8 and, when those are not all zero, go on with the same 4.
    /// True when the handler was added.
    bool AddHandlerRecordUnique(const ZeEventHandler& handler);
    /// Calls every handler present at entry, in subscription order, with the record. Swallows what
    /// handlers throw (a ZeException silently, anything else reported under `where`). True when at
    /// least one handler returned normally. postedTo is the queue that runs the record, null when it
    /// is executed at once; handlers read it through DispatchQueue.
    bool Dispatch(void* record, const char* where, ZeEventQueue* postedTo = nullptr) noexcept;
    /// The queue whose run is executing the record that this thread's innermost handler received;
    /// null when that record was executed at once (or outside any handler).
    static ZeEventQueue* DispatchQueue() noexcept;
    /// Called under the global event lock by Post: remembers the queue and lists the event on it.
    void ListOn(ZeEventQueue& queue);
    /// Takes the event off its queue and out of its handlers' receivers, drops the handlers and
    /// stops running dispatch loops. The first step of every event destructor: a derived event
    /// detaches in its own destructor, while its record type is still alive, and the base does not
    /// detach a second time.
    void Detach() noexcept;

private:
    /// The handler count, readable without the lock: an event nobody listens to is executed or
    /// posted without touching the global event lock (audio threads fire many such events).
    /// First among the members, so that it fills the receiver's tail padding.
    std::atomic<int32_t> m_handlerHint{0};

    // A dispatch loop in progress on some thread; the destructor marks it so that a handler that
    // destroys its own event does not make the loop read freed memory.
    struct DispatchFrame
    {
        DispatchFrame* prev = nullptr;
        DispatchFrame* next = nullptr;
        bool eventDestroyed = false;
        /// The record the loop reads next, and the end of the records present at its entry.
        int32_t at = 0;
        int32_t end = 0;
    };

    void LinkFrame(DispatchFrame& frame) noexcept;
    void UnlinkFrame(DispatchFrame& frame) noexcept;

    /// The handler records of an event in one heap block: the header, then the records, then the
    /// chain of each record to the previous record of its receiver (used once the list is indexed).
    /// Records below the published count never change while the block is the event's list, except
    /// that a removed record's receiver becomes null (atomically); the records are compacted into a
    /// new block once removed ones outnumber the others, so that removal costs constant time.
    struct HandlerList;

    /// Copies the handler count into the hint (under the global event lock, after each change) and
    /// moves the handler generation on, after the hint.
    void SyncHandlerHint() noexcept;
    /// The number of handlers (under the global event lock).
    int32_t CountHandlerRecords() const noexcept;
    /// Moves the places of the running dispatch loops to where the records go when the list is
    /// compacted (called before the compaction, under the global event lock).
    void RemapFrames(HandlerList& list) noexcept;
    /// Copies the live records, in order, into a new list with room for at least minimum records;
    /// null when memory is short.
    HandlerList* CompactedCopy(int32_t minimum) const noexcept;
    /// Publishes the list (null for none) in place of the current one, which is freed once no block
    /// reads it any more. Under the global event lock.
    void ReplaceList(HandlerList* list) noexcept;
    /// The dispatch loop of a thread inside a plug-in block: no lock, no allocation.
    bool DispatchInBlock(void* record, const char* where, ZeEventQueue* postedTo,
                         std::atomic<uintptr_t>& frame) noexcept;

    static std::atomic<uint64_t> s_handlerGeneration;

    // The lists are allocated on first use: a control carries a dozen events, most of which never
    // get a handler, so an empty event costs a few words and no heap memory.
    ZeEventQueue* m_queue = nullptr;
    std::atomic<HandlerList*> m_list{nullptr};
    DispatchFrame* m_frames = nullptr;
};

/// The queue of posted events: each entry stands for one record pending on its event, in posting
/// order. Whoever runs the queue (for the global queue, the frame tick on the GUI thread) executes
/// one record per entry, first in first out. Holds 32 entries without heap memory.
/// Does not own the events; a queue must outlive the events posted to it. All operations take the
/// global event lock; any thread.
class ZeEventQueue : public ZeObject
{
public:
    ZeEventQueue() noexcept = default;
    ZeEventQueue(const ZeEventQueue&) = delete;
    ZeEventQueue& operator=(const ZeEventQueue&) = delete;
    ~ZeEventQueue() override = default;

    /// Appends an entry for the event.
    void Post(ZeEventBase* event);
    /// Executes as many entries as were queued when the run started, oldest first. Entries posted
    /// meanwhile (also by the handlers it calls) wait for the next run; entries removed meanwhile
    /// shorten this one.
    void Run();
    /// Removes every entry of the event.
    void Remove(ZeEventBase* event) noexcept;
    /// Number of entries of the event.
    int32_t Count(const ZeEventBase* event) const noexcept;
    /// Number of entries.
    int32_t Count() const noexcept;

private:
    ZeSmallArray<ZeEventBase*, 32> m_events;
};

/// A post that a thread inside a plug-in block (ZeAudioThreadScope) hands to the GUI side without a
/// lock or an allocation: the owner embeds one and calls Defer; the next run of the global event
/// queue calls the function with the owner's context, under the global event lock, before the
/// queue's own entries. However often it is deferred before that run, it is called once; deferred
/// again after its call has started, it is called again at a later run. Nothing is lost: the list
/// has no capacity limit, since each post is its own list node.
/// Defer: any thread, lock-free. Destruction (on the side that runs the global queue) takes the
/// post out of the list when it is still listed, so that its context is never called afterwards.
class ZeDeferredPost
{
public:
    /// Called under the global event lock; it must not throw.
    using Call = void (*)(void* context) noexcept;

    ZeDeferredPost(Call call, void* context) noexcept
        : m_call(call)
        , m_context(context)
    {
    }
    ~ZeDeferredPost();
    ZeDeferredPost(const ZeDeferredPost&) = delete;
    ZeDeferredPost& operator=(const ZeDeferredPost&) = delete;

    /// Lists the post unless it is listed already. Lock-free, no allocation, no waiting call.
    void Defer() noexcept
    {
        if (m_listed.exchange(true, std::memory_order_acq_rel))
            return;
        ZeDeferredPost* head = s_incoming.load(std::memory_order_relaxed);
        do
            m_next = head;
        while (!s_incoming.compare_exchange_weak(head, this, std::memory_order_release, std::memory_order_relaxed));
    }
    /// Whether the post waits for its call.
    bool IsListed() const noexcept { return m_listed.load(std::memory_order_acquire); }

    /// Calls every listed post, oldest first (ZeEventQueue::Run of the global queue does it first).
    static void RunListed() noexcept;
    /// Number of posts waiting for their call.
    static int32_t CountListed() noexcept;

private:
    /// Moves the posts deferred since the last call onto the tail of the ready list, oldest first.
    /// Under the global event lock.
    static void CollectIncoming() noexcept;

    Call m_call;
    void* m_context;
    ZeDeferredPost* m_next = nullptr;
    std::atomic<bool> m_listed{false};

    /// The posts deferred since the last collection, newest first (pushed lock-free).
    static std::atomic<ZeDeferredPost*> s_incoming;
    /// The collected posts, oldest first; under the global event lock.
    static ZeDeferredPost* s_readyHead;
    static ZeDeferredPost* s_readyTail;
};

/// The process-wide queue that the frame tick runs on the GUI thread. Threads post their finished
/// events and controls their notifications to it.
ZeEventQueue& ZeGlobalEventQueue() noexcept;

/// A multicast event whose handlers receive an argument record of type Args (by reference: a
/// handler of an immediately executed event may write results into the caller's record).
///
/// An event is executed immediately (every handler now, on the caller's thread, in subscription
/// order) or posted: a copy of the record waits on the event and an entry on a queue, and the
/// handlers run when the queue is run. Posting is the thread-safe way to notify; subscribing while
/// another thread executes the event at once is safe too, since the dispatch loop reads each
/// handler from the live list (a handler added meanwhile is not called by that loop). Inside a
/// plug-in block, executing at once takes no lock and allocates nothing.
///
/// Handlers are owned by the event and belong to a receiver: destroying either side removes the
/// link. A handler is a member function of the receiver or a small trivially copyable callable
/// (at most 16 bytes, such as a lambda capturing one or two pointers).
/// Failures: a ZeException thrown by a handler is swallowed, anything else is reported to the
/// debug-log hook; the remaining handlers still run. AddHandler and Post may throw std::bad_alloc.
template <class Args> class ZeEvent : public ZeEventBase
{
    static_assert(std::is_copy_constructible_v<Args>, "posted records are copied");

public:
    ZeEvent() noexcept = default;
    ~ZeEvent() override
    {
        Detach();
        m_pending.Free();
    }

    /// Subscribes a member function of the receiver: `void R::Method(Args&)` (or `const Args&`).
    template <class R, class Method>
    requires std::is_member_function_pointer_v<Method> && std::is_base_of_v<ZeEventReceiver, R>
    void AddHandler(R* receiver, Method method) { AddHandlerRecord(MakeMethodHandler(receiver, method)); }

    /// Subscribes a callable invoked with (Args&) on behalf of the receiver, which is the owner that
    /// RemoveHandlersOf and the receiver's destruction remove it by.
    template <class F>
    requires(!std::is_member_function_pointer_v<std::decay_t<F>>) && std::is_invocable_v<F&, Args&> void AddHandler(
                                                                         ZeEventReceiver* receiver, F callable)
    {
        AddHandlerRecord(MakeCallableHandler(receiver, callable));
    }

    /// As AddHandler, unless the receiver already has this handler on the event (same member
    /// function or same callable with the same bound bytes); then nothing changes. True when the
    /// handler was added. For code that may subscribe one handler more than once.
    template <class R, class Method>
    requires std::is_member_function_pointer_v<Method> && std::is_base_of_v<ZeEventReceiver, R>
    bool AddHandlerUnique(R* receiver, Method method)
    {
        return AddHandlerRecordUnique(MakeMethodHandler(receiver, method));
    }
    template <class F>
    requires(!std::is_member_function_pointer_v<std::decay_t<F>>) &&
        std::is_invocable_v<F&, Args&> bool AddHandlerUnique(ZeEventReceiver* receiver, F callable)
    {
        return AddHandlerRecordUnique(MakeCallableHandler(receiver, callable));
    }

    /// Chains target to source: every firing of source fires target with the same record, posted to
    /// the queue that runs source's record when source was posted, executed at once when source was
    /// executed at once. The link belongs to target (destroying either event ends it) and is added
    /// once per pair. False when the pair is already chained, or when target is source, which
    /// would fire itself without end.
    static bool AddHandler_2(ZeEvent& target, ZeEvent& source)
    {
        if (&target == &source)
            return false;
        ZeEventHandler handler;
        handler.receiver = &target;
        handler.thunk = &ForwardToTarget;
        return source.AddHandlerRecordUnique(handler);
    }

    /// Forwards every firing of the source to the target, as AddHandler_2 chains them (posted to the
    /// queue that runs the source's record, or at once); adding the same forwarder again changes
    /// nothing and the link ends with either event. Any thread once the framework runs.
    static void AddForwarder(ZeEvent& target, ZeEvent& source) { AddHandler_2(target, source); }

    /// Runs every handler now on this thread. True when at least one handler returned normally.
    bool ExecuteImmediately(Args& record) noexcept
    {
        // An event without handlers (most parameter events) costs no call.
        return HasHandlers() && Dispatch(&record, "ZeEvent::ExecuteImmediately");
    }
    bool ExecuteImmediately(const Args& record) noexcept
    {
        Args copy(record);
        return ExecuteImmediately(copy);
    }

    /// Queues a copy of the record on this event and an entry on the queue. False, and nothing kept,
    /// when the event has no handler (a handler subscribed later does not see the record). An event
    /// is posted to one queue only.
    bool Post(ZeEventQueue& queue, const Args& record)
    {
        ZeGlobalEventLock lock;
        if (!HasHandlers())
            return false;
        m_pending.Add(record);
        try
        {
            ListOn(queue);
        }
        catch (...)
        {
            m_pending.RemoveAt(m_pending.Count() - 1, true, false);
            throw;
        }
        return true;
    }
    /// Posts to the global event queue.
    bool Post(const Args& record) { return Post(ZeGlobalEventQueue(), record); }

    void ExecutePendingEvent() noexcept override
    {
        std::optional<Args> record;
        ZeEventQueue* queue = nullptr;
        {
            ZeGlobalEventLock lock;
            if (m_pending.IsEmpty())
                return;
            record.emplace(std::move(m_pending[0]));
            m_pending.RemoveAt(0, true, false);
            queue = GetQueue();
        }
        Dispatch(&*record, "ZeEvent::ExecutePendingEvent", queue);
    }

    void ClearPending() noexcept override
    {
        ZeGlobalEventLock lock;
        if (m_pending.IsEmpty())
            return;
        if (GetQueue() != nullptr)
            GetQueue()->Remove(this);
        m_pending.ClearItems();
    }

    int32_t GetPendingCount() const noexcept override
    {
        ZeGlobalEventLock lock;
        return m_pending.Count();
    }

    /// Pending record i, oldest first. The caller holds the global event lock (ZeGlobalEventLock)
    /// across this call and its use of the result.
    const Args& GetPending(int32_t index) const noexcept { return m_pending[index]; }

private:
    // The handler that AddHandler_2 puts on the source: fires the target (its receiver) the way
    // the source's record arrived.
    static void ForwardToTarget(ZeEventReceiver* receiver, const void* /*bound*/, void* record)
    {
        auto* target = static_cast<ZeEvent*>(receiver);
        Args& args = *static_cast<Args*>(record);
        if (ZeEventQueue* queue = DispatchQueue())
            target->Post(*queue, args);
        else
            target->ExecuteImmediately(args);
    }

    template <class R, class Method> static ZeEventHandler MakeMethodHandler(R* receiver, Method method) noexcept
    {
        static_assert(sizeof(Method) <= ZeEventHandler::kBoundSize, "member-function pointer too large");
        ZeEventHandler handler;
        handler.receiver = receiver;
        ::new (static_cast<void*>(handler.bound)) Method(method);
        handler.thunk = [](ZeEventReceiver* owner, const void* bound, void* record)
        {
            const Method m = *static_cast<const Method*>(bound);
            std::invoke(m, static_cast<R*>(owner), *static_cast<Args*>(record));
        };
        return handler;
    }

    template <class F> static ZeEventHandler MakeCallableHandler(ZeEventReceiver* receiver, F callable) noexcept
    {
        static_assert(std::is_trivially_copyable_v<F>, "a handler callable must be trivially copyable");
        static_assert(sizeof(F) <= ZeEventHandler::kBoundSize, "a handler callable holds at most 16 bytes");
        static_assert(alignof(F) <= alignof(ZeEventHandler), "a handler callable is over-aligned");
        ZeEventHandler handler;
        handler.receiver = receiver;
        ::new (static_cast<void*>(handler.bound)) F(callable);
        handler.thunk = [](ZeEventReceiver*, const void* bound, void* record)
        {
            F f = *static_cast<const F*>(bound);
            f(*static_cast<Args*>(record));
        };
        return handler;
    }

    ZeArray<Args> m_pending;
};
