// ZeAnalysisProcessor: the analysis object of the plug-in side with its grid of small delay stages.
#pragma once

#include "core/threads/ZeLock.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

/// One small delay stage of an analysis object: a float buffer and, by type (0 to 4), further
/// state. Types 0 and 4 keep a counter and a list of sub-buffers, type 1 a position, type 4 a
/// second buffer; types 2 and 3 hold levels in dB whose silence is -400.
struct ZeDelayStage
{
    static constexpr float kSilentLevel = -400.0f;

    int32_t type = 0;
    std::vector<float> buffer;
    int64_t counter = 0;
    std::vector<std::vector<float>> subBuffers;
    int32_t position = 0;
    std::vector<float> secondBuffer;

    /// Back to the starting state without allocating: type 0 zeroes the buffer, the counter and
    /// every sub-buffer; type 1 the buffer and the position; types 2 and 3 fill the buffer with
    /// the silent level; type 4 does as type 0 and fills the second buffer with the silent level.
    /// The parameter byte is the analysis object's; no stage type uses it.
    void Reset(uint8_t parameter) noexcept;
};

/// Keeps up to 25 delay stages in a 5 x 5 grid (column j holds slots j, j + 5 ... j + 20). In grid
/// mode all 25 slots are in use, otherwise only the first five. The object's own lock guards the
/// stages: whatever replaces them takes it, and ResetStages resets them under it. Owns its stages.
/// Any thread that may wait for the lock (never the audio thread).
class ZeAnalysisProcessor
{
public:
    static constexpr int32_t kColumns = 5;
    static constexpr int32_t kSlots = kColumns * kColumns;

    ZeAnalysisProcessor() = default;
    ZeAnalysisProcessor(const ZeAnalysisProcessor&) = delete;
    ZeAnalysisProcessor& operator=(const ZeAnalysisProcessor&) = delete;

    /// Under the lock: the grid flag and the parameter byte handed to the stages' Reset.
    void SetMode(bool grid, uint8_t parameter);
    /// Under the lock: puts the stage (or none) into slot 0 .. 24, deleting the one there.
    void SetStage(int32_t slot, std::unique_ptr<ZeDelayStage> stage);
    ZeDelayStage* GetStage(int32_t slot) const noexcept { return m_stages[static_cast<size_t>(slot)].get(); }

    /// Under the lock (waiting, exclusive), resets every present stage in use, column by column;
    /// true. Throws "Could not acquire lock." (code 0) when the lock cannot be taken, resetting
    /// nothing. Allocates nothing.
    bool ResetStages();

    ZeLock& GetLock() noexcept { return m_lock; }

private:
    ZeCriticalSectionLock m_lock;
    std::array<std::unique_ptr<ZeDelayStage>, kSlots> m_stages;
    bool m_grid = false;
    uint8_t m_parameter = 0;
};
