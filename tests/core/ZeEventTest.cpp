// Tests of ZeEvent, ZeEventReceiver and ZeEventQueue.
#include "core/ZeEvent.h"

#include "core/ZeException.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Payload
{
    int value = 0;
};

using Log = std::vector<std::string>;

/// A receiver that appends "name:value" to a shared log from a member-function handler.
class Recorder : public ZeEventReceiver
{
public:
    // The log is borrowed and must outlive the recorder. The tests pass the fixture's log, which
    // is destroyed after the locals of the test body.
    Recorder(Log* log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    // The separator tells the two handlers apart in the log: ":" for this one and "/" for the
    // const one. Their parameter types differ, so the pair also shows that an event takes handlers
    // by reference and by const reference.
    void OnEvent(Payload& p) { m_log->push_back(m_name + ":" + std::to_string(p.value)); }
    void OnEventConst(const Payload& p) { m_log->push_back(m_name + "/" + std::to_string(p.value)); }

private:
    Log* m_log;
    std::string m_name;
};

// The locals of a test body are destroyed before TearDown runs, so their events and receivers come
// and go while the framework is marked live. Events that a test keeps in a static pointer have to
// be reset within the test for the same reason.
class ZeEventTest : public ::testing::Test
{
protected:
    void SetUp() override { ZeSetFrameworkLive(true); }
    void TearDown() override { ZeSetFrameworkLive(false); }

