// Tests of ZeTextPool and of the variants whose texts it holds.
#include "core/text/ZeTextPool.h"

#include "core/ZeVariant.h"
#include "core/streams/ZeStream.h"
#include "core/text/ZeString.h"
#include "tests/support/ZeTestStream.h"

#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using TextPoolBytes = std::vector<uint8_t>;

// A text of length characters below U+0100 that differ from one text to the next.
std::string TextOf(int32_t length, int seed)
{
    std::string bytes(static_cast<size_t>(length), ' ');
    for (int32_t i = 0; i < length; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(0x21 + (i * 7 + seed * 13) % 0xDE);
    return bytes;
}

ZeVariant Pooled(const std::string& bytes, ZeTextPool& pool)
{
    return ZeVariant::FromLatin1(bytes.data(), static_cast<int32_t>(bytes.size()), pool);
}

TextPoolBytes TextPoolBinaryOf(const ZeVariant& v)
{
    ZeTestByteStream stream;
    ZeWriteBuffer buffer(stream, 64);
    v.WriteBinary(buffer);
    buffer.Flush();
    return stream.output;
}

TextPoolBytes PlacedBinaryOf(const ZeVariant& v)
{
    TextPoolBytes out(8192);
    out.resize(v.WriteBinaryInto(out.data(), out.size()));
    return out;
}

// The variant holds exactly these characters, and every look at them says so.
void ExpectText(const ZeVariant& v, const std::string& bytes)
{
    ASSERT_EQ(v.GetType(), ZeVariantType::Text);
    const ZeTextRef ref = v.GetTextRef();
    ASSERT_NE(ref.narrow, nullptr);
    ASSERT_EQ(ref.length, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(std::string(ref.narrow, static_cast<size_t>(ref.length)), bytes);
    EXPECT_EQ(ref.narrow[ref.length], 0);
}

bool InsideObject(const ZeVariant& v)
{
    const char* p = v.GetTextRef().narrow;
    const char* object = reinterpret_cast<const char*>(&v);
    return p >= object && p < object + sizeof(ZeVariant);
}
} // namespace

TEST(ZeTextPoolTest, TextsOnEitherSideOfEachThresholdBehaveLikeTheSameTextBuiltOtherwise)
{
    struct Case
    {
        const char* name;
        int32_t length;
        bool inline8;
        bool pooled;
    };
    const Case cases[] = {
        {"empty", 0, true, false},
        {"longest inline", 23, true, false},
        {"shortest pooled", 24, false, true},
        {"longest pooled", ZeTextPool::kLongestPooled, false, true},
        {"shortest with a block of its own", ZeTextPool::kLongestPooled + 1, false, false},
        {"a whole block", ZeTextPool::kFirstBlock, false, false},
    };
    ZeTextPool pool;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string bytes = TextOf(c.length, 1);
        // A pooled text placed before this one: a pooled text lies right behind it.
        const ZeVariant before = Pooled(TextOf(30, 2), pool);
        const ZeVariant v = Pooled(bytes, pool);
        const ZeVariant plain = ZeVariant::FromLatin1(bytes.data(), c.length);
        const ZeVariant wide(ZeString::FromLatin1(bytes.data(), c.length));
        ExpectText(v, bytes);
        EXPECT_EQ(InsideObject(v), c.inline8);
        EXPECT_EQ(v.GetTextRef().narrow == before.GetTextRef().narrow + 31, c.pooled);
        EXPECT_EQ(v.Compare(plain), 0);
        EXPECT_EQ(plain.Compare(v), 0);
        EXPECT_EQ(v.Compare(wide), 0);
        EXPECT_EQ(v.ToString(), wide.ToString());
        EXPECT_EQ(v.IsEmpty(), c.length == 0);
        EXPECT_EQ(TextPoolBinaryOf(v), TextPoolBinaryOf(plain));
        EXPECT_EQ(PlacedBinaryOf(v), PlacedBinaryOf(plain));
        // A different text of the same length compares as the plain one does.
        const std::string other = TextOf(c.length, 3);
        const ZeVariant otherPooled = Pooled(other, pool);
        EXPECT_EQ(v.Compare(otherPooled), plain.Compare(ZeVariant::FromLatin1(other.data(), c.length)));
    }
}

