// Tests of ZeSampleBuffer storage: sizing, lengths, channels, sharing, copying and 16-bit storage.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/files/ZeWaveChunkList.h"
#include "core/ZeException.h"
#include "kernels/ZeTableLookupKernels.h"
#include "tests/audio/ZeAudioTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Pins down how a sample buffer sizes, keeps, shares, copies and converts its channel storage, and
// how it reads between samples. Each test builds its own buffers, so the tests can run in any
// order, but the steps inside one test build on each other: later calls meet the capacity, guards
// and old samples that earlier calls left behind. Comparing channel pointers shows whether storage
// was kept or replaced, and comparing sample values shows whether the contents survived.
TEST(ZeSampleBufferTest, NewBufferHasTheDefaults)
{
    ZeSampleBuffer b;
    EXPECT_EQ(b.GetChannelCount(), 0);
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(b.GetSampleRate(), 48000.0);
    EXPECT_EQ(b.GetBits(), 32);
    EXPECT_TRUE(b.IsFloat());
    EXPECT_TRUE(b.GetName().IsEmpty());
}

TEST(ZeSampleBufferTest, StorageIsAlignedWithZeroGuards)
{
    ZeSampleBuffer b;
    b.SetSize(3, 5);
    for (int c = 0; c < 3; ++c)
    {
        const float* s = b.GetChannel(c);
        // Sample 0 lies 4 bytes past a 32-byte boundary, so the guard at index -1 is the aligned
        // float, and so is sample 7.
        EXPECT_EQ((reinterpret_cast<uintptr_t>(s) - 4) % 32, 0u);
        EXPECT_EQ(s[-1], 0.0f);
        EXPECT_EQ(s[5], 0.0f);
        EXPECT_EQ(s[6], 0.0f);
        EXPECT_EQ(s[7], 0.0f);
    }
    // The same size keeps storage and samples.
    b.GetChannel(0)[2] = 0.5f;
    const float* before = b.GetChannel(0);
    b.SetSize(3, 5);
    EXPECT_EQ(b.GetChannel(0), before);
    EXPECT_EQ(b.GetChannel(0)[2], 0.5f);
}

TEST(ZeSampleBufferTest, SetFormatKeepsStorageForNearlyEqualRatesAndZeroesOnRequest)
{
    ZeSampleBuffer b;
    b.SetFormat(1, 44100.0, 4, true);
    b.GetChannel(0)[1] = 1.0f;
    const float* before = b.GetChannel(0);
    b.SetFormat(1, 44100.0 + 1e-12, 4, false);
    EXPECT_EQ(b.GetChannel(0), before);
    EXPECT_EQ(b.GetChannel(0)[1], 1.0f);
    // The format is unchanged here, so the zero flag alone must clear the 1.0 that the previous
    // call kept.
    b.SetFormat(1, 44100.0, 4, true);
    EXPECT_EQ(b.GetChannel(0)[1], 0.0f);
}

TEST(ZeSampleBufferTest, SetLengthRules)
{
    ZeSampleBuffer b;
    b.SetFormat(2, 48000, 10, true);
    b.SetLength(0, false, false);
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(b.GetChannelCount(), 2);
    b.SetLength(8, true, false);
    EXPECT_EQ(b.GetLength(), 8);
    ASSERT_NE(b.GetChannel(1), nullptr);

    // Shrinking and growing back within the capacity restores the samples, even with zeroNew.
    for (int i = 0; i < 8; ++i)
        b.GetChannel(0)[i] = static_cast<float>(i + 1);
    // Length 3 writes the guards at indices 3, 4 and 5 over the samples 4, 5 and 6. Index 6 is not
    // touched and still holds 7.
    b.SetLength(3, false, false);
    EXPECT_EQ(b.GetChannel(0)[3], 0.0f) << "guard at the new length";
    b.SetLength(8, true, false);
    // The three guards written at the short length stay zero; the samples beyond them come back.
    EXPECT_EQ(b.GetChannel(0)[5], 0.0f);
    EXPECT_EQ(b.GetChannel(0)[6], 7.0f);
    // Growing past the capacity with zeroNew gives zeros after the old length.
    b.SetLength(3, false, false);
    b.SetLength(20, true, false);
    EXPECT_EQ(b.GetChannel(0)[2], 3.0f);
    // Index 6 held a stale 7 beyond the short length, so this loop fails if growing copies or
    // keeps anything past the old length of 3.
    for (int i = 3; i < 20; ++i)
        EXPECT_EQ(b.GetChannel(0)[i], 0.0f) << i;
    EXPECT_EQ(b.GetChannel(0)[20], 0.0f);

    // Wrapping past the capacity starts over.
    b.SetLength(25, false, true);
    // 25 requested less the 20 available leaves 5.
    EXPECT_EQ(b.GetLength(), 5);
    EXPECT_TRUE(b.IsWrapped());
}