    Log m_log;
};

TEST_F(ZeEventTest, HandlersRunInSubscriptionOrderImmediatelyAndWhenPosted)
{
    ZeEventQueue queue;
    ZeEvent<Payload> event;
    Recorder a(&m_log, "A");
    Recorder b(&m_log, "B");
    // A subscribes on both sides of B, so a list grouped by receiver would give the wrong order.
    event.AddHandler(&a, &Recorder::OnEvent);
    event.AddHandler(&b, &Recorder::OnEvent);
    event.AddHandler(&a, &Recorder::OnEventConst);

    EXPECT_TRUE(event.ExecuteImmediately(Payload{1}));
    EXPECT_EQ(m_log, (Log{"A:1", "B:1", "A/1"}));

    m_log.clear();
    EXPECT_TRUE(event.Post(queue, Payload{2}));
    // Post only stores the record. The handlers must wait for Run.
    EXPECT_TRUE(m_log.empty());
    queue.Run();
    EXPECT_EQ(m_log, (Log{"A:2", "B:2", "A/2"}));
}

TEST_F(ZeEventTest, ImmediateHandlersMayWriteTheCallersRecord)
{
    ZeEvent<Payload> event;
    ZeEventReceiver owner;
    event.AddHandler(&owner, [](Payload& p) { p.value *= 2; });
    event.AddHandler(&owner, [](Payload& p) { p.value += 1; });
    // The handlers share this one record and run in order: 5 * 2 = 10, then 10 + 1 = 11. The
    // reverse order would give 12, and working on copies would leave 5.
    Payload record{5};
    EXPECT_TRUE(event.ExecuteImmediately(record));
    EXPECT_EQ(record.value, 11);
}

TEST_F(ZeEventTest, PostedRecordsRunFirstInFirstOutWithTheirOwnPayloads)
{
    ZeEventQueue queue;
    ZeEvent<Payload> first;
    ZeEvent<Payload> second;
    Recorder a(&m_log, "A");
    Recorder b(&m_log, "B");
    first.AddHandler(&a, &Recorder::OnEvent);
    second.AddHandler(&b, &Recorder::OnEvent);

    first.Post(queue, Payload{1});
    second.Post(queue, Payload{2});
    first.Post(queue, Payload{3});
    first.Post(queue, Payload{4});
    // The records pending in an event and the entries the queue holds for it are two separate
    // counts that must agree.
    EXPECT_EQ(first.GetPendingCount(), 3);
    EXPECT_EQ(queue.Count(&first), 3);
    EXPECT_EQ(queue.Count(&second), 1);
    EXPECT_EQ(first.GetQueue(), &queue);

    queue.Run();
    // The order is that of posting across both events. Handling all records of one event together
    // would put B:2 last.
    EXPECT_EQ(m_log, (Log{"A:1", "B:2", "A:3", "A:4"}));
    EXPECT_EQ(first.GetPendingCount(), 0);
    EXPECT_EQ(queue.Count(), 0);
}

TEST_F(ZeEventTest, PostsDuringARunWaitForTheNextRun)
{
    ZeEventQueue queue;
    ZeEvent<Payload> event;
    ZeEvent<Payload> other;
    Recorder r(&m_log, "R");
    event.AddHandler(&r, &Recorder::OnEvent);
    other.AddHandler(&r, &Recorder::OnEvent);

    struct Context
    {
        ZeEventQueue* queue;
        ZeEvent<Payload>* event;
    };
    // Static storage lets the handler below reach the queue and the event without capturing
    // anything.
    static Context context;
    context = {&queue, &event};
    // Re-posts its own event (with value + 10) until the value reaches 20, and posts the other one.
    event.AddHandler(&r,
                     [](Payload& p)
                     {
                         if (p.value < 20)
                             context.event->Post(*context.queue, Payload{p.value + 10});
                     });
    other.AddHandler(&r, [](Payload&) {});

    // The first run delivers 1 and 2, and the handler posts 11. The second delivers 11, still
    // below 20, and posts 21. The third delivers 21 and posts nothing. If a run also took what is
    // posted during it, a handler that always posts again would keep it from ever ending.
    event.Post(queue, Payload{1});
    other.Post(queue, Payload{2});

    queue.Run();
    EXPECT_EQ(m_log, (Log{"R:1", "R:2"}));
    EXPECT_EQ(queue.Count(), 1);

    queue.Run();
    EXPECT_EQ(m_log, (Log{"R:1", "R:2", "R:11"}));
    queue.Run();
    EXPECT_EQ(m_log, (Log{"R:1", "R:2", "R:11", "R:21"}));
    EXPECT_EQ(queue.Count(), 0);
}

TEST_F(ZeEventTest, PostWithoutHandlersKeepsNothing)
{
    ZeEventQueue queue;
    ZeEvent<Payload> event;
    // With nobody to call, Post returns false, stores no record and does not tie the event to the
    // queue, so GetQueue stays null.
    EXPECT_FALSE(event.Post(queue, Payload{1}));
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(event.GetQueue(), nullptr);
    EXPECT_FALSE(event.ExecuteImmediately(Payload{1}));

    Recorder r(&m_log, "R");
    // A handler added later must not receive the record from before its subscription.
    event.AddHandler(&r, &Recorder::OnEvent);
    queue.Run();
    EXPECT_TRUE(m_log.empty());
}

TEST_F(ZeEventTest, DestroyingAPostedEventRemovesItsEntries)
{
    ZeEventQueue queue;
    Recorder r(&m_log, "R");
    ZeEvent<Payload> kept;
    kept.AddHandler(&r, &Recorder::OnEvent);
    {
        ZeEvent<Payload> doomed;
        doomed.AddHandler(&r, &Recorder::OnEvent);
        // The entries of the two events alternate, so the removal has to pick entries out of the
        // middle and both ends and keep the rest.
        doomed.Post(queue, Payload{1});
        kept.Post(queue, Payload{2});
        doomed.Post(queue, Payload{3});
        EXPECT_EQ(queue.Count(), 3);
        EXPECT_EQ(r.GetSubscriptionCount(), 2);
    }
    EXPECT_EQ(queue.Count(), 1);
    // The destroyed event also took itself off the receiver's list. Otherwise the receiver would
    // hold a dangling pointer to it.
    EXPECT_EQ(r.GetSubscriptionCount(), 1);
    queue.Run();
    EXPECT_EQ(m_log, (Log{"R:2"}));
}

TEST_F(ZeEventTest, ClearPendingDropsRecordsAndQueueEntries)
{
    ZeEventQueue queue;
    ZeEvent<Payload> event;
    ZeEvent<Payload> other;
    Recorder r(&m_log, "R");
    event.AddHandler(&r, &Recorder::OnEvent);
    other.AddHandler(&r, &Recorder::OnEvent);
    event.Post(queue, Payload{1});
    other.Post(queue, Payload{2});
    event.Post(queue, Payload{3});

    // The record in the event and its entry in the queue must go together. An entry left behind
    // would make the next run look for a record that is no longer there.
    event.ClearPending();
    EXPECT_EQ(event.GetPendingCount(), 0);
    EXPECT_EQ(queue.Count(&event), 0);
    EXPECT_EQ(queue.Count(), 1);
    queue.Run();
    EXPECT_EQ(m_log, (Log{"R:2"}));
}

TEST_F(ZeEventTest, DestroyingAReceiverRemovesItsHandlersFromEveryEvent)
{
    ZeEvent<Payload> one;
    ZeEvent<Payload> two;
    Recorder stays(&m_log, "S");
    {
        // This receiver is destroyed at the end of the block and has to be taken off both events,
        // though neither is told so by the test.
        Recorder goes(&m_log, "G");
        one.AddHandler(&goes, &Recorder::OnEvent);
        one.AddHandler(&stays, &Recorder::OnEvent);
        two.AddHandler(&goes, &Recorder::OnEvent);
        EXPECT_EQ(goes.GetSubscriptionCount(), 2);
    }
    EXPECT_EQ(one.GetHandlerCount(), 1);
    EXPECT_EQ(two.GetHandlerCount(), 0);
    one.ExecuteImmediately(Payload{1});
    two.ExecuteImmediately(Payload{2});
    EXPECT_EQ(m_log, (Log{"S:1"}));
}

TEST_F(ZeEventTest, EitherSideMayBeDestroyedFirst)
{
    auto receiver = std::make_unique<Recorder>(&m_log, "R");
    auto event = std::make_unique<ZeEvent<Payload>>();
    event->AddHandler(receiver.get(), &Recorder::OnEvent);
    // Event first: its destructor must take the event off the receiver's list, or the receiver
    // would later reach into freed memory.
    event.reset();
    EXPECT_EQ(receiver->GetSubscriptionCount(), 0);

    event = std::make_unique<ZeEvent<Payload>>();
    event->AddHandler(receiver.get(), &Recorder::OnEvent);
    // Receiver first: its handler has to leave the event, so that the execution below finds nobody
    // to call and returns false.
    receiver.reset();
    EXPECT_EQ(event->GetHandlerCount(), 0);
    EXPECT_FALSE(event->ExecuteImmediately(Payload{1}));
}

// Events destroyed on one thread while their receivers are destroyed on another: whichever side
// still lists the other takes the entry off under the lock, and a receiver whose list went empty
// meanwhile ends without it. Nothing is freed twice or read after it was freed.
TEST_F(ZeEventTest, EventsAndTheirReceiversMayBeDestroyedOnTwoThreadsAtOnce)
{
    constexpr int kPairs = 64;
    for (int round = 0; round < 100; ++round)
    {
        std::vector<std::unique_ptr<ZeEvent<Payload>>> events;
        std::vector<std::unique_ptr<Recorder>> receivers;
        for (int i = 0; i < kPairs; ++i)
        {
            events.push_back(std::make_unique<ZeEvent<Payload>>());
            receivers.push_back(std::make_unique<Recorder>(&m_log, "R"));
            events.back()->AddHandler(receivers.back().get(), &Recorder::OnEvent);
            // Every second pair has two handlers under a single subscription, so taking off one
            // entry must remove both handlers.
            if (i % 2 == 0)
                events.back()->AddHandler(receivers.back().get(), &Recorder::OnEventConst);
        }
        // The two clears run against each other on purpose. The join has to come before the end of
        // the round, because the thread uses the vectors by reference.
        std::thread other([&] { events.clear(); });
        receivers.clear();
        other.join();
    }
    EXPECT_TRUE(m_log.empty());
}

TEST_F(ZeEventTest, HasHandlersFollowsEverySubscriptionChangeWithoutTheLock)
{
    ZeEvent<Payload> event;
    EXPECT_FALSE(event.HasHandlers());
    auto receiver = std::make_unique<Recorder>(&m_log, "R");
    Recorder other(&m_log, "O");
    event.AddHandler(receiver.get(), &Recorder::OnEvent);
    event.AddHandler(&other, &Recorder::OnEvent);
    EXPECT_TRUE(event.HasHandlers());
    // Removing one receiver must not clear the flag while another still has a handler; it turns
    // false with the last one.
    event.RemoveHandlersOf(&other);
    EXPECT_TRUE(event.HasHandlers());
    receiver.reset();
    EXPECT_FALSE(event.HasHandlers());
    // Without handlers nothing runs and nothing is posted.
    EXPECT_FALSE(event.ExecuteImmediately(Payload{1}));
    // Without a queue argument the record would go to the global queue. The result must be false
    // there too.
    EXPECT_FALSE(event.Post(Payload{2}));
    event.AddHandler(&other, &Recorder::OnEvent);
    EXPECT_TRUE(event.ExecuteImmediately(Payload{3}));
    EXPECT_EQ(m_log, (Log{"O:3"}));
}

TEST_F(ZeEventTest, HandlerGenerationMovesOnWithEveryHandlerListChangeOnly)
{
    // Each step and whether the generation moves on with it.
    auto event = std::make_unique<ZeEvent<Payload>>();
    ZeEvent<Payload> quiet;
    ZeEventQueue queue;
    auto receiver = std::make_unique<Recorder>(&m_log, "R");
    Recorder other(&m_log, "O");
    // A step's action runs between two readings of the generation, and moves says whether they
    // should differ.
    struct Step
    {
        const char* name;
        std::function<void()> run;
        bool moves;
    };
    // The steps build on each other and cannot be reordered freely. "add again" gives the event a
    // handler after the two removals, so destroying it changes a list and moves the generation,
    // while destroying an event without handlers does not.
    const Step steps[] = {
        {"add", [&] { event->AddHandler(receiver.get(), &Recorder::OnEvent); }, true},
        {"add a callable", [&] { event->AddHandler(&other, [](Payload&) {}); }, true},
        {"add unique again", [&] { event->AddHandlerUnique(receiver.get(), &Recorder::OnEvent); }, false},
        {"execute", [&] { event->ExecuteImmediately(Payload{1}); }, false},
        {"post", [&] { event->Post(queue, Payload{2}); }, false},
        {"run the queue", [&] { queue.Run(); }, false},
        {"remove nothing", [&] { quiet.RemoveHandlersOf(&other); }, false},
        {"remove", [&] { event->RemoveHandlersOf(&other); }, true},
        {"destroy the receiver", [&] { receiver.reset(); }, true},
        {"add again", [&] { event->AddHandler(&other, &Recorder::OnEvent); }, true},
        {"destroy an event without handlers", [&] { ZeEvent<Payload> empty; }, false},
        {"destroy the event", [&] { event.reset(); }, true},
    };
    for (const Step& step : steps)
    {
        // The generation is read through a static function and is shared by all events, so no
        // other thread may change a handler list while this test runs. The check asks whether it
        // differs, not by how much.
        const uint64_t before = ZeEventBase::GetHandlerGeneration();
        step.run();
        EXPECT_EQ(ZeEventBase::GetHandlerGeneration() != before, step.moves) << step.name;
    }
}

TEST_F(ZeEventTest, SubscribingTwiceGivesTwoHandlersAndOneSubscription)
{
    ZeEvent<Payload> event;
    Recorder r(&m_log, "R");
    Recorder other(&m_log, "O");
    event.AddHandler(&r, &Recorder::OnEvent);
    event.AddHandler(&other, &Recorder::OnEvent);
    event.AddHandler(&r, &Recorder::OnEvent);
    // Handlers are counted one by one, subscriptions once per event: r has two handlers here and
    // one subscription. RemoveHandlersOf drops both copies and with them the subscription.
    EXPECT_EQ(event.GetHandlerCount(), 3);
    EXPECT_EQ(r.GetSubscriptionCount(), 1);
    EXPECT_TRUE(r.IsSubscribedTo(&event));

    event.RemoveHandlersOf(&r);
    EXPECT_EQ(event.GetHandlerCount(), 1);
    EXPECT_EQ(r.GetSubscriptionCount(), 0);
    EXPECT_TRUE(other.IsSubscribedTo(&event));
    event.ExecuteImmediately(Payload{7});
    EXPECT_EQ(m_log, (Log{"O:7"}));
}

TEST_F(ZeEventTest, HandlerExceptionsDoNotStopTheOtherHandlers)
{
    struct Case
    {
        const char* name;
        void (*thrower)(Payload&);
    };
    // The int derives from no exception class, so it gets past every typed catch clause and needs
    // a catch-all in the dispatch loop.
    const Case cases[] = {
        {"ZeException", [](Payload&) { throw ZeException("", "handler failed"); }},
        {"std exception", [](Payload&) { throw std::runtime_error("handler failed"); }},
        {"other", [](Payload&) { throw 42; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_log.clear();
        ZeEventQueue queue;
        ZeEvent<Payload> event;
        Recorder r(&m_log, "R");
        // The throwing handler comes first. The recorder after it can only run if the exception is
        // caught for the single handler and not around the whole loop.
        event.AddHandler(&r, c.thrower);
        event.AddHandler(&r, &Recorder::OnEvent);
        EXPECT_TRUE(event.ExecuteImmediately(Payload{1}));
        event.Post(queue, Payload{2});
        queue.Run();
        EXPECT_EQ(m_log, (Log{"R:1", "R:2"}));

        ZeEvent<Payload> onlyThrows;
        onlyThrows.AddHandler(&r, c.thrower);
        // A call that threw does not count as handled, so the result is false although the event
        // has a handler. In the calls above the recorder made it true.
        EXPECT_FALSE(onlyThrows.ExecuteImmediately(Payload{3}));
    }
}

TEST_F(ZeEventTest, HandlerThatUnsubscribesOthersDuringDispatch)
{
    // The first handler removes every handler of a second receiver; the loop must neither call the
    // removed handlers nor read beyond the shortened list.
    ZeEvent<Payload> event;
    Recorder first(&m_log, "F");
    Recorder second(&m_log, "S");
    // The handler captures nothing and reaches its targets through these statics. They are set
    // again before each use, because the locals they point to end with the test.
    static ZeEvent<Payload>* s_event;
    static ZeEventReceiver* s_victim;
    s_event = &event;
    s_victim = &second;
    event.AddHandler(&first, [](Payload&) { s_event->RemoveHandlersOf(s_victim); });
    event.AddHandler(&second, &Recorder::OnEvent);
    event.AddHandler(&second, &Recorder::OnEvent);
    event.ExecuteImmediately(Payload{1});
    EXPECT_TRUE(m_log.empty());
    // The handler that did the removing belongs to the first receiver and stays.
    EXPECT_EQ(event.GetHandlerCount(), 1);
}

TEST_F(ZeEventTest, HandlerThatDestroysItsOwnEvent)
{
    // Closing a window from its own button's posted click destroys the event whose loop is running.
    ZeEventQueue queue;
    Recorder r(&m_log, "R");
    static std::unique_ptr<ZeEvent<Payload>> s_event;
    s_event = std::make_unique<ZeEvent<Payload>>();
    s_event->AddHandler(&r, &Recorder::OnEvent);
    // This handler runs from inside the event it destroys. Afterwards the loop may touch neither
    // the event nor its list, so the third handler is not called.
    s_event->AddHandler(&r, [](Payload&) { s_event.reset(); });
    s_event->AddHandler(&r, &Recorder::OnEvent);
    s_event->Post(queue, Payload{1});
    s_event->Post(queue, Payload{2});

    // Record 1 reaches the recorder, then the event goes away and takes its second record and
    // queue entry along. The run must cope with entries vanishing while it works, and 2 is not
    // logged.
    queue.Run();
    EXPECT_EQ(s_event, nullptr);
    EXPECT_EQ(m_log, (Log{"R:1"}));
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(r.GetSubscriptionCount(), 0);
}

TEST_F(ZeEventTest, GlobalQueueTakesPostsWithoutAQueueArgument)
{
    ZeEvent<Payload> event;
    Recorder r(&m_log, "R");
    event.AddHandler(&r, &Recorder::OnEvent);
    EXPECT_TRUE(event.Post(Payload{9}));
    EXPECT_EQ(event.GetQueue(), &ZeGlobalEventQueue());
    {
        // The pending record is read under the global event lock, in a block of its own that ends
        // before the queue runs.
        ZeGlobalEventLock lock;
        EXPECT_EQ(event.GetPending(0).value, 9);
    }
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(m_log, (Log{"R:9"}));
}

TEST_F(ZeEventTest, ManyItemsGrowAndShrinkTheLists)
{
    ZeEventQueue queue;
    std::vector<std::unique_ptr<ZeEvent<Payload>>> events;
    Recorder r(&m_log, "R");
    for (int i = 0; i < 40; ++i)
    {
        events.push_back(std::make_unique<ZeEvent<Payload>>());
        events.back()->AddHandler(&r, &Recorder::OnEvent);
        events.back()->Post(queue, Payload{i});
    }
    EXPECT_EQ(r.GetSubscriptionCount(), 40);
    EXPECT_EQ(queue.Count(), 40);
    // Every second event goes while its record is still waiting. The 20 odd ones must keep their
    // order, from R:1 to R:39.
    for (int i = 0; i < 40; i += 2)
        events[i].reset();
    EXPECT_EQ(r.GetSubscriptionCount(), 20);
    queue.Run();
    ASSERT_EQ(m_log.size(), 20u);
    EXPECT_EQ(m_log.front(), "R:1");
    EXPECT_EQ(m_log.back(), "R:39");
}

TEST_F(ZeEventTest, PostingFromSeveralThreadsDeliversEveryRecordOnceInOrder)
{
    constexpr int kThreads = 4;
    constexpr int kPosts = 2000;
    ZeEventQueue queue;
    ZeEvent<Payload> event;
    ZeEventReceiver owner;
    // The handler runs on the thread that calls Run, which is the test's own thread, so these
    // lists need no lock.
    static std::vector<int> s_seen[kThreads];
    for (auto& seen : s_seen)
        seen.clear();
    // The value carries both the thread and the position: 4005 is thread 4005 / 2000 = 2 and item
    // 4005 % 2000 = 5.
    event.AddHandler(&owner, [](Payload& p) { s_seen[p.value / kPosts].push_back(p.value % kPosts); });

    std::atomic<int> running{kThreads};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kPosts; ++i)
                    event.Post(queue, Payload{t * kPosts + i});
                // The counter drops after the thread's last post. Once it reads 0, all records
                // have been posted, though not necessarily delivered.
                running.fetch_sub(1);
            });
    // The queue is drained while the others still post, so posting and running overlap for the
    // whole test.
    while (running.load() > 0)
        queue.Run();
    for (auto& poster : posters)
        poster.join();
    // Records may have arrived after the last run in the loop had started. This run, with no
    // poster left, delivers them.
    queue.Run();

    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(event.GetPendingCount(), 0);
    for (int t = 0; t < kThreads; ++t)
    {
        SCOPED_TRACE(t);
        ASSERT_EQ(s_seen[t].size(), static_cast<size_t>(kPosts));
        // The order is fixed within one posting thread. How the threads mix is left open, which is
        // why each has its own list.
        for (int i = 0; i < kPosts; ++i)
            ASSERT_EQ(s_seen[t][i], i);
    }
}

