/*
 * Keeps precomputed twiddle tables and a scratch buffer for a real FFT and hands the arithmetic to
 * the realFFT kernels. SetSize has to run first: it replaces tables, work buffer and kernel scale
 * together, and until then the transforms return without touching dst. The kernels take half the
 * point count, by which tables and buffer are sized. MakeLinearPhaseKernel chains both directions
 * on the caller's buffer and applies the separate inverse scale itself.
 */
#include "dsp/spectral/ZeFFT.h"

#include "kernels/ZeFFTKernels.h"
#include "kernels/ZeLayoutKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
float* AllocateFloats(int64_t count)
{
    // std::aligned_alloc wants a multiple of the alignment, so 20 floats (80 bytes) become 128. A
    // count of 0 still asks for 64 bytes, so null can only mean failure.
    const size_t bytes = (static_cast<size_t>(count) * sizeof(float) + 63) & ~size_t(63);
    void* p = std::aligned_alloc(64, bytes == 0 ? 64 : bytes);
    if (!p)
        throw std::bad_alloc();
    return static_cast<float*>(p);
}
} // namespace

void ZeFFTBuildTables(float* tables, int32_t half) noexcept
{
    const double kTwoPi = 6.283185307179586476925286766559;
    const double n = 2.0 * half;
    for (int32_t k = 0; k < half; ++k)
    {
        tables[k] = static_cast<float>(std::cos(kTwoPi * k / n));
        tables[half + k] = static_cast<float>(std::sin(kTwoPi * k / n));
    }
    float* tw = tables + 2 * static_cast<int64_t>(half);
    // Each stage takes 6 * q * e floats, re and im for m = 1 to 3. For half = 64 the stages q =
    // 16, e = 1 and q = 4, e = 4 take 96 each, and q = 1, e = 1 takes 6.
    for (int64_t len = half, s = 1; len >= 4; len /= 4, s *= 4)
    {
        const int64_t q = len / 4;
        const int64_t e = s == 4 ? 4 : 1;
        for (int64_t p = 0; p < q; ++p)
            for (int64_t m = 1; m <= 3; ++m)
            {
                const double angle = kTwoPi * static_cast<double>(m * p) / static_cast<double>(len);
                float re = static_cast<float>(std::cos(angle));
                float im = static_cast<float>(-std::sin(angle));
                if (s >= ZeFFTBroadcastStride)
                {
                    // These passes broadcast their twiddles straight from the table: +0 for -0.
                    re = 0.0f + re;
                    im = 0.0f + im;
                }
                if (s == 1 && q >= ZeFFTTwiddleGroup)
                {
                    // Blocks of the six arrays, a run of groups each.
                    const int64_t g = ZeFFTTwiddleGroup;
                    float* block = tw + 6 * (p - p % g) + p % g;
                    block[(2 * m - 2) * g] = re;
                    block[(2 * m - 1) * g] = im;
                }
                else
                    for (int64_t j = 0; j < e; ++j)
                    {
                        tw[(2 * m - 2) * q * e + p * e + j] = re;
                        tw[(2 * m - 1) * q * e + p * e + j] = im;
                    }
            }
        tw += 6 * q * e;
    }
    const int64_t blocks = ZeFFTInverseBlocks(half);
    if (blocks >= 0)
    {
        const int64_t q = half / 4;
        const int64_t g = ZeFFTTwiddleGroup;
        for (int64_t k = 0; k < half; ++k)
        {
            const int64_t p = k % q;
            // The roots again, reordered so that those a quarter of the table apart share a block
            // of 8 * g floats. With half = 64, k = 17 is p = 1 of quarter 1: for g above 1 its
            // cosine lands at blocks + 2 * g + 1, its sine g further on.
            float* block = tables + blocks + 8 * g * (p / g) + 2 * g * (k / q) + p % g;
            block[0] = tables[k];
            block[g] = tables[half + k];
        }
    }
}

ZeFFT::~ZeFFT()
{
    Free();
}

void ZeFFT::Free() noexcept
{
    std::free(m_work);
    std::free(m_tables);
    m_work = nullptr;
    m_tables = nullptr;
    m_workBytes = 0;
}

void ZeFFT::SetSize(int32_t size)
{
    if (size == m_size)
        return;
    Free();
    // Cleared before allocating: if AllocateFloats throws, the object reads as having no
    // transform, and asking for the same size again retries.
    m_size = 0;
    m_order = 0;
    if (size >= 1)
    {
        int32_t order = 0;
        // Size 1000 gives order 9, a 512-point transform, while m_size keeps 1000 so that a
        // repeated request returns early.
        while ((size >> (order + 1)) != 0)
            ++order;
        if (order >= 1)
        {
            const int32_t half = 1 << (order - 1);
            m_tables = AllocateFloats(ZeFFTTableFloats(half));
            ZeFFTBuildTables(m_tables, half);
            m_workBytes = static_cast<int32_t>(ZeFFTWorkFloats(half) * static_cast<int64_t>(sizeof(float)));
            // The work block is made here, with the tables, so that no transform allocates.
            if (m_workBytes > 0)
                m_work = AllocateFloats(m_workBytes / static_cast<int32_t>(sizeof(float)));
        }
        m_order = order;
    }
    m_builtDividing = m_divideInverse;
    m_kernelScale = m_builtDividing ? 1.0f / static_cast<float>(int64_t(1) << m_order) : 1.0f;
    m_size = size;
}

float* ZeFFT::WorkBuffer() noexcept
{
    return m_work;
}

void ZeFFT::Forward(const float* src, float* dst)
{
    if (m_size <= 0)
        return;
    // A single point is its own transform. It has no tables, and the shift by m_order - 1 below
    // would be negative.
    if (m_order == 0)
    {
        dst[0] = src[0];
        return;
    }
    realFFTForwardPerm(dst, src, 1 << (m_order - 1), m_tables, WorkBuffer());
}

void ZeFFT::Inverse(const float* src, float* dst)
{
    if (m_size <= 0)
        return;
    if (m_order == 0)
    {
        dst[0] = src[0];
        return;
    }
    realFFTInversePerm(dst, src, 1 << (m_order - 1), m_tables, WorkBuffer(), m_kernelScale);
}

void ZeFFT::MakeLinearPhaseKernel(const float* response, int32_t n, float* kernel, int32_t length)
{
    if (length < 1)
        return;
    SetSize(length);
    if (n > 0 && response != kernel)
        std::memmove(kernel, response, sizeof(float) * static_cast<size_t>(std::min(n, length)));
    for (int32_t i = std::max(n, 0); i < length; ++i)
        kernel[i] = 0.0f;
    ForwardInPlace(kernel);
    // Perm order: the DC and Nyquist values (kept, signs included), then re, im pairs.
    for (int32_t k = 1; k < length / 2; ++k)
    {
        const float re = kernel[2 * k];
        const float im = kernel[2 * k + 1];
        kernel[2 * k] = std::sqrt(std::fma(im, im, re * re));
        kernel[2 * k + 1] = 0.0f;
    }
    InverseInPlace(kernel);
    // The floats nearest to 1 are about 6e-8 away, so every scale but exactly 1 gets applied.
    if (std::fabs(m_inverseScale - 1.0f) >= 1e-10f)
        convertScaleFloatToFloat(kernel, kernel, length, m_inverseScale);
    // A real, even spectrum gives a kernel symmetric around sample 0: centred on length / 2 now.
    const int32_t half = length / 2;
    // For length 8, sample 0 goes to index 4, and sample 7, which stands for -1, to index 3.
    swapArraysFloat(kernel, kernel + half, half);
}
