// Tests of the XML text scans: every tier's copy stops at the block of the first byte that is not
// plain, and all copies agree on seeded random text.
#include "io/xml/ZeXMLScanKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
constexpr KernelTier kTiers[] = {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512};

/// Letters with, now and then, one of the bytes either scan stops at (or a near miss of one).
std::vector<uint8_t> MostlyPlain(std::mt19937& rng, int32_t count)
{
    static constexpr uint8_t kOdd[] = {0x00, 0x0D, 0x0A, 0x0C, 0x0E, 0x22, 0x26, 0x3C, 0x3E, 0x7F, 0x80, 0xC3, 0xFF};
    std::vector<uint8_t> bytes(static_cast<size_t>(count > 0 ? count : 0) + 3);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> pick(0, 299);
    for (uint8_t& b : bytes)
    {
        const int p = pick(rng);
        b = p < static_cast<int>(sizeof kOdd) ? kOdd[p] : static_cast<uint8_t>(letter(rng));
    }
    return bytes;
}
} // namespace

TEST(ZeXMLScanKernelsTest, PlainBlocksEndAtTheBlockOfTheFirstOtherByte)
{
    // One byte that is not plain (a zero, a carriage return, each byte beyond ASCII) or a near miss
    // (a line feed, 0x0C, 0x0E, 0x7F) at every offset of letters, over lengths around the blocks.
    struct Case
    {
        uint8_t byte;
        bool plain;
    };
    const Case cases[] = {{0x00, false}, {0x0D, false}, {0x80, false}, {0xBF, false}, {0xFF, false},
                          {0x0A, true},  {0x0C, true},  {0x0E, true},  {0x7F, true}};
    for (const Case& c : cases)
        for (const int64_t n : {int64_t(0), int64_t(127), int64_t(128), int64_t(300), int64_t(512)})
            for (int64_t at = 0; at < n; ++at)
            {
                std::vector<uint8_t> bytes(static_cast<size_t>(n) + 1, 'q');
                bytes[static_cast<size_t>(at)] = c.byte;
                const int64_t whole = n / 128 * 128;
                const int64_t expected = !c.plain && at < whole ? at / 128 * 128 : whole;
                for (const KernelTier tier : kTiers)
                {
                    if (!ZeTierRuns(tier))
                        continue;
                    ASSERT_EQ(plainASCIIBlocks.TierEntry(tier)(bytes.data(), n), expected)
                        << "byte " << int(c.byte) << " at " << at << " of " << n << ", tier " << static_cast<int>(tier);
                }
            }
}

TEST(ZeXMLScanKernelsTest, EveryTierScansLikeTheBaseTier)
{
    ZeExpectSameOnEveryTier(plainASCIIBlocks,
                            [](auto entry, std::mt19937& rng, int32_t count)
                            {
                                // Long runs too: the counts of the table are short for blocks of 128.
                                const int32_t n = count > 0 ? count * 9 : count;
                                const std::vector<uint8_t> bytes = MostlyPlain(rng, n);
                                ZeKernelBytes out;
                                out.Add(entry(bytes.data(), n > 0 ? n : 0));
                                return out;
                            });
    ZeExpectSameOnEveryTier(skipPlainBlocks,
                            [](auto entry, std::mt19937& rng, int32_t count)
                            {
                                const int32_t n = count > 0 ? count * 5 : count;
                                const std::vector<uint8_t> bytes = MostlyPlain(rng, n);
                                // Two ranges from the generator, an empty one (first 0x80) among them.
                                std::uniform_int_distribution<int> any(0, 255);
                                ze::detail::ByteRanges r;
                                for (int k = 0; k < 2; ++k)
                                {
                                    const int low = any(rng) & (k == 0 ? 0x3F : 0xFF);
                                    const int span = any(rng) & 0x1F;
                                    r.first[k] = _mm_set1_epi8(static_cast<char>(low));
                                    r.span[k] = _mm_set1_epi8(static_cast<char>(low == 0x80 ? 0 : span));
                                }
                                ZeKernelBytes out;
                                const int32_t start = n > 3 ? any(rng) % 4 : 0;
                                out.Add(entry(bytes.data(), start, n > 0 ? n : 0, r));
                                return out;
                            });
}