TEST_F(ZeEventTest, SubscribingWhileAnotherThreadExecutesImmediately)
{
    // The dispatch loop reads each handler from the live list, so a list that grows, moves to the
    // heap and shrinks back on another thread is never read half-changed; inside a block it does so
    // without ever taking the global event lock, which the other thread takes all the time.
    for (const bool inBlock : {false, true})
    {
        SCOPED_TRACE(inBlock ? "inside a block" : "outside a block");
        ZeEvent<Payload> event;
        ZeEventReceiver steady;
        static std::atomic<int> s_calls;
        s_calls = 0;
        // This handler is added before the other thread starts and never removed, so it should be
        // called exactly once per execution, whatever happens behind it in the list.
        event.AddHandler(&steady, [](Payload&) { s_calls.fetch_add(1); });

        std::atomic<bool> done{false};
        std::thread churn(
            [&]
            {
                for (int round = 0; round < 300; ++round)
                {
                    // The six receivers are destroyed at the end of each round and take their
                    // handlers with them, so the list keeps growing and shrinking.
                    ZeEventReceiver passing[6];
                    for (auto& p : passing)
                        event.AddHandler(&p, [](Payload&) {});
                }
                done = true;
            });
        // Counted before the loop and compared at the end: dispatching must not add an entry to
        // the global lock from the audio side.
        const uint64_t entries = ZeGlobalEventLock::GetAudioThreadEntryCount();
        int executions = 0;
        {
            // The optional opens the audio scope in the second pass only, and the surrounding
            // braces close it before the join.
            std::optional<ZeAudioThreadScope> block;
            if (inBlock)
                block.emplace();
            while (!done.load())
            {
                event.ExecuteImmediately(Payload{0});
                ++executions;
            }
        }
        churn.join();
        // More calls would mean a handler run twice in one execution, fewer would mean one passed
        // over while the list changed.
        EXPECT_EQ(s_calls.load(), executions);
        EXPECT_EQ(event.GetHandlerCount(), 1);
        EXPECT_EQ(ZeGlobalEventLock::GetAudioThreadEntryCount(), entries);
    }
}

