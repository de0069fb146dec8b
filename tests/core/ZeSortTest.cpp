// Tests of the searches over sorted arrays, sorted insertion and the stable merge sort.
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{
// A key with a tag that tells equal keys apart.
struct Tagged
{
    int key;
    int tag;
};

// Returns -1, 0 or 1 and can count its calls. The counter is a pointer, so the const operators can
// raise it and copies of the comparer share it.
struct ByKey
{
    int* calls = nullptr;
    int32_t operator()(const Tagged& a, const Tagged& b) const
    {
        if (calls)
            ++*calls;
        return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
    }
    // Wraps the bare key and uses the other operator, so a search by key is counted too, once for
    // each comparison.
    int32_t operator()(const Tagged& a, int key) const { return (*this)(a, Tagged{key, 0}); }
};

ZeArray<Tagged> MakeArray(std::initializer_list<int> keys)
{
    ZeArray<Tagged> a;
    // The tag is the item's place in the input, starting at 0, which leaves -1 free to mark an
    // item added later.
    int tag = 0;
    for (int k : keys)
        a.Add(Tagged{k, tag++});
    return a;
}

// Wide enough that a few thousand of them cross the stack scratch limit.
struct Record
{
    int key;
    int tag;
    // Two 4-byte integers and the padding make 128 bytes, so 1600 records take 204800 bytes, the
    // size at which the sort scratch moves to the heap.
    char padding[120];
};
} // namespace

