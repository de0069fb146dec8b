// Tests of ZeArray, ZeSmallArray and ZeAlignedArray: capacities, inline room, removal, ownership.
#include "core/containers/ZeArray.h"

#include "core/ZeException.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// Counts destructions so that tests can tell deleted objects from forgotten ones.
struct Base
{
    explicit Base(int* destroyed)
        : m_destroyed(destroyed)
    {
    }
    virtual ~Base() = default;
    int* m_destroyed;
};
struct Derived : Base
{
    using Base::Base;
    ~Derived() override { ++*m_destroyed; }
};

// An item that points into itself: only correct when moved one by one.
struct SelfPointing
{
    explicit SelfPointing(int v = 0)
        : value(v)
        , self(&value)
    {
    }
    SelfPointing(const SelfPointing& o)
        : value(o.value)
        , self(&value)
    {
    }
    SelfPointing(SelfPointing&& o) noexcept
        : value(o.value)
        , self(&value)
    {
    }
    SelfPointing& operator=(const SelfPointing& o)
    {
        value = o.value;
        return *this;
    }
    bool Intact() const { return self == &value; }
    int value;
    int* self;
};

template <class A> std::vector<int> Values(const A& a)
{
    std::vector<int> v;
    for (const auto& x : a)
        v.push_back(x);
    return v;
}

template <class A> bool PointsIntoItself(const A& a)
{
    const auto* p = reinterpret_cast<const unsigned char*>(a.Items());
    const auto* o = reinterpret_cast<const unsigned char*>(&a);
    return p >= o && p < o + sizeof(a);
}

void ExpectIndexOutOfRange(const std::function<void()>& f)
{
    try
    {
        f();
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_TRUE(e.GetMessage() == "Index out of range.");
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
}
} // namespace

TEST(ZeArrayTest, CapacityRule)
{
    struct Case
    {
        int32_t n, threshold, expected;
    } cases[] = {{0, 2, 0},  {1, 2, 1}, {2, 2, 2}, {3, 2, 4}, {5, 2, 8},    {8, 2, 8},
                 {9, 2, 16}, {3, 4, 3}, {4, 4, 4}, {5, 4, 8}, {33, 32, 64}, {1 << 30, 2, 1 << 30}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.n << " / " << c.threshold);
        EXPECT_EQ(ZeCapacityFor(c.n, c.threshold), c.expected);
    }
    EXPECT_EQ(ZeCapacityFor64(2), 2);
    EXPECT_EQ(ZeCapacityFor64(3), 4);
    EXPECT_EQ(ZeCapacityFor64((int64_t(1) << 32) + 1), int64_t(1) << 33);
}

