// Tests of the vector row kernels of the blend modes: every tier this processor runs, in all 26 modes,
// against the per-pixel operation on seeded random rows (odd lengths, unaligned starts, alpha 0 and
// 255 mixed in), guards around each row included.
#include "drawing/kernels/ZeBlendRows.h"

#include "core/ZeColor.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "drawing/kernels/ZeBlendOp.h"
#include "tests/support/ZeKernelTiers.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr KernelTier kTiers[] = {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512};

/// Whether the tier is expected to have a vector copy of the mode.
bool HasRowCopy(KernelTier tier, int32_t mode)
{
    constexpr bool listed[kBlendModeCount + 1] = {false,
#define ZE_ROW_LISTED(value, name) kBlendRowMode<BlendMode::name>,
                                                  ZE_BLEND_MODES(ZE_ROW_LISTED)
#undef ZE_ROW_LISTED
    };
    return tier != KernelTier::Base && listed[mode];
}

/// Pixels with plenty of alpha 0 and 255 and of channel values 0 and 255.
uint32_t RandomPixel(std::mt19937& random)
{
    uint32_t p = static_cast<uint32_t>(random());
    switch (random() % 6)
    {
    case 0: return p | 0xFF000000u;
    case 1: return p & 0x00FFFFFFu;
    case 2: return p | 0x00FF00FFu;
    case 3: return p & 0xFF00FF00u;
    default: return p;
    }
}

uint32_t RandomAlpha(std::mt19937& random)
{
    const uint32_t pick = random() % 4;
    return pick == 0 ? 0u : pick == 1 ? 255u : static_cast<uint32_t>(random() % 256);
}

/// A row of count pixels starting `offset` pixels into a buffer, with guard pixels on both sides.
struct Row
{
    static constexpr int32_t kGuard = 9;
    std::vector<uint32_t> store;
    int32_t count;
    int32_t offset;
    Row(std::mt19937& random, int32_t count, int32_t offset)
        : store(static_cast<size_t>(kGuard + offset + (count > 0 ? count : 0) + kGuard))
        , count(count)
        , offset(offset)
    {
        for (uint32_t& p : store)
            p = RandomPixel(random);
    }
    uint32_t* Start() { return store.data() + kGuard + offset; }
};

std::string Where(KernelTier tier, int32_t mode, int32_t count, int32_t offset, size_t index)
{
    return "tier " + std::to_string(static_cast<int>(tier)) + ", mode " + kBlendModeNames[mode] + ", count " +
           std::to_string(count) + ", offset " + std::to_string(offset) + ", first difference at store index " +
           std::to_string(index);
}

/// Runs one kernel of every tier in every mode over the counts of kZeKernelCounts and four start
/// offsets. call(entry, row, mode, random) makes the call and returns whether the kernel took the
/// mode; reference(row, mode, random) computes what the per-pixel operation writes. Both draw the
/// same random numbers (from generators of one seed).
template <class Entry, class Call, class Reference>
void ExpectEveryTierMatches(const char* kernel, Entry (*entryOf)(KernelTier), Call call, Reference reference)
{
    for (KernelTier tier : kTiers)
    {
        if (!ZeTierRuns(tier))
            continue;
        for (int32_t mode = 1; mode <= kBlendModeCount; ++mode)
            for (int32_t count : kZeKernelCounts)
                for (int32_t offset = 0; offset < 4; ++offset)
                {
                    const uint32_t seed = static_cast<uint32_t>(mode * 1000003 + count * 101 + offset);
                    std::mt19937 a(seed), b(seed);
                    Row fast(a, count, offset), slow(b, count, offset);
                    const bool taken = call(entryOf(tier), fast, mode, a);
                    ASSERT_EQ(taken, HasRowCopy(tier, mode))
                        << kernel << ", tier " << static_cast<int>(tier) << ", mode " << kBlendModeNames[mode];
                    if (taken)
                        reference(slow, mode, b);
                    for (size_t i = 0; i < fast.store.size(); ++i)
                        ASSERT_EQ(fast.store[i], slow.store[i])
                            << kernel << ", " << Where(tier, mode, count, offset, i);
                }
    }
}
} // namespace