TEST_F(ZeEventTest, InsideABlockTheLoopKeepsItsRulesWithoutTheLock)
{
    // Order, records written by handlers, exceptions and a handler that changes the list behave as
    // on the GUI side.
    ZeEvent<Payload> event;
    Recorder a(&m_log, "A");
    Recorder b(&m_log, "B");
    static ZeEvent<Payload>* s_event;
    static ZeEventReceiver* s_victim;
    s_event = &event;
    s_victim = &b;
    // Trace for the value 1: A logs 1, the second handler makes it 11, the third throws and is
    // skipped over, and B logs 11. The caller's record ends at 11 as well.
    event.AddHandler(&a, &Recorder::OnEvent);
    event.AddHandler(&a, [](Payload& p) { p.value += 10; });
    event.AddHandler(&a, [](Payload&) { throw std::runtime_error("handler failed"); });
    event.AddHandler(&b, &Recorder::OnEvent);
    const uint64_t entries = ZeGlobalEventLock::GetAudioThreadEntryCount();
    Payload record{1};
    {
        const ZeAudioThreadScope block;
        EXPECT_TRUE(event.ExecuteImmediately(record));
    }
    EXPECT_EQ(ZeGlobalEventLock::GetAudioThreadEntryCount(), entries);
    EXPECT_EQ(record.value, 11);
    EXPECT_EQ(m_log, (Log{"A:1", "B:11"}));

    // A handler that removes the handlers after it: they are not called (the removal itself takes
    // the lock, as every change of a list does).
    m_log.clear();
    // B is taken off and added again so that it comes after the new handler that removes it. In
    // its old place it would run before the removal.
    event.RemoveHandlersOf(&b);
    event.AddHandler(&a, [](Payload&) { s_event->RemoveHandlersOf(s_victim); });
    event.AddHandler(&b, &Recorder::OnEvent);
    {
        const ZeAudioThreadScope block;
        event.ExecuteImmediately(Payload{2});
    }
    EXPECT_EQ(m_log, (Log{"A:2"}));
    // The four handlers of A are left: the recorder, the one that adds 10, the one that throws and
    // the one that removes B.
    EXPECT_EQ(event.GetHandlerCount(), 4);
}

