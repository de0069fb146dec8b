// Scheduling controls for threads: per-thread priority, processor affinity and the SMT topology.
#pragma once

#include <cstdint>
#include <thread>

/// Best-effort scheduling of threads. None of these calls fails visibly: a request the system
/// refuses (a higher priority without the right to raise it, processors that do not exist) leaves
/// the thread as it was and reports false. Any thread.
class ZeThreadControl
{
public:
    /// Moves the thread with the system id (ZeProcess::CurrentThreadId of that thread) to a
    /// priority level on the scale -15 (idle) .. 0 (normal) .. 15 (time critical), relative to the
    /// process's own priority. Levels in between map to proportionate steps.
    static bool SetPriorityLevel(uint64_t threadId, int32_t level) noexcept;

    /// The nice value (-20 highest .. 19 lowest) of the thread with the system id; false when the
    /// system does not tell.
    static bool GetNiceValue(uint64_t threadId, int32_t& nice) noexcept;
    /// Sets that nice value, clamped to -20..19; false when the system refuses.
    static bool SetNiceValue(uint64_t threadId, int32_t nice) noexcept;
    /// The system id of the process's main thread, whose nice value stands for the process's own.
    static uint64_t ProcessThreadId() noexcept;

    /// Moves the calling thread to first-in-first-out real-time scheduling, step levels above the
    /// lowest real-time priority (clamped to the system's range). Refused without the right to
    /// real-time scheduling; the thread then keeps its time-shared priority.
    static bool SetCurrentThreadRealTime(int32_t step) noexcept;

    /// Moves the calling thread back to time-shared scheduling (its nice value unchanged).
    static bool SetCurrentThreadTimeShared() noexcept;

    /// Lets the system end the calling thread's timed sleeps at most this many nanoseconds late
    /// (time-shared threads are otherwise given 50 microseconds, real-time ones none).
    static bool SetCurrentThreadTimerSlack(uint64_t nanoseconds) noexcept;

    /// Restricts the thread to the processors whose bits are set (bit i = logical processor i).
    /// A mask that names no available processor changes nothing.
    static bool SetAffinity(std::thread& thread, uint32_t processorMask) noexcept;

    /// The logical processors 0..31 that belong to cores running more than one logical processor
    /// (simultaneous multithreading), one bit each; 0 when there are none or the topology cannot be
    /// read.
    static uint32_t ReadSmtProcessorMask() noexcept;
};