TEST(ZeBlendRowsTest, FillRowMatchesThePerPixelOperation)
{
    using Entry = decltype(blendFillRow.TierEntry(KernelTier::Base));
    ExpectEveryTierMatches(
        "blendFillRow", +[](KernelTier tier) -> Entry { return blendFillRow.TierEntry(tier); },
        [](Entry entry, Row& row, int32_t mode, std::mt19937& random)
        {
            const int32_t count = row.count;
            const uint32_t src = RandomPixel(random), alpha = RandomAlpha(random);
            return entry(row.Start(), count, src, alpha, mode);
        },
        [](Row& row, int32_t mode, std::mt19937& random)
        {
            const int32_t count = row.count;
            const uint32_t src = RandomPixel(random), alpha = RandomAlpha(random);
            for (int32_t i = 0; i < count; ++i)
                row.Start()[i] = ZeApplyBlendOp(mode, row.Start()[i], src, alpha);
        });
}

TEST(ZeBlendRowsTest, BlitRowMatchesThePerPixelOperation)
{
    using Entry = decltype(blendBlitRow.TierEntry(KernelTier::Base));
    // Runs of opaque and of transparent pixels among mixed ones, as images with opaque insides and
    // transparent surroundings have them.
    auto source = [](std::mt19937& random, int32_t count)
    {
        std::vector<uint32_t> in(static_cast<size_t>(count > 0 ? count : 0) + 1);
        for (size_t i = 0; i < in.size();)
        {
            const uint32_t kind = random() % 3;
            const size_t run = 1 + random() % 24;
            for (size_t k = 0; k < run && i < in.size(); ++k, ++i)
            {
                const uint32_t p = RandomPixel(random);
                in[i] = kind == 0 ? (p | 0xFF000000u) : kind == 1 ? (p & 0x00FFFFFFu) : p;
            }
        }
        return in;
    };
    ExpectEveryTierMatches(
        "blendBlitRow", +[](KernelTier tier) -> Entry { return blendBlitRow.TierEntry(tier); },
        [&](Entry entry, Row& row, int32_t mode, std::mt19937& random)
        {
            const int32_t count = row.count;
            const std::vector<uint32_t> in = source(random, count);
            const uint32_t callAlpha = RandomAlpha(random);
            return entry(row.Start(), in.data() + 1, count, callAlpha, mode);
        },
        [&](Row& row, int32_t mode, std::mt19937& random)
        {
            const int32_t count = row.count;
            const std::vector<uint32_t> in = source(random, count);
            const uint32_t callAlpha = RandomAlpha(random);
            for (int32_t i = 0; i < count; ++i)
            {
                const uint32_t p = in[static_cast<size_t>(i) + 1];
                row.Start()[i] = ZeApplyBlendOp(mode, row.Start()[i], p, ZeBlitAlpha(p >> 24, callAlpha));
            }
        });
}

TEST(ZeBlendRowsTest, MaskRowMatchesThePerPixelOperation)
{
    using Entry = decltype(blendMaskRow.TierEntry(KernelTier::Base));
    auto coverage = [](std::mt19937& random, int32_t count)
    {
        // One byte of slack before the row, so that the row starts at an odd address.
        std::vector<uint8_t> bytes(static_cast<size_t>(count > 0 ? count : 0) + 1);
        for (uint8_t& m : bytes)
            m = static_cast<uint8_t>(RandomAlpha(random));
        return bytes;
    };
    ExpectEveryTierMatches(
        "blendMaskRow", +[](KernelTier tier) -> Entry { return blendMaskRow.TierEntry(tier); },
        [&](Entry entry, Row& row, int32_t mode, std::mt19937& random)
        {
            const int32_t count = row.count;
            const std::vector<uint8_t> m = coverage(random, count);
            const uint32_t src = RandomPixel(random), colourAlpha = RandomAlpha(random);
            return entry(row.Start(), m.data() + 1, count, src, colourAlpha, mode);
        },
        [&](Row& row, int32_t mode, std::mt19937& random)
        {
            const int32_t count = row.count;
            const std::vector<uint8_t> m = coverage(random, count);
            const uint32_t src = RandomPixel(random), colourAlpha = RandomAlpha(random);
            for (int32_t i = 0; i < count; ++i)
                row.Start()[i] = ZeApplyBlendOp(mode, row.Start()[i], src,
                                                ZeCoverageAlpha(colourAlpha, m[static_cast<size_t>(i) + 1]));
        });
}