TEST_F(ZeEventTest, InsideABlockAnEventDestroyedDuringItsLoopStopsTheLoop)
{
    // By its own handler, and by another thread while a handler runs: the handlers after it are not
    // called and the loop never reads the destroyed event (the sanitizer builds would see it).
    for (const bool otherThread : {false, true})
    {
        SCOPED_TRACE(otherThread ? "destroyed by another thread" : "destroyed by its handler");
        m_log.clear();
        Recorder r(&m_log, "R");
        static std::unique_ptr<ZeEvent<Payload>> s_event;
        static std::atomic<int> s_stage;
        s_event = std::make_unique<ZeEvent<Payload>>();
        s_stage = 0;
        s_event->AddHandler(&r, &Recorder::OnEvent);
        if (otherThread)
            s_event->AddHandler(&r,
                                [](Payload&)
                                {
                                    // The stage is a handshake: 1 says that a handler is running,
                                    // 2 that the event is gone. The handler returns only after 2,
                                    // so the loop surely resumes with the event destroyed. A
                                    // destructor that waited for the running handler to finish
                                    // would hang here for good.
                                    s_stage = 1;
                                    while (s_stage.load() != 2)
                                        std::this_thread::yield();
                                });
        else
            s_event->AddHandler(&r, [](Payload&) { s_event.reset(); });
        s_event->AddHandler(&r, &Recorder::OnEvent);
        std::thread destroyer;
        if (otherThread)
            destroyer = std::thread(
                [&]
                {
                    while (s_stage.load() != 1)
                        std::this_thread::yield();
                    // The reset must come before the stage moves to 2, otherwise the handler could
                    // return while the event still exists.
                    s_event.reset();
                    s_stage = 2;
                });
        {
            const ZeAudioThreadScope block;
            s_event->ExecuteImmediately(Payload{1});
        }
        // In the pass without a second thread the object is empty, and joining it would throw.
        if (destroyer.joinable())
            destroyer.join();
        EXPECT_EQ(s_event, nullptr);
        EXPECT_EQ(m_log, (Log{"R:1"}));
        EXPECT_EQ(r.GetSubscriptionCount(), 0);
    }
}
} // namespace