TEST(ZeArrayTest, GrowthFollowsTheCapacityRule)
{
    ZeArray<int> plain;
    EXPECT_EQ(plain.Items(), nullptr);
    std::vector<int> capacities;
    for (int i = 0; i < 5; ++i)
    {
        plain.Add(i);
        capacities.push_back(plain.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8}));
    EXPECT_EQ(Values(plain), (std::vector<int>{0, 1, 2, 3, 4}));

    ZeSmallArray<int, 8> small;
    for (int i = 0; i < 8; ++i)
    {
        small.Add(i);
        EXPECT_EQ(small.Capacity(), i + 1);
        EXPECT_TRUE(PointsIntoItself(small));
    }
    small.Add(8);
    EXPECT_EQ(small.Capacity(), 16);
    EXPECT_FALSE(PointsIntoItself(small));
    EXPECT_EQ(Values(small), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(ZeArrayTest, APointerArrayWith128InlineEntriesReservesInsideThenOnTheHeap)
{
    int value = 0;
    ZeSmallArray<int*, 128> pointers;
    pointers.Add(&value);
    pointers.Reserve(100);
    EXPECT_EQ(pointers.Capacity(), 100);
    EXPECT_TRUE(PointsIntoItself(pointers)) << "within 128 the inline buffer stays";
    pointers.Reserve(50);
    EXPECT_EQ(pointers.Capacity(), 100) << "a request below the capacity changes nothing";
    pointers.Reserve(129);
    EXPECT_EQ(pointers.Capacity(), 256);
    EXPECT_FALSE(PointsIntoItself(pointers));
    EXPECT_EQ(pointers[0], &value) << "the entries moved along";
    pointers.Reserve(300);
    EXPECT_EQ(pointers.Capacity(), 512) << "a heap block grows again";
}

TEST(ZeArrayTest, ReserveRoundsAndNeverShrinks)
{
    ZeArray<int> a;
    a.Reserve(3);
    EXPECT_EQ(a.Capacity(), 4);
    a.Reserve(2);
    EXPECT_EQ(a.Capacity(), 4);

    ZeArray<int> b;
    b.Reserve(2);
    EXPECT_EQ(b.Capacity(), 2);
    const int* items = b.Items();
    b.Reserve(1);
    EXPECT_EQ(b.Items(), items);
    EXPECT_EQ(b.Capacity(), 2);
    EXPECT_EQ(b.Count(), 0);
}

TEST(ZeArrayTest, RemoveAtWithShrink)
{
    ZeArray<int> a;
    for (int i = 0; i < 5; ++i)
        a.Add(i);
    ASSERT_EQ(a.Capacity(), 8);
    a.RemoveAt(1, false, true);
    EXPECT_EQ(a.Count(), 4);
    EXPECT_EQ(a.Capacity(), 4);
    EXPECT_EQ(Values(a), (std::vector<int>{0, 2, 3, 4}));
    a.RemoveAt(3, false, false);
    EXPECT_EQ(a.Capacity(), 4);
    while (a.Count() > 0)
        a.RemoveAt(0, false, true);
    EXPECT_EQ(a.Items(), nullptr);
    EXPECT_EQ(a.Capacity(), 0);
}

TEST(ZeArrayTest, SmallArrayShrinksBackIntoItsInlineRoom)
{
    ZeSmallArray<int, 8> a;
    for (int i = 0; i < 9; ++i)
        a.Add(i * 10);
    a.RemoveAt(8, false, false);
    ASSERT_EQ(a.Capacity(), 16);
    a.ShrinkToFit();
    EXPECT_EQ(a.Capacity(), 8);
    EXPECT_TRUE(PointsIntoItself(a));
    EXPECT_EQ(Values(a), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70}));

    // Exact capacities inside and across the inline room.
    a.SetCapacity(12);
    EXPECT_FALSE(PointsIntoItself(a));
    EXPECT_EQ(Values(a), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70}));
    a.Truncate(2, false);
    EXPECT_EQ(a.Capacity(), 2);
    EXPECT_TRUE(PointsIntoItself(a));
    EXPECT_EQ(Values(a), (std::vector<int>{0, 10}));
    a.Free();
    EXPECT_EQ(a.Items(), nullptr);
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.Count(), 0);
}

TEST(ZeArrayTest, BadRemoveIndexThrowsAndChangesNothing)
{
    ZeArray<ZeString> a;
    a.Add("one");
    a.Add("two");
    a.Add("three");
    const ZeString* items = a.Items();
    for (int32_t bad : {-1, 3, 100})
    {
        SCOPED_TRACE(bad);
        ExpectIndexOutOfRange([&] { a.RemoveAt(bad, false, true); });
        EXPECT_EQ(a.Count(), 3);
        EXPECT_EQ(a.Capacity(), 4);
        EXPECT_EQ(a.Items(), items);
        EXPECT_TRUE(a[2] == "three");
    }
    ZeArray<int> empty;
    ExpectIndexOutOfRange([&] { empty.RemoveAt(0, true, false); });
}