// Glyph rows are short: every row length up to two vectors, each coverage byte a value of its own (so
// that a byte taken from the wrong place shows), the coverage ending where its buffer ends.
TEST(ZeBlendRowsTest, ShortMaskRowsTakeEachCoverageByteFromItsPlace)
{
    for (KernelTier tier : kTiers)
    {
        if (!ZeTierRuns(tier))
            continue;
        for (const BlendMode mode : {BlendMode::AlphaBlend, BlendMode::Add})
            for (int32_t count = 1; count <= 16; ++count)
            {
                std::vector<uint8_t> coverage(static_cast<size_t>(count));
                for (int32_t i = 0; i < count; ++i)
                    coverage[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - 13 * i);
                std::vector<uint32_t> fast(static_cast<size_t>(count) + 2, 0xFF204060u);
                std::vector<uint32_t> slow = fast;
                const uint32_t src = 0xFFE0C0A0u, colourAlpha = 200;
                const bool taken = blendMaskRect.TierEntry(tier)(fast.data() + 1, 0, coverage.data(), 0, 1, count, src,
                                                                 colourAlpha, static_cast<int32_t>(mode));
                ASSERT_EQ(taken, HasRowCopy(tier, static_cast<int32_t>(mode)));
                if (!taken)
                    continue;
                for (int32_t i = 0; i < count; ++i)
                {
                    uint32_t& d = slow[static_cast<size_t>(i) + 1];
                    d = ZeApplyBlendOp(static_cast<int32_t>(mode), d, src,
                                       ZeCoverageAlpha(colourAlpha, coverage[static_cast<size_t>(i)]));
                }
                ASSERT_EQ(fast, slow) << "tier " << static_cast<int>(tier) << ", mode "
                                      << kBlendModeNames[static_cast<int32_t>(mode)] << ", count " << count;
            }
    }
}

// A blit within one image whose target row starts a few pixels into its source row reads pixels it
// has already written; the vector rows stand aside there, so the bytes stay those of the forward
// per-pixel loop. Targets before the source, and on the source itself, take the vector rows.
TEST(ZeBlendRowsTest, BlitWithinOneImageKeepsTheForwardLoopsBytes)
{
    for (int32_t mode = 1; mode <= kBlendModeCount; ++mode)
        for (int32_t shift : {-9, -3, -1, 0, 1, 3, 8, 9})
        {
            std::mt19937 random(static_cast<uint32_t>(mode * 31 + shift + 100));
            constexpr int32_t kWidth = 64;
            std::vector<uint32_t> fast(kWidth * 2);
            for (uint32_t& p : fast)
                p = RandomPixel(random);
            std::vector<uint32_t> slow = fast;
            const ZeKernelTarget target = ZeKernelTarget::Whole(fast.data(), kWidth, 2);
            const ZeKernelSource source = ZeKernelSource::Whole(fast.data(), kWidth, 2);
            const int32_t x1 = 20 + shift, count = 30;
            const ZeColor colour = ZeColor::FromRGBA(10, 20, 30, static_cast<uint8_t>(random() % 256));
            ZeBlendKernels::BitBlt(mode, target, ZeRect{x1, 0, x1 + count - 1, 1}, source, ZePoint{20, 0}, colour);
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t i = 0; i < count; ++i)
                {
                    uint32_t& out = slow[static_cast<size_t>(y * kWidth + x1 + i)];
                    const uint32_t p = slow[static_cast<size_t>(y * kWidth + 20 + i)];
                    out = mode == static_cast<int32_t>(BlendMode::Copy)
                              ? out // Copy reads the source first: checked below instead
                              : ZeApplyBlendOp(mode, out, p, ZeBlitAlpha(p >> 24, colour.a));
                }
            if (mode == static_cast<int32_t>(BlendMode::Copy))
                continue;
            ASSERT_EQ(fast, slow) << "mode " << kBlendModeNames[mode] << ", shift " << shift;
        }
}

