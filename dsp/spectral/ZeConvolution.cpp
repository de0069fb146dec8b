// ZeConvolution: the engine's aligned buffers, the threads that run its FFT stages, its set-up, its
// running state and the streaming.
//
// [SECTION] Aligned buffers
// [SECTION] The stage threads
// [SECTION] The engine and its set-up
// [SECTION] The running state
// [SECTION] Streaming
#include "dsp/spectral/ZeConvolution.h"

#include "core/ZeAssert.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/threads/ZeSemaphore.h"
#include "core/threads/ZeThread.h"
#include "kernels/ZeOscillatorKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "platform/ZeCrashGuard.h"
#include "platform/ZeProcess.h"
#include "platform/ZeThreadControl.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <utility>

// How the pieces line up in time. The head holds response samples 0..255 and is applied directly.
// Stage k covers the response from S(k) on, in partitions of B = its block size. A stage-k block
// holds input delayed by D(k) (the sum of the stage delays, each counted in blocks of the stage
// before) and is complete at a time T that is a multiple of B: it holds the input T - B - D(k) ..
// T - D(k), so its convolution with the stage's partitions starts at output time T + S(k) - B - D(k).
// The set-up chooses the delays so that S(k) - D(k) = 2B exactly: every block's result is first
// needed one block period after the block completes. That period is what a worker has to compute
// it, and the streaming waits for the task at the next completion, before it reads those outputs.
// The 3B output ring then always holds the two blocks being read and written, and a stage reads
// output time t at ring position (t + B) mod 3B.

// [SECTION] Aligned buffers