TEST(ZeArrayTest, InsertClampsItsIndex)
{
    struct Case
    {
        const char* name;
        int32_t index;
        int32_t expected;
        std::vector<int> after;
    } cases[] = {
        {"past the end", 100, 3, {1, 2, 3, 9}},
        {"negative", -5, 0, {9, 1, 2, 3}},
        {"inner", 1, 1, {1, 9, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeArray<int> a;
        for (int v : {1, 2, 3})
            a.Add(v);
        EXPECT_EQ(a.Insert(c.index, 9), c.expected);
        EXPECT_EQ(Values(a), c.after);
    }
}

TEST(ZeArrayTest, OwningPointerArrays)
{
    int destroyed = 0;
    ZeArray<Base*> a;
    for (int i = 0; i < 5; ++i)
        a.Add(new Derived(&destroyed));
    Base* kept3 = a[3];
    Base* kept4 = a[4];

    a.Truncate(3, true); // keep: the dropped objects survive
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(a.Capacity(), 4);
    delete kept3;
    delete kept4;
    destroyed = 0;

    a.RemoveAt(0, false, false); // deleted through the virtual destructor
    EXPECT_EQ(destroyed, 1);
    Base* kept = a[0];
    a.RemoveAt(0, true, false);
    EXPECT_EQ(destroyed, 1);
    delete kept;
    destroyed = 0;

    // Truncating to the count or beyond changes nothing, a reserved capacity included.
    a.Reserve(64);
    const int32_t reserved = a.Capacity();
    const int32_t count = a.Count();
    for (int32_t n : {count, count + 5})
    {
        a.Truncate(n, false);
        EXPECT_EQ(a.Count(), count);
        EXPECT_EQ(a.Capacity(), reserved) << n;
    }
    EXPECT_EQ(destroyed, 0);

    ZeArray<int> ints;
    for (int i = 0; i < 3; ++i)
        ints.Add(i);
    ints.Truncate(0, false); // to 0: the block is freed
    EXPECT_EQ(ints.Items(), nullptr);
    EXPECT_EQ(ints.Capacity(), 0);

    a.Add(nullptr);
    a.Truncate(-1, false); // a negative count empties
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Items(), nullptr);

    ZeSmallArray<Base*, 8> b;
    b.Add(new Derived(&destroyed));
    b.Add(nullptr);
    b.Add(new Derived(&destroyed));
    b.DeleteAll();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(b.Items(), nullptr);
    EXPECT_EQ(b.Count(), 0);

    // Free on an array without storage only resets the count; it never deletes objects.
    ZeArray<Base*> c;
    c.Free();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.Items(), nullptr);
}

TEST(ZeArrayTest, UniquePtrItemsAreReleasedOrDeleted)
{
    int destroyed = 0;
    ZeArray<std::unique_ptr<Base>> a;
    for (int i = 0; i < 3; ++i)
        a.Add(std::make_unique<Derived>(&destroyed));
    Base* raw = a[1].get();
    a.RemoveAt(1, true, false);
    EXPECT_EQ(destroyed, 0);
    delete raw;
    a.RemoveAt(0, false, false);
    EXPECT_EQ(destroyed, 2);
    a.Clear();
    EXPECT_EQ(destroyed, 3);
}

TEST(ZeArrayTest, StringItemsKeepTheirReferences)
{
    const ZeString shared = ZeString::FromLatin1("a text long enough to live in a shared heap block, more than sixty "
                                                 "characters in all");
    ASSERT_EQ(shared.Mode(), ZeStringMode::Shared);
    ZeArray<ZeString> a;
    for (int i = 0; i < 20; ++i)
        a.Add(shared);
    EXPECT_EQ(shared.ReferenceCount(), 21);
    a.Insert(5, ZeString::FromLatin1("inline"));
    a.Insert(0, a[3]); // an item of the array itself, while the array grows
    EXPECT_EQ(shared.ReferenceCount(), 22);
    EXPECT_TRUE(a[6] == "inline");
    a.RemoveAt(6, false, true);
    a.RemoveAt(0, false, true);
    EXPECT_EQ(shared.ReferenceCount(), 21);
    a.Truncate(10, false);
    EXPECT_EQ(shared.ReferenceCount(), 11);
    EXPECT_EQ(a.Capacity(), 16);
    a.Add(a[0]); // a copy of an own item, room to spare
    EXPECT_EQ(shared.ReferenceCount(), 12);
    a.Clear();
    EXPECT_EQ(shared.ReferenceCount(), 1);
    EXPECT_EQ(a.Items(), nullptr);

    ZeArray<ZeString> b;
    b.Add("x");
    b.Add(b[0]); // growth while adding an own item
    EXPECT_TRUE(b[1] == "x");
    b.SetCapacity(3);
    EXPECT_EQ(b.Capacity(), 3);
    b.ShrinkToFit(); // rule for 2 items is 2
    EXPECT_EQ(b.Capacity(), 2);
    *b.AddEmpty() = ZeString("y");
    EXPECT_TRUE(b[2] == "y");
}

TEST(ZeArrayTest, ItemsThatPointIntoThemselvesMoveOneByOne)
{
    ZeArray<SelfPointing> a;
    for (int i = 0; i < 9; ++i)
        a.Add(SelfPointing(i));
    a.Insert(4, SelfPointing(100));
    a.RemoveAt(0, false, true);
    a.SetCapacity(a.Count());
    ZeSmallArray<SelfPointing, 4> s;
    for (int i = 0; i < 6; ++i)
        s.Insert(0, SelfPointing(i));
    s.Truncate(3, false);
    for (const SelfPointing& x : a)
        EXPECT_TRUE(x.Intact());
    for (const SelfPointing& x : s)
        EXPECT_TRUE(x.Intact());
    std::vector<int> got;
    for (const SelfPointing& x : a)
        got.push_back(x.value);
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 100, 4, 5, 6, 7, 8}));
    got.clear();
    for (const SelfPointing& x : s)
        got.push_back(x.value);
    EXPECT_EQ(got, (std::vector<int>{5, 4, 3}));
}

