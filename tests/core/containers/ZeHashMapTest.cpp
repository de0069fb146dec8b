// Tests of ZeHashMap: bucket sizing, sorted buckets with inline room, removal, ownership, and a random differential
// check.
#include "core/containers/ZeHashMap.h"

#include "core/text/ZeString.h"

#include <cctype>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>

namespace
{
// Checks the hash map both through its calls and by looking straight into its buckets. Two
// template helpers walk a whole map and test its structure: one that inline buckets point into
// themselves, the other that hashes, order and counts agree; the tests that resize or churn a map
// call them afterwards. Counted raises an outside counter when destroyed, so the ownership test
// can tell exactly when the map deletes a value. The tests go from single rules with fixed numbers
// to a long random run against standard multimaps, and end with insertion into one bare bucket.
struct Counted
{
    explicit Counted(int* destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~Counted() { ++*m_destroyed; }
    int* m_destroyed;
};

// Compares each bucket's item pointer with the address range of the bucket object itself. A bucket
// using its inline room must point inside that range, and one on the heap, or with null items,
// must not. A bucket moved to another array without updating its pointer would still aim at its
// old place and fail here.
template <class Map> bool BucketsPointIntoThemselves(const Map& map)
{
    for (int32_t i = 0; i < map.BucketCount(); ++i)
    {
        const auto& b = map.GetBucket(i);
        const auto* p = reinterpret_cast<const unsigned char*>(b.Items());
        const auto* o = reinterpret_cast<const unsigned char*>(&b);
        // Comparing the two booleans catches both errors: a flag without an inside pointer, and an
        // inside pointer without the flag.
        if (b.UsesInlineRoom() != (p >= o && p < o + sizeof(b)))
            return false;
    }
    return true;
}

// Every entry sits in the bucket of its hash, buckets are sorted, and the count adds up.
template <class Map, class Traits> void ExpectConsistent(const Map& map)
{
    int32_t total = 0;
    for (int32_t i = 0; i < map.BucketCount(); ++i)
    {
        const auto& b = map.GetBucket(i);
        total += b.Count();
        for (int32_t k = 0; k < b.Count(); ++k)
        {
            // Masking picks the bucket because bucket counts are powers of two: with mask 31, hash
            // 0x81 belongs in bucket 1. A failing ASSERT leaves only this helper, so the calling
            // test goes on.
            ASSERT_EQ(static_cast<int32_t>(Traits::Hash(b[k].key) & static_cast<uint32_t>(map.Mask())), i);
            if (k > 0)
            {
                // Equal neighbours are allowed, since the map keeps duplicate keys.
                ASSERT_LE(Traits::Compare(b[k - 1].key, b[k].key), 0);
            }
        }
    }
    EXPECT_EQ(total, map.Count());
}
} // namespace

TEST(ZeHashMapTest, BucketCounts)
{
    ZeHashMap<ZeString, int> map;
    EXPECT_EQ(map.BucketCount(), 0);
    // Lookups must cope with a map that has no buckets yet, where there is nothing to index.
    EXPECT_EQ(map.Find("x"), nullptr);
    EXPECT_FALSE(map.Contains("x"));
    map.Insert("x", 1);
    EXPECT_EQ(map.BucketCount(), 32);
    EXPECT_EQ(map.Mask(), 31);

    struct Case
    {
        // Requests round up to a power of two and the mask is one less: 3 gives 4 buckets and mask
        // 3, 100 gives 128 and 127, while 32 stays. One bucket has mask 0, which sends every key
        // to bucket 0.
        int32_t n, buckets, mask;
    } cases[] = {{3, 4, 3}, {1, 1, 0}, {2, 2, 1}, {100, 128, 127}, {32, 32, 31}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        ZeHashMap<int64_t, int> m;
        m.SetBucketCount(c.n);
        EXPECT_EQ(m.BucketCount(), c.buckets);
        EXPECT_EQ(m.Mask(), c.mask);
        EXPECT_EQ(m.Count(), 0);
    }

    // Removing from a map without buckets gives it its first 32, as an insertion would.
    ZeHashMap<int64_t, int> fresh;
    fresh.Remove(5, false);
    EXPECT_EQ(fresh.BucketCount(), 32);
    EXPECT_EQ(fresh.Count(), 0);
}

TEST(ZeHashMapTest, TextKeysIgnoreCaseAndKeepDuplicates)
{
    ZeHashMap<ZeString, ZeString> map;
    map.Insert("Background", "one");
    map.Insert("Knob", "two");
    ASSERT_NE(map.Find("bACKGROUND"), nullptr);
    EXPECT_TRUE(*map.Find("bACKGROUND") == "one");
    EXPECT_TRUE(map.Contains("KNOB"));
    EXPECT_FALSE(map.Contains("Knobs"));

    map.Insert("KNOB", "three");
    EXPECT_EQ(map.Count(), 3);
    // One call takes out one entry, not all equal ones: the count goes from 3 to 2 and the other
    // knob entry is still found.
    map.Remove("knob", false);
    EXPECT_EQ(map.Count(), 2);
    ASSERT_TRUE(map.Contains("Knob"));
    map.Remove("knob", false);
    EXPECT_FALSE(map.Contains("Knob"));
    map.Remove("knob", false); // absent: nothing happens
    EXPECT_EQ(map.Count(), 1);
}

TEST(ZeHashMapTest, InsertTextStoresACopyOfAnyTextInItsHashedBucket)
{
    ZeHashMap<ZeString, int> map;
    ZeStringT<24> source("Cutoff");
    map.InsertText(source, 1);
    EXPECT_EQ(map.BucketCount(), 32); // the first insertion sizes the map
    source = "Other";                 // the map holds its own copy of the key
    map.InsertText("Gain", 2);
    map.InsertText(ZeString("gAIN"), 3); // equal names are both kept
    map.InsertText("Mix", 4);
    EXPECT_EQ(map.Count(), 4);
    EXPECT_FALSE(map.Contains("Other"));

    // Buckets of the case-folded one-at-a-time hash, worked out by hand for a 32-bucket map.
    struct Case
    {
        const char* key;
        int32_t bucket, count;
    } cases[] = {{"CUTOFF", 17, 1}, {"gain", 20, 2}, {"mIX", 23, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(map.Contains(ZeString::Borrow(c.key)));
        const auto& bucket = map.GetBucket(c.bucket);
        // Gain and gAIN fold to the same hash, so bucket 20 holds both. The expected counts 1, 2
        // and 1 add up to the map's 4 entries, so no entry can be elsewhere.
        ASSERT_EQ(bucket.Count(), c.count);
        EXPECT_EQ(bucket[0].key.CompareNoCase(0, ZeString::Borrow(c.key), 0, 2147483647), 0);
    }
    EXPECT_EQ(*map.Find("cutoff"), 1);
}

TEST(ZeHashMapTest, BucketsMoveFromInlineRoomToHeapAndBack)
{
    ZeHashMap<uint16_t, uint8_t> map;
    map.SetBucketCount(1); // every key in bucket 0
    for (uint16_t k : {50, 10, 40, 20})
        map.Insert(k, static_cast<uint8_t>(k));
    // This reference is kept across the insertions and removals below, which holds only as long as
    // they don't replace the bucket array.
    const auto& bucket = map.GetBucket(0);
    EXPECT_EQ(bucket.Capacity(), 4);
    EXPECT_TRUE(bucket.UsesInlineRoom());
    // The fifth entry no longer fits the inline room for four, so the bucket goes to the heap with
    // twice the capacity.
    map.Insert(30, 30);
    EXPECT_EQ(bucket.Capacity(), 8);
    EXPECT_FALSE(bucket.UsesInlineRoom());
    EXPECT_TRUE(BucketsPointIntoThemselves(map));
    // Keys went in as 50, 10, 40, 20, 30 but lie in ascending order, so index 0 holds 10 and index
    // 4 holds 50.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bucket[i].key, 10 * (i + 1));
    map.Remove(30, false); // shrinks back into the inline room
    EXPECT_EQ(bucket.Capacity(), 4);
    EXPECT_TRUE(bucket.UsesInlineRoom());
    EXPECT_TRUE(BucketsPointIntoThemselves(map));
    // The entries must survive the copy from the heap back into the inline room.
    ASSERT_NE(map.Find(40), nullptr);
    EXPECT_EQ(*map.Find(40), 40);
}

TEST(ZeHashMapTest, KeyHashes)
{
    // Both results fit low ^ (low >> 7) on the low 32 bits: 0x80 ^ 1 is 0x81, and 0xFFFFFFFF ^
    // 0x01FFFFFF is 0xFE000000. An arithmetic shift would turn the second into 0.
    EXPECT_EQ(ZeHashMapKeyTraits<int64_t>::Hash(0x100000080), 0x81u); // high half ignored
    EXPECT_EQ(ZeHashMapKeyTraits<int64_t>::Hash(-1), 0xFE000000u);    // logical shift
    EXPECT_EQ(ZeHashMapKeyTraits<uint16_t>::Hash(0xBEEF), 0xBEEFu);   // the key itself
    EXPECT_LT(ZeHashMapKeyTraits<int64_t>::Compare(-5, 3), 0);        // signed order
    // Read as a signed 16-bit number, 0x8000 would be -32768 and sort before 1.
    EXPECT_GT(ZeHashMapKeyTraits<uint16_t>::Compare(0x8000, 1), 0);   // unsigned order
    // Keys that differ only in case must hash alike, or a lookup would search the wrong bucket.
    EXPECT_EQ(ZeHashMapKeyTraits<ZeString>::Hash("AbC"), ZeString("abc").HashNoCase());

    ZeHashMap<int64_t, int> map;
    map.Insert(0x100000080, 7);
    EXPECT_EQ(map.GetBucket(1).Count(), 1); // 0x81 & 31
    int x = 0;
    ZeHashMap<const int*, int> pointers;
    pointers.Insert(&x, 3);
    EXPECT_EQ(*pointers.Find(&x), 3);
}

TEST(ZeHashMapTest, OwnedValues)
{
    // Declared outside the inner block so that it outlives the map, whose destructor still raises
    // it through the values.
    int destroyed = 0;
    {
        ZeHashMap<ZeString, std::unique_ptr<Counted>> map;
        for (const char* name : {"a", "b", "c", "d", "e"})
            map.Insert(ZeString::Borrow(name), std::make_unique<Counted>(&destroyed));
        map.Remove("a", false);
        EXPECT_EQ(destroyed, 1);

        // The raw pointer is fetched before the removal, because afterwards the map no longer
        // leads to the object and the test has to delete it.
        Counted* kept = map.Find("b")->get();
        map.Remove("b", true); // let go without deleting
        EXPECT_EQ(destroyed, 1);
        delete kept;
        EXPECT_EQ(destroyed, 2);

        // Moving out leaves a null unique_ptr in the entry, so removing it afterwards destroys
        // nothing and the counter stays at 2.
        auto taken = std::move(*map.Find("c")); // the idiomatic way to keep one
        map.Remove("c", true);
        EXPECT_EQ(destroyed, 2);
        taken.reset();
        EXPECT_EQ(destroyed, 3);

        // 31 is the mask of the 32 buckets the map got at its first insertion; five entries have
        // not changed that.
        const int32_t bucket = static_cast<int32_t>(ZeString("d").HashNoCase() & 31u);
        map.ClearBucket(bucket, false, true);
        EXPECT_EQ(destroyed, 4);
        // Two entries, d and e, were left before the clearing. A count of 1 shows that only d was
        // in this bucket and that the map's total follows the clearing.
        EXPECT_EQ(map.Count(), 1);
        EXPECT_EQ(map.GetBucket(bucket).Items(), nullptr);
    }
    EXPECT_EQ(destroyed, 5); // the map's destruction deletes the rest
}

TEST(ZeHashMapTest, ClearStartsOver)
{
    ZeHashMap<ZeString, int> map;
    for (int i = 0; i < 200; ++i)
        map.Insert(ZeString::FromLatin1(std::to_string(i).c_str()), i);
    map.Clear();
    EXPECT_EQ(map.Mask(), 0);
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.BucketCount(), 0);
    EXPECT_EQ(map.BucketCapacity(), 0);
    EXPECT_FALSE(map.Contains("5"));
    map.Insert("5", 5);
    EXPECT_EQ(map.BucketCount(), 32);
    EXPECT_EQ(map.Mask(), 31);

    // Keeping the bucket array's storage for a refill.
    map.ClearBuckets(false, false);
    EXPECT_EQ(map.BucketCount(), 0);
    // The count is 0 while the capacity stays at 32, so the lookup below has to go by the count
    // and not by the storage that is still there.
    EXPECT_EQ(map.BucketCapacity(), 32);
    EXPECT_EQ(map.Find("5"), nullptr);
}

TEST(ZeHashMapTest, ResizingAFilledMapKeepsEveryEntryFindable)
{
    ZeHashMap<int64_t, int> map;
    for (int i = 0; i < 300; ++i)
        map.Insert(i * 977, i);
    // Grows first, then shrinks to 4 buckets, where 300 entries average 75 each and cannot fit
    // inline, then spreads them out again. Each step rehashes what the previous one left.
    for (int32_t n : {1024, 4, 64})
    {
        SCOPED_TRACE(n);
        map.SetBucketCount(n);
        EXPECT_EQ(map.BucketCount(), n);
        EXPECT_EQ(map.Count(), 300);
        ExpectConsistent<decltype(map), ZeHashMapKeyTraits<int64_t>>(map);
        EXPECT_TRUE(BucketsPointIntoThemselves(map));
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(map.Find(i * 977) && *map.Find(i * 977) == i);
    }
}

TEST(ZeHashMapTest, MatchesStdMultimapOnRandomOperations)
{
    // The fixed seed makes a failing step repeat on the next run.
    std::mt19937 rng(0x5eed1234u);
    // The value depends on the lowered key alone, so equal keys carry equal values. It then
    // doesn't matter which duplicate each container finds or removes.
    auto valueOf = [](const std::string& lower) { return static_cast<int>(std::hash<std::string>()(lower) & 0xFFFF); };

    ZeHashMap<ZeString, int> map;
    std::unordered_multimap<std::string, int> reference; // keys lowered
    ZeHashMap<int64_t, int> numbers;
    std::unordered_multimap<int64_t, int> numberReference;

    for (int step = 0; step < 20000; ++step)
    {
        // Short keys over few letters make collisions, duplicates and crowded buckets common.
        std::string key;
        const int length = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < length; ++i)
            key += static_cast<char>('a' + rng() % 6);
        // Copied before the case is scrambled: the reference compares exactly, the map ignores
        // case.
        std::string lower = key;
        for (char& c : key)
            if (rng() % 2)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const ZeString text = ZeString::FromLatin1(key.c_str());
        // Factors from 0 to 499 give -3000 as the one negative key and 133949290043 as the
        // largest, so many keys need more than 32 bits.
        const int64_t number = static_cast<int64_t>(rng() % 500) * 0x10000001 - 3000;
        // Five in ten steps insert, three remove and two look up, so the containers tend to grow.
        const int op = static_cast<int>(rng() % 10);
        if (op < 5)
        {
            map.Insert(text, valueOf(lower));
            reference.emplace(lower, valueOf(lower));
            numbers.Insert(number, static_cast<int>(number & 0xFFFF));
            numberReference.emplace(number, static_cast<int>(number & 0xFFFF));
        }
        else if (op < 8)
        {
            map.Remove(text, false);
            // Erasing by iterator drops a single entry, as Remove does; erasing by key would drop
            // all duplicates.
            if (auto it = reference.find(lower); it != reference.end())
                reference.erase(it);
            numbers.Remove(number, false);
            if (auto it = numberReference.find(number); it != numberReference.end())
                numberReference.erase(it);
        }
        else
        {
            const int* found = map.Find(text);
            ASSERT_EQ(found != nullptr, reference.count(lower) > 0) << "step " << step << " key " << key;
            if (found)
            {
                ASSERT_EQ(*found, valueOf(lower));
            }
            ASSERT_EQ(numbers.Contains(number), numberReference.count(number) > 0) << "step " << step;
        }
        ASSERT_EQ(map.Count(), static_cast<int32_t>(reference.size())) << "step " << step;
        ASSERT_EQ(numbers.Count(), static_cast<int32_t>(numberReference.size())) << "step " << step;
        if (step == 10000)
        {
            // Resizes both maps halfway, so the remaining steps run on crowded text buckets and on
            // a number map of another size.
            map.SetBucketCount(8);
            numbers.SetBucketCount(256);
        }
    }
    ExpectConsistent<decltype(map), ZeHashMapKeyTraits<ZeString>>(map);
    ExpectConsistent<decltype(numbers), ZeHashMapKeyTraits<int64_t>>(numbers);
    EXPECT_TRUE(BucketsPointIntoThemselves(map));

