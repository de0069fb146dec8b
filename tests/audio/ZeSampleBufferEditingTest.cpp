// Tests of ZeSampleBuffer editing, measurements, PCM conversion, resampling and mixing.
#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/files/ZeWaveChunkList.h"
#include "dsp/ZePinkNoise.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeStereoKernels.h"
#include "tests/audio/ZeAudioTestSupport.h"
#include "tests/io/ZeMemoryLimitSupport.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <new>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using Vec = std::vector<float>;

namespace
{
// Exits with 0 when the largest RMS of ten ones at 2^31 - 1 frames a second over 0.4 s comes out
// under an address-space limit of 1 GB above what is mapped now, 1 when it runs out of memory.
[[noreturn]] void MaxRMSAtTheLargestRateUnderAMemoryLimit()
{
    // The buffer is built before the limit goes on, so making the test data can't be what runs out
    // of memory. The second argument is the sample rate.
    const ZeSampleBuffer fast = MakeBuffer({Vec(10, 1.0f)}, 2147483647.0);
    // The limit is counted from what the process has mapped at this moment, since an absolute
    // figure would depend on how much the test binary and its libraries already occupy.
    const auto bytes = static_cast<rlim_t>(ze::test::MappedBytesNow() + (1ll << 30));
    // Soft and hard limit are the same, so an unprivileged process can't raise it again. That is
    // why this runs only in the child process of an EXPECT_EXIT and leaves through _exit, which
    // skips destructors and exit handlers.
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
    try
    {
        const float rms = fast.MaxRMS(0.4);
        // 0.4 s x 2147483647 is 858993458.8 frames, cut to 858993458. Ten squares of 1 spread over
        // that window give an RMS of about 1.079e-4. A result off by 1e-9 or more, or a NaN, exits
        // with 2, apart from the 1 for lack of memory.
        _exit(std::fabs(rms - std::sqrt(10.0 / 858993458.0)) < 1e-9 ? 0 : 2);
    }
    catch (const std::bad_alloc&)
    {
        _exit(1);
    }
}
} // namespace