TEST(ZeSampleBufferTest, ChannelCountCopiesChannelZeroAndFreesRemovedChannels)
{
    ZeSampleBuffer b;
    b.SetSize(2, 100);
    for (int i = 0; i < 100; ++i)
    {
        b.GetChannel(0)[i] = static_cast<float>(i);
        b.GetChannel(1)[i] = -1.0f;
    }
    b.SetChannelCount(3);
    ASSERT_EQ(b.GetChannelCount(), 3);
    // Channel 1 holds -1 throughout, so 99 shows that the new channel was filled from channel 0
    // and not from its neighbour.
    EXPECT_EQ(b.GetChannel(2)[99], 99.0f);
    EXPECT_EQ(b.GetChannel(2)[100], 0.0f);
    b.SetChannelCount(1);
    EXPECT_EQ(b.GetChannelCount(), 1);
    // An index past the last channel yields null rather than a stale pointer.
    EXPECT_EQ(b.GetChannel(1), nullptr);

    b.MakeStereo();
    EXPECT_EQ(b.GetChannel(1)[42], 42.0f);
    ZeSampleBuffer none;
    ExpectZeFailure([&] { none.MakeStereo(); }, "There are no channels.", 0);
    ZeSampleBuffer three;
    three.SetSize(3, 2);
    // With more than two channels already present, the call leaves the count alone.
    three.MakeStereo();
    EXPECT_EQ(three.GetChannelCount(), 3);
}

TEST(ZeSampleBufferTest, BorrowedStorageIsNeverFreedAndCanBeCopied)
{
    std::vector<float> left(16, 0.25f), right(16, -0.5f);
    float* arrays[2] = {left.data(), right.data()};
    ZeSampleBuffer b;
    // The arguments after the arrays are channel count, length and offset: samples 4 to 13 of each
    // 16-sample array are seen.
    b.AttachExternal(arrays, 2, 10, 4);
    EXPECT_TRUE(b.IsExternal());
    EXPECT_EQ(b.GetChannel(1), right.data() + 4);
    b.MakeOwnCopy();
    EXPECT_FALSE(b.IsExternal());
    EXPECT_NE(b.GetChannel(0), left.data() + 4);
    EXPECT_EQ(b.GetChannel(1)[9], -0.5f);
    // Array index 5 is buffer index 1 because of the offset 4. The copy must keep 0.25 there,
    // which proves that it no longer reads the borrowed array.
    left[5] = 9.0f;
    EXPECT_EQ(b.GetChannel(0)[1], 0.25f);

    ZeSampleBuffer owner;
    owner.SetFormat(2, 44100, 8, true);
    owner.SetName(ZeString("owner"));
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < 8; ++i)
            owner.GetChannel(c)[i] = static_cast<float>(10 * c + i);
    // The offset counts samples: the view sees every channel of the owner from that sample on.
    struct Case
    {
        int32_t maxLength;
        int32_t offset;
        int32_t length;
    };
    // The expected length is the smaller of the requested maximum and what the owner has left
    // after the offset: 20 from 0 gives 8, and 3 from 5 gives 3.
    const Case cases[] = {{5, 1, 5}, {8, 0, 8}, {20, 0, 8}, {3, 5, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.maxLength) + " from " + std::to_string(c.offset));
        ZeSampleBuffer view;
        view.ReferTo(owner, c.maxLength, c.offset);
        EXPECT_TRUE(view.IsExternal());
        EXPECT_EQ(view.GetLength(), c.length);
        EXPECT_EQ(view.GetSampleRate(), 44100);
        EXPECT_EQ(view.GetName().ToUTF8(), "owner");
        ASSERT_EQ(view.GetChannelCount(), 2);
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            ASSERT_EQ(view.GetChannel(ch), owner.GetChannel(ch) + c.offset);
            EXPECT_EQ(view.GetChannel(ch)[0], static_cast<float>(10 * ch + c.offset));
        }
        // Its own copy holds the viewed samples, and the owner's stay where they are.
        view.MakeOwnCopy();
        EXPECT_FALSE(view.IsExternal());
        EXPECT_NE(view.GetChannel(1), owner.GetChannel(1) + c.offset);
        EXPECT_EQ(view.GetChannel(1)[c.length - 1], static_cast<float>(10 + c.offset + c.length - 1));
        // For 5 samples from offset 1, the owner holds 16 at the matching place, so the zero has
        // to be written by the copy and cannot come from the source.
        EXPECT_EQ(view.GetChannel(1)[c.length], 0.0f) << "the copy has its guard samples";
        // The view borrows again before it is cleared, so that clearing runs on borrowed storage
        // and must leave the owner's samples alone.
        view.ReferTo(owner, c.maxLength, c.offset);
        view.Clear();
    }
    owner.GetChannel(1)[7] = 1.0f; // still owned and alive
    EXPECT_EQ(owner.GetChannel(1)[7], 1.0f);
}