    // Every key of the reference has its number of entries in the map.
    std::map<std::string, int> expectedCounts;
    for (const auto& kv : reference)
        ++expectedCounts[kv.first];
    std::map<std::string, int> actualCounts;
    map.ForEach(
        [&](const ZeString& k, int)
        {
            // Stored keys keep the case they were inserted with, so they are lowered before
            // counting against the reference.
            std::string lowered = k.ToUTF8();
            for (char& c : lowered)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            ++actualCounts[lowered];
        });
    EXPECT_EQ(actualCounts, expectedCounts);
}

// A new entry goes before an entry with an equal key, in short (scanned) and long (bisected) buckets
// alike, and its index comes back.
TEST(ZeHashMapTest, InsertIntoBucketPlacesANewKeyBeforeAnEqualOne)
{
    using Map = ZeHashMap<int64_t, int32_t>;
    struct Case
    {
        const char* name;
        // Listed in ascending order, since the insertion searches a bucket that is already sorted.
        std::vector<int64_t> keys;
        int64_t key;
        // The index the new entry must land on. Among eight keys, a 5 goes to index 4, before its
        // equal, but an 8 equals the last key and goes to index 8, behind it.
        int32_t expected;
    } cases[] = {
        {"short: before the existing 5", {1, 5, 9}, 5, 1},
        {"short: append", {1, 5, 9}, 10, 3},
        {"short: first", {1, 5, 9}, -3, 0},
        {"eight keys: at the existing 5", {1, 2, 3, 4, 5, 6, 7, 8}, 5, 4},
        {"eight keys: equal to the last appends", {1, 2, 3, 4, 5, 6, 7, 8}, 8, 8},
        {"eight keys: equal to the first goes first", {1, 2, 3, 4, 5, 6, 7, 8}, 1, 0},
        {"negative keys order as signed numbers", {-9, -5, -1, 0, 2, 4, 6, 8, 10}, -2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Map::Bucket bucket;
        for (size_t i = 0; i < c.keys.size(); ++i)
            bucket.Add(Map::Entry{c.keys[i], static_cast<int32_t>(i)});
        // The value -1 marks the new entry; the others hold 0 and up. Without it, equal keys could
        // not be told apart when checking the returned index.
        const int32_t index = Map::InsertIntoBucket(bucket, Map::Entry{c.key, -1});
        EXPECT_EQ(index, c.expected);
        ASSERT_EQ(bucket.Count(), static_cast<int32_t>(c.keys.size()) + 1);
        EXPECT_EQ(bucket[index].value, -1);
        for (int32_t i = 1; i < bucket.Count(); ++i)
            EXPECT_LE(bucket[i - 1].key, bucket[i].key);
    }
}
