// Tests of searches and sorted inserts over control-id arrays and integer keys.
#include "gui/ZeSortedArray.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
struct SortedArrayItem
{
    int key;
    int tag;
};

struct ByKey
{
    int32_t operator()(const SortedArrayItem* a, const SortedArrayItem* b) const noexcept { return a->key - b->key; }
    int32_t operator()(const SortedArrayItem* a, int b) const noexcept { return a->key - b; }
};

TEST(ZeSortedArrayTest, FindOnEmptyAndSingle)
{
    ZeArray<SortedArrayItem*> array;
    EXPECT_EQ(ZeSortedArray::Find(array, 0, -1, 5, ByKey{}), -1);
    SortedArrayItem one{5, 0};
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
        std::vector<SortedArrayItem> items(static_cast<size_t>(c.existing), SortedArrayItem{3, 0});
        ZeArray<SortedArrayItem*> array;
        for (SortedArrayItem& it : items)
            array.Add(&it);
        SortedArrayItem added{3, 1};
        EXPECT_EQ(ZeSortedArray::Insert(array, &added, ByKey{}), c.expectedIndex);
        EXPECT_EQ(array[c.expectedIndex], &added);
    }
}

TEST(ZeSortedArrayTest, InsertKeepsOrderAcrossTheBisectionRegime)
{
    const int keys[] = {9, 1, 5, 7, 3, 8, 2, 6, 4, 0, 12, 10, 11, 5};
    std::vector<SortedArrayItem> items;
    for (int k : keys)
        items.push_back({k, 0});
    ZeArray<SortedArrayItem*> array;
    for (SortedArrayItem& it : items)
        ZeSortedArray::Insert(array, &it, ByKey{});
    ASSERT_EQ(array.Count(), 14);
    for (int32_t i = 1; i < array.Count(); ++i)
        EXPECT_LE(array[i - 1]->key, array[i]->key);
    for (int k = 0; k <= 12; ++k)
        EXPECT_EQ(array[ZeSortedArray::Find(array, 0, array.Count() - 1, k, ByKey{})]->key, k);
    EXPECT_EQ(ZeSortedArray::Find(array, 0, array.Count() - 1, 13, ByKey{}), -1);
}

TEST(ZeSortedListsTest, IntervalsClampToTheLastIntervalAndNearestValuesUseTheTolerance)
{
    ZeArray<double> values;
    for (double v : {0.0, 1.0, 2.0, 3.0})
        values.Add(v);
    struct Case
    {
        double value;
        int32_t interval;
    };
    for (const Case& c : {Case{1.5, 1}, Case{3.0, 2}, Case{-5.0, 0}, Case{7.0, 2}, Case{2.0, 2}, Case{1.0 - 1e-12, 1}})
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ZeSortedLists::FindInterval(values, 0, 3, c.value), c.interval);
    }
    EXPECT_EQ(ZeSortedLists::FindInterval(values, 0, 0, 0.5), -1);

    std::vector<SortedArrayItem> records{{0, 0}, {10, 1}, {20, 2}};
    ZeArray<SortedArrayItem*> array;
    for (SortedArrayItem& r : records)
        array.Add(&r);
    auto valueOf = [](const SortedArrayItem* item) { return static_cast<double>(item->key); };
    EXPECT_EQ(ZeSortedLists::FindNearestByValue(array, 0, 2, 14.0, false, valueOf), 1);
    EXPECT_EQ(ZeSortedLists::FindNearestByValue(array, 0, 2, 14.0, true, valueOf), 2);
    EXPECT_EQ(ZeSortedLists::FindNearestByValue(array, 0, 2, 10.00000000001, true, valueOf), 1);
    EXPECT_EQ(ZeSortedLists::FindNearestByValue(array, 0, 2, -3.0, true, valueOf), 0);
    EXPECT_EQ(ZeSortedLists::FindNearestByValue(array, 0, 2, 99.0, false, valueOf), 2);
    EXPECT_EQ(ZeSortedLists::FindNearestByValue(array, 0, -1, 1.0, false, valueOf), -1);
}