// Each edit gets a fresh mono buffer of 1, 2, 3, 4, so the rows don't depend on each other or on
// their order.
TEST(ZeSampleBufferEditingTest, LengthChangesAndMoves)
{
    struct Case
    {
        const char* name;
        std::function<void(ZeSampleBuffer&)> edit;
        Vec expected;
    };
    // Ranges given as begin and end include the end: ZeroRange(3, 3) clears one sample and
    // ZeroRange(-5, 1) clears samples 0 and 1. ZeroSamples takes a count instead, so (-1, 3)
    // covers -1, 0 and 1 and clears two real samples. Rotate(8) is two full turns of 4 samples.
    // The gain literal 1.00000000001f rounds to exactly 1.0f. ShiftLeft without clearing leaves
    // the old last sample in place, hence 4, 4. RemoveDC subtracts the mean, 2.5.
    const Case cases[] = {
        {"Gain clamps the range", [](ZeSampleBuffer& b) { b.Gain(0.5f, -10, 5); }, {0.5f, 1, 1.5f, 2}},
        {"Gain of nearly 1", [](ZeSampleBuffer& b) { b.Gain(1.00000000001f, 0, 3); }, {1, 2, 3, 4}},
        {"ZeroRange one sample", [](ZeSampleBuffer& b) { b.ZeroRange(3, 3); }, {1, 2, 3, 0}},
        {"ZeroRange beyond", [](ZeSampleBuffer& b) { b.ZeroRange(10, 20); }, {1, 2, 3, 4}},
        {"ZeroRange before", [](ZeSampleBuffer& b) { b.ZeroRange(-5, 1); }, {0, 0, 3, 4}},
        {"ZeroSamples negative start", [](ZeSampleBuffer& b) { b.ZeroSamples(-1, 3); }, {0, 0, 3, 4}},
        {"Rotate 1", [](ZeSampleBuffer& b) { b.Rotate(1); }, {4, 1, 2, 3}},
        {"Rotate by the length", [](ZeSampleBuffer& b) { b.Rotate(8); }, {1, 2, 3, 4}},
        {"Reverse", [](ZeSampleBuffer& b) { b.Reverse(); }, {4, 3, 2, 1}},
        {"Shift later", [](ZeSampleBuffer& b) { b.Shift(1); }, {0, 1, 2, 3}},
        {"Shift earlier", [](ZeSampleBuffer& b) { b.Shift(-2); }, {3, 4, 0, 0}},
        {"Shift too far", [](ZeSampleBuffer& b) { b.Shift(4); }, {0, 0, 0, 0}},
        {"ShiftLeft with tail", [](ZeSampleBuffer& b) { b.ShiftLeft(1, true); }, {2, 3, 4, 0}},
        {"ShiftLeft keeps tail", [](ZeSampleBuffer& b) { b.ShiftLeft(1, false); }, {2, 3, 4, 4}},
        {"InsertSilence", [](ZeSampleBuffer& b) { b.InsertSilence(2); }, {0, 0, 1, 2, 3, 4}},
        {"AppendSilence", [](ZeSampleBuffer& b) { b.AppendSilence(1); }, {1, 2, 3, 4, 0}},
        {"RemoveFromStart", [](ZeSampleBuffer& b) { b.RemoveFromStart(3); }, {4}},
        {"RemoveFromStart nothing", [](ZeSampleBuffer& b) { b.RemoveFromStart(-1); }, {1, 2, 3, 4}},
        {"RemoveFromStart all", [](ZeSampleBuffer& b) { b.RemoveFromStart(4); }, {}},
        {"RemoveFromEnd more", [](ZeSampleBuffer& b) { b.RemoveFromEnd(9); }, {}},
        {"RemoveFromEnd", [](ZeSampleBuffer& b) { b.RemoveFromEnd(1); }, {1, 2, 3}},
        {"AppendRange to the end",
         [](ZeSampleBuffer& b) {
             // The last index 0 stands for the end of the source here, so starting from 1 the
             // samples 8 and 9 are appended.
             b.AppendRange(MakeBuffer({{7, 8, 9}}), 1, 0);
         },
         {1, 2, 3, 4, 8, 9}},
        {"RemoveDC", [](ZeSampleBuffer& b) { b.RemoveDC(); }, {-1.5f, -0.5f, 0.5f, 1.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSampleBuffer b = MakeBuffer({{1, 2, 3, 4}});
        c.edit(b);
        EXPECT_EQ(b.GetLength(), static_cast<int32_t>(c.expected.size()));
        // Removing every sample must leave the channel in place: the rows that expect an empty
        // result still expect one channel.
        EXPECT_EQ(b.GetChannelCount(), 1);
        // For the rows that empty the buffer the length check above is the whole test, and no
        // channel data is read.
        if (b.GetLength() > 0)
        {
            EXPECT_EQ(Samples(b, 0), c.expected);
        }
    }
}

// All rows trim at a threshold of 0.5, which only the 0.7 samples reach.
TEST(ZeSampleBufferEditingTest, Trimming)
{
    struct Case
    {
        const char* name;
        // A pointer to member function lets the three trimming methods share one table and one
        // loop.
        void (ZeSampleBuffer::*trim)(float);
        Vec input;
        Vec expected;
    };
    // The start is cut right up to the first loud sample, but the end keeps one sample after the
    // last loud one. So 0.7, 0, 0, 0, 0 becomes 0.7, 0, and in 0, 0.1, 0.7, 0.2 the single sample
    // after 0.7 is that extra one and nothing is cut. Input without a loud sample ends up empty.
    const Case cases[] = {
        {"TrimStart", &ZeSampleBuffer::TrimStart, {0, 0.1f, 0.7f, 0.2f}, {0.7f, 0.2f}},
        {"TrimEnd", &ZeSampleBuffer::TrimEnd, {0, 0.1f, 0.7f, 0.2f}, {0, 0.1f, 0.7f, 0.2f}},
        {"TrimEnd cuts after one more", &ZeSampleBuffer::TrimEnd, {0.7f, 0, 0, 0, 0}, {0.7f, 0}},
        {"Trim", &ZeSampleBuffer::Trim, {0, 0.1f, 0.7f, 0.2f}, {0.7f, 0.2f}},
        {"Trim silent", &ZeSampleBuffer::Trim, {0, 0.1f, 0.2f}, {}},
        {"TrimStart silent", &ZeSampleBuffer::TrimStart, {0, 0.1f}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSampleBuffer b = MakeBuffer({c.input});
        (b.*c.trim)(0.5f);
        // Stops here on a wrong length, because comparing the samples would say nothing more.
        ASSERT_EQ(b.GetLength(), static_cast<int32_t>(c.expected.size()));
        if (b.GetLength() > 0)
        {
            EXPECT_EQ(Samples(b, 0), c.expected);
        }
    }
}

TEST(ZeSampleBufferEditingTest, Fades)
{
    ZeSampleBuffer b = MakeBuffer({Vec(100, 1.0f)});
    b.FadeOut(0, 99, 1.0f);
    // The fade multiplies by a constant factor per sample and falls to 0.001 (-60 dB) over the 100
    // samples: k = 0.001^(1/100), about 0.933. Sample 0 already carries one step, k, and sample 99
    // carries all hundred, k^100 = 0.001.
    const double k = std::pow(0.001, 1.0 / 100);
    EXPECT_NEAR(b.GetChannel(0)[0], k, 1e-6);
    EXPECT_NEAR(b.GetChannel(0)[99], 0.001, 1e-6);
    // Only a begin after the end is an error. The equal begin and end further down is accepted.
    ExpectZeFailure([&] { b.FadeOut(5, 3, 1); }, "Begin cannot follow the end in fade-out processing.", 0);
    ExpectZeFailure([&] { b.FadeInOut(5, 0, 3, 1, 1); }, "Begin cannot follow the end in fade-in/out processing.", 0);

    // A fade that begins and ends on the same sample changes nothing, not even that sample.
    ZeSampleBuffer same = MakeBuffer({Vec(20, 1.0f)});
    same.FadeOut(10, 10, 1.0f);
    EXPECT_EQ(Samples(same, 0), Vec(20, 1.0f));

    for (float depth : {1.0f, 0.5f})
    {
        SCOPED_TRACE(depth);
        ZeSampleBuffer f = MakeBuffer({Vec(30, 1.0f)});
        // A ramp from 0 to 1 between samples 10 and 19. Samples before the ramp are held at its
        // starting level and samples after it keep full level.
        f.FadeInOut(10, 0.0f, 19, 1.0f, depth);
        // Depth sets how far down the fade goes: 1 starts from silence, 0.5 from half level.
        const float low = 1.0f - depth;
        for (int i = 0; i < 10; ++i)
            EXPECT_FLOAT_EQ(f.GetChannel(0)[i], low);
        EXPECT_FLOAT_EQ(f.GetChannel(0)[10], low);
        // Sample 14 is 4 of the 9 steps into a straight ramp: 4/9 = 0.444 at depth 1, and 0.5 +
        // 0.5 x 4/9 = 0.722 at depth 0.5.
        EXPECT_NEAR(f.GetChannel(0)[14], low + (1 - low) * 4 / 9.0f, 1e-6);
        EXPECT_FLOAT_EQ(f.GetChannel(0)[19], 1.0f);
        EXPECT_FLOAT_EQ(f.GetChannel(0)[25], 1.0f);
    }
}

TEST(ZeSampleBufferEditingTest, PanMixAndTake)
{
    ZeSampleBuffer b = MakeBuffer({{0.2f, 0.4f}, {0.1f, 0.3f}});
    // Full right doesn't just mute the left channel, it adds it to the right one. The expected
    // sums are written as float additions of the same values so that they can be compared exactly.
    b.Pan(1.0f, 1.0f);
    EXPECT_EQ(Samples(b, 0), (Vec{0, 0}));
    EXPECT_EQ(Samples(b, 1), (Vec{0.1f + 0.2f, 0.3f + 0.4f}));

    ZeSampleBuffer target = MakeBuffer({{1, 1, 1}});
    // SetFrom needs equal lengths: two samples offered to a target of three leave the target as it
    // was. With three samples the old contents are replaced by the scaled ones.
    target.SetFrom(MakeBuffer({{1, 2}}), 2.0f);
    EXPECT_EQ(Samples(target, 0), (Vec{1, 1, 1}));
    target.SetFrom(MakeBuffer({{1, 2, 3}}), 2.0f);
    EXPECT_EQ(Samples(target, 0), (Vec{2, 4, 6}));
    // AddFrom, unlike SetFrom, takes a shorter source and adds what there is: only the first
    // sample changes, 2 + 1 = 3.
    target.AddFrom(MakeBuffer({{1}}), 1.0f);
    EXPECT_EQ(Samples(target, 0), (Vec{3, 4, 6}));

    ZeSampleBuffer small = MakeBuffer({{5, 6}});
    ZeSampleBuffer destination = MakeBuffer({{0, 0, 0}});
    // TakeFromStart fills the destination completely or takes nothing. Two samples can't fill
    // three, so it returns 1 and the source keeps both. An exact fit returns 0 and removes the
    // samples from the source, which keeps its channel.
    EXPECT_EQ(small.TakeFromStart(destination), 1);
    EXPECT_EQ(small.GetLength(), 2);
    ZeSampleBuffer two = MakeBuffer({{0, 0}});
    EXPECT_EQ(small.TakeFromStart(two), 0);
    EXPECT_EQ(Samples(two, 0), (Vec{5, 6}));
    EXPECT_EQ(small.GetLength(), 0);
    EXPECT_EQ(small.GetChannelCount(), 1);
}

TEST(ZeSampleBufferEditingTest, Measurements)
{
    ZeSampleBuffer b = MakeBuffer({{0.5f, -0.8f}, {0.1f, 0.2f}});
    // The stored peak is set wrong on purpose: FindPeak has to scan the samples, count -0.8 by its
    // magnitude and store the 0.8 it found, which GetPeak then returns.
    b.SetPeak(0.1f);
    EXPECT_FLOAT_EQ(b.FindPeak(), 0.8f);
    EXPECT_FLOAT_EQ(b.GetPeak(), 0.8f);
    // With nothing to scan, FindPeak returns 0 and leaves the stored peak at 0.3.
    ZeSampleBuffer empty;
    empty.SetPeak(0.3f);
    EXPECT_EQ(empty.FindPeak(), 0.0);
    EXPECT_EQ(empty.GetPeak(), 0.3f);

    ZeSampleBuffer ten = MakeBuffer({{9, 1, 2, 3, 4, 5, 6, 7, 8, 0}});
    ExpectZeFailure([&] { ten.FindPeakInRange(5, 2); }, "Begin cannot follow the end in maximum detection.", 0);
    // A range wholly before the buffer finds 0. The next one is cut to samples 2 to 9 and finds 8,
    // which shows that the 9 at index 0 stays out.
    EXPECT_EQ(ten.FindPeakInRange(-10, -1), 0.0);
    EXPECT_EQ(ten.FindPeakInRange(2, 1000), 8.0);

    // The window is one sample long here, so the largest RMS is simply the largest sample.
    EXPECT_FLOAT_EQ(ten.MaxRMS(1.0 / 48000), 9.0f);
    ZeSampleBuffer ones = MakeBuffer({Vec(10, 1.0f)}, 1000.0);
    // 0.04 s at 1000 frames a second is a window of 40 frames, of which only 10 exist. The sum is
    // divided by the window, not by the samples present: sqrt(10 / 40) = 0.5.
    EXPECT_NEAR(ones.MaxRMS(0.04), std::sqrt(10.0 / 40.0), 1e-6);
    // A window past the samples gives the same (the ring never takes a square out again) with room
    // for the samples only: at a file's rate of 2^31 - 1 frames a second the ring of a 0.4 s window
    // was 4 GB. Run under an address-space limit of a quarter of that above what is mapped now.
    EXPECT_EXIT(MaxRMSAtTheLargestRateUnderAMemoryLimit(), testing::ExitedWithCode(0), "");
    // Windows that make no sense as a length must still give a usable level. A NaN result would
    // fail too, because a comparison with NaN is false.
    for (const double seconds : {std::numeric_limits<double>::quiet_NaN(), -1.0, 1e300})
        EXPECT_GE(ones.MaxRMS(seconds), 0.0f) << seconds;

    EXPECT_TRUE(MakeBuffer({{0.1f, 0.2f}, {0.1f, 0.2f}}).IsMono(0.0f));
    // Three channels don't count as mono even when they are identical. A single channel does.
    EXPECT_FALSE(MakeBuffer({{0}, {0}, {0}}).IsMono(0.0f));
    EXPECT_TRUE(MakeBuffer({{0.3f}}).IsMono(0.0f));
    // The comparison uses the signed value: -0.9 is left out although it is loud, and the average
    // is (0.6 + 0.8) / 2 = 0.7.
    EXPECT_NEAR(MakeBuffer({{0.6f, -0.9f, 0.8f}}).AverageAbove(0.5f), 0.7f, 1e-6);
    // The limit itself still counts as within, on both sides of zero.
    EXPECT_TRUE(MakeBuffer({{0.5f, -0.5f}}).AllWithin(0.5f));
    EXPECT_FALSE(MakeBuffer({{0.51f}}).AllWithin(0.5f));
    // Every sample of the second channel has half the magnitude of its partner in the first, so
    // the ratio is 2. A buffer with one channel has nothing to compare and gives 1.
    EXPECT_DOUBLE_EQ(MakeBuffer({{0.4f, -0.2f}, {0.2f, 0.1f}}).LevelRatio(1000), 2.0);
    EXPECT_DOUBLE_EQ(MakeBuffer({{0.4f}}).LevelRatio(1000), 1.0);
}

TEST(ZeSampleBufferPCMTest, ImportScales)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t bits;
        bool isFloat;
        float expected;
        float tolerance;
    };
    const double million = 1e6;
    std::vector<uint8_t> big(8);
    // The double's own bytes serve as the 64-bit float input.
    std::memcpy(big.data(), &million, 8);
    // 8-bit samples are unsigned around 128 and scaled by 127, so 255 gives 1, 1 gives -1 and 0
    // gives -128/127, a little below -1 and not clamped. Wider integers are signed, low byte
    // first, and divided by their largest positive value, so the 24-bit minimum also lands just
    // beyond -1. Float input is limited: a million comes in as 100.
    const Case cases[] = {
        {"8-bit 128", {128}, 8, false, 0.0f, 0},
        {"8-bit 255", {255}, 8, false, 1.0f, 0},
        {"8-bit 1", {1}, 8, false, -1.0f, 0},
        {"8-bit 0", {0}, 8, false, -128.0f / 127.0f, 1e-6f},
        {"16-bit max", {0xFF, 0x7F}, 16, false, 1.0f, 1e-6f},
        {"24-bit max", {0xFF, 0xFF, 0x7F}, 24, false, 1.0f, 1e-6f},
        {"24-bit min", {0x00, 0x00, 0x80}, 24, false, -8388608.0f / 8388607.0f, 1e-6f},
        {"32-bit int max", {0xFF, 0xFF, 0xFF, 0x7F}, 32, false, 1.0f, 0},
        {"64-bit float limited", big, 64, true, 100.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSampleBuffer b;
        b.ImportPCM(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), c.bits, 1, c.isFloat, 0, 0);
        ASSERT_EQ(b.GetLength(), 1);
        EXPECT_NEAR(b.GetChannel(0)[0], c.expected, c.tolerance);
    }
    std::vector<int16_t> frames(500, 1000);
    ZeSampleBuffer skipping;
    // 1000 bytes of frames of 4 16-bit samples (2 taken, 2 skipped) are 125 frames.
    skipping.ImportPCM(frames.data(), 1000, 16, 2, false, 2, 0);
    EXPECT_EQ(skipping.GetLength(), 125);
    EXPECT_EQ(skipping.GetChannelCount(), 2);
    // An unsupported bit depth is refused before the buffer is touched, so the 125 frames of the
    // previous import are still there.
    ExpectZeFailure([&] { skipping.ImportPCM(frames.data(), 10, 12, 1, false, 0, 0); }, "Invalid source bitrate.", 0);
    EXPECT_EQ(skipping.GetLength(), 125);
}

TEST(ZeSampleBufferPCMTest, ExportScales)
{
    // The 1.7 at the end is there for the clipping: it has to export exactly like the 1.0.
    ZeSampleBuffer b = MakeBuffer({{0.0f, 1.0f, -1.0f, 0.5f, 1.7f}});
    struct Case
    {
        int32_t bits;
        std::vector<int64_t> expected;
    };
    // Up to 24 bits, full scale stops 2 steps short of the largest value: 125, 32765 and 8388605.
    // So 0.5 in 16 bits is 16382.5, stored as 16382, and in 8 bits 128 + 62 = 190. The 32 and
    // 64-bit exports use the full range: 0.5 gives 2^30 and 2^62, and 1.0, which would be one step
    // too large, saturates at the maximum.
    const Case cases[] = {
        {8, {128, 253, 3, 190, 253}},
        {16, {0, 32765, -32765, 16382, 32765}},
        {24, {0, 8388605, -8388605, 4194302, 8388605}},
        {32, {0, 2147483647, -2147483647 - 1, 1073741824, 2147483647}},
        {64, {0, INT64_MAX, INT64_MIN, INT64_C(4611686018427387904), INT64_MAX}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        void* out = nullptr;
        // The return value is the size in bytes, not in samples: five mono samples at 24 bits give
        // 15.
        ASSERT_EQ(b.ExportPCM(&out, true, true, c.bits, false), 5 * c.bits / 8);
        const auto* p = static_cast<const uint8_t*>(out);
        for (int i = 0; i < 5; ++i)
        {
            int64_t v = 0;
            // The value is put together from bytes, low byte first, because the buffer is packed
            // and has no 24-bit type. Those three bytes are shifted to the top of 32 bits and back
            // down so that the sign bit is extended. In the 32-bit case the top byte is widened to
            // unsigned first, as shifting it into the sign bit of an int would be a problem.
            if (c.bits == 8)
                v = p[i];
            else if (c.bits == 16)
                v = static_cast<int16_t>(p[2 * i] | (p[2 * i + 1] << 8));
            else if (c.bits == 24)
                v = static_cast<int32_t>((p[3 * i] | (p[3 * i + 1] << 8) | (p[3 * i + 2] << 16)) << 8) >> 8;
            else if (c.bits == 32)
                v = static_cast<int32_t>(p[4 * i] | (p[4 * i + 1] << 8) | (p[4 * i + 2] << 16) |
                                         (uint32_t(p[4 * i + 3]) << 24));
            else
                std::memcpy(&v, p + 8 * i, 8);
            EXPECT_EQ(v, c.expected[static_cast<size_t>(i)]) << "sample " << i;
        }
        // ExportPCM allocates the memory and hands it to the caller, who must give it back through
        // FreePCM after each export.
        ZeSampleBuffer::FreePCM(out);
    }
    ZeSampleBuffer stereo;
    stereo.SetFormat(2, 48000, 10, true);
    void* out = nullptr;
    // 10 frames x 2 channels x 3 bytes are 60. The next check reads the three bytes after them, so
    // the allocation has to be larger than the size returned, and that extra space zeroed.
    EXPECT_EQ(stereo.ExportPCM(&out, true, true, 24, false), 60);
    EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(out) + 60, "\0\0\0", 3), 0);
    ZeSampleBuffer::FreePCM(out);
    ExpectZeFailure([&] { stereo.ExportPCM(&out, true, true, 12, false); },
                    "Conversion target is not a supported audio file format.", 0);

    // The exports of a single channel write into memory the caller provides and must use the same
    // scales as ExportPCM.
    int16_t c16[5];
    b.ExportChannel16(c16, 0, true);
    EXPECT_EQ(c16[1], 32765);
    char c24[15];
    b.ExportChannel24(c24, 0, true);
    // Sample 1 occupies bytes 3 to 5. Full scale, 8388605, is 0x7FFFFD, stored low byte first as
    // FD FF 7F.
    EXPECT_EQ(static_cast<uint8_t>(c24[3]), 0xFD);
    EXPECT_EQ(static_cast<uint8_t>(c24[5]), 0x7F);
    int32_t c32[5];
    b.ExportChannel32(c32, 0, true);
    EXPECT_EQ(c32[4], 2147483647);
}