TEST(ZeSortTest, BinarySearch)
{
    const ZeArray<Tagged> a = MakeArray({1, 3, 3, 5, 7, 9, 11});
    struct Case
    {
        const char* name;
        // Both ends belong to the range: 3 to 3 is one item, and 0 to -1 is the empty range. A key
        // that exists only outside the range counts as missing, as 5 at index 3 does for the range
        // 4 to 6.
        int32_t first, last;
        int key;
        int32_t expected;
    } cases[] = {
        {"empty range", 0, -1, 1, -1},  {"first", 0, 6, 1, 0},           {"last", 0, 6, 11, 6},
        {"inner", 0, 6, 7, 4},          {"missing low", 0, 6, 0, -1},    {"missing high", 0, 6, 12, -1},
        {"missing inner", 0, 6, 6, -1}, {"equal met first", 0, 6, 3, 1}, {"sub-range excludes", 4, 6, 5, -1},
        {"one item found", 3, 3, 5, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(a.BinarySearch(c.first, c.last, c.key, ByKey()), c.expected);
    }

    int calls = 0;
    EXPECT_EQ(a.BinarySearch(2, 2, 5, ByKey{&calls}), -1);
    EXPECT_EQ(calls, 1); // one item: only that item is compared
    calls = 0;
    // The overload without a range searches the whole array and must not call the comparer when
    // there is nothing to compare.
    EXPECT_EQ(ZeArray<Tagged>().BinarySearch(7, ByKey{&calls}), -1);
    EXPECT_EQ(calls, 0);
}

TEST(ZeSortTest, InsertionPointAndFindNearest)
{
    const ZeArray<Tagged> a = MakeArray({10, 20, 30, 40, 50, 60});
    struct Case
    {
        const char* name;
        int key;
        // An insertion point runs from 0 to the count, while a nearest index must name an item and
        // so ends at 5 here. Key 45 lies between 40 at index 3 and 50 at index 4: it is inserted
        // at 4, its lower neighbour is 3 and its upper one 4. Key 70 gives 6, 5 and 5.
        int32_t insertionPoint, nearestDown, nearestUp;
    } cases[] = {
        {"below all", 5, 0, 0, 0},        {"equal first", 10, 0, 0, 0}, {"between 3 and 4", 45, 4, 3, 4},
        {"equal inner", 30, 2, 2, 2},     {"equal last", 60, 6, 5, 5},  {"above all", 70, 6, 5, 5},
        {"between 0 and 1", 15, 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(a.InsertionPoint(c.key, ByKey()), c.insertionPoint);
        EXPECT_EQ(a.FindNearest(c.key, false, ByKey()), c.nearestDown);
        EXPECT_EQ(a.FindNearest(c.key, true, ByKey()), c.nearestUp);
    }
    const ZeArray<Tagged> one = MakeArray({10});
    EXPECT_EQ(one.FindNearest(99, false, ByKey()), 0);
    EXPECT_EQ(one.InsertionPoint(99, ByKey()), 1);
    EXPECT_EQ(one.InsertionPoint(1, ByKey()), 0);
    // With no item to name, the nearest index is -1, while the insertion point is still the valid
    // index 0.
    EXPECT_EQ(ZeArray<Tagged>().FindNearest(1, true, ByKey()), -1);
    EXPECT_EQ(ZeArray<Tagged>().InsertionPoint(1, ByKey()), 0);
}

TEST(ZeSortTest, InsertSortedPlacesEqualKeys)
{
    // Short and long arrays place equal keys differently. In {1, 2, 3} a new 3 goes before the old
    // one, at 2, but in the list of eight a new 8 is appended at 8. Inside a long list the new
    // item goes before some equal item, not always the first: the new 4 gets index 4 although the
    // equal run starts at 3.
    struct Case
    {
        const char* name;
        std::initializer_list<int> keys;
        int key;
        int32_t expected;
    } cases[] = {
        {"short: before the first equal", {1, 3, 3, 3, 5}, 3, 1},
        {"short: equal last still goes before it", {1, 2, 3}, 3, 2},
        {"short: append", {1, 2, 3}, 4, 3},
        {"long: equal to the last appends", {1, 2, 3, 4, 5, 6, 7, 8}, 8, 8},
        {"long: before an equal inner item", {1, 2, 3, 4, 4, 4, 7, 8, 9}, 4, 4},
        {"long: equal first goes first", {1, 2, 3, 4, 5, 6, 7, 8}, 1, 0},
        {"long: between", {10, 20, 30, 40, 50, 60, 70, 80}, 45, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeArray<Tagged> a = MakeArray(c.keys);
        const int32_t index = a.InsertSorted(Tagged{c.key, -1}, ByKey());
        EXPECT_EQ(index, c.expected);
        // Only the inserted item carries tag -1, so this proves that the returned index is where
        // it was stored.
        EXPECT_EQ(a[index].tag, -1);
        for (int32_t i = 1; i < a.Count(); ++i)
            EXPECT_LE(a[i - 1].key, a[i].key);
    }
}

// Timed events (sample offset, data) sorted by offset in a range: equal offsets keep their order and
// items outside the range stay where they are.
TEST(ZeSortTest, InsertionSortOrdersTimedEventsStably)
{
    struct Event
    {
        int32_t offset;
        int32_t data;
    };
    // The comparer never returns a negative number, so the sort may rely only on "greater" or "not
    // greater". Equal offsets give 0 and must not be swapped.
    const auto byOffset = [](const Event& a, const Event& b) { return a.offset > b.offset ? 1 : 0; };
    struct Case
    {
        const char* name;
        std::vector<Event> events;
        // The range includes both ends, and a last index of -1 makes it empty.
        int32_t first;
        int32_t last;
        std::vector<int32_t> expectedData;
    } cases[] = {
        {"equal offsets keep their order", {{5, 0}, {0, 1}, {5, 2}, {0, 3}, {2, 4}}, 0, 4, {1, 3, 4, 0, 2}},
        {"already in order", {{0, 0}, {1, 1}, {1, 2}, {7, 3}}, 0, 3, {0, 1, 2, 3}},
        {"only the range moves", {{9, 0}, {4, 1}, {3, 2}, {1, 3}, {0, 4}}, 1, 3, {0, 3, 2, 1, 4}},
        {"one item", {{3, 0}}, 0, 0, {0}},
        {"empty range", {{3, 0}, {1, 1}}, 0, -1, {0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeArray<Event> a;
        for (const Event& e : c.events)
            a.Add(e);
        // In the first case the offsets 5, 0, 5, 0, 2 become 0, 0, 2, 5, 5, so the data reads 1,
        // 3, 4, 0, 2. In the range case only indexes 1 to 3 are ordered: the 9 in front and the 0
        // behind stay although they are out of order.
        a.InsertionSort(c.first, c.last, byOffset);
        std::vector<int32_t> data;
        for (const Event& e : a)
            data.push_back(e.data);
        EXPECT_EQ(data, c.expectedData);
    }
}

TEST(ZeSortTest, SortedStringListsIgnoreCaseAndFileNamesSortNaturally)
{
    ZeArray<ZeString> names;
    for (const char* s : {"beta", "Alpha", "GAMMA", "alpha2", "Beta"})
        names.InsertSorted(ZeString::Borrow(s), ZeCompareNoCase());
    std::vector<std::string> got;
    for (const ZeString& s : names)
        got.push_back(s.ToUTF8());
    // "Beta" was added last but stands before "beta", because a short list puts a new item before
    // its equals.
    EXPECT_EQ(got, (std::vector<std::string>{"Alpha", "alpha2", "Beta", "beta", "GAMMA"}));
    EXPECT_EQ(names.BinarySearch(ZeString("ALPHA2"), ZeCompareNoCase()), 1);

    ZeArray<ZeString> files;
    for (const char* s : {"Take 10.wav", "take 2.wav", "Take 1.wav"})
        files.Add(ZeString::Borrow(s));
    files.Sort(ZeCompareNatural());
    got.clear();
    for (const ZeString& s : files)
        got.push_back(s.ToUTF8());
    // Digits are compared as numbers, so 2 comes before 10, and case is ignored, or "take 2" would
    // not stand between the two "Take" names.
    EXPECT_EQ(got, (std::vector<std::string>{"Take 1.wav", "take 2.wav", "Take 10.wav"}));
}

TEST(ZeSortTest, SortKeepsEqualItemsInOrder)
{
    // All keys are equal, so any exchange at all shows as a tag out of place.
    ZeArray<Tagged> a;
    for (int i = 0; i < 37; ++i)
        a.Add(Tagged{5, i});
    a.Sort(ByKey());
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ(a[i].tag, i);
}

TEST(ZeSortTest, SortMatchesStableSortOnRandomInput)
{
    // The fixed seed gives the same generator output in every run, so a failure can be repeated.
    std::mt19937 rng(20240611u);
    auto keyOf = [](const auto& x) { return x.key; };
    // Sizes around the merge widths, and records past the stack scratch limit.
    for (int n : {0, 1, 2, 3, 7, 8, 9, 64, 100, 1000, 1599, 1600, 1601, 4097})
    {
        SCOPED_TRACE(n);
        // About three records share each key, which gives stability something to prove. For n =
        // 100 the keys run from 0 to 34. For n = 0 the range is still valid.
        std::uniform_int_distribution<int> keys(0, n / 3 + 1);
        ZeArray<Record> a;
        std::vector<Record> expected;
        for (int i = 0; i < n; ++i)
        {
            Record r{};
            r.key = keys(rng);
            r.tag = i;
            a.Add(r);
            expected.push_back(r);
        }
        a.Sort([](const Record& x, const Record& y) { return x.key < y.key ? -1 : (x.key > y.key ? 1 : 0); });
        // A stable order is unique for a given input, so the standard stable sort can serve as the
        // exact reference, tags included.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const Record& x, const Record& y) { return keyOf(x) < keyOf(y); });
        // The count must be right before the loop below indexes the array.
        ASSERT_EQ(a.Count(), n);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ(a[i].key, expected[i].key) << "at " << i;
            ASSERT_EQ(a[i].tag, expected[i].tag) << "at " << i;
        }
    }
}

TEST(ZeSortTest, SortsStringsAndItemsThatMoveOneByOne)
{
    std::mt19937 rng(7u);
    ZeArray<ZeString> strings;
    std::vector<std::u16string> expected;
    // "delta" and "Delta" are equal to the comparer but differ as texts, so a lost input order can
    // be seen.
    const char* words[] = {"delta",
                           "Delta",
                           "ECHO",
                           "alpha",
                           "Bravo",
                           "charlie",
                           "a text long enough for a shared "
                           "block of its own, over sixty chars"};
    for (int i = 0; i < 1700; ++i) // 1700 strings of 128 bytes take the heap scratch
    {
        const ZeString s = ZeString::Borrow(words[rng() % 7]);
        // Rebuilding the text from its UTF-16 units gives a string made from its own characters
        // instead of one borrowed from the literal.
        ZeString copy = ZeString::FromUTF16(s.ToUTF16());
        strings.Add(copy);
        expected.push_back(s.ToUTF16());
    }
    strings.Sort(ZeCompareNoCase());
    // The reference uses the same case-blind comparison over the whole text; the largest 32-bit
    // length means no limit.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::u16string& x, const std::u16string& y)
                     { return ZeString::FromUTF16(x).CompareNoCase(0, ZeString::FromUTF16(y), 0, 2147483647) < 0; });
    for (int i = 0; i < strings.Count(); ++i)
        ASSERT_TRUE(strings[i].ToUTF16() == expected[i]) << "at " << i;

    // std::string is not marked as moving by bytes: the sort moves it item by item.
    for (int n : {2, 5, 33, 300})
    {
        SCOPED_TRACE(n);
        ZeArray<std::string> texts;
        std::vector<std::string> sorted;
        for (int i = 0; i < n; ++i)
        {
            // Long enough that a bytewise move would corrupt heap-held text.
            std::string t = std::string(40, static_cast<char>('a' + rng() % 5)) + std::to_string(i);
            texts.Add(t);
            sorted.push_back(t);
        }
        // Only the first letter counts, and there are just five of them, so many items compare
        // equal. The number at the end of each text shows whether equal ones kept their order.
        auto firstChar = [](const std::string& x, const std::string& y) { return int32_t(x[0]) - int32_t(y[0]); };
        texts.Sort(firstChar);
        std::stable_sort(sorted.begin(), sorted.end(), [&](auto& x, auto& y) { return firstChar(x, y) < 0; });
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.end()), sorted);
    }
}

TEST(ZeSortTest, ScratchComesFromTheHeapFrom200KB)
{
    // The limit is 204800 bytes and belongs to the heap side: 1600 items of 128 bytes reach it
    // exactly, while 1599 items take 204672 bytes and stay on the stack.
    EXPECT_TRUE(ze::detail::SortScratchOnHeap(1601, sizeof(ZeString)));
    EXPECT_TRUE(ze::detail::SortScratchOnHeap(1600, sizeof(ZeString)));
    EXPECT_FALSE(ze::detail::SortScratchOnHeap(1599, sizeof(ZeString)));
    static_assert(sizeof(ZeString) == 128);
}

// The numeric sort family: floating-point values within 1e-10 keep their input order.
TEST(ZeSortTest, NumericSortsKeepNearEqualValuesInOrder)
{
    ZeArray<double> a;
    for (double v : {1.0, 1.0 + 1e-11, 0.5})
        *a.AddEmpty() = v;
    a.Sort();
    EXPECT_EQ(a[0], 0.5);
    EXPECT_EQ(a[1], 1.0);
    EXPECT_EQ(a[2], 1.0 + 1e-11);

    // The same near-equal values in the opposite order: the slightly larger one must stay in
    // front. An exact sort would pass the first half of this test but fail here.
    ZeArray<double> b;
    for (double v : {1.0 + 1e-11, 1.0, 0.5})
        *b.AddEmpty() = v;
    b.Sort();
    EXPECT_EQ(b[1], 1.0 + 1e-11);
    EXPECT_EQ(b[2], 1.0);

    ZeArray<float> f;
    for (float v : {-3.0f, 1.0f, 2.0f})
        *f.AddEmpty() = v;
    // Magnitude ignores the sign, so -3 leads when descending, while the plain sort below puts it
    // first because it is the smallest signed value.
    f.SortByMagnitudeDescending();
    EXPECT_EQ(f[0], -3.0f);
    EXPECT_EQ(f[1], 2.0f);
    EXPECT_EQ(f[2], 1.0f);
    f.SortByMagnitude();
    EXPECT_EQ(f[0], 1.0f);
    f.Sort();
    EXPECT_EQ(f[0], -3.0f);

    ZeArray<int32_t> i;
    // The difference between the two extremes does not fit 32 bits, so a comparison by subtraction
    // would order them wrongly. The minimum is written as a sum because 2147483648 is no 32-bit
    // literal.
    for (int32_t v : {2147483647, int32_t(-2147483647 - 1), 0})
        *i.AddEmpty() = v;
    i.Sort();
    EXPECT_EQ(i[0], -2147483647 - 1);
    EXPECT_EQ(i[1], 0);
    EXPECT_EQ(i[2], 2147483647);

    ZeArray<uint32_t> u;
    for (uint32_t v : {5u, 70000u, 3u, 70000u})
        *u.AddEmpty() = v;
    u.SortWith(&CompareDescending);
    EXPECT_EQ(u[0], 70000u);
    EXPECT_EQ(u[2], 5u);
    EXPECT_EQ(u[3], 3u);
}

TEST(ZeSortTest, RecordSortsByLeadingField)
{
    struct Point
    {
        double key;
        int32_t tag;
    };
    struct Event
    {
        int64_t time;
        uint8_t bytes[3];
    };
    ZeArray<Point> points;
    for (Point p : {Point{2.0, 0}, Point{1.0, 1}, Point{2.0 + 1e-12, 2}, Point{-1.0, 3}})
        *points.AddEmpty() = p;
    points.SortByKey();
    // The keys -1.0 and 1.0 come first with tags 3 and 1, then 2.0 and its near-equal neighbour in
    // input order with tags 0 and 2.
    const int32_t order[4] = {3, 1, 0, 2};
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(points[k].tag, order[k]);

    ZeArray<Event> events;
    for (int64_t t : {int64_t{10}, int64_t{-5}, int64_t{10}, int64_t{1} << 40})
    {
        // The first byte stores how many events were there before this one, so the two events at
        // time 10 can be told apart as 0 and 2. The last time, 2 to the power 40, would become 0
        // if cut to 32 bits and would then sort before them.
        const Event event{t, {static_cast<uint8_t>(events.Count()), 0, 0}};
        *events.AddEmpty() = event;
    }
    events.SortByTime();
    EXPECT_EQ(events[0].time, -5);
    EXPECT_EQ(events[1].bytes[0], 0);
    EXPECT_EQ(events[2].bytes[0], 2);
    EXPECT_EQ(events[3].time, int64_t{1} << 40);
}

TEST(ZeSortTest, NumericSortOnBothSidesOfTheStackLimit)
{
    // 25600 doubles take exactly 204800 bytes, so the first two sizes lie on either side of the
    // stack limit. The third is far beyond it and odd.
    for (int32_t n : {25599, 25600, 100001})
    {
        ZeArray<double> a;
        uint64_t x = 35;
        for (int32_t k = 0; k < n; ++k)
        {
            // The unsigned product wraps by definition, so the sequence is the same everywhere.
            // The shift leaves 24 bits, which a double holds exactly.
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            *a.AddEmpty() = static_cast<double>(x >> 40);
        }
        a.Sort();
        for (int32_t k = 1; k < n; ++k)
            ASSERT_LE(a[k - 1], a[k]) << n;
    }
}

TEST(ZeSortTest, InsertSortedWithTolerance)
{
    struct Case
    {
        const char* name;
        std::vector<double> items;
        double value;
        int32_t index;
    } cases[] = {
        {"short, before the equal item", {1, 2, 3}, 2.0, 1},
        {"short, empty", {}, 4.0, 0},
        {"short, past the end", {1, 2}, 9.0, 2},
        {"short, within the tolerance", {1, 2, 3}, 2.0 + 1e-11, 1},
        {"long, last equal appends", {-5, -4, -3, -2, -1, 0, 1, 2.0}, 2.0, 8},
        {"long, first", {1, 2, 3, 4, 5, 6, 7, 8}, 0.5, 0},
        {"long, first equal", {1, 2, 3, 4, 5, 6, 7, 8}, 1.0, 0},
        {"long, between", {1, 2, 3, 4, 5, 6, 7, 8}, 4.5, 4},
        {"long, equal middle", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 5.0, 4},
        {"long, odd count", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 2.5, 2},
        {"long, near the end", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 8.5, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeArray<double> a;
        for (double v : c.items)
            *a.AddEmpty() = v;
        EXPECT_EQ(a.InsertSorted(c.value), c.index);
        EXPECT_EQ(a[c.index], c.value);
        // The order holds only within the tolerance: 2.0 + 1e-11 counts as equal to 2 and is
        // inserted before it at index 1, so that pair runs slightly downwards.
        for (int32_t k = 1; k < a.Count(); ++k)
            EXPECT_LE(a[k - 1], a[k] + 1e-10);
    }
}
