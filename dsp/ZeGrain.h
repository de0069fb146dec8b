// Grains: the reference-counted grain, the recorder's settings and pool, grain lists and snapshots,
// and the random choice between two grain lists.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

/// One recorded piece of a multi-channel signal. The pool owns it; lists and snapshots share it
/// through `references`, which changes atomically because players on other threads hold grains. A
/// grain whose count has dropped to 0 or below is reused for recording.
struct ZeGrain
{
    int32_t length = 0;
    std::atomic<int32_t> references{0};
    int32_t offset = 0;
    int32_t crossfade = 0;
    std::vector<std::vector<float>> channels;

    /// Length, references and offset 0; channelCount buffers, their samples zeroed.
    void Clear(int32_t channelCount);
};

/// The 32-bit step of the grain choices: seed = seed x 214013 + 2531011, value (seed >> 16) & 0x7FFF.
uint32_t NextGrainRandom(uint32_t& seed) noexcept;

/// Grain lengths, their randomness and the crossfade, with the seed of the random picks.
struct ZeGrainRecorderSettings
{
    int32_t minLength = 10240;
    int32_t maxLength = 10240;
    double randomness = 1.0;
    int32_t crossfade = 0;
    /// The millisecond clock at construction.
    uint32_t pickSeed;

    ZeGrainRecorderSettings();
    /// L' = L + trunc(0.5 x L x randomness) becomes both lengths; crossfade = trunc(L' x randomness / 2).
    void SetLength(int32_t length) noexcept;
    /// pickSeed = 0 unless keep.
    void ResetSeed(bool keep) noexcept;
};

/// A list of grain pointers that holds one reference of each grain it lists (it owns no grain).
class ZeGrainList
{
public:
    ZeGrainList() = default;
    ZeGrainList(const ZeGrainList&) = delete;
    ZeGrainList& operator=(const ZeGrainList&) = delete;
    virtual ~ZeGrainList() = default;

    /// Drops the list's reference of every grain and empties the list.
    void Release() noexcept;
    int32_t Count() const noexcept { return static_cast<int32_t>(m_grains.size()); }
    ZeGrain* operator[](int32_t index) const noexcept { return m_grains[index]; }
    /// Empties the list without touching the references (they were dropped elsewhere).
    void Forget() noexcept { m_grains.clear(); }
    /// Appends without touching the references (the caller hands one over).
    void Append(ZeGrain* grain) { m_grains.push_back(grain); }

protected:
    std::vector<ZeGrain*> m_grains;
};

/// A player's copy of a grain list: it takes a reference of each grain, so the pool does not reuse
/// them while it holds them, and drops them on the next Assign, Release or its destruction.
class ZeGrainSnapshot : public ZeGrainList
{
public:
    ~ZeGrainSnapshot() override { Release(); }
    /// Drops the grains held so far, then lists the source's grains, each gaining a reference.
    void Assign(const ZeGrainList& source);
};

/// Cuts a signal into grains of random length, each new grain starting with the end of the previous
/// one (the crossfade), and lists the grains finished by the last Record call. Owns every grain it
/// made. Recording runs on one thread; Record may allocate (std::bad_alloc).
class ZeGrainPool
{
public:
    std::vector<std::unique_ptr<ZeGrain>> grains;
    ZeGrainList finished;
    ZeGrain* current = nullptr;
    int32_t position = 0;
    uint32_t lengthSeed = 0;

    /// Takes a free grain (or makes one) as the current grain, with a random length between the
    /// settings' lengths and channelCount buffers of at least that length.
    void NewGrain(const ZeGrainRecorderSettings& settings, int32_t channelCount);
    /// Clears every grain, empties the finished list and starts a new grain at position 0; the
    /// settings' crossfade becomes trunc(minLength x randomness / 2).
    void Reset(ZeGrainRecorderSettings& settings, int32_t channelCount, bool keepSeed);
    /// Records n samples of channelCount channels; a cut length above 0 ends the current grain
    /// early once (when it fits into this call and leaves at least 16 samples in the grain).
    void Record(const ZeGrainRecorderSettings& settings, const float* const* inputs, int32_t n, int32_t channelCount,
                int32_t cutLength);
};

/// For each index i of listA, appends listA[i] to output when a draw r in [0, 1) from the settings'
/// pick seed is at least probability, else listB[i]; references are not changed.
void PickGrains(ZeGrainRecorderSettings& settings, const ZeGrainList& listA, const ZeGrainList& listB,
                ZeGrainList& output, double probability);
