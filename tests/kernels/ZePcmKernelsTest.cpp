// Tests of the float to PCM kernels: worked samples, saturation, interleaving order, a plain scalar
// loop's bytes and tier agreement.
#include "kernels/ZePcmKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr float kPcmKernelsNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPcmKernelsInf = std::numeric_limits<float>::infinity();

/// The conversion written the obvious way, one sample at a time, in wider arithmetic.
int64_t PlainProduct(float s, float c, bool clip)
{
    // The order of the two limits matters for NaN: it is replaced by +1 before any comparison, so
    // a clipped NaN comes out at full scale, while without clipping it goes on to the product and
    // ends as 0.
    float v = s;
    if (clip)
    {
        v = std::isnan(s) ? 1.0f : std::fmin(s, 1.0f);
        v = v < -1.0f ? -1.0f : v;
    }
    // The product is rounded once, in float. The tests compare results for exact equality, so a
    // product taken in double could truncate to a neighbouring step and no longer match.
    const float p = v * c;
    if (std::isnan(p))
        return 0;
    // 2147483648 is exact in float but INT32_MAX is not, so the upper test has to include
    // equality. The lower one is strict because -2147483648 is itself a valid int32 and passes
    // through the truncation unchanged.
    if (p >= 2147483648.0f)
        return INT32_MAX;
    if (p < -2147483648.0f)
        return INT32_MIN;
    // Truncation goes towards zero on both sides: -0.25 * 32765 = -8191.25 gives -8191, not -8192.
    return static_cast<int64_t>(std::trunc(p));
}
int16_t Plain16(float s, float scale, bool clip)
{
    // The scale is folded into the constant first and the sample is multiplied once. Grouping it
    // as (s * scale) * 32765 would round twice and could change the last bit.
    const float c = scale * 32765.0f;
    const int64_t v = PlainProduct(s, c, clip);
    // No float equals 2147483647, so that value can only mean saturation. A product of exactly
    // -2147483648 is treated as saturated too and gives -32768, where its low 16 bits would give
    // 0.
    if (clip || v == INT32_MAX || v == INT32_MIN)
        return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
    // Unsaturated values keep their low 16 bits in two's complement, for negative products as
    // well: -40000 becomes 25536.
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}
int32_t Plain32(float s, float scale, bool clip)
{
    // PlainProduct already stays within int32, so the cast loses nothing with or without clipping.
    // A sample of 1 reaches 2147483648 and becomes INT32_MAX, while -1 lands exactly on INT32_MIN.
    return static_cast<int32_t>(PlainProduct(s, scale * 2147483648.0f, clip));
}
} // namespace

TEST(ZePcmKernelsTest, WorkedSamples)
{
    const std::vector<float> in = {1.0f, -1.0f, 2.0f, 0.5f, kPcmKernelsNaN, -kPcmKernelsInf, 1.5f, -0.25f};
    std::vector<int16_t> clipped(in.size());
    convertFloatToPcm16(clipped.data(), in.data(), 8, true, 1.0f);
    // Full scale is 32765 here, so clipped samples stop at 32765 and -32765 rather than at the
    // int16 limits. 0.5 gives 16382.5, which truncates to 16382.
    EXPECT_EQ(clipped, (std::vector<int16_t>{32765, -32765, 32765, 16382, 32765, -32765, 32765, -8191}));

    std::vector<int16_t> wrapped(in.size());
    convertFloatToPcm16(wrapped.data(), in.data(), 8, false, 1.0f);
    // 1.5 gives trunc(49147.5) = 49147, whose low 16 bits read as an int16 are -16389; NaN gives 0;
    // -inf is beyond every range and saturates.
    EXPECT_EQ(wrapped, (std::vector<int16_t>{32765, -32765, 65530 - 65536, 16382, 0, -32768, -16389, -8191}));

    std::vector<int32_t> clipped32(in.size());
    convertFloatToPcm32(clipped32.data(), in.data(), 8, true, 1.0f);
    // The literal 2147483648 does not fit an int, so the lowest value is written as a subtraction.
    // 0.5 gives exactly half of 2147483648, with no truncation involved.
    EXPECT_EQ(clipped32, (std::vector<int32_t>{2147483647, -2147483647 - 1, 2147483647, 1073741824, 2147483647,
                                               -2147483647 - 1, 2147483647, -536870912}));

    std::vector<int32_t> open32(in.size());
    convertFloatToPcm32(open32.data(), in.data(), 8, false, 1.0f);
    // For 32 bits the clip flag changes only the NaN entry of this list, from full scale to 0,
    // because samples beyond 1 saturate either way.
    EXPECT_EQ(open32, (std::vector<int32_t>{2147483647, -2147483647 - 1, 2147483647, 1073741824, 0, -2147483647 - 1,
                                            2147483647, -536870912}));
}

