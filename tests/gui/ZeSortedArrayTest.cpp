// Tests of searches and sorted inserts over control-id arrays and integer keys.
#include "gui/ZeSortedArray.h"

#include <gtest/gtest.h>

namespace
{
struct Item
{
    int key;
    int tag;
};

struct ByKey
{
    int32_t operator()(const Item* a, const Item* b) const noexcept { return a->key - b->key; }
    int32_t operator()(const Item* a, int b) const noexcept { return a->key - b; }
};

TEST(ZeSortedArrayTest, FindOnEmptyAndSingle)
{
    ZeArray<Item*> array;
    EXPECT_EQ(ZeSortedArray::Find(array, 0, -1, 5, ByKey{}), -1);
    Item one{5, 0};
    EXPECT_EQ(ZeSortedArray::Insert(array, &one, ByKey{}), 0);
    EXPECT_EQ(ZeSortedArray::Find(array, 0, 0, 5, ByKey{}), 0);
    EXPECT_EQ(ZeSortedArray::Find(array, 0, 0, 4, ByKey{}), -1);
}

TEST(ZeSortedArrayTest, DuplicatesOfTheLastKeyDependOnTheSizeRegime)
{
    struct Case
    {
        const char* name;
        int existing;
        int expectedIndex;
    };
    const Case cases[] = {{"seven equal items: goes first", 7, 0}, {"eight equal items: appended", 8, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Item> items(static_cast<size_t>(c.existing), Item{3, 0});
        ZeArray<Item*> array;
        for (Item& it : items)
            array.Add(&it);
        Item added{3, 1};
        EXPECT_EQ(ZeSortedArray::Insert(array, &added, ByKey{}), c.expectedIndex);
        EXPECT_EQ(array[c.expectedIndex], &added);
    }
}

TEST(ZeSortedArrayTest, InsertKeepsOrderAcrossTheBisectionRegime)
{
    const int keys[] = {9, 1, 5, 7, 3, 8, 2, 6, 4, 0, 12, 10, 11, 5};
    std::vector<Item> items;
    for (int k : keys)
        items.push_back({k, 0});
    ZeArray<Item*> array;
    for (Item& it : items)
        ZeSortedArray::Insert(array, &it, ByKey{});
    ASSERT_EQ(array.Count(), 14);
    for (int32_t i = 1; i < array.Count(); ++i)
        EXPECT_LE(array[i - 1]->key, array[i]->key);
    for (int k = 0; k <= 12; ++k)
        EXPECT_EQ(array[ZeSortedArray::Find(array, 0, array.Count() - 1, k, ByKey{})]->key, k);
    EXPECT_EQ(ZeSortedArray::Find(array, 0, array.Count() - 1, 13, ByKey{}), -1);
}
} // namespace