TEST(ZeSampleBufferPCMTest, IntegerExportsOfNaNAndOverdrivenSamples)
{
    // With clipping a NaN counts as full scale (+), as the PCM conversion defines it; without,
    // 16 bits keep the low bits of the 32-bit step (1.5 wraps to -16389, 2 to -6), a NaN gives 0
    // and steps beyond the int32 range saturate instead of being undefined.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The two channels hold their NaN at different positions, so a mix-up of channels or frames in
    // the interleaved output would show.
    ZeSampleBuffer b = MakeBuffer({{nan, 1.5f, -1e6f, 1e6f, -0.25f}, {0.5f, nan, 2.0f, -3.0f, 1e-9f}});
    struct Case
    {
        const char* name;
        bool clip;
        int32_t bits;
        std::vector<int64_t> expected; // interleaved: frame 0 left, right, frame 1 ...
    };
    // Without clipping, 1.5 x 32765 = 49147, which minus 65536 is -16389, and -3 x 32765 = -98295,
    // which plus 65536 is -32759. The samples of -1e6 and 1e6 go beyond even the int32 range and
    // come out as the 16-bit extremes -32768 and 32767 instead of wrapped low bits. In 32 bits,
    // -0.25 x 2^31 = -536870912, and 1e-9 still leaves 2 steps.
    const Case cases[] = {
        {"16 clipped", true, 16, {32765, 16382, 32765, 32765, -32765, 32765, 32765, -32765, -8191, 0}},
        {"16 unclipped", false, 16, {0, 16382, -16389, 0, -32768, -6, 32767, -32759, -8191, 0}},
        {"32 clipped",
         true,
         32,
         {INT32_MAX, 1073741824, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, -536870912, 2}},
        {"32 unclipped",
         false,
         32,
         {0, 1073741824, INT32_MAX, 0, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, -536870912, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        void* out = nullptr;
        // Five frames of two channels make ten samples.
        ASSERT_EQ(b.ExportPCM(&out, c.clip, true, c.bits, false), 10 * c.bits / 8);
        for (int i = 0; i < 10; ++i)
        {
            const int64_t v = c.bits == 16 ? static_cast<const int16_t*>(out)[i] : static_cast<const int32_t*>(out)[i];
            EXPECT_EQ(v, c.expected[static_cast<size_t>(i)]) << "sample " << i;
        }
        ZeSampleBuffer::FreePCM(out);
    }
    // The single-channel exports must treat a NaN as ExportPCM does: it is sample 1 of the second
    // channel and sample 0 of the first.
    int16_t c16[5];
    b.ExportChannel16(c16, 1, true);
    EXPECT_EQ(c16[1], 32765) << "NaN";
    int32_t c32[5];
    b.ExportChannel32(c32, 0, true);
    EXPECT_EQ(c32[0], INT32_MAX) << "NaN";
}

TEST(ZeSampleBufferPCMTest, ResampleKeepsFormatAndDropsNameAndChunks)
{
    for (bool highQuality : {false, true})
    {
        SCOPED_TRACE(highQuality);
        ZeSampleBuffer b = MakeSignal(2, 48000, 48000, 7);
        b.SetName(ZeString("x"));
        b.SetChunkList(std::make_unique<ZeWaveChunkList>());
        b.SetBits(24);
        // The copy is taken before any resampling, so that both buffers start from the same
        // samples and differ only in the last argument given to Resample.
        ZeSampleBuffer plain = b;
        // Asking for the length the buffer already has returns early, which is why the name
        // survives here but is gone after the real conversion below.
        b.Resample(48000, highQuality, true);
        EXPECT_EQ(b.GetName(), ZeString("x")) << "same length does nothing";

        b.Resample(24000, highQuality, true);
        plain.Resample(24000, highQuality, false);
        EXPECT_EQ(b.GetLength(), 24000);
        EXPECT_EQ(b.GetChannelCount(), 2);
        EXPECT_EQ(b.GetBits(), 24);
        EXPECT_TRUE(b.GetName().IsEmpty());
        EXPECT_EQ(b.GetChunkList(), nullptr);
        // The last argument of Resample turns on scaling of the result: at half the length, the
        // scaled samples are twice the plain ones.
        for (int i = 100; i < 23900; i += 997)
            EXPECT_NEAR(b.GetChannel(1)[i], 2.0f * plain.GetChannel(1)[i], 1e-5) << i;
    }
    // A 440 Hz sine keeps its shape through both paths at half the rate.
    for (bool highQuality : {false, true})
    {
        SCOPED_TRACE(highQuality);
        ZeSampleBuffer sine;
        sine.SetFormat(1, 48000, 4800, false);
        for (int i = 0; i < 4800; ++i)
            sine.GetChannel(0)[i] = static_cast<float>(std::sin(2 * M_PI * 440.0 * i / 48000));
        sine.ChangeSampleRate(24000, highQuality, false);
        EXPECT_EQ(sine.GetLength(), 2400);
        EXPECT_EQ(sine.GetSampleRate(), 24000);
        // Output i is the sine at i / 24000 s. The first and last 100 outputs are left out, since
        // near the ends the interpolation reaches past the samples. The simpler path gets ten
        // times the tolerance.
        for (int i = 100; i < 2300; i += 37)
            EXPECT_NEAR(sine.GetChannel(0)[i], std::sin(2 * M_PI * 440.0 * i / 24000), highQuality ? 2e-3 : 2e-2) << i;
    }
    ZeSampleBuffer rate = MakeSignal(1, 100, 44100, 1);
    // At 44100.4 the 100 samples would become 100.0009, which is still 100, so the length stays.
    // Doubling the rate then doubles it.
    rate.ChangeSampleRate(44100.4, true, false);
    EXPECT_EQ(rate.GetLength(), 100);
    rate.ChangeSampleRate(88200, false, false);
    EXPECT_EQ(rate.GetLength(), 200);
    ZeSampleBuffer empty;
    // With no samples to convert, the call leaves even the sample rate alone.
    empty.ChangeSampleRate(96000, false, false);
    EXPECT_EQ(empty.GetSampleRate(), 48000);
}

TEST(ZeSampleBufferMixTest, MixFromRangesAndRouting)
{
    ZeSampleBuffer source = MakeBuffer({{1, 2, 3, 4, 5}});
    ZeSampleBuffer target = MakeBuffer({Vec(8, 9.0f)});
    // Target frame 0 takes source position -2, so the source's first sample lands in frame 2. When
    // replacing, frames before the source and after its end become 0; none of the old 9s may
    // remain.
    target.MixFrom(0, 8, source, -2, 1.0f, 0.0f, 1.0f, nullptr, false);
    EXPECT_EQ(Samples(target, 0), (Vec{0, 0, 1, 2, 3, 4, 5, 0}));
    ZeSampleBuffer mixed = MakeBuffer({Vec(8, 9.0f)});
    // When mixing, frames past the source's end keep what they had: 9 + 2 x 1 = 11 at the start,
    // and 9 from frame 5 on.
    mixed.MixFrom(0, 8, source, 0, 2.0f, 0.0f, 1.0f, nullptr, true);
    EXPECT_EQ(Samples(mixed, 0), (Vec{11, 13, 15, 17, 19, 9, 9, 9}));

    ZeSampleBuffer stereo;
    stereo.SetFormat(2, 48000, 5, true);
    stereo.MixFrom(0, 5, source, 0, 1.0f, 0.0f, 1.0f, nullptr, false);
    EXPECT_EQ(Samples(stereo, 0), Samples(stereo, 1));
    ZeSampleBuffer pair = MakeBuffer({{1, 1}, {2, 2}});
    ZeSampleBuffer panned = MakeBuffer({{0, 0}, {0, 0}});
    // Panned fully right, the left channel moves into the right one: 1 + 2 = 3, and the left is
    // silent.
    panned.MixFrom(0, 2, pair, 0, 1.0f, 1.0f, 1.0f, nullptr, false);
    EXPECT_EQ(Samples(panned, 0), (Vec{0, 0}));
    EXPECT_EQ(Samples(panned, 1), (Vec{3, 3}));
}

TEST(ZeSampleBufferMixTest, RoutingRunsThroughTheStereoAndGainKernels)
{
    // Width 0 folds a stereo source to the constant-power middle: (L + R)·√½ in both channels.
    ZeSampleBuffer pair = MakeBuffer({{1, 0.5f}, {0, 0.5f}});
    ZeSampleBuffer narrow = MakeBuffer({{0, 0}, {0, 0}});
    narrow.MixFrom(0, 2, pair, 0, 1.0f, 0.0f, 0.0f, nullptr, false);
    for (int32_t c = 0; c < 2; ++c)
    {
        EXPECT_NEAR(narrow.GetChannel(c)[0], std::sqrt(0.5f), 1e-6f) << c;
        EXPECT_NEAR(narrow.GetChannel(c)[1], std::sqrt(0.5f), 1e-6f) << c;
    }

    // Pan with a gain envelope, width and mono spreading give the kernels' bits, and allocate nothing.
    std::vector<float> left(600), right(600);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
        right[i] = static_cast<float>(std::cos(0.013 * static_cast<double>(i)));
    }
    ZeSampleBuffer stereo = MakeBuffer({left, right});
    ZeSampleBuffer mono = MakeBuffer({left});
    // The two channels start from different values, so that swapped outputs can't pass.
    ZeSampleBuffer target = MakeBuffer({Vec(600, 0.25f), Vec(600, -0.5f)});
    {
        // Counts allocations within this scope only. Source and target buffers are made beforehand
        // because creating them allocates.
        const ZeAllocationCount count;
        target.MixFrom(0, 600, stereo, 0, 0.7f, 0.3f, 1.4f, nullptr, true);
        target.MixFrom(0, 600, mono, 0, 0.9f, 0.0f, 1.0f, nullptr, true);
        EXPECT_EQ(count.Count(), 0);
    }
    // The same two kernels run by hand, in the same order and on the same starting values. The
    // results are compared for exact equality, so a change in the order of the float operations in
    // MixFrom would show.
    Vec l(600, 0.25f), r(600, -0.5f);
    panStereoWidthFloat(l.data(), r.data(), left.data(), right.data(), 600, 0.7f, 0.3f, 1.4f, 1, nullptr);
    addScaledToTwoFloat(l.data(), r.data(), left.data(), 600, 0.9f);
    EXPECT_EQ(Samples(target, 0), l);
    EXPECT_EQ(Samples(target, 1), r);

    // A mono source into one channel adds through the fused multiply-add kernel.
    ZeSampleBuffer single = MakeBuffer({Vec(600, 0.1f)});
    single.MixFrom(0, 600, mono, 0, 0.3f, 0.0f, 1.0f, nullptr, true);
    Vec expected(600, 0.1f);
    // The gain goes through the kernel as well: the expected value is computed with its single
    // rounding, which separate multiplication and addition need not match.
    addScaledFloat(expected.data(), left.data(), 600, 0.3f);
    EXPECT_EQ(Samples(single, 0), expected);
}

namespace
{
/// A mono source at 48 kHz whose sample i holds i.
void MakeRampSource(ZeSampleBuffer& source, int32_t length)
{
    source.SetFormat(1, 48000, length, false);
    for (int32_t i = 0; i < length; ++i)
        source.GetChannel(0)[i] = static_cast<float>(i);
}
} // namespace

TEST(ZeSampleBufferMixTest, MixFromResampledStepsAndBlocks)
{
    ZeSampleBuffer source;
    MakeRampSource(source, 1000);
    ZeSampleBuffer target;
    target.SetFormat(1, 48000, 1000, false);
    // At two source samples a frame, playback stops at position 998, two short of the source's
    // length. Frame 498 is therefore the last one played, reading 996, and frame 499 is zeroed.
    // The return value is the position where playback would go on.
    EXPECT_DOUBLE_EQ(target.MixFromResampled(0, 1000, source, 0.0, 2.0, 1.0f, 0, 1, nullptr, false), 998.0);
    EXPECT_FLOAT_EQ(target.GetChannel(0)[498], 996.0f);
    EXPECT_EQ(target.GetChannel(0)[499], 0.0f);

    ZeSampleBuffer longSource;
    longSource.SetFormat(1, 48000, 4000, false);
    for (int i = 0; i < 4000; ++i)
        longSource.GetChannel(0)[i] = static_cast<float>(i);
    ZeSampleBuffer longTarget;
    longTarget.SetFormat(1, 48000, 3000, false);
    EXPECT_DOUBLE_EQ(longTarget.MixFromResampled(0, 3000, longSource, 0.5, 1.0, 1.0f, 0, 1, nullptr, false), 3000.5);
    // On a ramp the interpolated value equals the position read, i + 0.5. The indices sit on both
    // sides of the borders at 1024 and 2048, where a position carried over wrongly between blocks
    // would cause a jump.
    for (int i : {1, 1023, 1024, 2047, 2048, 2999})
        EXPECT_FLOAT_EQ(longTarget.GetChannel(0)[i], i + 0.5f) << i;
}

namespace
{
// A function over source positions 0 … length: from startY to endY along the envelope's curve.
void MakeRamp(ZeEnvelope& envelope, ZeEnvelopeFunction& function, double startY, double endY, double length)
{
    // The order matters: the shape is set, stretched to the wanted length and marked as changed
    // before the function is built from it. Equal start and end values give a constant function.
    envelope.Reset(startY, endY);
    envelope.ScaleX(length, true);
    envelope.Changed();
    function.Build(envelope, false, true);
}
} // namespace

TEST(ZeSampleBufferMixTest, GainEnvelopeFollowsTheSourcePosition)
{
    ZeSampleBuffer source;
    source.SetFormat(2, 48000, 3000, false);
    // With constant channels, the output shows the gain directly. The opposite sign and half size
    // of the right one tell the channels apart.
    for (int i = 0; i < 3000; ++i)
    {
        source.GetChannel(0)[i] = 1.0f;
        source.GetChannel(1)[i] = -0.5f;
    }
    ZeEnvelope envelope;
    ZeEnvelopeFunction function;
    MakeRamp(envelope, function, 0.0, 1.0, 3000);

    for (bool mix : {false, true})
    {
        SCOPED_TRACE(mix);
        ZeSampleBuffer target;
        target.SetFormat(2, 48000, 2500, false);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 2500; ++i)
                target.GetChannel(c)[i] = 0.25f;
        // Source 500 … 2999 into target 0 … 2499, in blocks of 1024 with the envelope carried along.
        target.MixFrom(0, 2500, source, 500, 2.0f, 0.0f, 1.0f, &function, mix);
        // The target holds 0.25 beforehand: mixing keeps it under the new signal, replacing drops
        // it.
        const float base = mix ? 0.25f : 0.0f;
        for (int i : {0, 1023, 1024, 2048, 2499})
        {
            // The envelope belongs to the source: target frame i uses its value at source position
            // 500 + i, times the gain of 2.
            const float g = 2.0f * static_cast<float>(function.GetValue(500.0 + i));
            EXPECT_NEAR(target.GetChannel(0)[i], base + g, 1e-5) << i;
            EXPECT_NEAR(target.GetChannel(1)[i], base - 0.5f * g, 1e-5) << i;
        }
        EXPECT_GT(target.GetChannel(0)[2499], target.GetChannel(0)[0]);
    }

    // Panned: the per-sample gains go through the balance kernel (pan 1 moves left into right).
    ZeSampleBuffer panned;
    panned.SetFormat(2, 48000, 100, false);
    panned.MixFrom(0, 100, source, 0, 1.0f, 1.0f, 1.0f, &function, false);
    for (int i : {0, 50, 99})
    {
        const float g = static_cast<float>(function.GetValue(i));
        EXPECT_NEAR(panned.GetChannel(0)[i], 0.0f, 1e-6);
        // Full right sums both channels: (1 - 0.5) x g = 0.5 x g.
        EXPECT_NEAR(panned.GetChannel(1)[i], 0.5f * g, 1e-6) << i;
    }

    // Resampled: the envelope is read at the fractional positions.
    ZeSampleBuffer mono;
    mono.SetFormat(1, 48000, 400, false);
    // 400 frames at 1.5 source samples each advance the position by 600. A mono target takes only
    // the first channel of the stereo source; with the -0.5 of the second folded in, the values
    // below would be lower.
    EXPECT_DOUBLE_EQ(mono.MixFromResampled(0, 400, source, 10.25, 1.5, 1.0f, 0, 1, &function, false), 10.25 + 600);
    for (int i : {0, 100, 399})
        EXPECT_NEAR(mono.GetChannel(0)[i], function.GetValue(10.25 + 1.5 * i), 1e-5) << i;
}

