// Tests of the stable merge sort with a tolerant order and of SortByDoubleKey built on it.
#include "core/containers/ZeStableMergeSort.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct Keyed
{
    double key = 0.0;
    char tag = 0;
};

std::string Tags(const std::vector<Keyed>& records)
{
    std::string tags;
    for (const Keyed& r : records)
        tags += r.tag;
    return tags;
}
} // namespace

TEST(ZeStableMergeSortTest, KeysWithinTheToleranceKeepTheirOrder)
{
    struct Case
    {
        const char* name;
        std::vector<Keyed> records;
        const char* expected;
    };
    // The tags are the result: "bac" means that b, with key 0.2, moved to the front while a and c,
    // only 5e-11 apart, kept their input order.
    const Case cases[] = {
        {"empty", {}, ""},
        {"one", {{1.0, 'a'}}, "a"},
        {"reversed", {{3.0, 'a'}, {2.0, 'b'}, {1.0, 'c'}}, "cba"},
        {"equal keys keep their order", {{1.0, 'a'}, {1.0, 'b'}, {0.0, 'c'}, {1.0, 'd'}}, "cabd"},
        {"a key 5e-11 above the next one stays before it", {{0.5 + 5e-11, 'a'}, {0.2, 'b'}, {0.5, 'c'}}, "bac"},
        {"a key 2e-10 above the next one goes after it", {{0.5 + 2e-10, 'a'}, {0.5, 'b'}}, "ba"},
        {"an odd count over several rounds", {{5, 'a'}, {4, 'b'}, {3, 'c'}, {2, 'd'}, {1, 'e'}}, "edcba"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Keyed> records = c.records;
        // The order answers whether left must go after right. A difference of 5e-11 gives false
        // and leaves the pair alone, 2e-10 gives true and swaps it. Such a tolerance is not
        // transitive: a may tie with b and b with c while a and c differ, so it does not meet the
        // strict weak ordering that std::stable_sort requires.
        ZeStableMergeSort(records, [](const Keyed& left, const Keyed& right) { return left.key - right.key > 1e-10; });
        EXPECT_EQ(Tags(records), c.expected);
    }
}

TEST(ZeStableMergeSortTest, SortByDoubleKeyKeepsEachRecordWithItsKey)
{
    char records[3] = {'x', 'y', 'z'};
    // Two records share the key 0.7, so x must come out before z.
    std::vector<ZeDoubleKeyed> keyed = {{0.7, &records[0]}, {-1.0, &records[1]}, {0.7, &records[2]}};
    SortByDoubleKey(keyed);
    ASSERT_EQ(keyed.size(), 3u);
    EXPECT_EQ(*static_cast<char*>(keyed[0].record), 'y');
    EXPECT_EQ(*static_cast<char*>(keyed[1].record), 'x');
    EXPECT_EQ(*static_cast<char*>(keyed[2].record), 'z');
    EXPECT_DOUBLE_EQ(keyed[0].key, -1.0);
}