TEST(ZeSampleBufferTest, CopyAndSwapMoveTheRightFields)
{
    ZeSampleBuffer a;
    a.SetFormat(2, 22050, 3, true);
    a.GetChannel(1)[2] = 0.75f;
    a.SetBits(24);
    a.SetFloat(false);
    a.SetPeak(0.75f);
    a.SetName(ZeString("a"));
    a.SetChunkList(std::make_unique<ZeWaveChunkList>());

    ZeSampleBuffer b;
    b.SetName(ZeString("b"));
    b.SetChunkList(std::make_unique<ZeWaveChunkList>());
    b.CopyFrom(a);
    EXPECT_EQ(b.GetChannel(1)[2], 0.75f);
    EXPECT_EQ(b.GetSampleRate(), 22050);
    EXPECT_EQ(b.GetBits(), 24);
    EXPECT_FALSE(b.IsFloat());
    EXPECT_EQ(b.GetPeak(), 0.75f);
    // The name stays with the destination, and its old chunk list is dropped without taking over
    // the source's.
    EXPECT_EQ(b.GetName(), ZeString("b"));
    EXPECT_EQ(b.GetChunkList(), nullptr);

    ZeSampleBuffer c;
    c.SetName(ZeString("c"));
    c.Swap(a);
    EXPECT_EQ(c.GetChannel(1)[2], 0.75f);
    EXPECT_EQ(c.GetName(), ZeString("c"));
    EXPECT_EQ(a.GetName(), ZeString("a"));
    // Unlike the name, the chunk list travels with the samples in a swap.
    EXPECT_NE(c.GetChunkList(), nullptr);
    EXPECT_EQ(a.GetLength(), 0);

    c.Reserve(2, 1000);
    // 2 channels x 1000 samples x 4 bytes; guards and alignment are not counted.
    EXPECT_EQ(c.GetMemorySize(), 8000);
}

TEST(ZeSampleBufferTest, VirtualReserveKeepsChannelPointersWhileGrowing)
{
    ZeSampleBuffer b;
    // Set before the first storage is made. 1 << 20 is 1048576, above the 500000 samples grown to
    // below, so growth can happen in place.
    b.SetVirtualReserve(1 << 20);
    b.SetFormat(2, 48000, 100, true);
    b.GetChannel(1)[99] = 0.5f;
    const float* before = b.GetChannel(1);
    b.SetLength(500000, true, false);
    EXPECT_EQ(b.GetChannel(1), before);
    EXPECT_EQ(b.GetChannel(1)[99], 0.5f);
    EXPECT_EQ(b.GetChannel(1)[499999], 0.0f);
    b.SetLength(10, false, false);
    b.ShrinkToFit();
    EXPECT_EQ(b.GetCapacity(), 10);
    EXPECT_EQ(b.GetChannel(1), before);
}