TEST(ZeArrayTest, ArraysOfSmallArraysRepointTheirInlineRoomAfterMoving)
{
    ZeArray<ZeSmallArray<int, 4>> outer;
    for (int i = 0; i < 40; ++i)
    {
        ZeSmallArray<int, 4>* inner = outer.AddEmpty();
        for (int k = 0; k <= i % 6; ++k)
            inner->Add(i * 10 + k);
    }
    outer.Insert(0, ZeSmallArray<int, 4>());
    outer.RemoveAt(1, false, true);
    for (int i = 1; i < outer.Count(); ++i)
    {
        SCOPED_TRACE(i);
        const auto& inner = outer[i];
        const int source = i; // item 0 was replaced by the empty inserted one
        EXPECT_EQ(inner.UsesInlineRoom(), PointsIntoItself(inner));
        EXPECT_EQ(inner.Count(), source % 6 + 1);
        EXPECT_EQ(inner[0], source * 10);
    }
    ZeSmallArray<int, 4> moved = std::move(outer[2]);
    EXPECT_TRUE(PointsIntoItself(moved));
    EXPECT_EQ(outer[2].Count(), 0);
    EXPECT_EQ(Values(moved), (std::vector<int>{20, 21, 22}));
}

TEST(ZeArrayTest, AlignedArraysUseAlignedBlocks)
{
    ZeAlignedArray<float> samples;
    for (int i = 0; i < 33; ++i)
    {
        samples.Add(static_cast<float>(i));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(samples.Items()) % 32, 0u);
    }
    samples.RemoveAt(32, false, true);
    EXPECT_EQ(samples.Capacity(), 32);
    samples.ShrinkToFit();
    EXPECT_EQ(samples[31], 31.0f);
    samples.Free();
    EXPECT_EQ(samples.Items(), nullptr);

    ZeAlignedArray<double, 8> lines;
    lines.SetCapacity(8);
    EXPECT_TRUE(PointsIntoItself(lines));
    for (int i = 0; i < 8; ++i)
        lines.Add(i);
    lines.SetCapacity(100);
    EXPECT_FALSE(PointsIntoItself(lines));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lines.Items()) % 32, 0u);
    EXPECT_EQ(lines[7], 7.0);
    lines.SetCapacity(8);
    EXPECT_TRUE(PointsIntoItself(lines));
    EXPECT_EQ(lines[7], 7.0);
}

TEST(ZeArrayTest, ShrinkToFitKeepsThePowerOfTwoAboveTheCount)
{
    struct Case
    {
        const char* name;
        int32_t count;
        int32_t capacity;
    };
    const Case cases[] = {
        {"five items keep eight", 5, 8},       {"two items keep two", 2, 2},      {"one item keeps one", 1, 1},
        {"seventeen keep thirty-two", 17, 32}, {"no items free the block", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeAlignedArray<double> values;
        ZeArray<int*> pointers;
        values.SetCapacity(64);
        pointers.SetCapacity(64);
        for (int32_t i = 0; i < c.count; ++i)
        {
            values.Add(i * 0.5);
            pointers.Add(nullptr);
        }
        values.ShrinkToFit();
        pointers.ShrinkToFit();
        EXPECT_EQ(values.Capacity(), c.capacity);
        EXPECT_EQ(pointers.Capacity(), c.capacity);
        EXPECT_EQ(values.Count(), c.count);
        if (c.count == 0)
        {
            EXPECT_EQ(values.Items(), nullptr);
            EXPECT_EQ(pointers.Items(), nullptr);
        }
        else
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(values.Items()) % 32, 0u);
            EXPECT_EQ(values[c.count - 1], (c.count - 1) * 0.5);
        }
        // Already fitting: the block stays where it is.
        const double* before = values.Items();
        values.ShrinkToFit();
        EXPECT_EQ(values.Items(), before);
    }
}

