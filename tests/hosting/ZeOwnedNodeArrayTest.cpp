// Tests of the owned node array: a clean-up deletes every node once, one with keep set only forgets
// them, and release frees the block.
#include "hosting/ZeOwnedNodeArray.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
struct CountedNode
{
    explicit CountedNode(int32_t& deaths)
        : deaths(deaths)
    {
    }
    ~CountedNode() { ++deaths; }
    int32_t& deaths;
};
} // namespace

TEST(ZeOwnedNodeArrayTest, ClearDeletesForgetsAndReleases)
{
    struct Case
    {
        const char* name;
        bool keep;
        bool release;
        int32_t deaths;
        bool blockKept;
    };
    const Case cases[] = {
        {"delete, keep the block", false, false, 3, true},
        {"delete, free the block", false, true, 3, false},
        {"forget, keep the block", true, false, 0, true},
        {"forget, free the block", true, true, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t deaths = 0;
        std::unique_ptr<CountedNode> kept[3];
        {
            ZeOwnedNodeArray<CountedNode> nodes;
            CountedNode* added[3] = {};
            for (int32_t i = 0; i < 3; ++i)
            {
                auto made = std::make_unique<CountedNode>(deaths);
                added[i] = made.get();
                nodes.Add(std::move(made));
                if (c.keep)
                    kept[i].reset(added[i]); // the test takes over what a keeping clean-up leaves
            }
            ASSERT_EQ(nodes.size(), 3u);
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_EQ(nodes[static_cast<size_t>(i)], added[i]) << "in the order added";
            nodes.Clear(c.keep, c.release);
            EXPECT_EQ(deaths, c.deaths);
            EXPECT_TRUE(nodes.empty());
            EXPECT_EQ(nodes.capacity() > 0, c.blockKept);
        }
        EXPECT_EQ(deaths, c.deaths) << "the array's end deletes nothing twice";
    }
}