TEST(ZePcmKernelsTest, HugeProductsSaturateInsteadOfWrapping)
{
    // 3.0e9 * 32765 is about 9.8e13, far outside int32, so even the unclipped 16-bit path must
    // saturate. The last sample has a product near 70000, beyond int16 but well inside int32.
    const std::vector<float> in = {3.0e9f, -3.0e9f, kPcmKernelsInf, 70000.0f / 32765.0f};
    std::vector<int16_t> out16(4);
    convertFloatToPcm16(out16.data(), in.data(), 4, false, 1.0f);
    EXPECT_EQ(out16[0], INT16_MAX);
    EXPECT_EQ(out16[1], INT16_MIN);
    EXPECT_EQ(out16[2], INT16_MAX);
    std::vector<int32_t> out32(4);
    convertFloatToPcm32(out32.data(), in.data(), 4, false, 1.0f);
    EXPECT_EQ(out32[0], INT32_MAX);
    EXPECT_EQ(out32[1], INT32_MIN);
    EXPECT_EQ(out32[2], INT32_MAX);
    // A clipped int16 conversion with a scale above 1 stays at the int16 limits.
    std::vector<int16_t> loud(4);
    // Clipping bounds the sample to 1 before the scale is applied, so the product can still reach
    // 4 * 32765 = 131060. The second clamp, on the product, then brings it to 32767.
    convertFloatToPcm16(loud.data(), in.data(), 4, true, 4.0f);
    EXPECT_EQ(loud, (std::vector<int16_t>{INT16_MAX, INT16_MIN, INT16_MAX, INT16_MAX}));
}

TEST(ZePcmKernelsTest, InterleavesFramesInChannelOrder)
{
    std::vector<std::vector<float>> planes(3, std::vector<float>(8));
    // Each sample carries its own label, k * 8 + i, and dividing by 32765 lets the conversion give
    // that label back as an integer.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 8; ++i)
            planes[k][i] = static_cast<float>(k * 8 + i) / 32765.0f;
    const float* channels[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
    std::vector<int16_t> out(8, 99);
    // The last argument is the first frame to read and the 2 is the frame count, so the output is
    // frame 5 of the three planes (5, 13, 21), then frame 6 (6, 14, 22). The two trailing 99s show
    // that nothing is written past six samples.
    interleaveFloatToPcm16(out.data(), channels, 2, 3, true, 1.0f, 5);
    EXPECT_EQ(out, (std::vector<int16_t>{5, 13, 21, 6, 14, 22, 99, 99}));

    // With no channels or no frames the output must keep its old contents.
    std::vector<int32_t> none(2, 7);
    interleaveFloatToPcm32(none.data(), channels, 2, 0, true, 1.0f, 0);
    interleaveFloatToPcm32(none.data(), channels, 0, 3, true, 1.0f, 0);
    EXPECT_EQ(none, (std::vector<int32_t>{7, 7}));
}

TEST(ZePcmKernelsTest, MatchesPlainLoopBytes)
{
    std::mt19937 rng(11);
    // The scales reach different branches of Plain16. Unclipped, a sample of 1 at scale 3 gives
    // 98295 and wraps to 32759, while at 70000 it gives 2293550000, which passes 2147483648 and
    // saturates.
    for (float scale : {1.0f, 0.5f, 3.0f, 70000.0f})
    {
        std::vector<float> in = ZeRandomValues<float>(rng, 1000, 1.5f);
        for (bool clip : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " clip " << clip);
            std::vector<int16_t> out16(in.size());
            std::vector<int32_t> out32(in.size());
            std::vector<uint8_t> out24(in.size() * 3);
            convertFloatToPcm16(out16.data(), in.data(), 1000, clip, scale);
            convertFloatToPcm32(out32.data(), in.data(), 1000, clip, scale);
            // 24-bit PCM is the top three bytes of the 32-bit conversion.
            for (size_t i = 0; i < in.size(); ++i)
                for (int b = 0; b < 3; ++b)
                    out24[3 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(out32[i]) >> (8 + 8 * b));
            for (size_t i = 0; i < in.size(); ++i)
            {
                ASSERT_EQ(out16[i], Plain16(in[i], scale, clip)) << i << " " << in[i];
                ASSERT_EQ(out32[i], Plain32(in[i], scale, clip)) << i << " " << in[i];
                // The unsigned type makes the shifts plain byte picks, lowest kept byte first:
                // 0x12345678 yields 0x56, 0x34, 0x12.
                const uint32_t plain = static_cast<uint32_t>(Plain32(in[i], scale, clip));
                for (int b = 0; b < 3; ++b)
                    ASSERT_EQ(out24[3 * i + b], static_cast<uint8_t>(plain >> (8 + 8 * b)));
            }
        }
    }
}