TEST(ZeSortedListsTest, InsertsByValueScanShortListsAndBisectLongOnes)
{
    // Records 0, 10, 20 ... (count of them); each case inserts one value and expects its index.
    struct Case
    {
        const char* name;
        int32_t count;
        double value;
        int32_t index;
    };
    const Case cases[] = {
        {"short, into the middle", 3, 14.0, 2},
        {"short, equal goes before", 3, 10.0, 1},
        {"short, within the tolerance counts as equal", 3, 10.0 - 1e-12, 1},
        {"short, after the last", 3, 25.0, 3},
        {"empty list", 0, 5.0, 0},
        {"long, into the middle", 10, 44.0, 5},
        {"long, equal goes before", 10, 50.0, 5},
        {"long, before the first", 10, -1.0, 0},
        {"long, equal to the first", 10, 0.0, 0},
        {"long, after the last", 10, 95.0, 10},
        {"long, equal to the last is appended", 10, 90.0, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<SortedArrayItem> records;
        for (int32_t i = 0; i < c.count; ++i)
            records.push_back(SortedArrayItem{i * 10, i});
        ZeArray<SortedArrayItem*> array;
        for (SortedArrayItem& r : records)
            array.Add(&r);
        SortedArrayItem added{0, -1};
        auto valueOf = [&added, &c](const SortedArrayItem* item)
        { return item == &added ? c.value : static_cast<double>(item->key); };
        EXPECT_EQ(ZeSortedLists::InsertSortedByValue(array, &added, valueOf), c.index);
        ASSERT_EQ(array.Count(), c.count + 1);
        EXPECT_EQ(array[c.index], &added);
    }
}

TEST(ZeSortedListsTest, NaturalInsertsNamedValuesAndNoCaseLookups)
{
    struct Named
    {
        ZeString name;
    };
    // Short and long lists: "Item 10" after "Item 9" (digit runs count by value where a word
    // starts); an equal name goes before the one there.
    for (int32_t extra : {0, 8})
    {
        SCOPED_TRACE(extra);
        std::vector<std::unique_ptr<Named>> owned;
        ZeArray<Named*> list;
        auto nameOf = [](const Named* n) -> const ZeString& { return n->name; };
        auto add = [&](const char* text)
        {
            owned.push_back(std::make_unique<Named>(Named{ZeString::FromUTF8(text)}));
            return ZeSortedLists::InsertNatural(list, owned.back().get(), nameOf);
        };
        for (int32_t i = 0; i < extra; ++i)
            add("Aaa");
        add("Item 2");
        add("Item 9");
        EXPECT_EQ(add("Item 10"), extra + 2);
        EXPECT_EQ(add("Item 9"), extra + 1);
        EXPECT_EQ(list[extra + 1], owned.back().get());
        EXPECT_EQ(list[list.Count() - 1]->name, ZeString("Item 10"));
    }
    ZeArray<ZeNamedValue> named;
    ZeSortedLists::InsertNamed(named, ZeString("beta"), 2);
    ZeSortedLists::InsertNamed(named, ZeString("Alpha"), 1);
    EXPECT_EQ(ZeSortedLists::InsertNamed(named, ZeString("ALPHA"), 3), 0);
    ASSERT_EQ(named.Count(), 3);
    EXPECT_EQ(named[2].name, ZeString("beta"));
    ZeArray<ZeString> texts;
    texts.Add(ZeString("One"));
    texts.Add(ZeString("two"));
    EXPECT_EQ(ZeSortedLists::IndexOfNoCase(texts, ZeString("TWO")), 1);
    EXPECT_EQ(ZeSortedLists::IndexOfNoCase(texts, ZeString("three")), -1);
}
TEST(ZeSortedListsTest, NamedValuesInsertAtAClampedIndexAsCopies)
{
    ZeArray<ZeNamedValue> named;
    ZeNamedValue record{ZeString("b"), 2};
    struct Case
    {
        int32_t index, expected;
        const char* name;
        int32_t value;
    };
    // From an empty array: an index past the end appends, a negative one goes first.
    const Case cases[] = {{5, 0, "b", 2}, {-3, 0, "a", -7}, {100, 2, "d", 4}, {2, 2, "c", 2147483647}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        record.name = ZeString::FromUTF8(c.name);
        record.value = c.value;
        EXPECT_EQ(named.Insert(c.index, record), c.expected);
        EXPECT_EQ(named[c.expected].name, ZeString::FromUTF8(c.name));
        EXPECT_EQ(named[c.expected].value, c.value);
    }
    // The array holds copies: changing the record afterwards changes nothing inside.
    record.name = ZeString("changed");
    const char* order[] = {"a", "b", "c", "d"};
    ASSERT_EQ(named.Count(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(named[i].name, ZeString::FromUTF8(order[i]));
}
} // namespace
