// ZeLockHeldElsewhere: a lock held by a thread of its own while a test shows that a block does not wait for it.
#pragma once

#include "core/threads/ZeLock.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

/// Takes the lock on a thread of its own; the constructor returns once it is held. The thread holds it
/// until Finish, or gives up after a generous limit so that code that waits for the lock makes its
/// test fail instead of hanging the suite (the limit is a safety net, not a measure of time).
class ZeLockHeldElsewhere
{
public:
    explicit ZeLockHeldElsewhere(ZeLock& lock)
        : ZeLockHeldElsewhere([&lock] { lock.Lock(true, 1, false); }, [&lock] { lock.Unlock(1); })
    {
    }
    /// Any other kind of lock: take and give run on the holding thread.
    ZeLockHeldElsewhere(std::function<void()> take, std::function<void()> give)
        : m_thread([this, take = std::move(take), give = std::move(give)] { Hold(take, give); })
    {
        while (!m_holding.load())
            std::this_thread::yield();
    }
    ~ZeLockHeldElsewhere() { Finish(); }
    ZeLockHeldElsewhere(const ZeLockHeldElsewhere&) = delete;
    ZeLockHeldElsewhere& operator=(const ZeLockHeldElsewhere&) = delete;

    /// Lets the lock go and ends the thread; true when the thread had given up first, that is when
    /// the caller's work waited for the lock.
    bool Finish()
    {
        m_done.store(true);
        if (m_thread.joinable())
            m_thread.join();
        return m_gaveUp.load();
    }

private:
    void Hold(const std::function<void()>& take, const std::function<void()>& give)
    {
        take();
        m_holding.store(true);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!m_done.load())
        {
            if (std::chrono::steady_clock::now() > limit)
            {
                m_gaveUp.store(true);
                break;
            }
            std::this_thread::yield();
        }
        give();
    }

    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_gaveUp{false};
    std::thread m_thread;
};