TEST(ZeSampleBufferMixTest, PitchedPlaybackFollowsThePitchEnvelope)
{
    ZeSampleBuffer source;
    source.SetFormat(1, 48000, 4000, false);
    // Each sample holds its own position divided by 4000, so an output value tells where in the
    // source it was read.
    for (int i = 0; i < 4000; ++i)
        source.GetChannel(0)[i] = static_cast<float>(i) / 4000.0f;
    struct Case
    {
        const char* name;
        double octaves;
        double speed;
    } cases[] = {{"own speed", 0.0, 1.0}, {"an octave up", 1.0, 2.0}, {"half an octave up", 0.5, std::sqrt(2.0)}};
    // The pitch envelope is in octaves, so the speed is 2 to that power: half an octave gives
    // 1.414, and 1500 frames from position 3 end near 2124.3. Even at double speed the position
    // reaches only 3003, so the source's end plays no part.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeEnvelope pitch;
        ZeEnvelopeFunction pitchFunction;
        MakeRamp(pitch, pitchFunction, c.octaves, c.octaves, 4000);
        ZeSampleBuffer target;
        target.SetFormat(2, 48000, 1500, false);
        const double end = target.MixFromPitched(0, 1500, source, 3.0, 1e9, 1.0f, 0, 1, pitchFunction, nullptr, false);
        EXPECT_NEAR(end, 3.0 + 1500 * c.speed, 1e-5);
        for (int i : {0, 7, 8, 1023, 1024, 1499})
        {
            EXPECT_NEAR(target.GetChannel(0)[i], (3.0 + i * c.speed) / 4000.0, 1e-5) << i;
            // A mono source without panning must reach both channels bit for bit the same.
            EXPECT_EQ(target.GetChannel(0)[i], target.GetChannel(1)[i]);
        }
    }
}

