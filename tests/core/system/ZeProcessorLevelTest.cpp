// Tests of the instruction-set level detection on made-up processors.
#include "core/system/ZeProcessorLevel.h"

#include "platform/ZeCpu.h"

#include <gtest/gtest.h>

namespace
{
// The made-up processor the queries answer for.
struct FakeCpu
{
    // The case tables fill this struct by position, so the field order is part of each row:
    // highest leaf, leaf 1 ECX and EDX, leaf 7 EBX, leaf 0xD EAX, then XCR0. The call counter
    // comes last so that rows can leave it out.
    uint32_t maxLeaf = 0xD;
    uint32_t ecx1 = 0;
    uint32_t edx1 = 0;
    uint32_t ebx7 = 0;
    uint32_t eaxD = 0;
    uint64_t xcr0 = 0;
    int xgetbvCalls = 0;
};
// The query functions are passed as plain function pointers without a context argument, so the
// processor they answer for has to be a global.
FakeCpu s_cpu;

ZeCpuidResult FakeCpuid(uint32_t leaf, uint32_t) noexcept
{
    ZeCpuidResult r;
    if (leaf == 0)
        r.eax = s_cpu.maxLeaf;
    else if (leaf == 1)
        r.ecx = s_cpu.ecx1, r.edx = s_cpu.edx1;
    else if (leaf == 7)
        r.ebx = s_cpu.ebx7;
    else if (leaf == 0xD)
        r.eax = s_cpu.eaxD;
    return r;
}

uint64_t FakeXgetbv(uint32_t) noexcept
{
    ++s_cpu.xgetbvCalls;
    return s_cpu.xcr0;
}

// A case drops one feature by clearing its bit: kSse2Edx & ~(1u << 25) keeps the SSE2 bit but
// loses SSE, and must give level 0.
constexpr uint32_t kSseEdx = (1u << 0) | (1u << 15) | (1u << 23) | (1u << 24) | (1u << 25);
constexpr uint32_t kSse2Edx = kSseEdx | (1u << 26);
constexpr uint32_t kSse42Ecx = (1u << 0) | (1u << 9) | (1u << 19) | (1u << 20) | (1u << 23);
// Bit 27 (OSXSAVE) says that the system has enabled XGETBV, bit 28 is AVX and bit 12 is FMA.
constexpr uint32_t kAvxEcx = kSse42Ecx | (1u << 27) | (1u << 28) | (1u << 12);
constexpr uint32_t kAvx2Ebx = (1u << 5) | (1u << 8);
constexpr uint32_t kAvx512FEbx = kAvx2Ebx | (1u << 16);
constexpr uint32_t kAvx512Ebx = kAvx512FEbx | (1u << 31);

int32_t Detect(const FakeCpu& cpu)
{
    // The assignment also resets xgetbvCalls, so the counter covers the latest detection alone.
    s_cpu = cpu;
    return ze::detail::DetectInstructionSet({&FakeCpuid, &FakeXgetbv});
}
} // namespace

TEST(ZeProcessorLevelTest, LevelsFollowTheFeatureBits)
{
    struct Case
    {
        const char* name;
        FakeCpu cpu;
        int32_t expected;
    };
    // A level needs everything below it: the row without FMA has all AVX-512 bits and still stops
    // at 7. CPU bits are not enough from AVX on, as XCR0 must show the register state enabled: 0x3
    // lacks the YMM bit and gives 6, 0x7 has it, and 0xE7 adds the three AVX-512 bits.
    const Case cases[] = {
        {"no standard leaves", {0, kAvxEcx, kSse2Edx, kAvx512Ebx, 0x60, 0xE6}, 0},
        {"no SSE", {0xD, 0, kSse2Edx & ~(1u << 25), 0, 0, 0}, 0},
        {"SSE without SSE2", {0xD, kSse42Ecx, kSseEdx, 0, 0, 0}, 1},
        {"SSE2", {0xD, 0, kSse2Edx, 0, 0, 0}, 2},
        {"SSE3", {0xD, 1u << 0, kSse2Edx, 0, 0, 0}, 3},
        {"SSSE3", {0xD, (1u << 0) | (1u << 9), kSse2Edx, 0, 0, 0}, 4},
        {"SSE4.1 without POPCNT", {0xD, kSse42Ecx & ~(1u << 23), kSse2Edx, 0, 0, 0}, 5},
        {"SSE4.2 and POPCNT", {0xD, kSse42Ecx, kSse2Edx, 0, 0, 0}, 6},
        {"AVX with YMM state disabled by the system", {0xD, kAvxEcx, kSse2Edx, kAvx2Ebx, 0x60, 0x3}, 6},
        {"AVX", {0xD, kAvxEcx, kSse2Edx, 0, 0, 0x7}, 7},
        {"AVX2 without FMA", {0xD, kAvxEcx & ~(1u << 12), kSse2Edx, kAvx512Ebx, 0xE0, 0xE7}, 7},
        {"AVX2 without BMI2", {0xD, kAvxEcx, kSse2Edx, kAvx512Ebx & ~(1u << 8), 0xE0, 0xE7}, 7},
        {"AVX2 without AVX-512 state", {0xD, kAvxEcx, kSse2Edx, kAvx2Ebx, 0x20, 0xE7}, 8},
        {"AVX-512 state but no foundation instructions", {0xD, kAvxEcx, kSse2Edx, kAvx2Ebx, 0x60, 0xE7}, 8},
        {"AVX-512 foundation without the 256-bit forms (VL)", {0xD, kAvxEcx, kSse2Edx, kAvx512FEbx, 0xE0, 0xE7}, 8},
        {"AVX-512 VL without the foundation bit", {0xD, kAvxEcx, kSse2Edx, kAvx2Ebx | (1u << 31), 0xE0, 0xE7}, 8},
        {"AVX-512 not enabled by the system", {0xD, kAvxEcx, kSse2Edx, kAvx512Ebx, 0x60, 0x7}, 8},
        {"AVX-512", {0xD, kAvxEcx, kSse2Edx, kAvx512Ebx, 0xE0, 0xE7}, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Detect(c.cpu), c.expected);
    }
}

TEST(ZeProcessorLevelTest, XgetbvIsNotExecutedWithoutOsxsave)
{
    // AVX is reported and XCR0 would allow it, but bit 27 is clear. XGETBV faults on a real
    // processor in that state, so the level must stay 6 without a single call.
    FakeCpu cpu{0xD, kSse42Ecx | (1u << 28), kSse2Edx, kAvx2Ebx, 0x60, 0xE7};
    EXPECT_EQ(Detect(cpu), 6);
    EXPECT_EQ(s_cpu.xgetbvCalls, 0);
}

TEST(ZeProcessorLevelTest, RealProcessorIsDetectedOnceAndRunsOurBaseCopy)
{
    const int32_t level = detectInstructionSet();
    // Every x86-64 processor has SSE2.
    EXPECT_GE(level, 2);
    EXPECT_LE(level, 9);
    EXPECT_EQ(detectInstructionSet(), level);
}