TEST(ZePcmKernelsTest, SameOnEveryTier)
{
    for (bool clip : {false, true})
    {
        ZeExpectSameOnEveryTier(convertFloatToPcm16,
                                [clip](auto entry, std::mt19937& rng, int32_t count)
                                {
                                    std::vector<float> in = ZeKernelBuffer<float>(rng, count);
                                    // The extra factor carries more samples past full scale, for
                                    // example 0.8 to 1.04, so that the clipped and unclipped runs
                                    // differ.
                                    for (float& v : in)
                                        v *= 1.3f;
                                    std::vector<int16_t> out = ZeKernelBuffer<int16_t>(rng, count);
                                    entry(out.data(), in.data(), count, clip, 1.0f);
                                    ZeKernelBytes bytes;
                                    bytes.Add(out);
                                    return bytes;
                                });
        ZeExpectSameOnEveryTier(convertFloatToPcm32,
                                [clip](auto entry, std::mt19937& rng, int32_t count)
                                {
                                    std::vector<float> in = ZeKernelBuffer<float>(rng, count);
                                    std::vector<int32_t> out = ZeKernelBuffer<int32_t>(rng, count);
                                    entry(out.data(), in.data(), count, clip, 1.0f);
                                    ZeKernelBytes bytes;
                                    bytes.Add(out);
                                    return bytes;
                                });
        for (int32_t channelCount : {1, 2, 3, 5})
        {
            // The sample argument is there only for its type, which selects the output element, so
            // one body serves both the 16-bit and the 32-bit kernel.
            auto interleave = [clip, channelCount](auto entry, std::mt19937& rng, int32_t count, auto sample)
            {
                std::vector<std::vector<float>> planes;
                std::vector<const float*> channels;
                // Two spare frames are needed because the call below starts at frame 2 and reads
                // up to frame count + 1.
                for (int32_t k = 0; k < channelCount; ++k)
                    planes.push_back(ZeKernelBuffer<float>(rng, count + 2));
                for (auto& p : planes)
                    channels.push_back(p.data());
                using T = decltype(sample);
                std::vector<T> out = ZeKernelBuffer<T>(rng, count * channelCount);
                entry(out.data(), channels.data(), count, channelCount, clip, 0.75f, 2);
                ZeKernelBytes bytes;
                bytes.Add(out);
                return bytes;
            };
            ZeExpectSameOnEveryTier(interleaveFloatToPcm16, [&](auto entry, std::mt19937& rng, int32_t count)
                                    { return interleave(entry, rng, count, int16_t{}); });
            ZeExpectSameOnEveryTier(interleaveFloatToPcm32, [&](auto entry, std::mt19937& rng, int32_t count)
                                    { return interleave(entry, rng, count, int32_t{}); });
        }
    }
}

namespace
{
/// The nearest step written the obvious way: the product in double, NaN 0, the limits, lrint.
int32_t PlainNearest(float s, int32_t high)
{
    // A float and a 24-bit limit multiply exactly in double, so the rounding below sees the true
    // product and halves are real halves.
    const double v = static_cast<double>(s) * high;
    if (std::isnan(v))
        return 0;
    // For 16 bits this takes products above -32768.5 up to and including -32767.5 and returns
    // -32768. Anything lower falls to the clamp and gives -32767, so -32768.4 and -32768.6 end on
    // different steps.
    if (v <= -high - 0.5 && v > -high - 1.5)
        return -high - 1; // the lowest step's own import keeps it
    // The clamp has to come before lrint, which has no defined result for infinities or values out
    // of range. In the default rounding mode ties go to even: 0.5 gives 0, and both 1.5 and 2.5
    // give 2.
    return static_cast<int32_t>(std::lrint(std::clamp(v, -static_cast<double>(high), static_cast<double>(high))));
}
} // namespace