TEST(ZeSampleBufferMixTest, PitchedPlaybackStopsAtTheEndAndSkipsNegativePositions)
{
    ZeSampleBuffer source;
    source.SetFormat(1, 48000, 100, false);
    for (int i = 0; i < 100; ++i)
        source.GetChannel(0)[i] = 1.0f;
    ZeEnvelope pitch, gain;
    ZeEnvelopeFunction pitchFunction, gainFunction;
    // Constant envelopes: one octave up means two source samples a frame, and the gain envelope
    // halves the level throughout.
    MakeRamp(pitch, pitchFunction, 1.0, 1.0, 100);
    MakeRamp(gain, gainFunction, 0.5, 0.5, 100);

    ZeSampleBuffer target;
    target.SetFormat(1, 48000, 50, false);
    // Filled with 9 so that frames which have to be zeroed can be told from frames that were left
    // alone.
    for (int i = 0; i < 50; ++i)
        target.GetChannel(0)[i] = 9.0f;
    // Double speed from -4: four frames skipped (zeroed), then 20 → 2 … 40 at 2 samples a frame up to the end.
    const double end =
        target.MixFromPitched(0, 50, source, -4.0, 40.0, 2.0f, 0, 1, pitchFunction, &gainFunction, false);
    // Negative positions advance by one sample a frame, so frames 0 to 3 bring -4 up to 0. Frames
    // 4 to 23 are 20 frames at double speed, 0 to 40. The given limit of 40 stops playback here,
    // well before the source's 100 samples run out.
    EXPECT_DOUBLE_EQ(end, 40.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(target.GetChannel(0)[i], 0.0f) << i;
    EXPECT_FLOAT_EQ(target.GetChannel(0)[4], 1.0f); // gain 2 x envelope 0.5
    EXPECT_FLOAT_EQ(target.GetChannel(0)[23], 1.0f);
    EXPECT_EQ(target.GetChannel(0)[24], 0.0f); // after the end: zeroed when replacing
    EXPECT_EQ(target.GetChannel(0)[49], 0.0f);

    // A position past the end renders nothing and returns it; mixing leaves the target alone.
    ZeSampleBuffer untouched;
    untouched.SetFormat(1, 48000, 10, false);
    untouched.GetChannel(0)[3] = 7.0f;
    EXPECT_DOUBLE_EQ(untouched.MixFromPitched(0, 10, source, 60.0, 50.0, 1.0f, 0, 1, pitchFunction, nullptr, true),
                     60.0);
    EXPECT_EQ(untouched.GetChannel(0)[3], 7.0f);
}

TEST(ZeSampleBufferMixTest, FramesBeforeTheTargetsStartAreSteppedOverNotWritten)
{
    // The target borrows its samples 4 into a guarded array: nothing may land in the guard.
    ZeSampleBuffer source;
    MakeRampSource(source, 400);
    ZeEnvelope pitch;
    ZeEnvelopeFunction pitchFunction;
    // One octave up is double speed, so the pitched player covers the same positions as the
    // resampled one at step 2 and both share the expected values.
    MakeRamp(pitch, pitchFunction, 1.0, 1.0, 400);
    struct Case
    {
        const char* name;
        bool pitched;
        bool mix;
    } cases[] = {{"resampled, replacing", false, false},
                 {"resampled, mixing", false, true},
                 {"pitched, replacing", true, false},
                 {"pitched, mixing", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> samples(4 + 10, 9.0f);
        float* channels[1] = {samples.data()};
        ZeSampleBuffer target;
        // The offset of 4 makes target frame 0 the fifth float of the array. Writing to frame -3
        // would hit element 1, inside the guard.
        target.AttachExternal(channels, 1, 10, 4);
        target.SetSampleRate(48000);
        // Target frames -3 .. 4 at two source samples a frame from 10: frame 0 plays sample 16.
        // The players run on the audio thread: no allocation.
        double end = 0.0;
        {
            const ZeAllocationCount count;
            end = c.pitched ? target.MixFromPitched(-3, 8, source, 10.0, 1e9, 1.0f, 0, 1, pitchFunction, nullptr, c.mix)
                            : target.MixFromResampled(-3, 8, source, 10.0, 2.0, 1.0f, 0, 1, nullptr, c.mix);
            EXPECT_EQ(count.Count(), 0);
        }
        // All eight frames move the position, including the three that aren't written: 10 + 8 x 2
        // = 26.
        EXPECT_NEAR(end, 26.0, 1e-6);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(samples[i], 9.0f) << "guard " << i;
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(target.GetChannel(0)[i], 16.0f + 2 * i + (c.mix ? 9.0f : 0.0f), 1e-3) << i;
        // The request ends at frame 4. Frames after it belong to the caller and keep their 9, even
        // when replacing.
        for (int i = 5; i < 10; ++i)
            EXPECT_EQ(target.GetChannel(0)[i], 9.0f) << i;
    }
}

TEST(ZeSampleBufferPCMTest, HighQualityDownsamplingDoesNotAlias)
{
    // 48 kHz to 22.05 kHz: a 20 kHz tone lies above the new Nyquist frequency and must vanish (below
    // -60 dB) instead of folding back to 2.05 kHz; a 5 kHz tone passes. Both through ChangeSampleRate.
    struct Case
    {
        double frequency;
        double lowestRms, highestRms;
    };
    // The new Nyquist frequency is 11025 Hz, so 12 kHz checks a tone just above it, where the
    // filter has the least room to cut. A full-scale sine has an RMS of 0.707: the upper bounds of
    // the blocked tones are a thousandth of that, and 0.69 to 0.73 lets the 5 kHz tone pass nearly
    // unchanged.
    const Case cases[] = {
        {20000.0, 0.0, 0.001 / std::sqrt(2.0)}, {5000.0, 0.69, 0.73}, {12000.0, 0.0, 0.001 / std::sqrt(2.0)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frequency);
        ZeSampleBuffer tone;
        tone.SetFormat(1, 48000, 48000, false);
        for (int i = 0; i < 48000; ++i)
            tone.GetChannel(0)[i] = static_cast<float>(std::sin(2 * M_PI * c.frequency * i / 48000));
        tone.ChangeSampleRate(22050, true, false);
        ASSERT_EQ(tone.GetLength(), 22050);
        double sum = 0.0;
        // Measures 18000 outputs from the middle. At the ends the tone starts and stops abruptly,
        // which would add to the level.
        for (int i = 2000; i < 20000; ++i)
            sum += static_cast<double>(tone.GetChannel(0)[i]) * tone.GetChannel(0)[i];
        const double rms = std::sqrt(sum / 18000);
        EXPECT_GE(rms, c.lowestRms);
        EXPECT_LE(rms, c.highestRms);
    }
}

TEST(ZeSampleBufferPCMTest, HighQualityWeightRowsMatchTheKernelReadAtEachOutput)
{
    // The precomputed weight rows, stepped through without a division per output and summed in
    // vector lanes, give each output the stretched kernel's read at k x length / newLength to
    // within float rounding, rising and falling, at both ends and for a stereo buffer.
    struct Case
    {
        int32_t length, newLength;
    };
    // The pairs cover rising by a fraction and by exactly two, falling by more than half, and a
    // ratio barely above 1.
    for (const Case& c : {Case{4410, 4800}, Case{9600, 4410}, Case{4800, 9600}, Case{1000, 999}})
    {
        SCOPED_TRACE(c.newLength);
        ZeSampleBuffer b = MakeSignal(2, c.length, 48000, 11);
        // Resample works in place, so the original samples are kept to compute the expected values
        // from.
        const ZeSampleBuffer source = b;
        b.Resample(c.newLength, true, false);
        ASSERT_EQ(b.GetLength(), c.newLength);
        const double ratio = static_cast<double>(c.length) / c.newLength;
        // How far the kernel reads to each side at this ratio. The copy below is padded with that
        // many zeros, so that reads near both ends stay inside the vector and find silence.
        const int32_t reach = BandLimitedReachForRatio(ratio);
        for (int32_t channel = 0; channel < 2; ++channel)
        {
            std::vector<float> padded(static_cast<size_t>(c.length + 2 * reach + 2), 0.0f);
            std::memcpy(padded.data() + reach, source.GetChannel(channel),
                        static_cast<size_t>(c.length) * sizeof(float));
            float worst = 0.0f;
            for (int32_t k = 0; k < c.newLength; ++k)
            {
                // The position is split with integers, so that no rounding error builds up along
                // the buffer. From 9600 to 4410, output 1 lies at 9600 / 4410: whole part 2,
                // remainder 780, fraction 0.177. 64 bits keep the product from overflowing.
                const int64_t numerator = static_cast<int64_t>(k) * c.length;
                const int64_t whole = numerator / c.newLength;
                const double fraction = static_cast<double>(numerator % c.newLength) / c.newLength;
                // The kernel is stretched only when samples are dropped. For a rising rate the
                // ratio is below 1 and the kernel keeps its normal width.
                const float expected =
                    ReadBandLimitedSampleAtRatio(padded.data() + reach + whole, fraction, std::max(ratio, 1.0));
                worst = std::max(worst, std::fabs(b.GetChannel(channel)[k] - expected));
            }
            EXPECT_LT(worst, 2e-5f) << channel;
        }
    }
}

TEST(ZeSampleBufferPCMTest, HighQualityPathsForFewAndManyFractions)
{
    // 200000 -> 183750 samples has 147 distinct fractions (weights computed once); 200003 (a prime)
    // -> 183752 has too many, and each output is read through the stretched kernel directly. Both
    // keep a 1 kHz tone.
    for (int32_t length : {200000, 200003})
    {
        SCOPED_TRACE(length);
        // 200000 and 183750 share the factor 1250, and 183750 / 1250 leaves the 147 fractions.
        // With a prime length there is no common factor, so each of the 183752 outputs has a
        // fraction of its own.
        const int32_t newLength = length == 200000 ? 183750 : 183752;
        ZeSampleBuffer tone;
        tone.SetFormat(1, 48000, length, false);
        for (int i = 0; i < length; ++i)
            tone.GetChannel(0)[i] = static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / 48000));
        tone.Resample(newLength, true, false);
        const double ratio = static_cast<double>(length) / newLength;
        // Output k lies at source sample k x ratio, so the tone is compared at that time. 1000
        // outputs at each end are skipped because the kernel reads past the samples there.
        for (int k = 1000; k < newLength - 1000; k += 997)
            ASSERT_NEAR(tone.GetChannel(0)[k], std::sin(2 * M_PI * 1000.0 * k * ratio / 48000), 2e-3) << k;
    }
}