TEST_F(ZeEventTest, AddHandlerUniqueSkipsWhatTheReceiverAlreadyHas)
{
    ZeEvent<Payload> event;
    Recorder a(&m_log, "A");
    Recorder b(&m_log, "B");
    // A handler counts as the same when both receiver and method match. The return value tells
    // whether it was added.
    EXPECT_TRUE(event.AddHandlerUnique(&a, &Recorder::OnEvent));
    EXPECT_FALSE(event.AddHandlerUnique(&a, &Recorder::OnEvent));
    // Another method of the same receiver and the same method of another receiver are new.
    EXPECT_TRUE(event.AddHandlerUnique(&a, &Recorder::OnEventConst));
    EXPECT_TRUE(event.AddHandlerUnique(&b, &Recorder::OnEvent));
    // A plain AddHandler still adds a second copy, which AddHandlerUnique then finds.
    event.AddHandler(&b, &Recorder::OnEventConst);
    EXPECT_FALSE(event.AddHandlerUnique(&b, &Recorder::OnEventConst));
    // Two handlers for A and two for B: the refused calls added nothing, and the plain AddHandler
    // did.
    EXPECT_EQ(event.GetHandlerCount(), 4);
    EXPECT_EQ(a.GetSubscriptionCount(), 1);

    event.ExecuteImmediately(Payload{7});
    EXPECT_EQ(m_log, (Log{"A:7", "A/7", "B:7", "B/7"}));
}

TEST_F(ZeEventTest, AddHandlerUniqueComparesTheBoundBytesOfCallables)
{
    ZeEvent<Payload> event;
    Recorder a(&m_log, "A");
    int first = 0;
    int second = 0;
    // The lambdas this returns all have one type and differ in the captured pointer alone, so
    // telling them apart takes a comparison of what they captured.
    auto count = [](int* counter) { return [counter](Payload& p) { *counter += p.value; }; };
    EXPECT_TRUE(event.AddHandlerUnique(&a, count(&first)));
    EXPECT_FALSE(event.AddHandlerUnique(&a, count(&first)));
    EXPECT_TRUE(event.AddHandlerUnique(&a, count(&second)));
    // Two different captureless callables carry no bytes; they differ by what they call.
    EXPECT_TRUE(event.AddHandlerUnique(&a, [](Payload& p) { p.value += 100; }));
    EXPECT_TRUE(event.AddHandlerUnique(&a, [](Payload& p) { p.value += 1000; }));
    Payload p{1};
    // Both counters come before the adding handlers, so each sees the value 1. After them it grows
    // to 1 + 100 + 1000 = 1101.
    event.ExecuteImmediately(p);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(p.value, 1101);
}

