// The processor's instruction-set level (0 to 9) on which the vector kernels pick their copy.
#pragma once

#include <cstdint>

struct ZeCpuidResult;

/// Level 0 none, 1 SSE, 2 SSE2, 3 SSE3, 4 SSSE3, 5 SSE4.1, 6 SSE4.2 + POPCNT, 7 AVX enabled by the
/// system, 8 AVX2, 9 AVX-512. Detected once, then a memory read. Any thread: a caller racing the
/// first detection may get a lower level than the final one, never a level the machine cannot run.
int32_t detectInstructionSet() noexcept;

namespace ze::detail
{
/// The processor as the detection sees it; tests give it a made-up processor.
struct ZeCpuQueries
{
    ZeCpuidResult (*cpuid)(uint32_t leaf, uint32_t subLeaf) noexcept;
    uint64_t (*xgetbv)(uint32_t index) noexcept;
};

/// Runs the detection against the given queries, without the cache.
int32_t DetectInstructionSet(const ZeCpuQueries& queries) noexcept;

/// Whether the processor has the two carry chains of ADCX and ADOX (ADX, leaf 7 EBX bit 19), which
/// the AVX2 tier does not imply (Haswell has AVX2 and BMI2 without them). Read once; asked only at
/// the AVX2 tier or above, where leaf 7 is known to exist.
bool HasCarryChainAdds() noexcept;
} // namespace ze::detail