// The file writers' nearest steps on every tier, 16 and 24 bits, one, two and five channels, every
// length: halves (ties to even), the limits, beyond them, infinities and NaN, against the plain loop.
TEST(ZePcmKernelsTest, NearestStepsMatchThePlainLoopOnEveryTier)
{
    // Many entries are a wanted step divided by 32767 or 8388607, so that the product falls on or
    // beside a rounding boundary of that depth.
    const float special[] = {0.0f,
                             -0.0f,
                             1.0f,
                             -1.0f,
                             1.5f,
                             -1.5f,
                             kPcmKernelsNaN,
                             kPcmKernelsInf,
                             -kPcmKernelsInf,
                             0.5f / 32767.0f,
                             1.5f / 32767.0f,
                             2.5f / 8388607.0f,
                             32766.5f / 32767.0f,
                             -32767.5f / 32767.0f,
                             -32768.0f / 32767.0f,
                             -32768.4f / 32767.0f,
                             -32768.6f / 32767.0f,
                             -8388608.0f / 8388607.0f,
                             -1.05f,
                             -2.0f,
                             1.0f - 1e-7f,
                             -1.0f - 1e-7f,
                             1e-30f};
    std::mt19937 rng(0x9C11u);
    std::uniform_real_distribution<float> any(-1.2f, 1.2f);
    for (const int32_t channels : {1, 2, 5})
        for (const int32_t frames : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 100})
        {
            std::vector<std::vector<float>> data(static_cast<size_t>(channels));
            std::vector<const float*> at;
            for (auto& channel : data)
            {
                // About one sample in three is a special value, which mixes them with ordinary
                // ones at varying positions. The pointer is taken only after the channel is
                // filled, since push_back may move the storage.
                for (int32_t i = 0; i < frames; ++i)
                    channel.push_back(rng() % 3 == 0 ? special[rng() % std::size(special)] : any(rng));
                at.push_back(channel.data());
            }
            const size_t samples = static_cast<size_t>(channels * frames);
            std::vector<int16_t> expected16(samples);
            std::vector<uint8_t> expected24(3 * samples);
            for (int32_t i = 0; i < frames; ++i)
                for (int32_t c = 0; c < channels; ++c)
                {
                    const size_t k = static_cast<size_t>(i * channels + c);
                    expected16[k] = static_cast<int16_t>(PlainNearest(data[static_cast<size_t>(c)][i], 32767));
                    // 24-bit samples are rounded at their own limit and stored as the low three
                    // bytes, lowest first: -8388608 becomes 00 00 80. They are not cut from a
                    // 32-bit result as in the plain loop test above.
                    const int32_t v = PlainNearest(data[static_cast<size_t>(c)][i], 8388607);
                    for (int32_t b = 0; b < 3; ++b)
                        expected24[3 * k + static_cast<size_t>(b)] = static_cast<uint8_t>(v >> (8 * b));
                }
            for (KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
            {
                if (!ZeTierRuns(tier))
                    continue;
                SCOPED_TRACE(testing::Message() << "tier " << static_cast<int>(tier) << ", " << channels
                                                << " channels, " << frames << " frames");
                // The extra elements hold a known pattern, and the one right after the last sample
                // must survive. With zero frames that is element 0, so an empty call has to leave
                // the buffer alone.
                std::vector<int16_t> out16(samples + 3, 0x5A5A);
                interleaveFloatToPcmNearest16.TierEntry(tier)(out16.data(), at.data(), frames, channels);
                EXPECT_EQ(std::vector<int16_t>(out16.begin(), out16.begin() + static_cast<ptrdiff_t>(samples)),
                          expected16);
                EXPECT_EQ(out16[samples], 0x5A5A);
                std::vector<uint8_t> out24(3 * samples + 5, 0xA5);
                interleaveFloatToPcmNearest24.TierEntry(tier)(out24.data(), at.data(), frames, channels);
                EXPECT_EQ(std::vector<uint8_t>(out24.begin(), out24.begin() + static_cast<ptrdiff_t>(3 * samples)),
                          expected24);
                EXPECT_EQ(out24[3 * samples], 0xA5);
            }
        }
}