TEST_F(ZeEventTest, AddHandler2FiresTheTargetTheWayTheSourceFired)
{
    ZeEventQueue queue;
    ZeEvent<Payload> source;
    ZeEvent<Payload> target;
    Recorder a(&m_log, "A");
    target.AddHandler(&a, &Recorder::OnEvent);
    target.AddHandler(&a, [](Payload& p) { p.value += 100; });
    // The target comes first and the source second. The target subscribes to the source like any
    // receiver, which is what IsSubscribedTo shows below.
    EXPECT_TRUE(ZeEvent<Payload>::AddHandler_2(target, source));
    EXPECT_FALSE(ZeEvent<Payload>::AddHandler_2(target, source)); // once per pair
    EXPECT_FALSE(ZeEvent<Payload>::AddHandler_2(source, source)); // would fire itself without end
    EXPECT_EQ(source.GetHandlerCount(), 1);
    EXPECT_TRUE(target.IsSubscribedTo(&source));

    // Executed at once: the target's handlers run now and see (and may write) the caller's record.
    Payload p{1};
    EXPECT_TRUE(source.ExecuteImmediately(p));
    EXPECT_EQ(m_log, (Log{"A:1"}));
    // The target's second handler added 100 to the caller's own record, so an immediate execution
    // hands it through without a copy.
    EXPECT_EQ(p.value, 101);
    EXPECT_EQ(queue.Count(), 0);

    // Posted: the target is posted with a copy to the queue that ran the source.
    m_log.clear();
    // The first run calls the source's handler, which posts the target to the same queue. As posts
    // made during a run wait for the next one, A logs only in the second run.
    EXPECT_TRUE(source.Post(queue, Payload{2}));
    queue.Run();
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(queue.Count(&target), 1);
    queue.Run();
    EXPECT_EQ(m_log, (Log{"A:2"}));

    // Chains follow one another: the target passes the record, as its handlers left it, on to the next.
    ZeEvent<Payload> last;
    Recorder b(&m_log, "B");
    last.AddHandler(&b, &Recorder::OnEvent);
    EXPECT_TRUE(ZeEvent<Payload>::AddHandler_2(last, target));
    m_log.clear();
    source.ExecuteImmediately(Payload{3});
    // The link to the last event was added after the target's own handlers, so it sees the record
    // after they have changed it: A logs 3, 100 is added, B logs 103.
    EXPECT_EQ(m_log, (Log{"A:3", "B:103"}));
}