TEST(ZeSampleBufferTest, SixteenBitStorageConvertsToFloat)
{
    ZeSampleBuffer b;
    b.SetFormat16(2, 44100, 5, true);
    EXPECT_TRUE(b.Is16Bit());
    EXPECT_EQ(b.GetLength(), 5);
    b.GetChannel16(0)[0] = 32767;
    b.GetChannel16(1)[4] = -16384;
    ZeSampleBuffer copy;
    copy.CopyFrom(b);
    EXPECT_EQ(copy.GetChannel16(1)[4], -16384);
    b.ConvertToFloat(nullptr, 2.0f);
    EXPECT_FALSE(b.Is16Bit());
    EXPECT_NEAR(b.GetChannel(0)[0], 2.0f, 1e-6);
    // The divisor is 32767, giving about -1.00003. Dividing by 32768 would give exactly -1 and
    // miss the tolerance.
    EXPECT_NEAR(b.GetChannel(1)[4], -16384.0f * 2.0f / 32767.0f, 1e-6);
    EXPECT_EQ(b.GetSampleRate(), 44100);
}

TEST(ZeSampleBufferTest, StorageLargerThanMemoryFailsCleanly)
{
    ZeSampleBuffer b;
    b.SetFormat(1, 48000, 4, true);
    // 64 x 2000000000 samples do not fit a 32-bit product, so the size has to be computed in 64
    // bits to be refused properly.
    ExpectZeFailure([&] { b.SetSize(64, 2000000000); }, "Out of memory.", 0);
    ExpectZeFailure([&] { b.SetLength(2147483647, false, false); }, "Out of memory.", 0);
    // Both failed calls must leave the earlier buffer as it was.
    EXPECT_EQ(b.GetLength(), 4);
}

TEST(ZeSampleBufferTest, ReadInterpolatedIsThePositionLoopsCubic)
{
    // Every value comes from the cubic position loop at the 32.32 position, bit for bit, fractions
    // whose float conversion rounds twice included (the first fraction is 0xC00000BF).
    ZeSampleBuffer b;
    b.SetFormat(1, 48000, 3000, false);
    for (int i = 0; i < 3000; ++i)
        b.GetChannel(0)[i] = static_cast<float>(std::sin(0.37 * i) + 0.1 * std::cos(2.1 * i));
    const double start = 3.0 + 0xC00000BF / 4294967296.0;
    const double step = 0.6183;
    std::vector<float> out(4000);
    b.ReadInterpolated(out.data(), 4000, 0, start, step);
    // The step is truncated to 32.32 once and then added as an integer, so the expected positions
    // gather no floating-point error. Multiplying k by the double step would drift from them in
    // the low bits.
    const int64_t fixedStep = static_cast<int64_t>(step * 4294967296.0);
    std::vector<int64_t> positions(4000);
    positions[0] = static_cast<int64_t>(start * 4294967296.0);
    for (size_t k = 1; k < positions.size(); ++k)
        positions[k] = positions[k - 1] + fixedStep;
    // The pointer starts at the zero guard before sample 0, not at sample 0 itself. Passing the
    // channel pointer unshifted would move every expected value by one sample.
    const PositionLookupSource source{b.GetChannel(0) - 1, false, 0, 3000};
    std::vector<float> expected(4000);
    lookupPositionsCubic(&source, expected.data(), positions.data(), 4000);
    for (size_t k = 0; k < positions.size(); ++k)
    {
        if ((positions[k] >> 32) >= 2998)
            ASSERT_EQ(out[k], 0.0f) << k;
        else
            ASSERT_EQ(out[k], expected[k]) << k;
    }
}

TEST(ZeSampleBufferTest, ReadInterpolatedHitsSamplesAtWholePositions)
{
    ZeSampleBuffer b;
    b.SetFormat(1, 48000, 10, false);
    // Each sample equals its index, so the right value at a position is the position itself.
    for (int i = 0; i < 10; ++i)
        b.GetChannel(0)[i] = static_cast<float>(i);
    float out[6];
    b.ReadInterpolated(out, 6, 0, 2.0, 1.5);
    // Positions 2, 3.5, 5, 6.5 lie on a line; 8 and 9.5 are at or past length - 2.
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    EXPECT_FLOAT_EQ(out[1], 3.5f);
    EXPECT_FLOAT_EQ(out[2], 5.0f);
    EXPECT_FLOAT_EQ(out[3], 6.5f);
    // Length 10 puts the limit at 8, so position 8 reads as 0 although sample 8 exists and holds
    // 8.
    EXPECT_EQ(out[4], 0.0f);
    EXPECT_EQ(out[5], 0.0f);
}