TEST(ZeTextPoolTest, CopiesAndMovesOutliveThePoolAndTheOriginals)
{
    std::vector<std::string> texts;
    std::vector<ZeVariant> copies;
    ZeVariant moved;
    {
        ZeTextPool pool;
        std::vector<ZeVariant> originals;
        for (int i = 0; i < 50; ++i)
        {
            texts.push_back(TextOf(24 + i * 3, i));
            originals.push_back(Pooled(texts.back(), pool));
        }
        for (const ZeVariant& v : originals)
            copies.push_back(v);
        ZeVariant assigned;
        assigned = originals[7];
        moved = std::move(assigned);
        EXPECT_TRUE(assigned.IsEmpty());
    }
    ASSERT_EQ(copies.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        ExpectText(copies[i], texts[i]);
    ExpectText(moved, texts[7]);
}

TEST(ZeTextPoolTest, ChangingAPooledTextLeavesItsNeighboursAndCopiesAlone)
{
    ZeTextPool pool;
    const std::string first = TextOf(30, 1);
    const std::string second = TextOf(40, 2);
    ZeVariant a = Pooled(first, pool);
    const ZeVariant b = Pooled(second, pool);
    const ZeVariant copy = a;
    // Appending must not write into the room of the text placed after it.
    a.AppendText(ZeString("xyz"));
    ExpectText(a, first + "xyz");
    ExpectText(b, second);
    ExpectText(copy, first);
    a.AppendText(ZeString::FromUTF16(u"\u0411"));
    ZeString expected = ZeString::FromLatin1(first.data(), 30);
    expected.Append(ZeString("xyz"));
    expected.Append(ZeString::FromUTF16(u"\u0411"));
    EXPECT_EQ(a.ToString(), expected);
    ExpectText(b, second);

    // Replacing a pooled text by a number, by another text, by a binary form, or clearing it.
    ZeVariant c = Pooled(first, pool);
    c = ZeVariant(int32_t(5));
    EXPECT_EQ(c.ToInt(), 5);
    ZeVariant d = Pooled(first, pool);
    const TextPoolBytes form = {'s', 'h', 'i', 0};
    ZeMemoryBlock block;
    block.Resize(4);
    std::copy(form.begin(), form.end(), block.GetData());
    EXPECT_EQ(d.ReadBinary(block, 0), 4);
    ExpectText(d, "hi");
    ZeVariant e = Pooled(second, pool);
    e.Clear();
    EXPECT_TRUE(e.IsEmpty());
    ExpectText(b, second);
    ExpectText(copy, first);
}

TEST(ZeTextPoolTest, FillingBlocksKeepsEveryTextAndReusesABlockWhoseTextsAreGone)
{
    ZeTextPool pool;
    // More than a whole first block of texts: they spill into the next block, all intact.
    std::vector<std::string> texts;
    std::vector<ZeVariant> values;
    for (int i = 0; i < 400; ++i)
    {
        texts.push_back(TextOf(100, i));
        values.push_back(Pooled(texts.back(), pool));
    }
    for (size_t i = 0; i < texts.size(); ++i)
        ExpectText(values[i], texts[i]);

    // The block being filled has one text alive: the filler must not write over it.
    ZeTextPool other;
    const ZeVariant kept = Pooled(TextOf(60, 1), other);
    const char* const start = kept.GetTextRef().narrow;
    {
        std::vector<ZeVariant> filler;
        for (int i = 0; i < 2 * ZeTextPool::kFirstBlock / 101; ++i)
            filler.push_back(Pooled(TextOf(100, i), other));
    }
    const ZeVariant next = Pooled(TextOf(60, 2), other);
    ExpectText(kept, TextOf(60, 1));
    EXPECT_NE(next.GetTextRef().narrow, start);

    // Every text of a block gone: the filler starts again at its beginning.
    ZeTextPool reused;
    const char* first = nullptr;
    {
        std::vector<ZeVariant> texts2;
        for (int i = 0; i < ZeTextPool::kFirstBlock / 101; ++i)
            texts2.push_back(Pooled(TextOf(100, i), reused));
        first = texts2.front().GetTextRef().narrow;
    }
    std::vector<ZeVariant> again;
    for (int i = 0; i < ZeTextPool::kFirstBlock / 101 + 1; ++i)
        again.push_back(Pooled(TextOf(100, i + 7), reused));
    EXPECT_EQ(again.front().GetTextRef().narrow, first);
    for (size_t i = 0; i < again.size(); ++i)
        ExpectText(again[i], TextOf(100, static_cast<int>(i) + 7));
}

// A block started again many times still holds a reference for every text placed in it: the
// filler's reserve must not run out over the rounds, or the block would be freed under live texts.
TEST(ZeTextPoolTest, ABlockStartedAgainOverManyRoundsKeepsAReferenceForEveryText)
{
    // One text at a time, each dead before the next: every time the block is full it is started
    // again (a block of 16 KB takes 655 such texts), 60 times over.
    ZeTextPool pool;
    for (int round = 0; round < 40000; ++round)
    {
        ze::detail::TextPoolBlock* block = nullptr;
        pool.Place(24, block);
        // The text's reference and at least one that the filler still holds in reserve.
        ASSERT_GE(block->references.load(), 2) << "text " << round;
        ze::detail::ReleaseTextPoolBlock(block);
    }
}

// Restart, which a reader calls before each load, starts the block again only when none of its
// texts lives: a live text (or a copy of one) keeps its bytes, and the next text goes after it.
TEST(ZeTextPoolTest, RestartBeginsTheBlockAgainOnlyWhenNoTextInItLives)
{
    ZeTextPool pool;
    const char* start = nullptr;
    {
        const ZeVariant first = Pooled(TextOf(40, 1), pool);
        start = first.GetTextRef().narrow;
        const ZeVariant second = Pooled(TextOf(40, 2), pool);
        ZeVariant copy = second;
        {
            const ZeVariant dropped = std::move(copy);
        }
        pool.Restart();
        const ZeVariant third = Pooled(TextOf(40, 3), pool);
        EXPECT_GT(third.GetTextRef().narrow, second.GetTextRef().narrow) << "two texts still live";
        ExpectText(first, TextOf(40, 1));
        ExpectText(second, TextOf(40, 2));
    }
    ZeVariant survivor;
    {
        const ZeVariant a = Pooled(TextOf(40, 4), pool);
        survivor = Pooled(TextOf(40, 5), pool);
    }
    pool.Restart();
    const ZeVariant b = Pooled(TextOf(40, 6), pool);
    EXPECT_NE(b.GetTextRef().narrow, start) << "one text lives";
    ExpectText(survivor, TextOf(40, 5));
    survivor = ZeVariant();
    pool.Restart();
    pool.Restart();
    {
        const ZeVariant c = Pooled(TextOf(40, 7), pool);
        EXPECT_NE(c.GetTextRef().narrow, start) << "b lives";
    }
}

// With every text of the block dead, each Restart begins it again, load after load, and the
// block keeps a reference for every text placed in it over the rounds.
TEST(ZeTextPoolTest, RestartedBlocksServeLoadAfterLoad)
{
    ZeTextPool pool;
    const char* start = nullptr;
    for (int round = 0; round < 3000; ++round)
    {
        pool.Restart();
        std::vector<ZeVariant> load;
        for (int i = 0; i < 20; ++i)
            load.push_back(Pooled(TextOf(30 + i, round + i), pool));
        if (round == 0)
            start = load.front().GetTextRef().narrow;
        ASSERT_EQ(load.front().GetTextRef().narrow, start) << "round " << round;
        for (int i = 0; i < 20; ++i)
            ASSERT_NO_FATAL_FAILURE(ExpectText(load[static_cast<size_t>(i)], TextOf(30 + i, round + i)));
    }
}

TEST(ZeTextPoolTest, TextsDieOnAnotherThreadWhileTheFillerGoesOn)
{
    // One thread places texts and hands them over batch by batch, keeping none; the other checks
    // and drops them while the first goes on filling, so that the filler starts its blocks again
    // as the other thread lets go of their last texts (a tree loaded on a worker and destroyed
    // on the GUI thread).
    constexpr int kRounds = 200;
    constexpr int kTexts = 100;
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::vector<ZeVariant>> queue;
    bool done = false;
    std::thread consumer(
        [&]
        {
            for (int r = 0;; ++r)
            {
                std::vector<ZeVariant> batch;
                {
                    std::unique_lock<std::mutex> hold(lock);
                    ready.wait(hold, [&] { return !queue.empty() || done; });
                    if (queue.empty())
                        return;
                    batch = std::move(queue.front());
                    queue.pop_front();
                }
                for (int i = 0; i < kTexts; ++i)
                    ExpectText(batch[i], TextOf(24 + i % 90, r * kTexts + i));
            }
        });
    ZeTextPool& pool = ZeTextPool::ForThread();
    for (int r = 0; r < kRounds; ++r)
    {
        std::vector<ZeVariant> batch;
        for (int i = 0; i < kTexts; ++i)
            batch.push_back(Pooled(TextOf(24 + i % 90, r * kTexts + i), pool));
        {
            std::lock_guard<std::mutex> hold(lock);
            queue.push_back(std::move(batch));
        }
        ready.notify_one();
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    ready.notify_one();
    consumer.join();
}

TEST(ZeTextPoolTest, AThreadThatEndsGivesItsBlockBackAndItsTextsLiveOn)
{
    std::vector<ZeVariant> texts;
    std::thread worker(
        [&]
        {
            for (int i = 0; i < 10; ++i)
                texts.push_back(Pooled(TextOf(40, i), ZeTextPool::ForThread()));
        });
    worker.join();
    for (int i = 0; i < 10; ++i)
        ExpectText(texts[i], TextOf(40, i));
}

TEST(ZeTextPoolTest, EveryShortLengthIsCopiedWhole)
{
    // Short texts are copied in overlapping pieces: every length up to and past the pieces' sizes.
    ZeTextPool pool;
    for (int32_t length = 0; length <= 70; ++length)
    {
        SCOPED_TRACE("length " + std::to_string(length));
        const std::string bytes = TextOf(length, length);
        // Bytes past the text must not be taken in.
        const std::string withMore = bytes + "QRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        const ZeVariant v = ZeVariant::FromLatin1(withMore.data(), length, pool);
        ExpectText(v, bytes);
        EXPECT_EQ(v.Compare(ZeVariant::FromLatin1(bytes.data(), length)), 0);
    }
}

TEST(ZeTextPoolTest, ABlockStartedAgainManyTimesStaysAliveWhileItsTextsLive)
{
    // Every round fills the block up to less than one text's room and lets its texts go, so that
    // the next round's first text starts the block again; its count of references must stay right
    // however many texts the block has held in all. In the last round one text outlives the
    // others, and blocks of the same size are then taken from the heap and written over: the text
    // must be untouched (and the pool must not write into a freed block: valgrind or ASan).
    ZeTextPool pool;
    const int perRound = ZeTextPool::kFirstBlock / 25; // texts of 24 characters and their zero
    for (int round = 0; round < 100; ++round)
    {
        std::vector<ZeVariant> texts;
        for (int i = 0; i < perRound; ++i)
            texts.push_back(Pooled(TextOf(24, round + i), pool));
        for (int i = 0; i < perRound; i += 97)
            ExpectText(texts[static_cast<size_t>(i)], TextOf(24, round + i));
    }
    ZeVariant survivor;
    {
        std::vector<ZeVariant> texts;
        for (int i = 0; i < perRound; ++i)
            texts.push_back(Pooled(TextOf(24, i), pool));
        survivor = texts[5];
    }
    std::vector<std::unique_ptr<char[]>> others;
    for (int i = 0; i < 8; ++i)
    {
        others.emplace_back(new char[ZeTextPool::kFirstBlock + 8]);
        std::fill(others.back().get(), others.back().get() + ZeTextPool::kFirstBlock + 8, '#');
    }
    ExpectText(survivor, TextOf(24, 5));
}

TEST(ZeTextPoolTest, ABatchGivesBackEveryReferenceOnceWhateverTheOrderOfTheBlocks)
{
    // Texts of two fillers' blocks handed to the batch in runs of one block and interleaved one
    // by one. Placing a text takes its reference from the filler's reserve, so the count only
    // moves when the batch gives references back: by exactly the texts of each block.
    ZeTextPool first;
    ZeTextPool second;
    ze::detail::TextPoolBlock* a = nullptr;
    ze::detail::TextPoolBlock* b = nullptr;
    first.Place(30, a);
    second.Place(30, b);
    int32_t aCount = a->references.load();
    int32_t bCount = b->references.load();
    for (const char* blocks : {"aaaa", "abab", "aabba", "baaab", "b"})
    {
        SCOPED_TRACE(blocks);
        std::vector<ze::detail::TextPoolBlock*> placed;
        for (const char* c = blocks; *c != 0; ++c)
        {
            ze::detail::TextPoolBlock* block = nullptr;
            (*c == 'a' ? first : second).Place(30, block);
            ASSERT_EQ(block, *c == 'a' ? a : b);
            placed.push_back(block);
        }
        EXPECT_EQ(a->references.load(), aCount);
        EXPECT_EQ(b->references.load(), bCount);
        {
            ZeTextPoolRelease batch;
            for (ze::detail::TextPoolBlock* block : placed)
            {
                batch.Add(block);
                --(block == a ? aCount : bCount);
            }
            batch.Flush();
            EXPECT_EQ(a->references.load(), aCount);
            EXPECT_EQ(b->references.load(), bCount);
            // What a batch still holds when it ends is given back too.
            ze::detail::TextPoolBlock* more = nullptr;
            first.Place(30, more);
            batch.Add(more);
            --aCount;
            EXPECT_EQ(a->references.load(), aCount + 1);
        }
        EXPECT_EQ(a->references.load(), aCount);
    }
    ZeTextPoolRelease last;
    last.Add(a);
    last.Add(b);

    // A block its filler has let go of: the batch gives back its last references and frees it
    // (valgrind or ASan see a block freed twice, or never).
    ZeTextPool third;
    ze::detail::TextPoolBlock* c = nullptr;
    ZeTextPoolRelease batch;
    for (int i = 0; i < 3; ++i)
    {
        third.Place(40, c);
        batch.Add(c);
    }
    third.LetGo();
    EXPECT_EQ(c->references.load(), 3);
    ze::detail::TextPoolBlock* other = nullptr;
    first.Place(30, other);
    batch.Add(other); // a block change: c is freed here
    batch.Flush();
}