TEST_F(ZeEventTest, AddHandler2EndsWithEitherEvent)
{
    ZeEvent<Payload> source;
    Recorder a(&m_log, "A");
    {
        ZeEvent<Payload> target;
        target.AddHandler(&a, &Recorder::OnEvent);
        ZeEvent<Payload>::AddHandler_2(target, source);
        EXPECT_EQ(source.GetHandlerCount(), 1);
    }
    // The target was the receiver of this handler, so the link ended with it and the source has
    // nobody left to call.
    EXPECT_EQ(source.GetHandlerCount(), 0);
    EXPECT_FALSE(source.ExecuteImmediately(Payload{1}));

    ZeEvent<Payload> target;
    {
        ZeEvent<Payload> shortLived;
        // Now the source is the one that ends first, and the target must lose its subscription to
        // it.
        ZeEvent<Payload>::AddHandler_2(target, shortLived);
        EXPECT_EQ(target.GetSubscriptionCount(), 1);
    }
    EXPECT_EQ(target.GetSubscriptionCount(), 0);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(ZeEventTest, AForwarderAddedTwiceForwardsOnceAndEndsWithTheTarget)
{
    ZeEventQueue queue;
    ZeEvent<Payload> source;
    Recorder a(&m_log, "T");
    Recorder s(&m_log, "S");
    source.AddHandler(&s, &Recorder::OnEvent);
    {
        ZeEvent<Payload> target;
        target.AddHandler(&a, &Recorder::OnEvent);
        ZeEvent<Payload>::AddForwarder(target, source);
        ZeEvent<Payload>::AddForwarder(target, source);
        // One handler is the recorder S, the other the single forwarder. The second AddForwarder
        // call left the list as it was.
        EXPECT_EQ(source.GetHandlerCount(), 2);

        source.ExecuteImmediately(Payload{1});
        EXPECT_EQ(m_log, (Log{"S:1", "T:1"}));

        // A posted source posts the target to the same queue, in posting order.
        m_log.clear();
        source.Post(queue, Payload{2});
        source.Post(queue, Payload{3});
        EXPECT_TRUE(m_log.empty());
        // The first run logs S:2 and S:3 and posts the target twice. The second run delivers those
        // posts as T:2 and T:3.
        queue.Run();
        queue.Run();
        EXPECT_EQ(m_log, (Log{"S:2", "S:3", "T:2", "T:3"}));
    }
    EXPECT_EQ(source.GetHandlerCount(), 1);
    m_log.clear();
    source.ExecuteImmediately(Payload{4});
    EXPECT_EQ(m_log, (Log{"S:4"}));
}

TEST_F(ZeEventTest, LongListsKeepOrderAndCountsThroughRemovalsInAnyOrder)
{
    // Thousands of receivers on one event and thousands of events on one receiver (the lists past
    // their plain form), taken apart in a scrambled order.
    constexpr int kCount = 3000;
    ZeEvent<Payload> shared;
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (int i = 0; i < kCount; ++i)
    {
        recorders.push_back(std::make_unique<Recorder>(&m_log, std::to_string(i)));
        EXPECT_TRUE(shared.AddHandlerUnique(recorders.back().get(), &Recorder::OnEvent));
    }
    EXPECT_FALSE(shared.AddHandlerUnique(recorders[kCount / 2].get(), &Recorder::OnEvent));
    // Every receiver but each third goes, in an order unrelated to the list's.
    for (int k = 0; k < kCount; ++k)
    {
        // 1237 and 3000 share no factor, so k * 1237 % 3000 visits each index exactly once in
        // scattered order: 0, 1237, 2474, 711 and so on.
        const int i = (k * 1237) % kCount;
        if (i % 3 != 0)
            recorders[static_cast<size_t>(i)].reset();
    }
    // 0, 3, 6 up to 2997 stay, which is 1000 receivers. They must still run in the order of
    // subscription, whatever order the others left in.
    EXPECT_EQ(shared.GetHandlerCount(), kCount / 3);
    shared.ExecuteImmediately(Payload{7});
    Log expected;
    for (int i = 0; i < kCount; i += 3)
        expected.push_back(std::to_string(i) + ":7");
    EXPECT_EQ(m_log, expected);
    // A kept receiver's handler is found again; a receiver added now comes last.
    EXPECT_FALSE(shared.AddHandlerUnique(recorders[3].get(), &Recorder::OnEvent));
    Recorder late(&m_log, "late");
    EXPECT_TRUE(shared.AddHandlerUnique(&late, &Recorder::OnEvent));
    m_log.clear();
    shared.ExecuteImmediately(Payload{8});
    ASSERT_EQ(m_log.size(), static_cast<size_t>(kCount / 3 + 1));
    EXPECT_EQ(m_log.front(), "0:8");
    EXPECT_EQ(m_log.back(), "late:8");

    // The same from the other side: one receiver on thousands of events, with two handlers on each
    // that count as one subscription.
    Recorder many(&m_log, "M");
    std::vector<std::unique_ptr<ZeEvent<Payload>>> events;
    for (int i = 0; i < kCount; ++i)
    {
        events.push_back(std::make_unique<ZeEvent<Payload>>());
        events.back()->AddHandler(&many, &Recorder::OnEvent);
        events.back()->AddHandler(&many, &Recorder::OnEvent);
    }
    EXPECT_EQ(many.GetSubscriptionCount(), kCount);
    for (int k = 0; k < kCount; ++k)
    {
        const int i = (k * 1237) % kCount;
        if (i % 2 != 0)
            events[static_cast<size_t>(i)].reset();
    }
    EXPECT_EQ(many.GetSubscriptionCount(), kCount / 2);
    EXPECT_TRUE(many.IsSubscribedTo(events[0].get()));
    // Removing the handlers at the event must shorten the receiver's list too: the 1500 events
    // left after the loop become 1499 subscriptions.
    events[2]->RemoveHandlersOf(&many);
    EXPECT_FALSE(many.IsSubscribedTo(events[2].get()));
    EXPECT_EQ(many.GetSubscriptionCount(), kCount / 2 - 1);
    many.UnsubscribeAll();
    EXPECT_EQ(many.GetSubscriptionCount(), 0);
    // The odd slots hold null since their events were destroyed. UnsubscribeAll must have emptied
    // the lists of the others, not just the receiver's own.
    for (const std::unique_ptr<ZeEvent<Payload>>& event : events)
        if (event != nullptr)
        {
            EXPECT_FALSE(event->HasHandlers());
        }
}

TEST_F(ZeEventTest, ALoopGoesOnInPlaceWhenAHandlerMakesTheListShrink)
{
    // The fifth handler removes the four before it, so that removed records outnumber the others
    // and the list is compacted under the running loop: the handlers after it still run, once.
    ZeEvent<Payload> event;
    std::vector<std::unique_ptr<Recorder>> early;
    for (int i = 0; i < 4; ++i)
    {
        early.push_back(std::make_unique<Recorder>(&m_log, "E" + std::to_string(i)));
        event.AddHandler(early.back().get(), &Recorder::OnEvent);
    }
    static ZeEvent<Payload>* s_event;
    static std::vector<std::unique_ptr<Recorder>>* s_early;
    s_event = &event;
    s_early = &early;
    Recorder remover(&m_log, "R");
    event.AddHandler(&remover,
                     [](Payload&)
                     {
                         // The list shrinks from six handlers to two while its fifth is running. A
                         // loop that went on with its old index would look for position 5, beyond
                         // the end, and miss the last handler, which now sits at 1.
                         for (const std::unique_ptr<Recorder>& r : *s_early)
                             s_event->RemoveHandlersOf(r.get());
                     });
    Recorder after(&m_log, "A");
    event.AddHandler(&after, &Recorder::OnEvent);
    event.ExecuteImmediately(Payload{1});
    EXPECT_EQ(m_log, (Log{"E0:1", "E1:1", "E2:1", "E3:1", "A:1"}));
    EXPECT_EQ(event.GetHandlerCount(), 2);
    m_log.clear();
    // The early receivers still exist but have no handlers left, so the remover finds nothing to
    // remove and the last handler runs as usual.
    event.ExecuteImmediately(Payload{2});
    EXPECT_EQ(m_log, (Log{"A:2"}));
}
