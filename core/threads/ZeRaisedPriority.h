// A scope that raises the calling thread's and the process's priority and puts both back.
#pragma once

#include <cstdint>

/// Raises the calling thread to a priority index (ZeThread's 0..6) and the process to its high
/// class while it lives, then puts both back as they were. Best effort: a raise the system refuses
/// (no right to a higher priority) leaves the priority as it was, and the guard never fails. Any
/// thread; guards on one thread nest, each putting back what it found.
class ZeRaisedPriority
{
public:
    explicit ZeRaisedPriority(int32_t index) noexcept;
    ZeRaisedPriority(const ZeRaisedPriority&) = delete;
    ZeRaisedPriority& operator=(const ZeRaisedPriority&) = delete;
    ~ZeRaisedPriority();

private:
    uint64_t m_thread = 0;
    uint64_t m_process = 0;
    int32_t m_threadNice = 0;
    int32_t m_processNice = 0;
    bool m_hasThread = false;
    bool m_hasProcess = false;
};
