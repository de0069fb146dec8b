// What the vector-kernel benchmarks share: which tiers this processor can run, and the element
// counts every kernel family is measured at.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <benchmark/benchmark.h>
#include <cstdint>

/// True when this processor can run the tier's copy (the AVX2 and AVX512 copies need AVX2, FMA, BMI2).
inline bool TierRuns(KernelTier tier)
{
    return tier == KernelTier::Base ||
           (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi2"));
}

/// The name of the tier the dispatch binds on this processor, for the labels of the benchmarks.
inline const char* BoundTierName()
{
    switch (ze::detail::BindingKernelTier())
    {
    case KernelTier::Base: return "tier Base";
    case KernelTier::AVX2: return "tier AVX2";
    default: return "tier AVX512";
    }
}

/// 64, 1024 and 1,048,576 elements: a control's block, a typical buffer and a memory-bound run.
inline void KernelSizes(benchmark::internal::Benchmark* b)
{
    for (int64_t n : {64, 1024, 1048576})
        b->Arg(n);
}