TEST(ZeArrayMembers, AddCopiesAppendsCopiesEvenOfItsOwnItems)
{
    ZeArray<ZeString> texts;
    texts.AddCopies(0, ZeString("none"));
    texts.AddCopies(-3, ZeString("none"));
    EXPECT_TRUE(texts.IsEmpty());
    texts.AddCopies(3, ZeString("ab"));
    ASSERT_EQ(texts.Count(), 3);
    EXPECT_EQ(texts.Capacity(), 4);
    // The source is an item of the array itself, which moves when the array grows.
    texts.AddCopies(6, texts[1]);
    ASSERT_EQ(texts.Count(), 9);
    for (const ZeString& text : texts)
        EXPECT_EQ(text, ZeString("ab"));
}

TEST(ZeArrayMembers, MoveShiftsTheItemsBetween)
{
    struct Case
    {
        const char* name;
        int32_t from, to;
        const char* expected;
    } cases[] = {
        {"forward", 1, 3, "acdbe"},           {"backward", 3, 0, "dabce"},       {"same place", 2, 2, "abcde"},
        {"cut to the ends", -5, 99, "bcdea"}, {"last to first", 9, -1, "eabcd"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeArray<ZeString> items;
        for (const char* s : {"a", "b", "c", "d", "e"})
            items.Add(ZeString::FromUTF8(s));
        items.Move(c.from, c.to);
        std::string joined;
        for (int32_t i = 0; i < items.Count(); ++i)
            joined += items[i].ToUTF8();
        EXPECT_EQ(joined, c.expected);
    }
    ZeArray<int> empty;
    empty.Move(0, 1);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(ZeArrayMembers, RotateLeftMovesTheFirstItemsToTheEnd)
{
    struct Case
    {
        const char* name;
        int32_t n;
        std::vector<int> expected;
    } cases[] = {
        {"by two", 2, {3, 4, 5, 1, 2}},  {"by one", 1, {2, 3, 4, 5, 1}},    {"by the count", 5, {1, 2, 3, 4, 5}},
        {"by none", 0, {1, 2, 3, 4, 5}}, {"negative", -2, {1, 2, 3, 4, 5}}, {"by all but one", 4, {5, 1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeArray<int> items;
        for (int v = 1; v <= 5; ++v)
            items.Add(v);
        items.RotateLeft(c.n);
        EXPECT_EQ(std::vector<int>(items.begin(), items.end()), c.expected);
    }
    // Items that own storage are moved, not copied: every string keeps its text.
    ZeArray<ZeString> texts;
    for (const char* s : {"a", "b", "c"})
        texts.Add(ZeString::FromUTF8(s));
    texts.RotateLeft(1);
    EXPECT_EQ(texts[0].ToUTF8() + texts[1].ToUTF8() + texts[2].ToUTF8(), "bca");
    ZeArray<int> empty;
    empty.RotateLeft(3);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(ZeArrayMembers, MoveAllToTakesOverOrAppends)
{
    ZeArray<int> source;
    source.Add(1);
    source.Add(2);
    const int* block = source.Items();
    ZeArray<int> empty;
    source.MoveAllTo(empty);
    EXPECT_TRUE(source.IsEmpty());
    ASSERT_EQ(empty.Count(), 2);
    EXPECT_EQ(empty.Items(), block); // the storage itself was handed over
    ZeArray<int> more;
    more.Add(3);
    more.MoveAllTo(empty);
    ASSERT_EQ(empty.Count(), 3);
    EXPECT_EQ(empty[2], 3);
    EXPECT_TRUE(more.IsEmpty());
    empty.MoveAllTo(empty);
    EXPECT_EQ(empty.Count(), 3);
}

TEST(ZeArrayMembers, AddSortedUniqueKeepsOneOfEachIgnoringCase)
{
    // Past seven strings the place is found by bisection; below, by a scan.
    ZeArray<ZeString> names;
    for (const char* s : {"delta", "Alpha", "charlie", "ALPHA", "bravo", "echo", "foxtrot", "golf", "hotel", "Bravo",
                          "india", "apple", "zulu", "Golf"})
        names.AddSortedUnique(ZeString::FromUTF8(s), ZeCompareNoCase());
    std::string joined;
    for (const ZeString& name : names)
        joined += name.ToUTF8() + " ";
    EXPECT_EQ(joined, "Alpha apple bravo charlie delta echo foxtrot golf hotel india zulu ");
    EXPECT_TRUE(names.AddSortedUnique(ZeString("HOTEL"), ZeCompareNoCase()));
    EXPECT_FALSE(names.AddSortedUnique(ZeString("kilo"), ZeCompareNoCase()));
    EXPECT_EQ(names[10].ToUTF8(), "kilo");
}
