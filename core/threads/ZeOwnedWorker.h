// ZeOwnedWorker: a worker object that its owner starts, marks busy and releases when it goes.
#pragma once

#include <atomic>
#include <memory>

/// A worker that one object owns: the worker (any class whose Stop operation ends its work and
/// returns once it has ended) and a busy flag that the owner raises while the worker has work to do.
/// Release clears the flag first, so that nobody hands the worker more work, then stops the
/// worker, forgets it and deletes it; the destructor releases, so an owner that goes takes its
/// worker with it. The flag may be read on any thread; Start and Release belong to the owner.
template <class Worker> class ZeOwnedWorker
{
public:
    ZeOwnedWorker() = default;
    ZeOwnedWorker(const ZeOwnedWorker&) = delete;
    ZeOwnedWorker& operator=(const ZeOwnedWorker&) = delete;
    ~ZeOwnedWorker() { Release(); }

    /// Releases the worker held so far, then keeps this one and marks it busy (a null worker only
    /// releases).
    void Start(std::unique_ptr<Worker> worker)
    {
        Release();
        m_worker = std::move(worker);
        m_busy.store(m_worker != nullptr);
    }
    /// Clears the busy flag; with a worker: stops it, clears the pointer and deletes it.
    void Release() noexcept
    {
        m_busy.store(false);
        if (m_worker == nullptr)
            return;
        m_worker->Stop();
        std::unique_ptr<Worker> gone = std::move(m_worker);
    }

    Worker* Get() const noexcept { return m_worker.get(); }
    bool IsBusy() const noexcept { return m_busy.load(); }
    void SetBusy(bool busy) noexcept { m_busy.store(busy); }

private:
    std::unique_ptr<Worker> m_worker;
    std::atomic<bool> m_busy{false};
};