namespace ze::detail
{
AlignedFloats::AlignedFloats(AlignedFloats&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_count(std::exchange(other.m_count, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
{
}

AlignedFloats& AlignedFloats::operator=(AlignedFloats&& other) noexcept
{
    if (this != &other)
    {
        Free();
        m_data = std::exchange(other.m_data, nullptr);
        m_count = std::exchange(other.m_count, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

void AlignedFloats::Resize(int32_t n, bool zero)
{
    n = std::max(n, 0);
    if (n > m_capacity)
    {
        const size_t bytes = (static_cast<size_t>(n) * sizeof(float) + 31) & ~size_t(31);
        float* block = static_cast<float*>(std::aligned_alloc(32, bytes));
        if (block == nullptr)
            throw std::bad_alloc();
        std::free(m_data);
        m_data = block;
        m_capacity = n;
    }
    m_count = n;
    if (zero)
        Zero();
}

void AlignedFloats::Zero() noexcept
{
    if (m_count > 0)
        std::memset(m_data, 0, sizeof(float) * static_cast<size_t>(m_count));
}

void AlignedFloats::Free() noexcept
{
    std::free(m_data);
    m_data = nullptr;
    m_count = 0;
    m_capacity = 0;
}
} // namespace ze::detail

// [SECTION] The stage threads

namespace
{
/// Copies (or adds) count samples of a ring from position, wrapping at its length; returns the new position.
int32_t ReadRing(const float* ring, int32_t length, int32_t position, float* out, int32_t count, bool add) noexcept
{
    while (count > 0)
    {
        const int32_t k = std::min(count, length - position);
        if (add)
            addToFloat(out, ring + position, k);
        else
            std::memcpy(out, ring + position, sizeof(float) * static_cast<size_t>(k));
        out += k;
        count -= k;
        position += k;
        if (position >= length)
            position = 0;
    }
    return position;
}

/// The threads that compute posted stage blocks, shared by every engine. A post is only a wake-up
/// carrying the stage and the part: the part's job word says whether it still waits, so that the
/// owner can take a posted part back without touching the queue, and a thread whose post was taken
/// back finds nothing to do. The audio thread takes no lock and allocates nothing: it writes the
/// job word, pushes the post into a bounded lock-free ring (one slot per post) and wakes a thread
/// only when none is awake; while posts keep coming one thread watches the ring in short naps.
///
/// A stream computed faster than real time (an offline render) posts its blocks microseconds
/// apart, far sooner than a nap ends: the audio thread would then take back nearly every block
/// and compute all of it alone. When the watcher finds posts that close together it naps briefly
/// instead, the other threads it wakes linger the same way, and a push wakes another thread
/// whenever the posts waiting outnumber the threads free to take them, as long as fewer threads
/// are awake than processors are left beside the audio thread; once it has been brisk for a while
/// the watcher looks without sleeping at all, on the processor that is left beside the audio thread
/// (even a single one: a nap there oversleeps the few blocks' time a stage has, and the audio thread
/// then computes the stage itself, which shows as its longest blocks). A real-time
/// stream posts a stage's blocks milliseconds apart, and keeps the long naps and its few wake-ups.
///
/// The threads ask for first-in-first-out real-time scheduling a few steps above the lowest
/// priority, below the framework's audio threads; refused, they take the highest time-shared
/// priority they may.
class StageRunner
{
public:
    using Part = ZeConvolution::FFTStage::Part;

    static StageRunner& Get()
    {
        // Never destroyed: engines owned by static objects may stop their stages after any other
        // static has gone, and the threads only ever sleep on the semaphore once work runs out.
        static StageRunner* const s_runner = new StageRunner();
        return *s_runner;
    }

    int32_t GetThreadCount() const noexcept { return m_threadCount; }

    /// Whether posts come close together (set by the watcher; may be stale at once).
    bool IsBrisk() const noexcept { return m_brisk.load(std::memory_order_relaxed); }
    /// Whether they have for a while: the stream is computed faster than real time.
    bool IsOffline() const noexcept { return m_offline.load(std::memory_order_relaxed); }

    /// Pushes one post; false when the ring is full (the caller then computes the part itself).
    bool Push(ZeConvolution::FFTStage* stage, Part part) noexcept
    {
        uint64_t position = m_head.load(std::memory_order_relaxed);
        Cell* cell = nullptr;
        for (;;)
        {
            cell = &m_cells[position & kMask];
            const uint64_t sequence = cell->sequence.load(std::memory_order_acquire);
            const auto difference = static_cast<int64_t>(sequence - position);
            if (difference == 0)
            {
                if (m_head.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                    break;
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = m_head.load(std::memory_order_relaxed);
            }
        }
        cell->stage = stage;
        cell->part = part;
        cell->sequence.store(position + 1, std::memory_order_release);
        // Waking a thread is a system call whose cost has long tails on a busy machine, so it is
        // made only when no thread is draining or watching the ring (or the ring grows long for
        // those that are): a thread awake takes this post too before it sleeps. A brisk stream
        // wakes one whenever the posts waiting outnumber the awake threads not computing.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        const int32_t awake = m_awake.load(std::memory_order_relaxed);
        const auto depth = static_cast<int64_t>(position + 1 - m_tail.load(std::memory_order_relaxed));
        if (awake == 0 || depth > 4 * static_cast<int64_t>(awake) ||
            (IsBrisk() && awake < m_parallel &&
             depth > static_cast<int64_t>(awake - m_running.load(std::memory_order_relaxed))))
            m_wakeUp.Release();
        return true;
    }

private:
    using Clock = std::chrono::steady_clock;

    static constexpr uint64_t kCells = 4096;
    static constexpr uint64_t kMask = kCells - 1;
    // Real-time priority steps of the stage threads above the lowest: below the audio threads.
    static constexpr int32_t kRealTimeStep = 5;
    // The watcher's nap (a post waits at most this long; the smallest stage threaded has 512
    // samples, over 10 ms, to finish a block) and the naps without a post before it sleeps.
    static constexpr int32_t kNapMicroseconds = 500;
    static constexpr int32_t kQuietNaps = 200;
    // Posts found less than this apart make the stream brisk (a real-time stream posts a stage's
    // blocks at least 2.6 ms apart, at 192 kHz); its nap, and how long a thread lingers in such
    // naps after its last post.
    static constexpr auto kBriskGap = std::chrono::microseconds(1000);
    static constexpr int32_t kBriskNapMicroseconds = 15;
    static constexpr auto kBriskLinger = std::chrono::microseconds(500);
    // How long a stream stays brisk before the threads give up real-time scheduling: longer than
    // the burst of posts that one large real-time host block makes.
    static constexpr auto kOfflineAfter = std::chrono::milliseconds(10);

    struct Cell
    {
        std::atomic<uint64_t> sequence{0};
        ZeConvolution::FFTStage* stage = nullptr;
        Part part = Part::Main;
    };

    StageRunner()
        : m_cells(std::make_unique<Cell[]>(kCells))
    {
        for (uint64_t i = 0; i < kCells; ++i)
            m_cells[i].sequence.store(i, std::memory_order_relaxed);
        m_threadCount = std::clamp(ZeProcess::LogicalProcessorCount() - 1, 1, 4);
        m_parallel = std::min(m_threadCount, ZeProcess::AvailableProcessorCount() - 1);
        for (int32_t i = 0; i < m_threadCount; ++i)
            std::thread(
                [this]
                {
                    ZeCrashGuard::PrepareThread();
                    ThreadLoop();
                })
                .detach();
    }

    bool Pop(ZeConvolution::FFTStage*& stage, Part& part) noexcept
    {
        uint64_t position = m_tail.load(std::memory_order_relaxed);
        Cell* cell = nullptr;
        for (;;)
        {
            cell = &m_cells[position & kMask];
            const uint64_t sequence = cell->sequence.load(std::memory_order_acquire);
            const auto difference = static_cast<int64_t>(sequence - (position + 1));
            if (difference == 0)
            {
                if (m_tail.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                    break;
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = m_tail.load(std::memory_order_relaxed);
            }
        }
        stage = cell->stage;
        part = cell->part;
        cell->sequence.store(position + kCells, std::memory_order_release);
        return true;
    }

    /// Runs every post in the ring; true when there was one.
    bool Drain() noexcept
    {
        ZeConvolution::FFTStage* stage = nullptr;
        Part part = Part::Main;
        bool ran = false;
        while (Pop(stage, part))
        {
            m_running.fetch_add(1, std::memory_order_relaxed);
            stage->RunPosted(part);
            m_running.fetch_sub(1, std::memory_order_relaxed);
            ran = true;
        }
        return ran;
    }

    static void TakeHighestTimeSharedPriority() noexcept
    {
        try
        {
            ZeThread::SetCurrentThreadPriority(ZeThread::kPriorityCount - 1);
        }
        catch (...)
        {
            // Best effort: the thread keeps its priority.
        }
    }

    void ThreadLoop() noexcept
    {
        const bool mayRealTime = ZeThreadControl::SetCurrentThreadRealTime(kRealTimeStep);
        if (!mayRealTime)
            TakeHighestTimeSharedPriority();
        bool realTime = mayRealTime;
        // While a stream runs faster than real time for long, nothing waits on a deadline, and a
        // real-time thread that wakes goes back to the processor it last ran on, even when that one
        // runs the audio thread and another stands idle: the threads are time-shared meanwhile,
        // which the system spreads over the idle processors.
        const auto followStream = [&]() noexcept
        {
            const bool offline = m_offline.load(std::memory_order_relaxed);
            if (!mayRealTime || realTime != offline)
                return;
            realTime = !offline;
            if (realTime)
            {
                ZeThreadControl::SetCurrentThreadRealTime(kRealTimeStep);
            }
            else
            {
                ZeThreadControl::SetCurrentThreadTimeShared();
                TakeHighestTimeSharedPriority();
            }
        };
        // The brisk naps are short: a time-shared thread's sleeps would otherwise overrun by the
        // system's default slack of 50 microseconds.
        ZeThreadControl::SetCurrentThreadTimerSlack(1000);
        for (;;)
        {
            if (!m_wakeUp.Wait(true))
                continue;
            m_awake.fetch_add(1, std::memory_order_seq_cst);
            // The first thread awake watches the ring in short naps for as long as posts keep
            // coming, so that a running stream needs no wake-ups at all; after a quiet spell it
            // goes back to the semaphore. Any other thread drains the ring, lingers while the
            // stream is brisk, and sleeps again.
            const bool watcher = !m_watching.exchange(true, std::memory_order_acq_rel);
            int32_t quiet = 0;
            Clock::time_point lastFound{};
            int32_t streak = 0; // finds in a row, each soon after the one before
            bool brisk = false;
            Clock::time_point briskSince{};
            for (;;)
            {
                followStream();
                const bool ran = Drain();
                const Clock::time_point now = Clock::now();
                const Clock::duration sinceLast = now - lastFound;
                if (ran)
                    lastFound = now;
                if (watcher)
                {
                    // Brisk from three finds close together until a gap as long passes without
                    // one (two can be a real-time block's posts of two channels, drained apart);
                    // never when no processor is left beside the audio thread, where every brisk
                    // nap would take the processor from it.
                    if (ran)
                        streak = sinceLast < kBriskGap ? streak + 1 : 0;
                    const bool wasBrisk = brisk;
                    brisk = m_parallel > 0 && sinceLast < kBriskGap && (brisk || (ran && streak >= 2));
                    if (brisk && !wasBrisk)
                        briskSince = now;
                    if (m_brisk.load(std::memory_order_relaxed) != brisk)
                        m_brisk.store(brisk, std::memory_order_relaxed);
                    const bool offline = brisk && now - briskSince >= kOfflineAfter;
                    if (m_offline.load(std::memory_order_relaxed) != offline)
                        m_offline.store(offline, std::memory_order_relaxed);
                    if (offline)
                    {
                        // A long offline stream (brisk only with a processor to spare): the watcher
                        // keeps that processor, looking at the ring without sleeping, so that a
                        // post waits no nap.
                        LookWithoutSleeping();
                        continue;
                    }
                    if (brisk || ran || quiet < kQuietNaps)
                    {
                        quiet = ran ? 0 : quiet + 1;
                        std::this_thread::sleep_for(
                            std::chrono::microseconds(brisk ? kBriskNapMicroseconds : kNapMicroseconds));
                        continue;
                    }
                }
                else if ((ran || sinceLast < kBriskLinger) && m_brisk.load(std::memory_order_relaxed) &&
                         m_awake.load(std::memory_order_relaxed) <= m_parallel)
                {
                    // Posts often come in twos (the channels of a block, a block's two parts), and
                    // the watcher takes only the first at once: offline, a lingering thread looks
                    // without sleeping too while a spare processor is left beside the awake ones
                    // (for a thread that a long ring wakes), so that the second post waits no nap
                    // and the audio thread need not take it back.
                    if (m_offline.load(std::memory_order_relaxed) &&
                        m_awake.load(std::memory_order_relaxed) < m_parallel)
                        LookWithoutSleeping();
                    else
                        std::this_thread::sleep_for(std::chrono::microseconds(kBriskNapMicroseconds));
                    continue;
                }
                // A post that saw this thread awake did not wake anyone: look once more after
                // going to sleep in the count (a push still filling its slot wakes a thread itself).
                m_awake.fetch_sub(1, std::memory_order_seq_cst);
                std::atomic_thread_fence(std::memory_order_seq_cst);
                if (!HasPost())
                    break;
                m_awake.fetch_add(1, std::memory_order_seq_cst);
            }
            if (watcher)
            {
                m_brisk.store(false, std::memory_order_relaxed);
                m_offline.store(false, std::memory_order_relaxed);
                m_watching.store(false, std::memory_order_release);
            }
        }
    }

    /// Looks at the ring in pauses, about a hundred microseconds at most, until a post is there.
    void LookWithoutSleeping() const noexcept
    {
        for (int32_t look = 0; look < 4096 && !HasPost(); ++look)
            __builtin_ia32_pause();
    }

    /// Whether the oldest slot holds a finished push.
    bool HasPost() const noexcept
    {
        const uint64_t position = m_tail.load(std::memory_order_relaxed);
        return m_cells[position & kMask].sequence.load(std::memory_order_acquire) == position + 1;
    }

    std::unique_ptr<Cell[]> m_cells;
    alignas(64) std::atomic<uint64_t> m_head{0};
    alignas(64) std::atomic<uint64_t> m_tail{0};
    ZeFastSemaphore m_wakeUp;
    std::atomic<int32_t> m_awake{0};   // threads draining, watching or lingering
    std::atomic<int32_t> m_running{0}; // of those, the ones computing a post
    std::atomic<bool> m_watching{false};
    std::atomic<bool> m_brisk{false};   // set by the watcher while posts come close together
    std::atomic<bool> m_offline{false}; // set by the watcher once they have for a while
    int32_t m_threadCount = 0;
    int32_t m_parallel = 0; // the threads that can run beside one audio thread: awake at once when brisk
};

/// Pauses before a wait yields: a few microseconds, or about a hundred while a stream is computed
/// faster than real time (its blocks then wait on the stage threads over and over, each time for
/// some tens of microseconds, which a sleep would overshoot; the threads then run on processors
/// beside the waiting one).
constexpr int32_t kWaitSpins = 256;
constexpr int32_t kOfflineWaitSpins = 4096;

/// Waits until test() holds: spins briefly (spins pauses), then yields, then sleeps in short steps,
/// so that a lower-priority thread sharing the processor still gets to finish what is waited for.
template <class Test> void WaitUntil(Test&& test, int32_t spins = kWaitSpins) noexcept
{
    for (int32_t round = 0; !test(); ++round)
    {
        if (round < spins)
        {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        else if (round < spins + 16)
        {
            std::this_thread::yield();
        }
        else
        {
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }
}

/// The pauses of a wait for a block that a stage thread computes (one is running, so the runner
/// exists).
int32_t WaitSpins() noexcept
{
    return StageRunner::Get().IsOffline() ? kOfflineWaitSpins : kWaitSpins;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] The engine and its set-up

ZeConvolution::ZeConvolution() noexcept
{
    try
    {
        GetPool();
    }
    catch (...)
    {
        // Without workers the stages still run: a queued stage is waited for and, with no worker
        // to take it, the owner's threading flag should be cleared; nothing to report here.
    }
}

ZeConvolution::~ZeConvolution() = default;

int32_t ZeConvolution::GetStageThreadCount()
{
    return StageRunner::Get().GetThreadCount();
}

ZeThreadPool& ZeConvolution::GetPool()
{
    ZeThreadPool& pool = ZeFrameworkGlobals::Get().GetWorkerPool(0);
    pool.StartWorkersIfNone();
    return pool;
}

void ZeConvolution::Clear() noexcept
{
    m_headLength = 0;
    m_stageCount = 0;
    for (auto& stage : m_partitions)
    {
        stage.clear();
        stage.shrink_to_fit();
    }
}

void ZeConvolution::Initialize(const float* response, int32_t length, bool useHead)
{
    int32_t n = length;
    if (n <= 0 || response == nullptr)
    {
        m_headLength = 0;
        std::fill(std::begin(m_stageDelay), std::end(m_stageDelay), 0);
        m_stageCount = 0;
        for (auto& stage : m_partitions)
        {
            stage.clear();
            stage.shrink_to_fit();
        }
        return;
    }
    m_stageBlockSize[0] = 128;
    m_stageBlockSize[1] = 512;
    m_stageBlockSize[2] = 2048;
    std::fill(std::begin(m_stageDelay), std::end(m_stageDelay), 0);

    // The partition plan: stage 0 first takes everything after the head; each larger stage then
    // takes over what lies beyond twice its block size, in whole blocks.
    int32_t count[kMaxStages] = {(n + 127) / 128, 0, 0};
    if (useHead)
        count[0] -= 2;
    m_stageCount = count[0] >= 1 ? 1 : 0;
    m_largestBlockSize = count[0] >= 1 ? 128 : 0;
    for (int32_t k = 1; k < kMaxStages; ++k)
    {
        const int32_t block = m_stageBlockSize[k];
        const int32_t ratio = block / m_stageBlockSize[k - 1];
        count[k] = (n - 2 * block) / block;
        if (count[k] < 1)
        {
            count[k] = 0;
            break;
        }
        count[k - 1] -= count[k] * ratio;
        m_stageCount = k + 1;
        m_largestBlockSize = block;
        int32_t covered = useHead ? kMaxHeadLength : 0;
        for (int32_t j = 0; j < k; ++j)
            covered += count[j] * m_stageBlockSize[j];
        m_stageDelay[k] = (covered - 2 * block) / m_stageBlockSize[k - 1];
        if (m_stageDelay[k] == ratio)
        {
            m_stageDelay[k] = 0;
            count[k - 1] -= ratio;
            count[k] += 1;
        }
    }

    if (useHead || m_stageCount == 0)
    {
        const int32_t h = std::min(n, kMaxHeadLength);
        std::memcpy(m_head, response, sizeof(float) * static_cast<size_t>(h));
        const int32_t padded = (h + 15) & ~15;
        std::fill(m_head + h, m_head + kHeadCapacity, 0.0f);
        m_headLength = padded;
        response += h;
        n -= h;
    }
    else
    {
        m_headLength = 0;
    }

    for (int32_t j = 0; j < m_stageCount; ++j)
    {
        const int32_t block = m_stageBlockSize[j];
        const int32_t partitions = std::max(count[j], 0);
        auto& list = m_partitions[j];
        list.resize(static_cast<size_t>(partitions));
        ZeFFT fft;
        fft.SetDivideInverse(true);
        fft.SetSize(2 * block);
        for (int32_t p = 0; p < partitions; ++p)
        {
            if (!list[p])
                list[p] = std::make_unique<Partition>();
            Partition& partition = *list[p];
            partition.spectrum.Resize(2 * block, true);
            const int32_t m = std::clamp(n, 0, block);
            partition.sampleCount = m;
            if (m > 0)
                std::memcpy(partition.spectrum.Data(), response, sizeof(float) * static_cast<size_t>(m));
            fft.ForwardInPlace(partition.spectrum.Data());
            response += m;
            n -= m;
        }
    }
    for (int32_t j = m_stageCount; j < kMaxStages; ++j)
    {
        m_partitions[j].clear();
        m_partitions[j].shrink_to_fit();
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The running state

void ZeConvolution::ClearState(State& state) noexcept
{
    for (auto& stage : state.stages)
        stage->StopThread();
    state.stages.clear();
}

void ZeConvolution::InitializeState(State& state)
{
    ClearState(state);
    std::fill(std::begin(state.buffer), std::end(state.buffer), 0.0f);
    state.position = 256;
    for (int32_t i = 0; i < m_stageCount; ++i)
        state.stages.push_back(std::make_unique<FFTStage>(*this, i));
    if (m_stageCount > 1)
        StageRunner::Get(); // started here, never by a post on the audio thread
}

ZeConvolution::FFTStage::FFTStage(ZeConvolution& owner, int32_t level)
    : m_owner(&owner)
    , m_level(level)
    , m_blockSize(owner.m_stageBlockSize[level])
{
    const int32_t b = m_blockSize;
    m_fft.SetDivideInverse(true);
    m_fft.SetSize(2 * b);
    // The transform's work buffer is made here, not by its first run on the audio thread.
    m_fft.WorkBuffer();
    m_input.Resize(b, true);
    m_collect.Resize(b, true);
    m_slots.resize(owner.m_partitions[level].size());
    for (auto& slot : m_slots)
        slot.Resize(2 * b, true);
    m_termPartitions.resize(m_slots.size());
    m_termSlots.resize(m_slots.size());
    m_accumulator.Resize(2 * b, true);
    // The tail's thread starts later than the main part's, as long as a dozen partitions' sums
    // take: the main part takes that many more, so that the two parts end about together (its
    // transforms, which also take time, then overlap the tail's late start).
    const auto partitions = static_cast<int32_t>(m_slots.size());
    m_tailStart = partitions >= kSplitPartitions ? (partitions + 24) / 2 : partitions;
    if (m_tailStart < partitions)
        m_tailAccumulator.Resize(2 * b, true);
    m_ring.Resize(3 * b, true);
    m_writePosition = 0;
    m_readPosition = b;
    if (level > 0)
    {
        m_history.resize(static_cast<size_t>(std::max(owner.m_stageDelay[level], 0)));
        for (auto& block : m_history)
            block.Resize(owner.m_stageBlockSize[level - 1], true);
    }
}

ZeConvolution::FFTStage::~FFTStage()
{
    StopThread();
}

bool ZeConvolution::FFTStage::RunIfPosted() noexcept
{
    int32_t expected = kPosted;
    if (!m_job.compare_exchange_strong(expected, kRunning, std::memory_order_acquire))
        return false;
    CompleteBlock(true);
    m_job.store(kIdle, std::memory_order_release);
    return true;
}

bool ZeConvolution::FFTStage::RunTailIfPosted() noexcept
{
    int32_t expected = kPosted;
    if (!m_tailJob.compare_exchange_strong(expected, kRunning, std::memory_order_acquire))
        return false;
    AccumulateTail();
    m_tailJob.store(kIdle, std::memory_order_release);
    return true;
}

void ZeConvolution::FFTStage::WaitWhileRunning() const noexcept
{
    const auto done = [this] { return m_job.load(std::memory_order_acquire) != kRunning; };
    if (!done())
        WaitUntil(done, WaitSpins());
}

void ZeConvolution::FFTStage::WaitWhileTailRuns() const noexcept
{
    const auto done = [this] { return m_tailJob.load(std::memory_order_acquire) != kRunning; };
    if (!done())
        WaitUntil(done, WaitSpins());
}

void ZeConvolution::FFTStage::Post() noexcept
{
    if (m_slots.empty())
        return;
    // The terms are set before either part can run; neither part writes them.
    FillTerms();
    StageRunner& runner = StageRunner::Get();
    // The main part takes the tail back unless a thread has started it: the tail's job word says
    // "posted" before a thread can take the main part, even though the main part is pushed first
    // (it makes the transforms, so it should start soonest). Only a brisk stream posts the tail
    // to a thread of its own; a real-time one leaves it to the main part, so that its blocks make
    // no more posts or wake-ups than unsplit ones. The word is released after the terms are set:
    // a tail post of an earlier block that a thread takes only now runs this block's tail.
    const bool split = m_tailStart < static_cast<int32_t>(m_slots.size());
    if (split)
        m_tailJob.store(kPosted, std::memory_order_release);
    m_posts.fetch_add(1, std::memory_order_relaxed);
    m_job.store(kPosted, std::memory_order_release);
    if (!runner.Push(this, Part::Main))
    {
        m_posts.fetch_sub(1, std::memory_order_relaxed);
        RunIfPosted(); // takes the tail back and computes it too
        return;
    }
    if (!split || !runner.IsBrisk())
        return;
    m_posts.fetch_add(1, std::memory_order_relaxed);
    if (!runner.Push(this, Part::Tail))
    {
        m_posts.fetch_sub(1, std::memory_order_relaxed);
        RunTailIfPosted();
    }
}

void ZeConvolution::FFTStage::RunPosted(Part part) noexcept
{
    if (part == Part::Main)
        RunIfPosted();
    else
        RunTailIfPosted();
    // The last touch of the stage: once no post is outstanding its owner may delete it.
    m_posts.fetch_sub(1, std::memory_order_release);
}

void ZeConvolution::FFTStage::Finish() noexcept
{
    // A block no thread has started is ours to compute: under load the stage threads may not be
    // scheduled for a while, and computing it here beats waiting for them.
    if (!RunIfPosted())
        WaitWhileRunning();
}

bool ZeConvolution::FFTStage::StopThread() noexcept
{
    int32_t expected = kPosted;
    const bool takenBack = m_job.compare_exchange_strong(expected, kIdle, std::memory_order_acquire);
    const bool running = expected == kRunning;
    WaitWhileRunning();
    // A main part that ran has joined its tail; one taken back leaves the tail to take back too.
    expected = kPosted;
    m_tailJob.compare_exchange_strong(expected, kIdle, std::memory_order_acquire);
    WaitWhileTailRuns();
    WaitUntil([this] { return m_posts.load(std::memory_order_acquire) == 0; });
    return takenBack || running;
}

void ZeConvolution::FFTStage::FillTerms() noexcept
{
    const auto& partitions = m_owner->m_partitions[m_level];
    const auto count = static_cast<int32_t>(m_slots.size());
    for (int32_t i = 0, k = m_newest; i < count; ++i, k = k + 1 == count ? 0 : k + 1)
    {
        m_termPartitions[static_cast<size_t>(i)] = partitions[static_cast<size_t>(i)]->spectrum.Data();
        m_termSlots[static_cast<size_t>(i)] = m_slots[static_cast<size_t>(k)].Data();
    }
}

void ZeConvolution::FFTStage::AccumulateTail() noexcept
{
    // The tail's terms meet the older input spectra only, none of which the main part rewrites.
    const int32_t from = m_tailStart;
    multiplyAddPackedSpectraFloat(m_tailAccumulator.Data(), m_termPartitions.data() + from, m_termSlots.data() + from,
                                  static_cast<int32_t>(m_slots.size()) - from, m_blockSize);
}

void ZeConvolution::FFTStage::ProcessBlock() noexcept
{
    if (m_slots.empty())
        return;
    FillTerms();
    if (m_tailStart < static_cast<int32_t>(m_slots.size()))
        AccumulateTail();
    CompleteBlock(false);
}

void ZeConvolution::FFTStage::CompleteBlock(bool tailPosted) noexcept
{
    const int32_t b = m_blockSize;
    const auto count = static_cast<int32_t>(m_slots.size());
    float* slot = m_slots[m_newest].Data();
    std::memcpy(slot, m_input.Data(), sizeof(float) * static_cast<size_t>(b));
    std::memset(slot + b, 0, sizeof(float) * static_cast<size_t>(b));
    m_fft.ForwardInPlace(slot);
    float* acc = m_accumulator.Data();
    multiplyAddPackedSpectraFloat(acc, m_termPartitions.data(), m_termSlots.data(), m_tailStart, b);
    if (m_tailStart < count)
    {
        if (tailPosted && !RunTailIfPosted())
            WaitWhileTailRuns();
        addToFloat(acc, m_tailAccumulator.Data(), 2 * b);
    }
    m_fft.InverseInPlace(acc);
    const float scale = m_fft.GetInverseScale();
    if (std::fabs(scale - 1.0f) >= 1e-10f)
        scaleConvertFloatToFloat(acc, acc, 2 * b, scale);

    float* ring = m_ring.Data();
    const int32_t p = m_writePosition;
    if (p <= b)
    {
        addToFloat(ring + p, acc, b);
        std::memcpy(ring + p + b, acc + b, sizeof(float) * static_cast<size_t>(b));
        m_writePosition = p + b;
    }
    else
    {
        std::memcpy(ring, acc + b, sizeof(float) * static_cast<size_t>(b));
        addToFloat(ring + 2 * b, acc, b);
        m_writePosition = 0;
    }
    m_newest = m_newest == 0 ? count - 1 : m_newest - 1;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Streaming

void ZeConvolution::Process(State& state, const float* input, float* output, int32_t count)
{
    if (m_headLength == 0)
    {
        if (output != input && count > 0)
            std::memmove(output, input, sizeof(float) * static_cast<size_t>(count));
        return;
    }
    ZE_ASSERT(static_cast<int32_t>(state.stages.size()) == m_stageCount && "the state was not initialised");
    while (count > 0)
    {
        const int32_t m = std::min(count, kBufferLength - state.position);
        float* fresh = state.buffer + state.position;
        std::memmove(fresh, input, sizeof(float) * static_cast<size_t>(m));
        if (state.stages.empty())
        {
            std::memset(output, 0, sizeof(float) * static_cast<size_t>(m));
        }
        else
        {
            bool add = false;
            for (auto& stage : state.stages)
            {
                stage->m_readPosition =
                    ReadRing(stage->m_ring.Data(), 3 * stage->m_blockSize, stage->m_readPosition, output, m, add);
                add = true;
            }
        }
        convolveAccumulate(fresh, output, m, m_head, m_headLength);
        state.position += m;
        if (state.position == kBufferLength)
            CascadeBlock(state);
        input += m;
        output += m;
        count -= m;
    }
}

void ZeConvolution::CascadeBlock(State& state)
{
    FFTStage* completed[kMaxStages] = {};
    int32_t completedCount = 0;
    if (!state.stages.empty())
    {
        FFTStage& first = *state.stages[0];
        first.Finish();
        std::memcpy(first.m_input.Data(), state.buffer + kBufferLength - 128, sizeof(float) * 128);
        completed[completedCount++] = &first;
        const float* finished = first.m_input.Data();
        int32_t finishedSize = first.m_blockSize;
        for (size_t k = 1; k < state.stages.size(); ++k)
        {
            FFTStage& next = *state.stages[k];
            float* into = next.m_collect.Data() + next.m_collected;
            if (!next.m_history.empty())
            {
                float* delayed = next.m_history[next.m_historyIndex].Data();
                std::memcpy(into, delayed, sizeof(float) * static_cast<size_t>(finishedSize));
                std::memcpy(delayed, finished, sizeof(float) * static_cast<size_t>(finishedSize));
                next.m_historyIndex = (next.m_historyIndex + 1) % static_cast<int32_t>(next.m_history.size());
            }
            else
            {
                std::memcpy(into, finished, sizeof(float) * static_cast<size_t>(finishedSize));
            }
            next.m_collected += finishedSize;
            if (next.m_collected < next.m_blockSize)
                break;
            next.Finish();
            std::swap(next.m_collect, next.m_input);
            next.m_collected = 0;
            completed[completedCount++] = &next;
            finished = next.m_input.Data();
            finishedSize = next.m_blockSize;
        }
    }
    // The largest stages first: they have the most work, and their threads the longest period.
    for (int32_t i = completedCount - 1; i >= 0; --i)
    {
        FFTStage* stage = completed[i];
        if (m_threading && stage->m_blockSize > 128)
            stage->Post();
    }
    for (int32_t i = 0; i < completedCount; ++i)
    {
        FFTStage* stage = completed[i];
        if (!m_threading || stage->m_blockSize <= 128)
            stage->ProcessBlock();
    }
    std::memmove(state.buffer, state.buffer + 128, sizeof(float) * 256);
    state.position = 256;
}
