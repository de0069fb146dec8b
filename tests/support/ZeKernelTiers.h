// Test hook for vector kernels: runs one kernel's three tier entries on the same seeded inputs.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

/// Counts every kernel test runs through: non-positive, around every block size, and long.
inline constexpr int32_t kZeKernelCounts[] = {-7, -1, 0,  1,  2,  3,  4,  5,  7,  8,   9,
                                              15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 259};

/// Whether this processor runs a tier's code (AVX2 needs AVX2, FMA and BMI2; AVX512 also AVX-512F
/// and VL, for the families with a copy of their own).
inline bool ZeTierRuns(KernelTier tier)
{
    if (tier == KernelTier::Base)
        return true;
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi2");
    if (tier == KernelTier::AVX2)
        return avx2;
    return avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
}

/// Everything a kernel call leaves observable, as bytes: its outputs (whole buffers, guards
/// included) and its result. Every NaN is recorded as one quiet NaN: which of several NaN operands
/// an operation passes on (and so the NaN's sign and payload) depends on the operand order the
/// compiler picks for a fused multiply-add or a commutative operation, not on the kernel; a kernel
/// whose NaN bits matter records them with AddRaw.
class ZeKernelBytes
{
public:
    template <class T> void AddRaw(const std::vector<T>& values)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(values.data());
        m_bytes.insert(m_bytes.end(), p, p + values.size() * sizeof(T));
    }
    template <class T> void Add(const std::vector<T>& values) { Add(values.data(), values.size()); }
    template <class T> void Add(const T* values, size_t n)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        for (size_t i = 0; i < n; ++i)
        {
            T value = values[i];
            if constexpr (std::is_floating_point_v<T>)
                if (value != value)
                    value = std::numeric_limits<T>::quiet_NaN();
            const auto* p = reinterpret_cast<const uint8_t*>(&value);
            m_bytes.insert(m_bytes.end(), p, p + sizeof(T));
        }
    }
    template <class T> void Add(T value) { Add(&value, 1); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

/// Seeded random values of T with the awkward ones mixed in: NaNs of both signs and other
/// payloads, infinities, denormals, signed zeros, the largest and smallest values.
template <class T> std::vector<T> ZeRandomValues(std::mt19937& rng, size_t n, T magnitude = T(2))
{
    using L = std::numeric_limits<T>;
    std::vector<T> values(n);
    std::uniform_real_distribution<T> uniform(-magnitude, magnitude);
    std::uniform_int_distribution<int> pick(0, 19);
    for (T& v : values)
    {
        switch (pick(rng))
        {
        case 0: v = L::quiet_NaN(); break;
        case 1: v = -L::quiet_NaN(); break;
        case 2: v = (pick(rng) & 1) ? L::infinity() : -L::infinity(); break;
        case 3: v = L::denorm_min() * T(1 + pick(rng)) * ((pick(rng) & 1) ? T(1) : T(-1)); break;
        case 4: v = (pick(rng) & 1) ? T(0) : -T(0); break;
        case 5: v = (pick(rng) & 1) ? L::max() : L::min(); break;
        default: v = uniform(rng); break;
        }
    }
    return values;
}

/// Seeded random integers of T over their whole range, with the extremes mixed in.
template <class T> std::vector<T> ZeRandomIntegers(std::mt19937& rng, size_t n)
{
    std::vector<T> values(n);
    std::uniform_int_distribution<int64_t> any(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    std::uniform_int_distribution<int> pick(0, 9);
    for (T& v : values)
    {
        const int p = pick(rng);
        v = p == 0 ? std::numeric_limits<T>::min() : p == 1 ? std::numeric_limits<T>::max() : static_cast<T>(any(rng));
    }
    return values;
}

/// Calls run(entry, rng, count) with each tier's entry of the kernel, for every count of
/// kZeKernelCounts and a few seeds, each tier from the same seed; run returns the ZeKernelBytes of the
/// call. Expects every tier's bytes to equal the Base tier's, and reports the seed, count and first
/// differing byte when they do not.
template <class Sig, class Run> void ZeExpectSameOnEveryTier(const ZeKernel<Sig>& kernel, Run run, int seeds = 3)
{
    for (int seed = 1; seed <= seeds; ++seed)
    {
        for (int32_t count : kZeKernelCounts)
        {
            std::mt19937 baseRng(static_cast<uint32_t>(seed * 7919 + count));
            const ZeKernelBytes base = run(kernel.TierEntry(KernelTier::Base), baseRng, count);
            for (KernelTier tier : {KernelTier::AVX2, KernelTier::AVX512})
            {
                if (!ZeTierRuns(tier))
                    continue;
                std::mt19937 rng(static_cast<uint32_t>(seed * 7919 + count));
                const ZeKernelBytes other = run(kernel.TierEntry(tier), rng, count);
                const std::vector<uint8_t>& a = base.Bytes();
                const std::vector<uint8_t>& b = other.Bytes();
                size_t at = 0;
                while (at < a.size() && at < b.size() && a[at] == b[at])
                    ++at;
                if (at != a.size() || at != b.size())
                {
                    ADD_FAILURE() << "tier " << static_cast<int>(tier) << " differs from Base: seed " << seed
                                  << ", count " << count << ", first differing byte " << at << " of " << a.size();
                    return;
                }
            }
        }
    }
}

/// A buffer of `count` elements (none when count <= 0) with guard elements after it, all filled
/// from the seeded generator; kernels must leave the guards alone.
template <class T> std::vector<T> ZeKernelBuffer(std::mt19937& rng, int32_t count, size_t guard = 3)
{
    const size_t n = static_cast<size_t>(count > 0 ? count : 0) + guard;
    if constexpr (std::is_floating_point_v<T>)
        return ZeRandomValues<T>(rng, n);
    else
        return ZeRandomIntegers<T>(rng, n);
}

/// For an element-wise kernel kernel(out, in..., count) that computes one correctly rounded IEEE
/// operation on kInputs arrays, and so must give the very bits of the plain scalar expression on every tier: for every
/// tier this processor runs and every count from 0 to 33 (each vector tail) and a long one, seeded inputs with the
/// awkward values mixed in give out[i] == reference(in[i]...) bit for bit (any NaN for a NaN), into a
/// separate array and in place over the first input, and the guards after the last element stay.
template <class T, size_t kInputs, class Sig, class Reference>
void ZeExpectScalarBitsOnEveryTier(const ZeKernel<Sig>& kernel, Reference reference)
{
    auto same = [](T a, T b) { return (a != a && b != b) || std::memcmp(&a, &b, sizeof(T)) == 0; };
    for (KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
    {
        if (!ZeTierRuns(tier))
            continue;
        const auto entry = kernel.TierEntry(tier);
        for (int32_t step = 0; step <= 34; ++step)
        {
            const int32_t count = step <= 33 ? step : 259;
            std::mt19937 rng(static_cast<uint32_t>(4099 + count));
            std::vector<T> in[kInputs];
            for (auto& v : in)
                v = ZeKernelBuffer<T>(rng, count);
            std::vector<T> out = ZeKernelBuffer<T>(rng, count);
            const std::vector<T> guards(out.begin() + count, out.end());
            std::vector<T> inPlace = in[0];
            auto call = [&]<size_t... k>(T * o, T * first, std::index_sequence<k...>)
            {
                entry(o, (k == 0 ? first : in[k].data())..., count);
            };
            call(out.data(), in[0].data(), std::make_index_sequence<kInputs>());
            call(inPlace.data(), inPlace.data(), std::make_index_sequence<kInputs>());
            auto expected = [&]<size_t... k>(size_t i, std::index_sequence<k...>)
            {
                return reference(in[k][i]...);
            };
            for (int32_t i = 0; i < count; ++i)
            {
                const T want = expected(static_cast<size_t>(i), std::make_index_sequence<kInputs>());
                if (!same(out[i], want) || !same(inPlace[i], want))
                {
                    ADD_FAILURE() << "tier " << static_cast<int>(tier) << ", count " << count << ", element " << i
                                  << ": " << out[i] << " (in place " << inPlace[i] << "), expected " << want;
                    return;
                }
            }
            EXPECT_TRUE(std::equal(guards.begin(), guards.end(), out.begin() + count, same))
                << "tier " << static_cast<int>(tier) << ", count " << count;
        }
    }
}
