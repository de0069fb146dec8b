// Thread scheduling controls over Linux: per-thread nice values, real-time scheduling, timer slack,
// affinity and sysfs topology.
#include "platform/ZeThreadControl.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// Nice steps for the priority scale: the named levels -15, -2, -1, 0, 1, 2 and 15 land on 19, 10,
// 5, 0, -5, -10 and -20 around the process's own value.
int NiceOffset(int32_t level) noexcept
{
    if (level <= -15)
        return 19;
    if (level >= 15)
        return -20;
    if (level < -2)
        return 10 + (-2 - level) * 9 / 13;
    if (level > 2)
        return -10 - (level - 2) * 10 / 13;
    return -5 * level;
}

// True when a thread_siblings_list names more than one processor ("0,4", "0-1").
bool ListsSeveral(const char* list) noexcept
{
    return std::strchr(list, ',') != nullptr || std::strchr(list, '-') != nullptr;
}
} // namespace

bool ZeThreadControl::SetPriorityLevel(uint64_t threadId, int32_t level) noexcept
{
    // Linux keeps a nice value per thread; the thread group leader's value stands for the process.
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (base == -1 && errno != 0)
        return false;
    int nice = base + NiceOffset(level);
    if (nice < -20)
        nice = -20;
    if (nice > 19)
        nice = 19;
    return setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice) == 0;
}

bool ZeThreadControl::GetNiceValue(uint64_t threadId, int32_t& nice) noexcept
{
    // -1 is also a valid nice value: only errno tells a failure.
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
    if (value == -1 && errno != 0)
        return false;
    nice = value;
    return true;
}

bool ZeThreadControl::SetNiceValue(uint64_t threadId, int32_t nice) noexcept
{
    const int clamped = nice < -20 ? -20 : (nice > 19 ? 19 : nice);
    return setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), clamped) == 0;
}

uint64_t ZeThreadControl::ProcessThreadId() noexcept
{
    return static_cast<uint64_t>(getpid());
}

bool ZeThreadControl::SetCurrentThreadRealTime(int32_t step) noexcept
{
    const int lowest = sched_get_priority_min(SCHED_FIFO);
    const int highest = sched_get_priority_max(SCHED_FIFO);
    if (lowest < 0 || highest < lowest)
        return false;
    sched_param param{};
    param.sched_priority = lowest + static_cast<int>(step < 0 ? 0 : step);
    if (param.sched_priority > highest)
        param.sched_priority = highest;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

bool ZeThreadControl::SetCurrentThreadTimeShared() noexcept
{
    sched_param param{};
    param.sched_priority = 0;
    return pthread_setschedparam(pthread_self(), SCHED_OTHER, &param) == 0;
}

bool ZeThreadControl::SetCurrentThreadTimerSlack(uint64_t nanoseconds) noexcept
{
    // A slack of 0 would mean "the default" to the system: the shortest it takes is 1.
    const unsigned long slack = nanoseconds == 0 ? 1ul : static_cast<unsigned long>(nanoseconds);
    return prctl(PR_SET_TIMERSLACK, slack, 0, 0, 0) == 0;
}

bool ZeThreadControl::SetAffinity(std::thread& thread, uint32_t processorMask) noexcept
{
    if (!thread.joinable())
        return false;
    cpu_set_t available;
    CPU_ZERO(&available);
    if (sched_getaffinity(0, sizeof available, &available) != 0)
        return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    int count = 0;
    for (int i = 0; i < 32; ++i)
    {
        if ((processorMask >> i) & 1u && CPU_ISSET(i, &available))
        {
            CPU_SET(i, &set);
            ++count;
        }
    }
    if (count == 0)
        return false;
    return pthread_setaffinity_np(thread.native_handle(), sizeof set, &set) == 0;
}

uint32_t ZeThreadControl::ReadSmtProcessorMask() noexcept
{
    uint32_t mask = 0;
    for (int i = 0; i < 32; ++i)
    {
        char path[96];
        std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%d/topology/thread_siblings_list", i);
        std::FILE* file = std::fopen(path, "r");
        if (file == nullptr)
            continue;
        char list[128] = {};
        const bool read = std::fgets(list, sizeof list, file) != nullptr;
        std::fclose(file);
        if (read && ListsSeveral(list))
            mask |= 1u << i;
    }
    return mask;
}
