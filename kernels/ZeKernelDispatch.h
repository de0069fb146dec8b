// Kernel dispatch: one lazily bound pointer per vector kernel, choosing its copy by processor level.
#pragma once

#include "core/system/ZeKernelTier.h"

#include <atomic>
#include <cstdint>

template <class Signature> class ZeKernel;

/// A kernel's dispatch pointer and its three tier entries. Declared only through ZE_KERNEL or
/// ZE_KERNEL_OWN_AVX512, as a constant-initialised inline variable, so nothing runs before the first
/// call and no start-up code binds anything. Calling it reads the pointer (relaxed) and calls through: the first call
/// runs the binding entry, which stores the tier entry for the processor and runs it; later calls go straight to the
/// tier entry. Threads racing the first call each bind (to the same entry) and each get the kernel's result. Any
/// thread; never throws; there is no way to reset or force a tier (tests call TierEntry;
/// ze::detail::SetActiveKernelTier moves only the copies picked in place).
template <class R, class... A> class ZeKernel<R(A...)>
{
public:
    using Entry = R (*)(A...) noexcept;

    constexpr ZeKernel(Entry binder, Entry base, Entry avx2, Entry avx512) noexcept
        : m_entry(binder)
        , m_binder(binder)
        , m_tiers{base, avx2, avx512}
    {
    }
    ZeKernel(const ZeKernel&) = delete;
    ZeKernel& operator=(const ZeKernel&) = delete;

    [[gnu::always_inline]] R operator()(A... args) const noexcept
    {
        return m_entry.load(std::memory_order_relaxed)(args...);
    }

    /// The entry the pointer holds now: the binding entry until the first call, then a tier entry.
    Entry Current() const noexcept { return m_entry.load(std::memory_order_relaxed); }
    Entry BindingEntry() const noexcept { return m_binder; }
    /// One tier's entry, for the tests that compare the tiers; callers go through operator().
    Entry TierEntry(KernelTier tier) const noexcept { return m_tiers[static_cast<int>(tier)]; }

    /// The binding entry of the kernel K: binds K, then runs the bound entry with the same arguments.
    template <ZeKernel& K> static R Bind(A... args) noexcept
    {
        const Entry entry = K.m_tiers[static_cast<int>(ze::detail::BindingKernelTier())];
        K.m_entry.store(entry, std::memory_order_relaxed);
        return entry(args...);
    }

private:
    std::atomic<Entry> m_entry;
    const Entry m_binder;
    const Entry m_tiers[3];
};

/// Declares the vector kernel `name` with result `ret` and the parenthesised parameter list
/// `params`: its tier entries ze::tier::Base::name and ze::tier::AVX2::name, and the dispatch object
/// `name` that callers call like a function. Its AVX512 entry is the AVX2 entry: a third copy costs a
/// compile and pays only where the AVX2 copy runs out of registers. A family that gives AVX-512
/// processors a copy of their own (built for AVX-512F and VL) declares its kernels with
/// ZE_KERNEL_OWN_AVX512 and starts its tier source with the line `// Kernel tiers: Base, AVX2 and AVX512`.
///
/// Adding a kernel (any library folder, dsp/ or drawing/ alike):
///  1. In the family's header, at global scope:
///         ZE_KERNEL(void, scaleOffsetFloat, (float* out, const float* in, int32_t count, float s, float o));
///  2. Define its body once in the family's tier source `<Family>_Tiers.inl` (beside the header),
///     inside `namespace ze::tier::ZE_TIER { ... }`:
///         void scaleOffsetFloat(float* out, const float* in, int32_t count, float s, float o) noexcept
///         { ... }
///     The build compiles every `*_Tiers.inl` of a library once per tier it has, with ZE_TIER set to
///     Base and AVX2 (and AVX512 when the source says so) and the matching instruction-set flags
///     (cmake/ZeLibrary.cmake); nothing else to register. Helpers of the tier source stay inside the
///     tier namespace (or are always-inline), so that no out-of-line copy built for AVX2 is shared with the Base tier.
///     kernels/ZeKernelLanes.inl gives the vector lanes, fused multiply-add and root that all
///     tiers compute alike; std:: maths wrappers are avoided there for the same reason.
///     A tier source calls another kernel at its own tier's entry (ze::tier::ZE_TIER::other), never
///     through the dispatch object, whose binding entry must not be compiled for AVX2.
///  3. Test it with ZeExpectSameOnEveryTier (tests/support/ZeKernelTiers.h) on seeded random inputs.
///
/// Code that cannot be a kernel (a copy that must stay inlined in a hot loop, code below kernels/,
/// or code that calls into the object model, whose inline functions a source built for AVX2 would
/// compile) picks its copy by ze::detail::ActiveKernelTier() (core/system/ZeKernelTier.h), once per pass,
/// with the tier's instruction sets given to its copies by target attributes. Its tests run it at
/// every tier through ZeForEachActiveTier (tests/support/ZeActiveKernelTier.h). Nothing else picks
/// code by processor.
#define ZE_KERNEL(ret, name, params)                                                                                   \
    ZE_KERNEL_ENTRY(Base, ret, name, params)                                                                           \
    ZE_KERNEL_ENTRY(AVX2, ret, name, params)                                                                           \
    ZE_KERNEL_OBJECT(ret, name, params, AVX2)

/// ZE_KERNEL with a third entry of its own, ze::tier::AVX512::name, bound at level 9.
#define ZE_KERNEL_OWN_AVX512(ret, name, params)                                                                        \
    ZE_KERNEL_ENTRY(Base, ret, name, params)                                                                           \
    ZE_KERNEL_ENTRY(AVX2, ret, name, params)                                                                           \
    ZE_KERNEL_ENTRY(AVX512, ret, name, params)                                                                         \
    ZE_KERNEL_OBJECT(ret, name, params, AVX512)

/// The declaration of one tier's entry, and the dispatch object whose level-9 entry is tier Top's.
#define ZE_KERNEL_ENTRY(Tier, ret, name, params)                                                                       \
    namespace ze::tier::Tier                                                                                           \
    {                                                                                                                  \
    ret name params noexcept;                                                                                          \
    }
#define ZE_KERNEL_OBJECT(ret, name, params, Top)                                                                       \
    inline constinit ZeKernel<ret params> name                                                                         \
    {                                                                                                                  \
        &ZeKernel<ret params>::Bind<name>, &ze::tier::Base::name, &ze::tier::AVX2::name, &ze::tier::Top::name          \
    }
