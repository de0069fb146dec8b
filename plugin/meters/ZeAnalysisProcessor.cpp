// The analysis object's delay stages and their reset.
#include "plugin/meters/ZeAnalysisProcessor.h"

#include "core/ZeAssert.h"

#include <algorithm>

void ZeDelayStage::Reset(uint8_t) noexcept
{
    switch (type)
    {
    case 0:
    case 4:
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        counter = 0;
        for (std::vector<float>& sub : subBuffers)
            std::fill(sub.begin(), sub.end(), 0.0f);
        if (type == 4)
            std::fill(secondBuffer.begin(), secondBuffer.end(), kSilentLevel);
        break;
    case 1:
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        position = 0;
        break;
    case 2:
    case 3: std::fill(buffer.begin(), buffer.end(), kSilentLevel); break;
    default: break;
    }
}

void ZeAnalysisProcessor::SetMode(bool grid, uint8_t parameter)
{
    ZeLockGuard guard(m_lock, true, 1);
    m_grid = grid;
    m_parameter = parameter;
}

void ZeAnalysisProcessor::SetStage(int32_t slot, std::unique_ptr<ZeDelayStage> stage)
{
    ZE_ASSERT(slot >= 0 && slot < kSlots && "stage slot outside the grid");
    ZeLockGuard guard(m_lock, true, 1);
    m_stages[static_cast<size_t>(slot)] = std::move(stage);
}

bool ZeAnalysisProcessor::ResetStages()
{
    ZeLockGuard guard(m_lock, true, 1);
    const int32_t rows = m_grid ? kColumns : 1;
    for (int32_t column = 0; column < kColumns; ++column)
        for (int32_t row = 0; row < rows; ++row)
            if (ZeDelayStage* stage = m_stages[static_cast<size_t>(column + row * kColumns)].get())
                stage->Reset(m_parameter);
    return true;
}
