// ZeConvolution: low-latency partitioned convolution of a stream with a long impulse response (a
// direct head and up to three stages of FFT partitions), its running state and its FFT stages.
#pragma once

#include "core/threads/ZeThreadPool.h"
#include "dsp/spectral/ZeFFT.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace ze::detail
{
/// A 32-byte aligned float block that only grows its allocation (Resize keeps no contents).
class AlignedFloats
{
public:
    AlignedFloats() noexcept = default;
    ~AlignedFloats() { Free(); }
    AlignedFloats(const AlignedFloats&) = delete;
    AlignedFloats& operator=(const AlignedFloats&) = delete;
    AlignedFloats(AlignedFloats&& other) noexcept;
    AlignedFloats& operator=(AlignedFloats&& other) noexcept;

    /// Makes the block n floats long; contents are undefined unless zero is set.
    void Resize(int32_t n, bool zero);
    void Zero() noexcept;
    void Free() noexcept;
    float* Data() noexcept { return m_data; }
    const float* Data() const noexcept { return m_data; }
    int32_t Count() const noexcept { return m_count; }
    float& operator[](int32_t i) noexcept { return m_data[i]; }
    float operator[](int32_t i) const noexcept { return m_data[i]; }

private:
    float* m_data = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};
} // namespace ze::detail

/// A partitioned convolution engine. Initialize splits a response into a time-domain head (at most
/// 256 taps, used without latency) and up to three stages of equal partitions of 128, 512 and 2048
/// samples, stored as spectra; InitializeState builds a channel's running state, and Process
/// convolves a stream with the response through that state: the head directly, the stages by
/// uniformly partitioned overlap-add with a frequency-domain delay line, the stages above 128
/// samples on the convolution's stage threads when the threading flag is set. With the head (as
/// every caller asks) the output has no latency.
///
/// The stage threads are few, shared by every engine, and ask for real-time scheduling below the
/// audio threads where the system allows it, so that a loaded machine does not delay them; the
/// audio thread hands them blocks without taking a lock.
///
/// The engine owns its partitions; a State belongs to its caller and must not outlive the engine
/// it was initialised from. Initialize and InitializeState run while the engine is not processing
/// (the owner builds a spare engine and swaps it in); Process runs on one audio thread per state.
/// Failures: std::bad_alloc only.
class ZeConvolution
{
public:
    static constexpr int32_t kMaxStages = 3;
    static constexpr int32_t kMaxHeadLength = 256;
    static constexpr int32_t kHeadCapacity = 384;
    /// The channel state's input buffer: 256 samples of history and one 128-sample block.
    static constexpr int32_t kBufferLength = 384;

    /// One partition of a stage: the forward FFT (size 2B) of up to B response samples padded
    /// with zeros, in the packed real-spectrum layout, and the number of response samples in it.
    struct Partition
    {
        ze::detail::AlignedFloats spectrum;
        int32_t sampleCount = 0;
    };

    class FFTStage;
    struct State;

    ZeConvolution() noexcept;
    ~ZeConvolution();
    ZeConvolution(const ZeConvolution&) = delete;
    ZeConvolution& operator=(const ZeConvolution&) = delete;

    /// Replaces the response. A length of 0 or less empties the engine (Process then passes the
    /// input through). useHead puts the first 256 samples in the direct head.
    void Initialize(const float* response, int32_t length, bool useHead);
    /// Forgets the response: no head, no stages, no partitions.
    void Clear() noexcept;

    /// Rebuilds a channel state for the current response: stops and deletes its old stages, zeroes
    /// the input history and makes one FFT stage per stage in use.
    void InitializeState(State& state);
    /// Stops every stage's task (all of them before deleting any), then deletes the stages.
    static void ClearState(State& state) noexcept;

    /// Convolves count samples of one channel (input may equal output).
    void Process(State& state, const float* input, float* output, int32_t count);

    /// Whether stages above 128 samples run on the stage threads (set by default).
    void SetThreading(bool threading) noexcept { m_threading = threading; }
    bool GetThreading() const noexcept { return m_threading; }

    int32_t GetStageCount() const noexcept { return m_stageCount; }
    int32_t GetStageBlockSize(int32_t stage) const noexcept { return m_stageBlockSize[stage]; }
    /// The extra delay of a stage's first partition, in blocks of the previous stage.
    int32_t GetStageDelay(int32_t stage) const noexcept { return m_stageDelay[stage]; }
    int32_t GetLargestBlockSize() const noexcept { return m_largestBlockSize; }
    int32_t GetHeadLength() const noexcept { return m_headLength; }
    const float* GetHead() const noexcept { return m_head; }
    int32_t GetPartitionCount(int32_t stage) const noexcept { return static_cast<int32_t>(m_partitions[stage].size()); }
    const Partition& GetPartition(int32_t stage, int32_t index) const noexcept { return *m_partitions[stage][index]; }

    /// The convolution pool: worker pool 0 of the framework, given its default workers once. The
    /// impulse-response convolvers rebuild their sets on it.
    static ZeThreadPool& GetPool();
    /// The number of stage threads (started on first use: one less than the logical processors,
    /// between 1 and 4).
    static int32_t GetStageThreadCount();

private:
    friend class FFTStage;

    void CascadeBlock(State& state);

    int32_t m_stageCount = 0;
    int32_t m_stageBlockSize[kMaxStages] = {128, 512, 2048};
    int32_t m_stageDelay[kMaxStages] = {0, 0, 0};
    int32_t m_largestBlockSize = 0;
    alignas(32) float m_head[kHeadCapacity] = {};
    int32_t m_headLength = 0;
    std::vector<std::unique_ptr<Partition>> m_partitions[kMaxStages];
    bool m_threading = true;
};

