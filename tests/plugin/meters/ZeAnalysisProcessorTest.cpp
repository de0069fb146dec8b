// The analysis object's delay stages: the reset of each stage type, the slots in use with and
// without the grid, and no allocation while resetting.
#include "plugin/meters/ZeAnalysisProcessor.h"

#include "tests/support/ZeAllocationCount.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
/// A stage of the type whose every value and counter is dirty.
std::unique_ptr<ZeDelayStage> DirtyStage(int32_t type)
{
    auto stage = std::make_unique<ZeDelayStage>();
    stage->type = type;
    stage->buffer.assign(8, 0.5f);
    stage->counter = 77;
    stage->subBuffers.assign(2, std::vector<float>(4, 0.25f));
    stage->position = 5;
    stage->secondBuffer.assign(6, 3.0f);
    return stage;
}

bool AllEqual(const std::vector<float>& values, float expected)
{
    for (float v : values)
        if (v != expected)
            return false;
    return true;
}
} // namespace

TEST(ZeAnalysisProcessorTest, EachStageTypeResetsItsOwnState)
{
    struct Case
    {
        int32_t type;
        float buffer;
        int64_t counter;
        float sub;
        int32_t position;
        float second;
    };
    const Case cases[] = {
        // type, buffer, counter, sub-buffers, position, second buffer after the reset
        {0, 0.0f, 0, 0.0f, 5, 3.0f},      {1, 0.0f, 77, 0.25f, 0, 3.0f},
        {2, -400.0f, 77, 0.25f, 5, 3.0f}, {3, -400.0f, 77, 0.25f, 5, 3.0f},
        {4, 0.0f, 0, 0.0f, 5, -400.0f},   {5, 0.5f, 77, 0.25f, 5, 3.0f}, // no such type: left alone
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        const std::unique_ptr<ZeDelayStage> stage = DirtyStage(c.type);
        stage->Reset(9);
        EXPECT_TRUE(AllEqual(stage->buffer, c.buffer));
        EXPECT_EQ(stage->counter, c.counter);
        for (const std::vector<float>& sub : stage->subBuffers)
            EXPECT_TRUE(AllEqual(sub, c.sub));
        EXPECT_EQ(stage->position, c.position);
        EXPECT_TRUE(AllEqual(stage->secondBuffer, c.second));
    }
}

TEST(ZeAnalysisProcessorTest, ResetStagesTouchesTheSlotsInUseOnlyAndAllocatesNothing)
{
    for (bool grid : {false, true})
    {
        SCOPED_TRACE(grid);
        ZeAnalysisProcessor processor;
        processor.SetMode(grid, 3);
        // Every slot but 7 and 13 holds a type-2 stage; the empty slots are passed over.
        for (int32_t slot = 0; slot < ZeAnalysisProcessor::kSlots; ++slot)
            if (slot != 7 && slot != 13)
                processor.SetStage(slot, DirtyStage(2));
        int32_t allocations = -1;
        {
            const ZeAllocationCount count;
            EXPECT_TRUE(processor.ResetStages());
            allocations = count.Count();
        }
        EXPECT_EQ(allocations, 0);
        for (int32_t slot = 0; slot < ZeAnalysisProcessor::kSlots; ++slot)
        {
            const ZeDelayStage* stage = processor.GetStage(slot);
            if (stage == nullptr)
                continue;
            const bool inUse = grid || slot < 5;
            EXPECT_TRUE(AllEqual(stage->buffer, inUse ? -400.0f : 0.5f)) << "slot " << slot;
        }
    }
}

TEST(ZeAnalysisProcessorTest, AStageReplacedUnderTheLockIsTheOneReset)
{
    ZeAnalysisProcessor processor;
    processor.SetStage(0, DirtyStage(1));
    processor.SetStage(0, DirtyStage(3));
    processor.SetStage(1, DirtyStage(0));
    processor.SetStage(1, nullptr);
    EXPECT_TRUE(processor.ResetStages());
    ASSERT_NE(processor.GetStage(0), nullptr);
    EXPECT_EQ(processor.GetStage(0)->type, 3);
    EXPECT_TRUE(AllEqual(processor.GetStage(0)->buffer, -400.0f));
    EXPECT_EQ(processor.GetStage(1), nullptr);
}
