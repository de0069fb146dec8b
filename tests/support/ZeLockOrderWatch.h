// ZeLockOrderWatch: what a piece of work holds when it comes to wait for a plug-in's lock.
#pragma once

#include "core/threads/ZeLock.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <atomic>
#include <functional>
#include <thread>

/// What ZeWatchLockOrder saw: whether the work came to wait for the plug-in lock, and whether it held
/// the process lock while it waited.
struct ZeLockOrderSeen
{
    bool waitedForPluginLock = false;
    bool heldProcessLockMeanwhile = false;
};

/// Runs work on a thread of its own while another thread holds the plug-in's plug-in lock (the one the
/// blocks try first), and reports what the work held once it waits for that lock. Every thread takes
/// the plug-in lock before the process lock, so work that takes both waits here holding neither; work
/// that took the process lock first would hold it while it waits, and two such threads deadlock. The
/// work's exceptions are swallowed: only its locking is watched.
inline ZeLockOrderSeen ZeWatchLockOrder(ZeAudioPluginBase& plugin, const std::function<void()>& work)
{
    auto& pluginLock = dynamic_cast<ZeCriticalSectionPair::Section&>(plugin.GetPluginLock());
    auto& processLock = dynamic_cast<ZeCriticalSectionPair::Section&>(plugin.GetProcessLock());
    ZeLockOrderSeen seen;
    std::atomic<bool> done{false};
    ZeLockHeldElsewhere held(pluginLock);
    std::thread worker(
        [&]
        {
            try
            {
                work();
            }
            catch (...)
            {
            }
            done.store(true);
        });
    while (!pluginLock.HasWaiters() && !done.load())
        std::this_thread::yield();
    seen.waitedForPluginLock = pluginLock.HasWaiters();
    seen.heldProcessLockMeanwhile = seen.waitedForPluginLock && processLock.IsHeldByAnotherThread();
    held.Finish();
    worker.join();
    return seen;
}
