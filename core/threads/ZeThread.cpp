// ZeThread over std::thread: a start gate gives the suspended creation, a done flag the timed wait.
#include "core/threads/ZeThread.h"

#include "core/ZeException.h"
#include "platform/ZeCrashGuard.h"
#include "platform/ZeProcess.h"
#include "platform/ZeThreadControl.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

/// The system side of one thread. Shared between the object and the thread's own function, so that
/// a thread abandoned by a timed-out Stop still has somewhere to report its end.
struct ZeThread::SystemThread
{
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t threadId = 0; // the system id, known once the thread has begun
    bool resumed = false;  // the start gate is open
    bool exited = false;   // the thread function has returned from ZeThreadProc

    bool HasExited()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return exited;
    }

    /// Opens the start gate; 1 when it was closed (a suspended thread resumed), else 0.
    int32_t Resume()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (resumed)
            return 0;
        resumed = true;
        changed.notify_all();
        return 1;
    }
};

namespace
{
constexpr int32_t kPriorityLevels[ZeThread::kPriorityCount] = {-15, -2, -1, 0, 1, 2, 15};
} // namespace

uint32_t ZeThreadProc(ZeThread* thread) noexcept
{
    // A stop requested before the system thread got to run keeps the body from starting at all.
    if (thread == nullptr || thread->m_stopRequests.load() > 0)
        return 0;
    try
    {
        int32_t result = -1;
        ZeThread* self = thread;
        thread->m_started.ExecuteImmediately(self);
        try
        {
            result = thread->Run();
        }
        catch (const ZeException&)
        {
            result = -1;
        }
        thread->AfterRun();
        if (thread->m_finishQueue != nullptr)
            thread->m_finished.Post(*thread->m_finishQueue, self);
        thread->m_state.store(result);
        return static_cast<uint32_t>(result);
    }
    catch (...)
    {
        // The thread ends; its finished event is not posted and its state stays as it was.
        ZeLogSystemException("ZeThreadProc");
        return 0xFFFFFFFFu;
    }
}

// The function of every system thread: publish the id, wait at the start gate, run the procedure,
// report the end.
void ZeThread::SystemThreadMain(ZeThread* thread, const std::shared_ptr<SystemThread>& system) noexcept
{
    // Its own stack for the crash report, should this thread's own stack overflow.
    ZeCrashGuard::PrepareThread();
    {
        std::unique_lock<std::mutex> lock(system->mutex);
        system->threadId = ZeProcess::CurrentThreadId();
        system->changed.notify_all();
        system->changed.wait(lock, [&] { return system->resumed; });
    }
    ZeThreadProc(thread);
    std::lock_guard<std::mutex> lock(system->mutex);
    system->exited = true;
    system->changed.notify_all();
}

ZeThread::ZeThread() = default;

ZeThread::~ZeThread()
{
    // Destructors never throw: the critical section is taken directly (it cannot fail to wait).
    m_lock.Lock(true, 1, false);
    if (m_system)
    {
        RequestStop();
        Stop(kInfinite);
        // The body had returned already (or never started): the thread is still held.
        if (m_system)
            LetGoOfSystemThread();
    }
    m_lock.Unlock(1);
}

void ZeThread::SetBody(std::function<int32_t()> body)
{
    m_body = std::move(body);
}

void ZeThread::Create()
{
    ZeLockGuard guard(m_lock, true, 1);
    if (m_system)
        return;
    const uint32_t mask = m_useSmtCores ? GetSmtCoreMask() : 0xFFFFFFFFu;
    auto system = std::make_shared<SystemThread>();
    try
    {
        system->thread = std::thread([this, system] { SystemThreadMain(this, system); });
    }
    catch (const std::system_error&)
    {
        throw ZeException("", "Could not create system thread.");
    }
    {
        // The id is needed to set the priority; the thread publishes it before it waits at the gate.
        std::unique_lock<std::mutex> lock(system->mutex);
        system->changed.wait(lock, [&] { return system->threadId != 0; });
    }
    if (m_useSmtCores)
        ZeThreadControl::SetAffinity(system->thread, mask);
    m_system = std::move(system);
}

int32_t ZeThread::Start()
{
    ZeLockGuard guard(m_lock, true, 1);
    const int32_t previous = m_state.load();
    m_state.store(kStarted);
    m_stopRequests.exchange(0);
    // A thread whose body has returned cannot run it again: replace it by a new one.
    if (m_system && ((previous != kStarted && previous != kNotStarted) || m_system->HasExited()))
        LetGoOfSystemThread();
    Create();
    m_state.store(kStarted);
    return m_system->Resume();
}

bool ZeThread::Stop(uint32_t milliseconds)
{
    ZeLockGuard guard(m_lock, true, 1);
    if (m_state.load() != kStarted || !m_system)
        return true;
    ZE_ASSERT(m_system->thread.get_id() != std::this_thread::get_id() && "a thread cannot wait for itself");
    const std::shared_ptr<SystemThread> system = m_system;
    bool ended = true;
    {
        std::unique_lock<std::mutex> lock(system->mutex);
        const auto exited = [&] { return system->exited; };
        if (milliseconds == kInfinite)
            system->changed.wait(lock, exited);
        else
            ended = system->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), exited);
    }
    if (ended)
        system->thread.join();
    else
        system->thread.detach();
    m_system.reset();
    m_state.store(kNotStarted);
    m_stopRequests.exchange(0);
    return ended;
}

bool ZeThread::HasSystemThread() const noexcept
{
    return m_system != nullptr;
}

void ZeThread::SetPriority(int32_t index)
{
    ZE_ASSERT(index >= 0 && index < kPriorityCount && "thread priority index out of range");
    ZeLockGuard guard(m_lock, true, 1);
    Create();
    ZeThreadControl::SetPriorityLevel(m_system->threadId, PriorityValue(index));
}

void ZeThread::SetCurrentThreadPriority(int32_t index)
{
    ZE_ASSERT(index >= 0 && index < kPriorityCount && "thread priority index out of range");
    ZeThreadControl::SetPriorityLevel(ZeProcess::CurrentThreadId(), PriorityValue(index));
}

int32_t ZeThread::PriorityValue(int32_t index) noexcept
{
    ZE_ASSERT(index >= 0 && index < kPriorityCount && "thread priority index out of range");
    return kPriorityLevels[index];
}

void ZeThread::Sleep(int32_t milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    else
        std::this_thread::yield();
}

uint32_t ZeThread::GetSmtCoreMask() noexcept
{
    static const uint32_t s_mask = []
    {
        const uint32_t smt = ZeThreadControl::ReadSmtProcessorMask();
        return smt != 0 ? smt : 0xFFFFFFFFu;
    }();
    return s_mask;
}

int32_t ZeThread::Run()
{
    return m_body ? m_body() : -1;
}

void ZeThread::AfterRun()
{
}

void ZeThread::LetGoOfSystemThread() noexcept
{
    // A thread still at its start gate is let through; the caller has made sure it will not start
    // the body (a stop is requested) or that the body has already returned.
    m_system->Resume();
    if (m_system->thread.joinable())
        m_system->thread.join();
    m_system.reset();
}