// A buffer resampled to no samples at all (one sample taken to a lower rate, or a length below 0)
// keeps its channels and holds nothing, in both qualities; the high-quality path once failed
// with an exception of the C++ library.
TEST(ZeSampleBufferPCMTest, ResamplingToNoSamplesLeavesAnEmptyBuffer)
{
    for (bool highQuality : {false, true})
        for (int32_t target : {0, -3})
        {
            SCOPED_TRACE(testing::Message() << highQuality << " " << target);
            ZeSampleBuffer b = MakeSignal(2, 5, 48000, 1);
            // A negative length is taken as 0. The scaling flag is on as well, so the zero length
            // also passes through that option.
            EXPECT_NO_THROW(b.Resample(target, highQuality, true));
            EXPECT_EQ(b.GetLength(), 0);
            EXPECT_EQ(b.GetChannelCount(), 2);
        }
    for (bool highQuality : {false, true})
    {
        ZeSampleBuffer one = MakeSignal(2, 1, 48000, 1);
        // One sample from 48000 to 44100 would be 0.92 samples, cut to 0. The new rate is still
        // stored, unlike for a buffer that was empty before the call, which keeps its old one.
        EXPECT_NO_THROW(one.ChangeSampleRate(44100, highQuality, false));
        EXPECT_EQ(one.GetLength(), 0);
        EXPECT_EQ(one.GetSampleRate(), 44100);
    }
}