/// One stage of a channel state: the input block being collected and the one being computed, the
/// delayed blocks it takes from the previous stage, the frequency-domain delay line (one input
/// spectrum per partition), the accumulator, the FFT of size 2B and the output ring of 3B samples.
/// A threaded stage's block is posted to the convolution's stage threads; while one of them
/// computes it, only that thread touches the stage's buffers, and the streaming waits for it (or
/// takes a block no thread has started back and computes it itself) before reusing them.
///
/// A stage with many partitions splits its block in two parts that two threads can compute at once:
/// the older partitions meet input spectra that are complete before the block starts, so their sum
/// (the tail) needs nothing of the newest input. The main part transforms the newest input, sums
/// the newer partitions, adds the tail's sum and transforms back. Where the split lies depends on
/// the partition count alone, so the result is the same bits whichever thread computes which part.
class ZeConvolution::FFTStage final
{
public:
    /// The job word: no block pending, a block posted and not started, a block being computed.
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kPosted = 1;
    static constexpr int32_t kRunning = 2;
    /// The fewest partitions a stage splits its blocks at (a tail of at least four).
    static constexpr int32_t kSplitPartitions = 32;
    /// The two parts of a posted block.
    enum class Part : uint8_t
    {
        Main,
        Tail,
    };

    FFTStage(ZeConvolution& owner, int32_t level);
    ~FFTStage();
    FFTStage(const FFTStage&) = delete;
    FFTStage& operator=(const FFTStage&) = delete;

    /// The block work: transform the newest input block, multiply-accumulate with the partition
    /// spectra, transform back and overlap-add into the output ring.
    void ProcessBlock() noexcept;
    /// Hands the newest input block to the stage threads (without a lock or an allocation): the
    /// main part, and a split block's tail too while the stream runs faster than real time (else
    /// the main part computes it); a part they cannot take is computed here at once.
    void Post() noexcept;
    /// Run by a stage thread for each post it takes: computes the part unless it was taken back
    /// (the main part takes the tail back when no thread has started it). The stage is not touched
    /// after the post is accounted for.
    void RunPosted(Part part) noexcept;
    /// Takes back a posted block that no thread has started, waits for a running one without
    /// limit, and waits until no stage thread still holds a post of this stage. Called before the
    /// stage is deleted; true when a block was taken back or waited for.
    bool StopThread() noexcept;
    /// Makes sure the last block's work is done before its output is read: a posted block that no
    /// thread has started is taken back and computed on the calling thread; a running one is waited
    /// for.
    void Finish() noexcept;

    int32_t GetBlockSize() const noexcept { return m_blockSize; }
    int32_t GetLevel() const noexcept { return m_level; }
    /// The main part's job word (the tail's is idle whenever the main part's is).
    int32_t GetJobState() const noexcept { return m_job.load(std::memory_order_acquire); }
    /// The first partition of the tail part; the partition count when blocks are not split.
    int32_t GetTailStart() const noexcept { return m_tailStart; }

private:
    friend class ZeConvolution;

    /// Points each term of the block's multiply-accumulate at its partition and input spectrum.
    void FillTerms() noexcept;
    /// The tail's sum into the tail accumulator.
    void AccumulateTail() noexcept;
    /// The main part: the newest input spectrum, the newer partitions' sum, the tail's sum (taken
    /// back and computed here when tailPosted and no thread has started it, waited for when one
    /// runs it), the inverse transform and the overlap-add into the ring.
    void CompleteBlock(bool tailPosted) noexcept;
    /// Computes the main part when the job word is still kPosted; true when it did.
    bool RunIfPosted() noexcept;
    /// Computes the tail when its job word is still kPosted; true when it did.
    bool RunTailIfPosted() noexcept;
    void WaitWhileRunning() const noexcept;
    void WaitWhileTailRuns() const noexcept;

    ZeConvolution* m_owner;
    int32_t m_level;
    int32_t m_blockSize;
    std::atomic<int32_t> m_job{kIdle};
    std::atomic<int32_t> m_tailJob{kIdle};
    std::atomic<int32_t> m_posts{0};     // posts handed to the stage threads and not yet accounted for
    ze::detail::AlignedFloats m_input;   // the block handed to ProcessBlock
    ze::detail::AlignedFloats m_collect; // the block being collected from the previous stage
    int32_t m_collected = 0;
    std::vector<ze::detail::AlignedFloats> m_slots; // input spectra, newest at m_newest
    int32_t m_newest = 0;
    // The terms of a block's multiply-accumulate, partition spectrum i beside the input spectrum it
    // meets; sized at set-up, filled each block.
    std::vector<const float*> m_termPartitions;
    std::vector<const float*> m_termSlots;
    ze::detail::AlignedFloats m_accumulator;
    int32_t m_tailStart = 0;
    ze::detail::AlignedFloats m_tailAccumulator; // 2B floats when blocks are split
    ZeFFT m_fft;
    ze::detail::AlignedFloats m_ring; // 3B samples of output
    int32_t m_writePosition = 0;
    int32_t m_readPosition = 0;
    std::vector<ze::detail::AlignedFloats> m_history; // delayed blocks of the previous stage
    int32_t m_historyIndex = 0;
};

/// The running state of one channel: the input buffer (history and the block being filled), its
/// fill position and the channel's FFT stages. Destruction stops the stages.
struct ZeConvolution::State
{
    State() noexcept = default;
    ~State() { ClearState(*this); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    alignas(32) float buffer[kBufferLength] = {};
    int32_t position = 256;
    std::vector<std::unique_ptr<FFTStage>> stages;
};