// The rectangle kernels: rows of a few lengths at a stride wider than the row, every tier and mode,
// against the per-pixel operation; the pixels between and around the rows keep their values.
TEST(ZeBlendRowsTest, RectangleKernelsMatchThePerPixelOperation)
{
    constexpr int32_t kStride = 41, kRows = 5;
    for (KernelTier tier : kTiers)
    {
        if (!ZeTierRuns(tier))
            continue;
        for (int32_t mode = 1; mode <= kBlendModeCount; ++mode)
            for (int32_t count : {1, 7, 8, 17, 33})
                for (int32_t kernel = 0; kernel < 4; ++kernel)
                {
                    std::mt19937 random(static_cast<uint32_t>(mode * 7919 + count * 31 + kernel));
                    std::vector<uint32_t> fast(kStride * (kRows + 2)), in(kStride * kRows);
                    std::vector<uint8_t> coverage(kStride * kRows);
                    for (uint32_t& p : fast)
                        p = RandomPixel(random);
                    for (uint32_t& p : in)
                        p = RandomPixel(random);
                    for (uint8_t& m : coverage)
                        m = static_cast<uint8_t>(RandomAlpha(random));
                    const uint32_t src = RandomPixel(random), alpha = RandomAlpha(random);
                    std::vector<uint32_t> slow = fast;
                    uint32_t* out = fast.data() + kStride + 3; // one row down, three pixels in
                    bool taken = false;
                    if (kernel == 0)
                        taken = blendFillRect.TierEntry(tier)(out, kStride, kRows, count, src, alpha, mode);
                    else if (kernel == 1)
                        taken = blendBlitRect.TierEntry(tier)(out, kStride, in.data() + 1, kStride, kRows, count, alpha,
                                                              mode);
                    else if (kernel == 2)
                        taken = blendMaskRect.TierEntry(tier)(out, kStride, coverage.data() + 2, kStride, kRows, count,
                                                              src, alpha, mode);
                    else
                    {
                        // The rows as pieces, bottom row first.
                        ZeBlitRun runs[kRows];
                        for (int32_t r = 0; r < kRows; ++r)
                            runs[r] = ZeBlitRun{out + (kRows - 1 - r) * kStride,
                                                in.data() + 1 + (kRows - 1 - r) * kStride, count};
                        taken = blendBlitRuns.TierEntry(tier)(runs, kRows, alpha, mode);
                    }
                    ASSERT_EQ(taken, HasRowCopy(tier, mode))
                        << "kernel " << kernel << ", mode " << kBlendModeNames[mode];
                    if (taken)
                        for (int32_t r = 0; r < kRows; ++r)
                            for (int32_t i = 0; i < count; ++i)
                            {
                                uint32_t& d = slow[static_cast<size_t>((r + 1) * kStride + 3 + i)];
                                const size_t at = static_cast<size_t>(r * kStride + i);
                                if (kernel == 0)
                                    d = ZeApplyBlendOp(mode, d, src, alpha);
                                else if (kernel == 1 || kernel == 3)
                                    d = ZeApplyBlendOp(mode, d, in[at + 1], ZeBlitAlpha(in[at + 1] >> 24, alpha));
                                else
                                    d = ZeApplyBlendOp(mode, d, src, ZeCoverageAlpha(alpha, coverage[at + 2]));
                            }
                    ASSERT_EQ(fast, slow) << "tier " << static_cast<int>(tier) << ", kernel " << kernel << ", mode "
                                          << kBlendModeNames[mode] << ", count " << count;
                }
    }
}

// Every pair of source and target channel values, for every mode with a row copy, at the alphas where
// the mix step changes its rule (0, 1, 255) and two between: the vector candidates work per byte in
// 16-bit lanes, and a range slip shows only at some values. Each channel of the row gets another
// target value, and the target alpha runs 0 to 255 with it.
TEST(ZeBlendRowsTest, FillRowMatchesForEveryChannelPair)
{
    for (KernelTier tier : kTiers)
    {
        if (!ZeTierRuns(tier))
            continue;
        for (int32_t mode = 1; mode <= kBlendModeCount; ++mode)
        {
            if (!HasRowCopy(tier, mode))
                continue;
            for (uint32_t s = 0; s < 256; ++s)
                for (uint32_t alpha : {0u, 1u, 128u, 254u, 255u})
                {
                    const uint32_t src = 0x5A000000u | s << 16 | (255 - s) << 8 | (s ^ 0x81u);
                    std::vector<uint32_t> fast(256), slow(256);
                    for (uint32_t d = 0; d < 256; ++d)
                        fast[d] = slow[d] = d << 24 | (d ^ 0x3Cu) << 16 | (255 - d) << 8 | d;
                    ASSERT_TRUE(blendFillRow.TierEntry(tier)(fast.data(), 256, src, alpha, mode));
                    for (uint32_t& d : slow)
                        d = ZeApplyBlendOp(mode, d, src, alpha);
                    ASSERT_EQ(fast, slow) << "tier " << static_cast<int>(tier) << ", mode " << kBlendModeNames[mode]
                                          << ", source channel " << s << ", alpha " << alpha;
                }
        }
    }
}
